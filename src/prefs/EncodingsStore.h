// EncodingsStore: the 96 text encodings a terminal's plain view can decode with, by name, in
// the fixed order of the "Text Encoding" menu (menu rows and stored settings refer to them by
// that order and spelling). Each name maps to a converter Qt offers (ICU-backed, by name);
// a name whose character set this platform lacks decodes as "SystemDefault", and
// fallbackNames() lists those. Unknown names, the empty one included, give index 0 and the
// "SystemDefault" encoding.
//
//   const EncodingsStore& store = App::encodingsStore();
//   QStringDecoder dec = store.GetEncodingFromName(term.PlainTextEncoding).decoder();
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

// One entry of the store: its name and the converter it uses. Decoders keep state between
// chunks, so a window keeps one decoder() for a stream of received data.
class TextEncoding {
public:
    TextEncoding() = default;
    TextEncoding(const QString& name, const QByteArray& converter, bool fallback)
        : m_name(name), m_converter(converter), m_fallback(fallback) {}

    QString name() const { return m_name; }
    // The Qt/ICU converter name; empty for the system's default encoding.
    QByteArray converterName() const { return m_converter; }
    // True when this platform has no converter for the name and the default stands in.
    bool isFallback() const { return m_fallback; }

    QStringDecoder decoder() const;
    QStringEncoder encoder() const;
    QString decode(QByteArrayView bytes) const;
    QByteArray encode(QStringView text) const;

    bool operator==(const TextEncoding&) const = default;

private:
    QString m_name;
    QByteArray m_converter;
    bool m_fallback = false;
};

class EncodingsStore {
public:
    EncodingsStore();

    const QStringList& Names() const { return mNames; }
    qint64 GetIndexFromName(const QString& name) const;
    TextEncoding GetEncodingFromName(const QString& name) const;

    QStringList fallbackNames() const;

private:
    const TextEncoding& encodingAt(qsizetype index) const;

    // Each converter is looked up when its encoding is first asked for (GUI thread only).
    mutable QList<TextEncoding> mEncodings;
    mutable QList<bool> mResolved;
    QStringList mNames;
};
