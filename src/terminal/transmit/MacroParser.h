// MacroParser: the transmit macro language, read into parts without running anything.
//
//   <repeat N>       run the macro N times (0 or no digits: until aborted); the first one counts
//   <delay S>        wait S seconds          <rts on|off>, <dtr on|off>   set the line
//   <break on|off|S> set or clear the break, or send one of S seconds
//   <other>          sent as it stands, brackets included
//   \< \>            literal brackets that never open or close a tag; \\ a literal backslash
//   \a \b \t \n \v \f \r, \xHH, \OOO (octal, modulo 256)   bytes, expanded when a text part is sent
//
// Tag words and "on" ignore letter case; a tag's argument is the text after its word with
// blanks removed. A tag ends at the first ">" on its line; "<" without a later ">" on the
// same line is plain text. Escaped characters are tracked by position, so no byte of the
// macro can be mistaken for one.
//
//   MacroProgram p = parseMacro("<repeat 3>AT\\r<delay 0.2>");   // 3 passes: "AT\r", 0.2 s
//   QByteArray bytes = expandMacroEscapes(p.parts[0].Value());     // "AT" CR
#pragma once

#include "terminal/transmit/SendData.h"

#include <QByteArray>
#include <QList>

class MacroPart {
public:
    enum Types { MacroText = 0, MacroDelay = 1, MacroRTS = 2, MacroDTR = 3, MacroBreak = 4 };

    MacroPart(Types type, const QByteArray& value) : mType(type), mValue(value) {}

    Types Type() const { return mType; }
    void Type(Types type) { mType = type; }
    QByteArray Value() const { return mValue; }
    void Value(const QByteArray& value) { mValue = value; }

private:
    Types mType;
    QByteArray mValue;  // text to send (escapes not yet expanded), or the tag's argument
};

Q_DECLARE_TYPEINFO(MacroPart, Q_RELOCATABLE_TYPE);

struct MacroProgram {
    int repeatCount = 1;  // 0: until aborted
    QList<MacroPart> parts;
};

// Reads a macro part by part, so a long macro (data wrapped by the automatic macros, a text
// file among it) is never held whole: next() gives the parts in order; a long text comes in
// pieces of at least maxText bytes (more only while escapes run on), cut where no escape spans
// the cut, an octal escape made of other escapes included, so the pieces expand to the bytes
// of the whole. The macro is read from its SendData a window at a time. A tag of an unknown word longer than kMaxTagBytes comes as text (the same bytes), and
// a known tag's argument is read up to kMaxTagBytes.
class MacroReader {
public:
    static constexpr qint64 kMaxTagBytes = 64 * 1024;

    explicit MacroReader(const QByteArray& macro) : MacroReader(SendData(macro)) {}
    explicit MacroReader(SendData macro);  // takes the repeat tag out
    int repeatCount() const { return m_repeatCount; }
    bool next(MacroPart& part, qsizetype maxText);
    // Back to the macro's start, for its next pass.
    void rewind();
    // A file of the macro could not be read (changed or gone): next() ended early.
    bool failed() const { return m_failed; }
    // Why (SendFile::failure()).
    QString failure() const { return m_source.failure(); }

private:
    // The byte at `pos` of the macro without its repeat tag; -1 past the end.
    int at(qint64 pos);
    // The bytes [from, to) of the macro without its repeat tag.
    QByteArray bytes(qint64 from, qint64 to);
    QByteArray unescapedBrackets(qint64 from, qint64 to);
    // Looks for the next tag until one is found or none can start at or before `limit`.
    void findTag(qint64 limit);
    qint64 cutAfter(qint64 wanted);
    bool knownWordAt(qint64 pos, const char* word);

    SendData m_source;
    qint64 m_cutStart = -1;     // the repeat tag, left out of the text
    qint64 m_cutLength = 0;
    qint64 m_length = 0;        // the text without it
    QByteArray m_window;        // text bytes from m_windowStart
    qint64 m_windowStart = 0;
    int m_repeatCount = 1;
    bool m_failed = false;
    qint64 m_pos = 0;           // start of what is not read yet
    qint64 m_scan = 0;          // the tag search has looked at the text before this
    qint64 m_open = -1;         // a "<" that may open a tag, on the line being scanned
    qint64 m_tagStart = -1;     // the next tag [start, end); -1: none found yet
    qint64 m_tagEnd = -1;
    int m_tagWord = -1;         // its known word (kMacroTagWords); -1: none
    bool m_tagPending = false;  // the text before the tag is given, the tag is next
};

MacroProgram parseMacro(const QByteArray& macro);

// The bytes of a text part: its backslash escapes expanded.
QByteArray expandMacroEscapes(const QByteArray& text);

// A delay or break length in seconds: the number the argument begins with (a comma serves as
// the decimal separator too), 0 when it begins with none.
double macroSeconds(const QByteArray& argument);
// Whether an argument is "on", ignoring letter case.
bool macroArgumentIsOn(const QByteArray& argument);
