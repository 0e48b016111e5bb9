/*
 * Converts bytes to spaced hex text and back, and completes lone carriage returns. Reading drops
 * the blanks before it forms pairs, so they do not mark byte boundaries: "1 23" gives the bytes 12
 * and 03.
 */
#include "formats/HexText.h"

namespace {
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// A pair is read like a hex number: its leading hex digits count, the first other
// character ends it, and no digits at all give 0.
char pairValue(char16_t first, char16_t second, bool hasSecond)
{
    const int hi = hexDigit(first);
    if (hi < 0)
        return 0;
    if (!hasSecond)
        return char(hi);
    const int lo = hexDigit(second);
    return char(lo < 0 ? hi : hi * 16 + lo);
}
}

QString hexText(QByteArrayView bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    if (bytes.isEmpty())
        return {};
    // Three characters a byte, less the last blank. The blanks are already in place, so the loop
    // writes digits only; an empty input must have returned before this, or the size would be -1.
    QString out(bytes.size() * 3 - 1, u' ');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would otherwise be negative and index outside
        // the digit table.
        const uchar b = uchar(bytes[i]);
        out[i * 3] = QLatin1Char(digits[b >> 4]);
        out[i * 3 + 1] = QLatin1Char(digits[b & 0xF]);
    }
    return out;
}

QByteArray bytesFromHexText(QStringView hex)
{
    std::u16string chars;
    chars.reserve(size_t(hex.size()));
    // Only the blank is dropped; a TAB or line break stays and takes a place in a pair.
    for (QChar c : hex)
        if (c != u' ')
            chars.push_back(c.unicode());
    QByteArray out;
    out.reserve(qsizetype((chars.size() + 1) / 2));
    for (size_t i = 0; i < chars.size(); i += 2) {
        const bool hasSecond = i + 1 < chars.size();
        out.append(pairValue(chars[i], hasSecond ? chars[i + 1] : u'\0', hasSecond));
    }
    return out;
}

QByteArray bytesFromHexText(QByteArrayView hex)
{
    return bytesFromHexText(QString::fromLatin1(hex));
}

QByteArray crToCrLf(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.count('\r'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        // A CR at the end of the input counts as lone, and an existing CR LF stays as it is.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            out.append('\n');
    }
    return out;
}
