// SettingsValues: the value forms of the connection settings text that are not tied to one
// key: number reading (decimal or "&h" hex, stopping at the first stray character), colour
// text ("&h" and the 32-bit colour value, alpha on top with 00 meaning opaque), hex bytes
// ("0D 0A") and TAB lists. Both the settings text and the keyword rules read and write
// through these, so a value written by one is read back the same way by the other.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace SettingsValues {

// The leading number of a text: decimal with sign, fraction and exponent, or hex after
// "&h". Reading stops at the first character that does not belong; no number reads as 0.
double readNumber(QStringView text);
// readNumber truncated toward zero and held within 64 bits (NaN reads as 0).
qint64 readInteger(QStringView text);

// A Real as text: the shortest form that reads back as the same double; NaN as "NaN".
QString realToText(double value);

// "&h" and eight upper-case hex digits: transparency (00 opaque), red, green, blue.
QString colourToText(const QColor& colour);
// The low 32 bits of a number (normally "&h..." text) as a colour.
QColor colourFromNumber(quint64 value);

// The program's hex text (prefs/HexText.h): "0D 0A" written, read back leniently.
QString bytesToHex(const QByteArray& bytes);
QByteArray hexToBytes(QStringView text);

// Settings text can carry no line breaks: a text value loses them (each break, CR LF
// counted as one, becomes a blank) before it is written or stored.
QString withoutBreaks(QString text);
bool hasBreak(QStringView text);

}  // namespace SettingsValues
