#include "terminal/transmit/MacroParser.h"

#include "formats/LeadingNumber.h"

#include <limits>
#include <vector>

namespace {

// Bytes with a mark on those that stand for themselves only (escaped brackets, an escaped
// backslash): a marked byte never opens or closes a tag or starts an escape.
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

// The first "\<" pairs become literal "<", then the "\>" pairs literal ">", each scanned from
// the left without overlaps.
MarkedBytes hideEscapedBrackets(const QByteArray& text)
{
    // "\<" pairs first, from the left; then "\>" pairs among what is left.
    const qsizetype n = text.size();
    QByteArray first(n, Qt::Uninitialized);
    std::vector<char> firstLiteral(size_t(n), 0);
    qsizetype m = 0;
    for (qsizetype i = 0; i < n; ++i, ++m) {
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == '<') {
            first[m] = '<';
            firstLiteral[size_t(m)] = 1;
            ++i;
        } else {
            first[m] = text[i];
        }
    }
    MarkedBytes out;
    out.bytes.resize(m);
    out.literal.assign(size_t(m), 0);
    qsizetype k = 0;
    for (qsizetype i = 0; i < m; ++i, ++k) {
        if (first[i] == '\\' && !firstLiteral[size_t(i)] && i + 1 < m && first[i + 1] == '>' && !firstLiteral[size_t(i + 1)]) {
            out.bytes[k] = '>';
            out.literal[size_t(k)] = 1;
            ++i;
        } else {
            out.bytes[k] = first[i];
            out.literal[size_t(k)] = firstLiteral[size_t(i)];
        }
    }
    out.bytes.resize(k);
    out.literal.resize(size_t(k));
    return out;
}

bool isMacroSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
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

MacroProgram parseMacro(const QByteArray& macro)
{
    MacroProgram program;
    QByteArray text = macro;

    // The first repeat tag anywhere, escaped bracket or not, sets the count and goes.
    const RepeatTag repeat = findRepeatTag(text);
    if (repeat.start >= 0) {
        program.repeatCount = repeat.count;
        text.remove(repeat.start, repeat.length);
    }

    const MarkedBytes t = hideEscapedBrackets(text);
    qsizetype from = 0;   // start of the text not yet cut into parts
    qsizetype open = -1;  // the first "<" of the current line since the last tag
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t.bytes[i];
        if (c == '\r' || c == '\n') {
            open = -1;
        } else if (t.plainAt(i, '<')) {
            if (open < 0)
                open = i;
        } else if (t.plainAt(i, '>') && open >= 0) {
            program.parts.append(MacroPart(MacroPart::MacroText, t.bytes.mid(from, open - from)));
            const QByteArray tag = t.bytes.mid(open, i - open + 1);
            MacroPart part(MacroPart::MacroText, tag);
            for (const MacroTagWord& w : kMacroTagWords) {
                if (macroStartsWithWord(tag, w.word)) {
                    const qsizetype wordLength = qsizetype(qstrlen(w.word));
                    QByteArray value = tag.mid(wordLength, tag.size() - wordLength - 1);
                    value.replace(' ', QByteArray());
                    part = MacroPart(w.type, value);
                    break;
                }
            }
            program.parts.append(part);
            from = i + 1;
            open = -1;
        }
    }
    if (from < t.size())
        program.parts.append(MacroPart(MacroPart::MacroText, t.bytes.mid(from)));
    return program;
}

namespace {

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
        const char c = text[i];
        if (c == '\\' && i + 1 < n) {
            const char next = text[i + 1];
            if (next == '\\') {
                t.append('\\', true);
                i += 2;
                continue;
            }
            const MacroEscape* letter = nullptr;
            for (const MacroEscape& e : kMacroLetterEscapes)
                if (e.letter == next)
                    letter = &e;
            if (letter) {
                t.append(letter->byte, false);
                i += 2;
                continue;
            }
            if ((next == 'x' || next == 'X') && i + 3 < n && isHexDigitByte(text[i + 2]) && isHexDigitByte(text[i + 3])) {
                const char byte = char(hexDigitValue(text[i + 2]) * 16 + hexDigitValue(text[i + 3]));
                t.append(byte, false);
                plainBackslash = plainBackslash || byte == '\\';
                i += 4;
                continue;
            }
        }
        plainBackslash = plainBackslash || c == '\\';
        t.append(c, false);
        ++i;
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
