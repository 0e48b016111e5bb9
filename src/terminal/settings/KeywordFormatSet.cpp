/*
 * Turns a keyword rule into one line of named fields and back. Writing puts out all seven fields
 * in a fixed order, while reading goes by name, ignoring case, and skips names it does not know.
 * The constructor reads through the same path, so fields its text leaves out keep the defaults of
 * the class.
 */
#include "terminal/settings/KeywordFormatSet.h"

#include "formats/FieldRecord.h"
#include "formats/SettingsValues.h"

#include <QStringList>

KeywordFormatSet::KeywordFormatSet(const QString& text)
{
    FromString(text);
}

QString KeywordFormatSet::ToString() const
{
    return QStringList{
        QStringLiteral("Text=") + Text,
        QStringLiteral("Color=") + SettingsValues::colourToText(TextColor),
        QStringLiteral("Bold=") + FieldRecord::boolText(Bold),
        QStringLiteral("Italic=") + FieldRecord::boolText(Italic),
        QStringLiteral("Underline=") + FieldRecord::boolText(Underline),
        QStringLiteral("FormatLine=") + FieldRecord::boolText(FormatLine),
        QStringLiteral("CaseSensitive=") + FieldRecord::boolText(CaseSensitive),
    }.join(u'\t');
}

void KeywordFormatSet::FromString(const QString& text)
{
    // A new flag needs a row here and a line in ToString, or it is lost between saving and
    // loading.
    const struct {
        const char16_t* name;
        bool KeywordFormatSet::*field;
    } flags[] = {
        {u"Bold", &KeywordFormatSet::Bold},
        {u"Italic", &KeywordFormatSet::Italic},
        {u"Underline", &KeywordFormatSet::Underline},
        {u"FormatLine", &KeywordFormatSet::FormatLine},
        {u"CaseSensitive", &KeywordFormatSet::CaseSensitive},
    };
    FieldRecord::forEachField(text, [&](QStringView name, const QString& value) {
        if (name.compare(u"Text", Qt::CaseInsensitive) == 0) {
            Text = value;
        } else if (name.compare(u"Color", Qt::CaseInsensitive) == 0) {
            // An unreadable colour throws before the assignment, so TextColor keeps its old value.
            TextColor = readColour(value);
        } else {
            for (const auto& f : flags) {
                if (name.compare(QStringView(f.name), Qt::CaseInsensitive) == 0)
                    this->*(f.field) = FieldRecord::readBool(value);
            }
        }
    });
}

QColor KeywordFormatSet::readColour(const QString& value)
{
    return FieldRecord::readColour(value);
}
