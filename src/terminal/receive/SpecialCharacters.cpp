/*
 * Turns the filter's options into concrete decisions: which bytes count as non-printable, which
 * escape sequences survive and how many BS bytes a cursor-back sequence stands for. handle()
 * passes non-empty text to SpecialCharacterStream as one complete stream, and the functions here
 * share no state.
 */
#include "terminal/receive/SpecialCharacters.h"

#include "terminal/receive/SpecialCharacterStream.h"

#include <cstring>

qint64 SpecialCharacters::cursorBackCount(QByteArrayView params)
{
    qsizetype i = 0;
    while (i < params.size() && params[i] == ' ')
        ++i;
    bool negative = false;
    if (i < params.size() && (params[i] == '-' || params[i] == '+'))
        negative = params[i++] == '-';
    qint64 n = 0;
    // The cap is applied after each digit, so a long run of digits cannot overflow; " -12.7" stops
    // at the point and gives -12.
    for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i)
        n = qMin<qint64>(n * 10 + (params[i] - '0'), 1'000'000'000);
    return negative ? -n : n;
}

namespace SpecialCharacters {

std::array<bool, 256> nonPrintableBytes(const SpecialCharOptions& o, bool forCapture)
{
    std::array<bool, 256> set{};
    for (int v = 0; v < 32; ++v)
        set[v] = v != ControlByte::Lf && v != ControlByte::Cr && v != ControlByte::Esc;
    // ESC is decided apart from the other controls: a capture always marks it, a view only without
    // HandleANSIFormatting.
    set[quint8(ControlByte::Esc)] = forCapture || !o.HandleANSIFormatting;
    return set;
}

bool keepsEscape(QByteArrayView match, bool keepSGR, const SpecialCharOptions& o)
{
    // The size test comes first so that match[1] exists; the shortest sequence kept is ESC "[m".
    if (keepSGR)
        return match.size() >= 3 && match[1] == '[' && match.back() == 'm';
    return (o.HandleEscHome && match == "\x1b[;H") || (o.HandleEscEnd && match == "\x1b[;F")
           || (o.HandleEscClear && match == "\x1b[2J");
}

QByteArray removeMsb(QByteArray text)
{
    // Eight bytes at a time: the text a few bytes make (256 dots) costs little.
    char* d = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, d + i, 8);
        // Each byte gets the same mask, so byte order does not matter: 0xE1 becomes 0x61.
        w &= 0x7F7F7F7F7F7F7F7FULL;
        std::memcpy(d + i, &w, 8);
    }
    for (; i < n; ++i)
        d[i] = char(static_cast<unsigned char>(d[i]) & 0x7F);
    return text;
}

QByteArray handle(const QByteArray& data, const SpecialCharOptions& o, bool forCapture)
{
    if (data.isEmpty())
        return data;
    return SpecialCharacterStream::whole(data, o, forCapture);
}

} // namespace SpecialCharacters
