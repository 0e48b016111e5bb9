/*
 * Splits and joins TAB-separated records and converts their boolean and colour values to and from
 * text. Each function works on its arguments alone: forEachField hands out names and raw values,
 * and its caller matches the names and picks the reader. join writes values unescaped, so a value
 * that holds a TAB would be split when read back.
 */
#include "formats/FieldRecord.h"

#include "formats/SettingsValues.h"

#include <QStringList>
#include <stdexcept>

namespace FieldRecord {

void forEachField(const QString& text, const std::function<void(QStringView name, const QString& value)>& visit)
{
    if (text.isEmpty())
        return;
    for (const QString& field : text.split(u'\t')) {
        // The first "=" divides the field: "a=b=c" gives the name "a" and the value "b=c". The
        // name is a view into this field, valid only during the call to visit.
        const qsizetype eq = field.indexOf(u'=');
        if (eq >= 0)
            visit(QStringView(field).left(eq), field.mid(eq + 1));
    }
}

QString join(const QList<QPair<QString, QString>>& fields)
{
    QStringList parts;
    parts.reserve(fields.size());
    for (const auto& [name, value] : fields)
        parts << name + u'=' + value;
    return parts.join(u'\t');
}

bool readBool(const QString& value)
{
    return value.trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QColor readColour(const QString& value)
{
    const QStringView prefix = QStringView(value).left(2);
    if (prefix.compare(u"&h", Qt::CaseInsensitive) == 0) {
        // The low 32 bits of the hex number, however long: through a double they would be
        // rounded away (and a value past 64 bits has no integer at all).
        quint32 low = 0;
        // Each shift pushes the oldest digit out of the 32 bits, so "&h123456789" leaves
        // 0x23456789.
        for (QChar c : QStringView(value).mid(2)) {
            const int digit = QStringView(u"0123456789abcdef").indexOf(c.toLower());
            if (digit < 0)
                break;
            low = (low << 4) | quint32(digit);
        }
        return SettingsValues::colourFromNumber(low);
    }
    if (prefix.compare(u"&c", Qt::CaseInsensitive) == 0) {
        const QString digits = value.mid(2);
        bool ok = false;
        const uint rgb = digits.left(6).toUInt(&ok, 16);
        if (ok && digits.size() >= 6) {
            QColor c = QColor::fromRgb(rgb);
            // This sets ok again, so a bad transparency pair ends in the throw below. "&cFF000080"
            // gives red with alpha 127; a lone seventh digit is ignored.
            const uint transparency = digits.size() >= 8 ? digits.mid(6, 2).toUInt(&ok, 16) : 0;
            if (ok) {
                c.setAlpha(255 - int(transparency));
                return c;
            }
        }
    }
    throw std::invalid_argument(
        (value + QStringLiteral(" is not a valid color value. Be sure to use the &h, or &c, prefix.")).toStdString());
}

}  // namespace FieldRecord
