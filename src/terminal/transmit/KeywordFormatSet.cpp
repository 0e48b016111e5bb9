/*
 * Converts a keyword format to and from one line of tab-separated name=value fields. ToString
 * writes all fields in a fixed order; FromString accepts them in any order and changes only those
 * it finds, so the rest keep their present values. A colour in neither accepted form throws
 * std::invalid_argument, which also leaves the constructor, and fields read before it stay
 * changed.
 */
#include "terminal/transmit/KeywordFormatSet.h"

#include "terminal/settings/SettingsValues.h"

#include <QStringList>
#include <stdexcept>

namespace {
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// Anything but "True", in any case, reads as false, "1" and an empty value included.
bool readBool(const QString& value) { return value.trimmed().compare(u"True", Qt::CaseInsensitive) == 0; }
}  // namespace

KeywordFormatSet::KeywordFormatSet(const QString& text)
{
    FromString(text);
}

QString KeywordFormatSet::ToString() const
{
    return QStringList{
        QStringLiteral("Text=") + Text,
        QStringLiteral("Color=") + SettingsValues::colourToText(TextColor),
        QStringLiteral("Bold=") + boolText(Bold),
        QStringLiteral("Italic=") + boolText(Italic),
        QStringLiteral("Underline=") + boolText(Underline),
        QStringLiteral("FormatLine=") + boolText(FormatLine),
        QStringLiteral("CaseSensitive=") + boolText(CaseSensitive),
    }.join(u'\t');
}

void KeywordFormatSet::FromString(const QString& text)
{
    if (text.isEmpty())
        return;
    // Member pointers let one loop read all the flags. A new flag needs a row here and a line in
    // ToString.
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
    for (const QString& field : text.split(u'\t')) {
        const qsizetype eq = field.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView name = QStringView(field).left(eq);
        // The value runs from the first "=" to the end and is not trimmed, so a keyword may itself
        // hold "=" or outer spaces: "Text=a=b" gives "a=b".
        const QString value = field.mid(eq + 1);
        if (name.compare(u"Text", Qt::CaseInsensitive) == 0) {
            Text = value;
        } else if (name.compare(u"Color", Qt::CaseInsensitive) == 0) {
            TextColor = readColour(value);
        } else {
            // A name that matches no row is ignored.
            for (const auto& f : flags) {
                if (name.compare(QStringView(f.name), Qt::CaseInsensitive) == 0)
                    this->*(f.field) = readBool(value);
            }
        }
    }
}

// Takes a number after "&h", or "&c" followed by RRGGBB and an optional TT for transparency.
// "&cFF000080" is red with transparency 0x80 = 128, so its alpha is 255 - 128 = 127.
QColor KeywordFormatSet::readColour(const QString& value)
{
    const QStringView prefix = QStringView(value).left(2);
    if (prefix.compare(u"&h", Qt::CaseInsensitive) == 0)
        return SettingsValues::colourFromNumber(quint64(SettingsValues::readNumber(value)));
    if (prefix.compare(u"&c", Qt::CaseInsensitive) == 0) {
        const QString digits = value.mid(2);
        bool ok = false;
        const uint rgb = digits.left(6).toUInt(&ok, 16);
        if (ok && digits.size() >= 6) {
            QColor c = QColor::fromRgb(rgb);
            // A second conversion reuses `ok`, so bad transparency digits end in the exception as
            // well. With fewer than eight digits the colour is opaque.
            const uint transparency = digits.size() >= 8 ? digits.mid(6, 2).toUInt(&ok, 16) : 0;
            if (ok) {
                c.setAlpha(255 - int(transparency));
                return c;
            }
        }
    }
    // Reached with an unknown prefix, fewer than six digits after "&c" or digits that are not
    // hexadecimal.
    throw std::invalid_argument(
        (value + QStringLiteral(" is not a valid color value. Be sure to use the &h, or &c, prefix.")).toStdString());
}
