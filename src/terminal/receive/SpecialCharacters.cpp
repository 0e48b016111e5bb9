#include "terminal/receive/SpecialCharacters.h"

#include "formats/SettingBounds.h"

#include <QByteArrayList>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Length of the escape sequence that starts at text[i] (an ESC), 0 when none does:
// ESC "[" up to the first ASCII letter, else ESC and one byte from 0x30 to 0x7E.
qsizetype scEscapeLength(const char* text, qsizetype size, qsizetype i)
{
    if (i + 1 >= size)
        return 0;
    if (text[i + 1] == '[') {
        for (qsizetype j = i + 2; j < size; ++j)
            if (SpecialCharacters::isAsciiLetter(text[j]))
                return j - i + 1;
        return 2;  // "[" itself is in 0x30-0x7E
    }
    const auto c = static_cast<unsigned char>(text[i + 1]);
    return c >= 0x30 && c <= 0x7E ? 2 : 0;
}

} // namespace

qint64 SpecialCharacters::cursorBackCount(QByteArrayView params)
{
    qsizetype i = 0;
    while (i < params.size() && params[i] == ' ')
        ++i;
    bool negative = false;
    if (i < params.size() && (params[i] == '-' || params[i] == '+'))
        negative = params[i++] == '-';
    qint64 n = 0;
    for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i)
        n = qMin<qint64>(n * 10 + (params[i] - '0'), 1'000'000'000);
    return negative ? -n : n;
}

namespace {

QByteArray scConvertCursorBack(const QByteArray& text)
{
    if (!text.contains(ControlByte::Esc))
        return text;
    QByteArray out;
    out.reserve(text.size());
    const char* d = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (d[i] == ControlByte::Esc && i + 1 < size && d[i + 1] == '[') {
            qsizetype j = i + 2;
            while (j < size && !SpecialCharacters::isAsciiLetter(d[j]))
                ++j;
            if (j < size && d[j] == 'D') {
                const qint64 n = SpecialCharacters::cursorBackCount(QByteArrayView(d + i + 2, j - i - 2));
                if (n > 0)
                    out.append(qsizetype(qMin<qint64>(n, SpecialCharacters::kMaxCursorBack)), ControlByte::Bs);
                i = j + 1;
                continue;
            }
        }
        out.append(d[i++]);
    }
    return out;
}

QByteArray scCombineCR(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i] == ControlByte::Cr && !out.isEmpty() && out.back() == ControlByte::Cr))
            out.append(text[i]);
    return out;
}

// Every CR LF, lone CR and lone LF as CR LF.
QByteArray scUniformLineEnds(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ControlByte::Cr) {
            out.append("\r\n", 2);
            if (i + 1 < text.size() && text[i + 1] == ControlByte::Lf)
                ++i;
        } else if (c == ControlByte::Lf) {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray scNonPrintable(const QByteArray& text, const SpecialCharOptions& o, bool forCapture)
{
    const std::array<bool, 256> replace = SpecialCharacters::nonPrintableBytes(o, forCapture);
    bool any = false;
    for (char c : text)
        if (replace[static_cast<unsigned char>(c)]) {
            any = true;
            break;
        }
    if (!any)
        return text;
    // Spans without a byte to replace are copied whole.
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 * qMax<qsizetype>(0, o.NonPrintChar.size() - 1));
    const char* d = text.constData();
    const qsizetype size = text.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!replace[static_cast<unsigned char>(d[i])])
            continue;
        out.append(d + from, i - from);
        out.append(o.NonPrintChar);
        from = i + 1;
    }
    out.append(d + from, size - from);
    return out;
}

} // namespace

namespace SpecialCharacters {

std::array<bool, 256> nonPrintableBytes(const SpecialCharOptions& o, bool forCapture)
{
    std::array<bool, 256> set{};
    for (int v = 0; v < 32; ++v)
        set[v] = v != ControlByte::Lf && v != ControlByte::Cr && v != ControlByte::Esc;
    set[quint8(ControlByte::Esc)] = forCapture || !o.HandleANSIFormatting;
    return set;
}

QByteArray removeAll(const QByteArray& text, QByteArrayView sequence)
{
    if (sequence.isEmpty() || !text.contains(sequence))
        return text;
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(sequence, from);
        if (at < 0)
            break;
        out.append(text.constData() + from, at - from);
        from = at + sequence.size();
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray eraseBackspaces(const QByteArray& text)
{
    if (!text.contains(ControlByte::Bs) && !text.contains(ControlByte::Del))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ControlByte::Bs || c == ControlByte::Del) {
            if (!out.isEmpty())
                out.chop(1);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray overwriteAtCR(const QByteArray& text)
{
    if (!text.contains(ControlByte::Cr))
        return text;
    QByteArrayList seg = text.split(ControlByte::Cr);
    for (qsizetype i = seg.size() - 2; i >= 0; --i) {
        QByteArray& a = seg[i];
        QByteArray& b = seg[i + 1];
        if (b.startsWith(ControlByte::Lf) || a.endsWith(ControlByte::Lf))
            continue;
        const qsizetype m = b.size();
        if (a.startsWith(ControlByte::Lf))
            a = QByteArray(1, ControlByte::Lf) + b + a.mid(m + 1);
        else
            a = b + a.mid(m);
        b.clear();
    }
    return seg.join();
}

bool keepsEscape(QByteArrayView match, bool keepSGR, const SpecialCharOptions& o)
{
    if (keepSGR)
        return match.size() >= 3 && match[1] == '[' && match.back() == 'm';
    return (o.HandleEscHome && match == "\x1b[;H") || (o.HandleEscEnd && match == "\x1b[;F")
           || (o.HandleEscClear && match == "\x1b[2J");
}

QByteArray deleteAnsiEscapes(const QByteArray& text, bool keepSGR, const SpecialCharOptions& o)
{
    QByteArray source = o.ConvertESCD ? scConvertCursorBack(text) : text;
    if (!source.contains(ControlByte::Esc))
        return source;
    // Kept spans are copied straight into the output, which is never longer than the input.
    QByteArray out(source.size(), Qt::Uninitialized);
    char* w = out.data();
    const char* d = source.constData();
    const qsizetype size = source.size();
    qsizetype from = 0;
    qsizetype i = 0;
    while (i < size) {
        const char* esc = static_cast<const char*>(std::memchr(d + i, ControlByte::Esc, size_t(size - i)));
        if (!esc)
            break;
        i = esc - d;
        const qsizetype len = scEscapeLength(d, size, i);
        if (len == 0) {
            ++i;
            continue;
        }
        if (!keepsEscape(QByteArrayView(d + i, len), keepSGR, o)) {
            std::memcpy(w, d + from, size_t(i - from));
            w += i - from;
            from = i + len;
        }
        i += len;
    }
    std::memcpy(w, d + from, size_t(size - from));
    w += size - from;
    out.truncate(w - out.constData());
    return out;
}

QByteArray formatTabText(const QByteArray& text, int width)
{
    // Held again here: the options reach this from more than one reader.
    width = int(std::min<qint64>(width, SettingBounds::kMaxTabColumnWidth));
    const QByteArray uniform = scUniformLineEnds(text);
    if (!uniform.contains(ControlByte::Tab))
        return uniform;
    QByteArray out;
    out.reserve(uniform.size() + uniform.size() / 4);
    qsizetype column = 0;
    for (qsizetype i = 0; i < uniform.size(); ++i) {
        const char c = uniform[i];
        if (c == ControlByte::Cr && i + 1 < uniform.size() && uniform[i + 1] == ControlByte::Lf) {
            out.append("\r\n", 2);
            ++i;
            column = 0;
        } else if (c == ControlByte::Tab) {
            if (width > 0) {
                const qsizetype n = width - column % width;
                out.append(n, ' ');
                column += n;
            }
        } else {
            out.append(c);
            ++column;
        }
    }
    return out;
}

QByteArray replaceSpaces(const QByteArray& text, int threshold)
{
    if (threshold < 1 || !text.contains(' '))
        return text;
    QByteArray out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype blank = text.indexOf(' ', i);
        if (blank < 0)
            blank = size;
        out.append(text.constData() + i, blank - i);
        qsizetype j = blank;
        while (j < size && text[j] == ' ')
            ++j;
        if (j - blank >= threshold)
            out.append(ControlByte::Tab);
        else
            out.append(j - blank, ' ');
        i = j;
    }
    return out;
}

QByteArray spaces(int count)
{
    return count > 0 ? QByteArray(count, ' ') : QByteArray();
}

QByteArray removeMsb(const QByteArray& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const char* in = text.constData();
    char* o = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        o[i] = char(static_cast<unsigned char>(in[i]) & 0x7F);
    return out;
}

QByteArray handle(const QByteArray& data, const SpecialCharOptions& o, bool forCapture)
{
    if (data.isEmpty())
        return data;
    QByteArray t = data;
    if (forCapture) {
        if (o.EnableFormFeed)
            t = removeAll(t, "\x0c");
        if (o.HandleEscClear)
            t = removeAll(t, "\x1b[2J");
    }
    if (o.FilterASCIIescapeSequences)
        t = deleteAnsiEscapes(t, o.HandleANSIFormatting && !forCapture, o);
    if (o.EnableBell)
        t = removeAll(t, "\x07");
    if (o.EnableEOT)
        t = removeAll(t, "\x04");
    if (o.HandleEscEnd)
        t = removeAll(t, "\x1b[;F");
    if (o.EnableETX)
        t = removeAll(t, "\x03");
    if (o.HandleEscHome)
        t = removeAll(t, "\x1b[;H");
    if (o.IgnoreLineFeed)
        t = removeAll(t, "\n");
    if (o.CombineCR && t.contains("\r\r"))
        t = scCombineCR(t);
    if (o.EnableBackspace)
        t = eraseBackspaces(t);
    if (o.UseRealCR)
        t = overwriteAtCR(t);
    if (o.FormatTABtext)
        t = formatTabText(t, o.FormatTABtextColumnWidth);
    if (o.ReplaceSpacesWithTAB)
        t = replaceSpaces(t, o.ReplaceSpacesWithTABthreshold);
    if (o.ConvertNonPrint)
        t = scNonPrintable(t, o, forCapture);
    else
        t = removeAll(t, QByteArrayView("\0", 1));
    if (o.RemoveHighBit)
        t = removeMsb(t);
    return t;
}

} // namespace SpecialCharacters
