/*
 * Converts settings values between text and numbers, colours and bytes, and replaces line breaks
 * in text. Numbers are read from the leading part of a text, and readInteger builds on readNumber,
 * so it takes the same forms, "&h" and exponents included. Real numbers use the C locale both
 * ways, so the user's decimal sign never matters.
 */
#include "formats/SettingsValues.h"

#include "formats/HexText.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace SettingsValues {

namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}
}  // namespace

double readNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    // The prefix is tested before a sign, so "-&h10" gives 0. Past 16 digits the oldest are
    // shifted out, and "&h" alone gives 0.
    if (i + 1 < n && text.at(i) == u'&' && (text.at(i + 1) == u'h' || text.at(i + 1) == u'H')) {
        quint64 value = 0;
        for (i += 2; i < n && hexValue(text.at(i)) >= 0; ++i)
            value = (value << 4) | quint64(hexValue(text.at(i)));
        return double(value);
    }
    const qsizetype start = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isDigit(text.at(i)))
        ++i;
    qsizetype mantissaDigits = i - digitsStart;
    if (i < n && text.at(i) == u'.') {
        qsizetype j = i + 1;
        while (j < n && isDigit(text.at(j)))
            ++j;
        mantissaDigits += j - i - 1;
        // A point is taken only with a digit on either side of it; a lone "." gives 0.
        if (mantissaDigits > 0)
            i = j;
    }
    if (mantissaDigits == 0)
        return 0.0;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        if (j < n && isDigit(text.at(j))) {
            while (j < n && isDigit(text.at(j)))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    if (ok)
        return value;
    // Only an exponent too large for a double fails here.
    return text.mid(start, i - start).startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
}

qint64 readInteger(QStringView text)
{
    // Going through a double drops the fraction toward zero, and whole numbers past 2^53 may be
    // rounded: 9007199254740993 becomes 9007199254740992.
    const double value = std::trunc(readNumber(text));
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^63, one past the largest qint64, so equality must saturate too. This
    // also catches the infinity readNumber gives for a huge exponent.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString realToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString colourToText(const QColor& colour)
{
    // The top byte is transparency, the reverse of alpha: opaque red is "&h00FF0000", and red with
    // alpha 128 is "&h7FFF0000". colourFromNumber undoes this.
    const quint32 value = (quint32(255 - colour.alpha()) << 24) | (colour.rgb() & 0xFFFFFFu);
    return QStringLiteral("&h") + QString::number(value, 16).rightJustified(8, u'0').toUpper();
}

QColor colourFromNumber(quint64 value)
{
    // Bits above the low 32 are ignored.
    const quint32 v = quint32(value & 0xFFFFFFFFu);
    QColor c = QColor::fromRgb(v & 0xFFFFFFu);
    c.setAlpha(255 - int(v >> 24));
    return c;
}

QString bytesToHex(const QByteArray& bytes)
{
    return hexText(bytes);
}

QByteArray hexToBytes(QStringView text)
{
    return bytesFromHexText(text);
}

QString withoutBreaks(QString text)
{
    if (!hasBreak(text))
        return text;
    // The pair goes first, or each CR LF would become two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool hasBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

}  // namespace SettingsValues
