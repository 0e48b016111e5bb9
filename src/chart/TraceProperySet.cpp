/*
 * Gives a trace its default name and colour and converts its display settings to and from one line
 * of tab-separated name=value fields. The names written by ToString are the ones FromString looks
 * for, ignoring case, so both must change together. Fields absent from the text keep their values.
 */
#include "chart/TraceProperySet.h"

#include "formats/FieldRecord.h"
#include "formats/SettingsValues.h"

#include <QStringList>

namespace {
const QRgb kPalette[] = {0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC, 0xFF00FF, 0xDDDD00, 0x942192, 0xFFB600, 0xAA7942};
}

TraceProperySet::TraceProperySet(int n)
{
    if (n < 0)
        return;
    // The index is widened before 1 is added, so the largest int does not overflow. The colours
    // repeat after nine traces: index 9 takes the first again.
    DisplayName = QStringLiteral("Trace %1").arg(qint64(n) + 1);
    LineColor = QColor::fromRgb(kPalette[n % 9]);
}

QString TraceProperySet::ToString() const
{
    return QStringList{
        QStringLiteral("Label=") + DisplayName,
        QStringLiteral("Color=") + SettingsValues::colourToText(LineColor),
        QStringLiteral("Style=") + QString::number(LineStyle),
        QStringLiteral("Width=") + QString::number(LineWidth),
        QStringLiteral("MStyle=") + QString::number(MarkerStyle),
        QStringLiteral("Scale=") + QString::number(Exponent),
        QStringLiteral("Visible=") + FieldRecord::boolText(Visible),
    }.join(u'\t');
}

void TraceProperySet::FromString(const QString& text)
{
    // Maps field names to integer members, so one loop serves them all; a new integer setting
    // needs a row here and an entry in ToString.
    const struct {
        const char16_t* name;
        int TraceProperySet::*field;
    } numbers[] = {
        {u"Style", &TraceProperySet::LineStyle},
        {u"Width", &TraceProperySet::LineWidth},
        {u"MStyle", &TraceProperySet::MarkerStyle},
        {u"Scale", &TraceProperySet::Exponent},
    };
    FieldRecord::forEachField(text, [&](QStringView name, const QString& value) {
        if (name.compare(u"Label", Qt::CaseInsensitive) == 0) {
            DisplayName = value;
        } else if (name.compare(u"Color", Qt::CaseInsensitive) == 0) {
            // If this throws, fields already taken from the text keep their new values.
            LineColor = FieldRecord::readColour(value);
        } else if (name.compare(u"Visible", Qt::CaseInsensitive) == 0) {
            Visible = FieldRecord::readBool(value);
        } else {
            for (const auto& n : numbers) {
                // A number too large or small for an int ends at the nearest int limit instead of
                // wrapping.
                if (name.compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
                    this->*(n.field) = int(qBound(qint64(INT_MIN), SettingsValues::readInteger(value), qint64(INT_MAX)));
            }
        }
    });
}
