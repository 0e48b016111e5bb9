// AppleEvent: the program's own small form of a desktop scripting event: a class, an ID,
// typed parameters by four-character keyword and one reply value. The desktop does not
// deliver such events here; the type carries them to ScriptEventDispatcher (tests build them).
// A parameter is a plain value: a list (QVariantList) reads as an AppleEventDescList, a map
// as a record, a text naming a file as a file reference.
//
//   AppleEvent e(u"ZbMS"_s, u"writ"_s);
//   e.setParam(u"----"_s, QVariantList{3, u"AT"_s});
//   e.DescListParam(u"----"_s)->IntegerItem(1)    // 3
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

class AppleEventDescList {
public:
    explicit AppleEventDescList(QVariantList items) : m_items(std::move(items)) {}
    int Count() const { return int(m_items.size()); }
    // Items count from 1; an index without an item reads as 0, False or "".
    qint64 IntegerItem(int index) const { return item(index).toLongLong(); }
    QString StringItem(int index) const { return item(index).toString(); }
    bool BooleanItem(int index) const { return item(index).toBool(); }

private:
    QVariant item(int index) const { return m_items.value(index - 1); }
    QVariantList m_items;
};

class AppleEvent {
public:
    AppleEvent(QString eventClass, QString eventID) : EventClass(std::move(eventClass)), EventID(std::move(eventID)) {}

    QString EventClass;
    QString EventID;

    void setParam(const QString& keyword, const QVariant& value) { m_params.insert(keyword, value); }

    // Typed readings of one parameter; a missing one reads as 0, False, "" or none.
    bool BooleanParam(const QString& keyword) const { return param(keyword).toBool(); }
    std::optional<AppleEventDescList> DescListParam(const QString& keyword) const;
    double DoubleParam(const QString& keyword) const { return param(keyword).toDouble(); }
    QString EnumeratedParam(const QString& keyword) const { return param(keyword).toString(); }
    // The file a text parameter names by its absolute path; none for anything else.
    std::optional<QString> FolderItemParam(const QString& keyword) const;
    qint64 IntegerParam(const QString& keyword) const { return param(keyword).toLongLong(); }
    QString MacTypeParam(const QString& keyword) const { return param(keyword).toString(); }
    // This type carries no object specifiers.
    bool ObjectSpecifierParam(const QString&) const { return false; }
    bool RecordParam(const QString& keyword) const;
    float SingleParam(const QString& keyword) const { return param(keyword).toFloat(); }
    QString StringParam(const QString& keyword) const { return param(keyword).toString(); }

    void ReplyInteger(qint64 value) { Reply = value; }
    void ReplyString(const QString& value) { Reply = value; }
    void ReplyBoolean(bool value) { Reply = value; }
    // The reply value; none until a Reply… call.
    std::variant<std::monostate, qint64, QString, bool> Reply;

private:
    QVariant param(const QString& keyword) const { return m_params.value(keyword); }
    QHash<QString, QVariant> m_params;
};
