#include "terminal/transmit/MacroParser.h"

#include "formats/LeadingNumber.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace {

struct MacroTagWord {
    const char* word;
    MacroPart::Types type;
};

constexpr MacroTagWord kMacroTagWords[] = {
    {"<delay", MacroPart::MacroDelay},
    {"<rts", MacroPart::MacroRTS},
    {"<dtr", MacroPart::MacroDTR},
    {"<break", MacroPart::MacroBreak},
};

bool isMacroSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isBracket(char c)
{
    return c == '<' || c == '>';
}

// Whether byte `c` is the lower-case ASCII letter `letter` in either case.
bool sameLetter(int c, char letter)
{
    return c >= 0 && (c | 0x20) == letter;
}

struct MacroEscape {
    char letter;
    char byte;
};

constexpr MacroEscape kMacroLetterEscapes[] = {
    {'a', 7}, {'b', 8}, {'t', 9}, {'n', 10}, {'v', 11}, {'f', 12}, {'r', 13},
};

bool isHexDigitByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isOctalDigitByte(char c)
{
    return c >= '0' && c <= '7';
}

int hexDigitValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// One token of the escapes' first pass at the start of c (count bytes, at most four are
// looked at): "\\", a letter escape, "\xHH", or a single byte as it stands.
struct FirstPassToken {
    int length;
    char byte;
    bool literal;  // a backslash that stands for itself and never starts an octal escape
};

FirstPassToken firstPassToken(const char* c, qsizetype count)
{
    if (c[0] == '\\' && count > 1) {
        const char next = c[1];
        if (next == '\\')
            return {2, '\\', true};
        for (const MacroEscape& e : kMacroLetterEscapes)
            if (e.letter == next)
                return {2, e.byte, false};
        if ((next == 'x' || next == 'X') && count > 3 && isHexDigitByte(c[2]) && isHexDigitByte(c[3]))
            return {4, char(hexDigitValue(c[2]) * 16 + hexDigitValue(c[3])), false};
    }
    return {1, c[0], false};
}

// How much of the macro is read at a time, and how much of that lies before the byte asked
// for, so the look-backs of the tag search stay in the window.
constexpr qint64 kWindowBytes = 64 * 1024;
constexpr qint64 kWindowBack = 64;

struct RepeatTag {
    qint64 start = -1;
    qint64 length = 0;
    int count = 1;
};

// The first "<repeat", whitespace, digits, ">" of the data (any letter case, escaped bracket
// or not), read a window at a time; `failed` when a file of it could not be read.
RepeatTag findRepeatTag(const SendData& data, bool& failed)
{
    static const char word[] = "<repeat";
    QByteArray window;
    qint64 windowStart = 0;
    const auto at = [&](qint64 pos) -> int {
        if (failed || pos >= data.size())
            return -1;
        if (pos < windowStart || pos >= windowStart + window.size()) {
            window.clear();
            windowStart = pos;
            if (!data.read(pos, kWindowBytes, window)) {
                failed = true;
                return -1;
            }
        }
        return uchar(window[pos - windowStart]);
    };
    for (qint64 pos = 0; at(pos) >= 0;) {
        const char* from = window.constData() + (pos - windowStart);
        const char* open = static_cast<const char*>(memchr(from, '<', size_t(window.size() - (pos - windowStart))));
        if (!open) {
            pos = windowStart + window.size();
            continue;
        }
        const qint64 i = windowStart + (open - window.constData());
        pos = i + 1;
        qint64 k = i + 1;
        bool isWord = true;
        for (const char* w = word + 1; *w && isWord; ++w, ++k)
            isWord = sameLetter(at(k), *w);
        if (!isWord)
            continue;
        while (isMacroSpace(at(k)))
            ++k;
        const qint64 digits = k;
        qint64 n = 0;
        for (int c = at(k); c >= '0' && c <= '9'; c = at(++k))
            n = std::min<qint64>(n * 10 + (c - '0'), qint64(std::numeric_limits<int>::max()) + 1);
        if (at(k) != '>')
            continue;
        RepeatTag tag;
        tag.start = i;
        tag.length = k + 1 - i;
        tag.count = k == digits ? 0 : int(std::min<qint64>(n, std::numeric_limits<int>::max()));
        return tag;
    }
    return {};
}

}  // namespace

MacroReader::MacroReader(SendData macro) : m_source(std::move(macro))
{
    // The first repeat tag anywhere, escaped bracket or not, sets the count and goes.
    const RepeatTag repeat = findRepeatTag(m_source, m_failed);
    if (repeat.start >= 0) {
        m_repeatCount = repeat.count;
        m_cutStart = repeat.start;
        m_cutLength = repeat.length;
    }
    m_length = m_source.size() - m_cutLength;
}

void MacroReader::rewind()
{
    m_pos = m_scan = 0;
    m_open = m_tagStart = m_tagEnd = -1;
    m_tagPending = false;
}

QByteArray MacroReader::bytes(qint64 from, qint64 to)
{
    QByteArray out;
    to = std::min(to, m_length);
    const auto read = [&](qint64 a, qint64 b) {
        if (a < b && !m_failed && !m_source.read(a, b - a, out))
            m_failed = true;
    };
    if (from >= to) {
        // nothing
    } else if (m_cutStart < 0 || to <= m_cutStart) {
        read(from, to);
    } else if (from >= m_cutStart) {
        read(from + m_cutLength, to + m_cutLength);
    } else {
        read(from, m_cutStart);
        read(m_cutStart + m_cutLength, to + m_cutLength);
    }
    return out;
}

int MacroReader::at(qint64 pos)
{
    if (pos < 0 || pos >= m_length || m_failed)
        return -1;
    if (pos < m_windowStart || pos >= m_windowStart + m_window.size()) {
        m_windowStart = std::max<qint64>(pos - kWindowBack, 0);
        m_window = bytes(m_windowStart, m_windowStart + kWindowBytes);
        if (pos >= m_windowStart + m_window.size())
            return -1;
    }
    return uchar(m_window[pos - m_windowStart]);
}

// The bytes [from, to) with escaped brackets turned into plain ones. (A backslash before a
// bracket is always such an escape: it cannot be the second half of another, which would
// be a bracket itself.)
QByteArray MacroReader::unescapedBrackets(qint64 from, qint64 to)
{
    // One byte more: a backslash at the end may escape it.
    const qint64 rawEnd = std::min(to + 1, m_length);
    QByteArray read;
    QByteArrayView raw;
    if (from >= m_windowStart && rawEnd <= m_windowStart + m_window.size()) {
        raw = QByteArrayView(m_window).sliced(from - m_windowStart, rawEnd - from);
    } else {
        read = bytes(from, rawEnd);
        raw = read;
    }
    const qsizetype n = std::min<qsizetype>(to - from, raw.size());
    if (!raw.first(std::min(n + 1, raw.size())).contains('\\'))
        return raw.first(n).toByteArray();
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        if (!(raw[i] == '\\' && i + 1 < raw.size() && isBracket(raw[i + 1])))
            out.append(raw[i]);
    return out;
}

bool MacroReader::knownWordAt(qint64 pos, const char* word)
{
    if (at(pos) != '<')
        return false;
    for (const char* w = word + 1; *w; ++w)
        if (!sameLetter(at(++pos), *w))
            return false;
    return true;
}

void MacroReader::findTag(qint64 limit)
{
    // A tag runs from the first plain "<" of its line to the next plain ">".
    while (m_tagStart < 0) {
        if (m_open < 0 ? m_scan > limit : m_open > limit)
            return;
        // The window holds the byte and the one before it.
        if (m_scan <= m_windowStart && m_windowStart > 0)
            m_windowStart = m_length;  // out of the way: at() loads again
        if (at(m_scan) < 0) {
            m_open = -1;
            return;
        }
        const char* w = m_window.constData() - m_windowStart;
        const qint64 windowEnd = m_windowStart + m_window.size();
        const auto plain = [&](qint64 i) { return i == 0 || w[i - 1] != '\\'; };
        for (; m_scan < windowEnd; ++m_scan) {
            if (m_open < 0 ? m_scan > limit : m_open > limit)
                return;
            const char c = w[m_scan];
            if (c == '\r' || c == '\n') {
                m_open = -1;
            } else if (c == '<' && m_open < 0 && plain(m_scan)) {
                m_open = m_scan;
            } else if (c == '>' && m_open >= 0 && plain(m_scan)) {
                const qint64 start = m_open;
                const qint64 end = m_scan + 1;
                m_open = -1;
                m_scan = end;
                m_tagWord = -1;
                for (int k = 0; k < int(std::size(kMacroTagWords)) && m_tagWord < 0; ++k)
                    if (knownWordAt(start, kMacroTagWords[k].word))
                        m_tagWord = k;
                if (m_tagWord >= 0 || end - start <= kMaxTagBytes) {
                    m_tagStart = start;
                    m_tagEnd = end;
                }
                break;  // a long tag of no known word stays text; the window may have moved
            }
        }
    }
}

// The first place at or after `wanted` (or the text's end) where the text can be cut so that
// its pieces expand to the bytes the whole gives: between two escapes of the first pass, with
// no backslash among the last three bytes they made (an octal escape takes that backslash and
// the three bytes after it, whichever escapes made them). The caller keeps the cut before the
// next tag, which no escape reaches into.
qint64 MacroReader::cutAfter(qint64 wanted)
{
    qint64 i = m_pos;
    int sinceBackslash = 3;  // bytes made since a backslash that can start an octal escape
    while (i < m_length) {
        if (i >= wanted && sinceBackslash >= 3)
            return i;
        if (at(i) != '\\') {
            // A run without a backslash: a byte per escape, the first cut found at once.
            const char* w = m_window.constData() - m_windowStart;
            const qint64 windowEnd = m_windowStart + m_window.size();
            const void* backslash = memchr(w + i, '\\', size_t(windowEnd - i));
            const qint64 runEnd = backslash ? static_cast<const char*>(backslash) - w : windowEnd;
            const qint64 ready = std::max(wanted, i + 3 - sinceBackslash);
            if (ready < runEnd)
                return ready;
            sinceBackslash = int(std::min<qint64>(sinceBackslash + (runEnd - i), 3));
            i = runEnd;
            continue;
        }
        // The next bytes as the expansion sees them: escaped brackets without their backslash.
        char c[4];
        qint64 where[4];
        qsizetype count = 0;
        for (qint64 k = i; count < 4; ++k) {
            const int b = at(k);
            if (b < 0)
                break;
            if (b == '\\' && isBracket(char(at(k + 1))))
                continue;
            c[count] = char(b);
            where[count++] = k;
        }
        if (count == 0)
            break;
        const FirstPassToken t = firstPassToken(c, count);
        i = where[t.length - 1] + 1;
        sinceBackslash = t.byte == '\\' && !t.literal ? 0 : std::min(sinceBackslash + 1, 3);
    }
    return m_length;
}

bool MacroReader::next(MacroPart& part, qsizetype maxText)
{
    if (m_failed)
        return false;
    if (m_tagPending) {
        m_tagPending = false;
        const qint64 start = m_tagStart;
        const qint64 end = m_tagEnd;
        m_pos = end;
        m_tagStart = m_tagEnd = -1;
        if (m_tagWord >= 0) {
            const MacroTagWord& w = kMacroTagWords[m_tagWord];
            const qint64 from = start + qint64(qstrlen(w.word));
            QByteArray value = unescapedBrackets(from, std::min(end - 1, from + kMaxTagBytes));
            value.replace(' ', QByteArray());
            part = MacroPart(w.type, value);
        } else {
            part = MacroPart(MacroPart::MacroText, unescapedBrackets(start, end));
        }
        return !m_failed;
    }
    // The text up to the next tag, or a piece of it when the tag is more than maxText away.
    const qint64 room = m_length - m_pos;
    findTag(m_pos + std::min<qint64>(maxText, room));
    qint64 end = m_tagStart >= 0 ? m_tagStart : m_length;
    if (m_failed)
        return false;
    if (m_tagStart < 0 && m_pos >= m_length)
        return false;
    if (m_tagStart < 0 ? maxText < room : m_tagStart - m_pos > maxText) {
        // Cut after maxText bytes where no escape spans the cut; never past the next tag.
        const qint64 cut = cutAfter(m_pos + std::max<qsizetype>(maxText, 1));
        findTag(cut);
        if (m_failed)
            return false;
        // No tag up to the cut is enough to know.
        end = std::min(cut, m_tagStart >= 0 ? m_tagStart : m_length);
    }
    part = MacroPart(MacroPart::MacroText, unescapedBrackets(m_pos, end));
    m_pos = end;
    // A tag is always preceded by a text part, empty when the tag comes first.
    m_tagPending = m_tagStart >= 0 && end == m_tagStart;
    return !m_failed;
}

MacroProgram parseMacro(const QByteArray& macro)
{
    MacroReader reader(macro);
    MacroProgram program;
    program.repeatCount = reader.repeatCount();
    MacroPart part(MacroPart::MacroText, QByteArray());
    while (reader.next(part, std::numeric_limits<qsizetype>::max()))
        program.parts.append(part);
    return program;
}

namespace {

// Bytes with a mark on the backslashes that stand for themselves only (an escaped
// backslash): a marked byte never starts an escape.
struct MarkedBytes {
    QByteArray bytes;
    std::vector<char> literal;

    void reserve(qsizetype n)
    {
        bytes.reserve(n);
        literal.reserve(size_t(n));
    }
    void append(char c, bool isLiteral)
    {
        bytes.append(c);
        literal.push_back(isLiteral ? 1 : 0);
    }
    qsizetype size() const { return bytes.size(); }
    bool plainAt(qsizetype i, char c) const { return i < bytes.size() && bytes[i] == c && !literal[size_t(i)]; }
};

}  // namespace

// First pass, from the left: "\\" becomes a backslash that starts nothing, then the letter
// and hex escapes (no escape overlaps another, and the bytes made are not read again).
// Second pass: the octal escapes, which may start with a backslash a hex escape made.
QByteArray expandMacroEscapes(const QByteArray& text)
{
    if (!text.contains('\\'))
        return text;
    const qsizetype n = text.size();
    MarkedBytes t;
    t.reserve(n);
    bool plainBackslash = false;
    for (qsizetype i = 0; i < n;) {
        const FirstPassToken token = firstPassToken(text.constData() + i, std::min<qsizetype>(n - i, 4));
        t.append(token.byte, token.literal);
        plainBackslash = plainBackslash || (token.byte == '\\' && !token.literal);
        i += token.length;
    }
    if (!plainBackslash)
        return t.bytes;

    QByteArray out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size();) {
        if (t.plainAt(i, '\\') && i + 3 < t.size() && isOctalDigitByte(t.bytes[i + 1])
            && isOctalDigitByte(t.bytes[i + 2]) && isOctalDigitByte(t.bytes[i + 3])) {
            const int value = (t.bytes[i + 1] - '0') * 64 + (t.bytes[i + 2] - '0') * 8 + (t.bytes[i + 3] - '0');
            out.append(char(value & 0xFF));
            i += 4;
        } else {
            out.append(t.bytes[i]);
            ++i;
        }
    }
    return out;
}

double macroSeconds(const QByteArray& argument)
{
    QString text = QString::fromLatin1(argument);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return leadingNumber(text);
}

bool macroArgumentIsOn(const QByteArray& argument)
{
    return argument.compare("on", Qt::CaseInsensitive) == 0;
}
