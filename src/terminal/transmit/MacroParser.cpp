#include "terminal/transmit/MacroParser.h"

#include "formats/LeadingNumber.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A backslash before a bracket makes it a literal bracket that never opens or closes a tag.
// (A backslash before a bracket is always such an escape: it cannot be the second half of
// another, which would be a bracket itself.)
bool macroBracketEscaped(QByteArrayView text, qsizetype i)
{
    return i > 0 && text[i - 1] == '\\';
}

bool macroEscapesBracket(QByteArrayView text, qsizetype i)
{
    return text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '>');
}

// The bytes of text[from, to) with escaped brackets turned into plain ones.
QByteArray unescapedBrackets(QByteArrayView text, qsizetype from, qsizetype to)
{
    QByteArray out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        if (!macroEscapesBracket(text, i))
            out.append(text[i]);
    return out;
}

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

bool macroStartsWithWord(QByteArrayView text, const char* word)
{
    const QByteArrayView w(word);
    return text.size() >= w.size() && text.first(w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

bool isMacroSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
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

struct RepeatTag {
    qsizetype start = -1;
    qsizetype length = 0;
    int count = 1;
};

// The first "<repeat", whitespace, digits, ">" of the text (any letter case), scanned once.
RepeatTag findRepeatTag(QByteArrayView text)
{
    static const QByteArrayView word("<repeat");
    for (qsizetype i = text.indexOf('<'); i >= 0; i = text.indexOf('<', i + 1)) {
        if (text.size() - i < word.size() + 1 || text.sliced(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype k = i + word.size();
        while (k < text.size() && isMacroSpace(text[k]))
            ++k;
        const qsizetype digits = k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9')
            ++k;
        if (k >= text.size() || text[k] != '>')
            continue;
        RepeatTag tag;
        tag.start = i;
        tag.length = k + 1 - i;
        bool ok = false;
        const qlonglong n = text.sliced(digits, k - digits).toLongLong(&ok);
        tag.count = k == digits ? 0 : (!ok || n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(n));
        return tag;
    }
    return {};
}

}  // namespace

MacroReader::MacroReader(QByteArray macro) : m_text(std::move(macro))
{
    // The first repeat tag anywhere, escaped bracket or not, sets the count and goes.
    const RepeatTag repeat = findRepeatTag(m_text);
    if (repeat.start >= 0) {
        m_repeatCount = repeat.count;
        m_text.remove(repeat.start, repeat.length);
    }
}

void MacroReader::findTag()
{
    // A tag runs from the first plain "<" of its line to the next plain ">".
    qsizetype open = -1;
    for (qsizetype i = m_pos; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (c == '\r' || c == '\n') {
            open = -1;
        } else if (c == '<' && !macroBracketEscaped(m_text, i)) {
            if (open < 0)
                open = i;
        } else if (c == '>' && open >= 0 && !macroBracketEscaped(m_text, i)) {
            m_tagStart = open;
            m_tagEnd = i + 1;
            return;
        }
    }
    m_tagStart = m_tagEnd = m_text.size();
}

// The first place at or after `wanted` (or the tag) where the text can be cut so that its
// pieces expand to the bytes the whole gives: between two escapes of the first pass, with no
// backslash among the last three bytes they made (an octal escape takes that backslash and
// the three bytes after it, whichever escapes made them).
qsizetype MacroReader::cutAfter(qsizetype wanted) const
{
    qsizetype i = m_pos;
    int sinceBackslash = 3;  // bytes made since a backslash that can start an octal escape
    while (i < m_tagStart) {
        if (i >= wanted && sinceBackslash >= 3)
            return i;
        // The next bytes as the expansion sees them: escaped brackets without their backslash.
        char c[4];
        qsizetype at[4];
        qsizetype count = 0;
        for (qsizetype k = i; k < m_tagStart && count < 4; ++k) {
            if (!macroEscapesBracket(m_text, k)) {
                c[count] = m_text[k];
                at[count++] = k;
            }
        }
        if (count == 0)
            break;
        const FirstPassToken t = firstPassToken(c, count);
        i = at[t.length - 1] + 1;
        sinceBackslash = t.byte == '\\' && !t.literal ? 0 : std::min(sinceBackslash + 1, 3);
    }
    return m_tagStart;
}

bool MacroReader::next(MacroPart& part, qsizetype maxText)
{
    if (m_tagPending) {
        m_tagPending = false;
        const QByteArray tag = unescapedBrackets(m_text, m_tagStart, m_tagEnd);
        m_pos = m_tagEnd;
        m_tagStart = -1;
        for (const MacroTagWord& w : kMacroTagWords) {
            if (macroStartsWithWord(tag, w.word)) {
                const qsizetype wordLength = qsizetype(qstrlen(w.word));
                QByteArray value = tag.mid(wordLength, tag.size() - wordLength - 1);
                value.replace(' ', QByteArray());
                part = MacroPart(w.type, value);
                return true;
            }
        }
        part = MacroPart(MacroPart::MacroText, tag);
        return true;
    }
    if (m_tagStart < 0)
        findTag();
    const bool tagFollows = m_tagStart < m_text.size();
    if (!tagFollows && m_pos >= m_text.size())
        return false;
    const qsizetype end = m_tagStart - m_pos > maxText ? cutAfter(m_pos + std::max<qsizetype>(maxText, 1)) : m_tagStart;
    part = MacroPart(MacroPart::MacroText, unescapedBrackets(m_text, m_pos, end));
    m_pos = end;
    // A tag is always preceded by a text part, empty when the tag comes first.
    m_tagPending = tagFollows && end == m_tagStart;
    return true;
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
