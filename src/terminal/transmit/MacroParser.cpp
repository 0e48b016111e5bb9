#include "terminal/transmit/MacroParser.h"

#include "formats/LeadingNumber.h"

#include <limits>
#include <vector>

namespace {

// Bytes with a mark on those that stand for themselves only (escaped brackets, an escaped
// backslash): a marked byte never opens or closes a tag or starts an escape.
struct MarkedBytes {
    QByteArray bytes;
    std::vector<bool> literal;

    void append(char c, bool isLiteral)
    {
        bytes.append(c);
        literal.push_back(isLiteral);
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
    MarkedBytes pass;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '<') {
            pass.append('<', true);
            ++i;
        } else {
            pass.append(text[i], false);
        }
    }
    MarkedBytes out;
    for (qsizetype i = 0; i < pass.size(); ++i) {
        if (pass.plainAt(i, '\\') && pass.plainAt(i + 1, '>')) {
            out.append('>', true);
            ++i;
        } else {
            out.append(pass.bytes[i], pass.literal[size_t(i)]);
        }
    }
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

// Replaces every plain "\<letter>" of the text by its byte.
MarkedBytes replaceLetterEscape(const MarkedBytes& in, char letter, char byte)
{
    MarkedBytes out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.plainAt(i, '\\') && in.plainAt(i + 1, letter)) {
            out.append(byte, false);
            ++i;
        } else {
            out.append(in.bytes[i], in.literal[size_t(i)]);
        }
    }
    return out;
}

// Numeric escapes, in one pass from the left: each "\xHH" (or "\OOO") is replaced where it
// stands; the bytes it makes are not read again by this pass (a later pass may read them).
MarkedBytes replaceNumericEscapes(const MarkedBytes& in, qsizetype digits, bool (*isDigit)(char), bool hex)
{
    const qsizetype length = 1 + (hex ? 1 : 0) + digits;
    auto matchesAt = [&](qsizetype i) {
        if (i + length > in.size() || !in.plainAt(i, '\\'))
            return false;
        qsizetype k = i + 1;
        if (hex) {
            if ((in.bytes[k] != 'x' && in.bytes[k] != 'X') || in.literal[size_t(k)])
                return false;
            ++k;
        }
        for (qsizetype d = 0; d < digits; ++d, ++k)
            if (!isDigit(in.bytes[k]) || in.literal[size_t(k)])
                return false;
        return true;
    };
    MarkedBytes out;
    out.bytes.reserve(in.size());
    out.literal.reserve(size_t(in.size()));
    for (qsizetype i = 0; i < in.size();) {
        if (matchesAt(i)) {
            const QByteArray number = in.bytes.mid(i + length - digits, digits);
            out.append(char(number.toInt(nullptr, hex ? 16 : 8) & 0xFF), false);
            i += length;
        } else {
            out.append(in.bytes[i], in.literal[size_t(i)]);
            ++i;
        }
    }
    return out;
}

}  // namespace

QByteArray expandMacroEscapes(const QByteArray& text)
{
    MarkedBytes t;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            t.append('\\', true);
            ++i;
        } else {
            t.append(text[i], false);
        }
    }
    for (const MacroEscape& e : kMacroLetterEscapes)
        t = replaceLetterEscape(t, e.letter, e.byte);
    t = replaceNumericEscapes(t, 2, isHexDigitByte, true);
    t = replaceNumericEscapes(t, 3, isOctalDigitByte, false);
    return t.bytes;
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
