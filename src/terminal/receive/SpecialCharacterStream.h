// SpecialCharacterStream: the special-character filter, the one implementation of its steps.
// Fed the pieces of a stream one after another it gives the same text wherever the cuts fall:
// an escape sequence, an erase, an overwrite or a CR LF that spans two pieces is handled as
// one. A whole text is a stream fed once and ended (whole(); SpecialCharacters::handle), so
// the views and the captures can never differ.
//
// What later bytes may still change is held back: an escape sequence without its final letter
// yet, the bytes a backspace may still erase, the CR-separated segments a CR may still
// overwrite, a run of blanks. finish() gives the text the stream would end with if it ended
// here, without changing the state. The state is a plain value: a copy goes on from where it
// was taken (the plain view keeps copies as restart points).
//
// Reach is bounded, so the held bytes and the cost of an update are: an escape sequence is at
// most MaxEscapeBytes long (without its letter by then it is not one), a backspace erases
// between EraseReach and 2 x EraseReach bytes back at the most, and a segment longer than
// OverwriteReach bytes is final: a CR after it starts a new line group instead of overwriting
// it. A cursor-back sequence erases at most what is still held (with EnableBackspace; it
// becomes no more BS bytes than can erase something) or gives at most
// SpecialCharacters::kMaxCursorBack BS bytes (without), so every received byte costs a bounded
// amount of work.
//
// A piece's text is made in the stream's own buffers (ScratchBytes), kept from piece to piece:
// an empty out trades its memory for the text, so a caller that keeps its out (emptied before
// each piece) and the stream make the text of every piece without an allocation.
//
//   SpecialCharacterStream f(options);
//   QByteArray out;
//   f.feed("abc\rX", out);      // out: "" (the overwrite may go on)
//   f.feed("\r\n", out);        // out: "Xbc\r\n"
#pragma once

#include "platform/ScratchBytes.h"
#include "terminal/receive/SpecialCharacters.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

class SpecialCharacterStream {
public:
    static constexpr qsizetype MaxEscapeBytes = 256;
    static constexpr qsizetype EraseReach = 2048;
    static constexpr qsizetype OverwriteReach = 4096;
    // feed() runs the steps over this many bytes at a time: the text a few bytes make (256
    // dots, 256 blanks) passes them in buffers of a bounded size.
    static constexpr qsizetype FeedPieceBytes = 16 * 1024;

    // forCapture: the Plain capture format's filter (clear codes removed, ESC never kept).
    explicit SpecialCharacterStream(const SpecialCharOptions& options = {}, bool forCapture = false);

    // A whole text filtered: a stream fed once and ended.
    static QByteArray whole(QByteArrayView text, const SpecialCharOptions& options, bool forCapture);

    // Appends to out what the bytes make final. An empty out takes the text without a copy
    // when the bytes are at most FeedPieceBytes, and its memory serves the next piece.
    void feed(QByteArrayView in, QByteArray& out);
    // Appends to out the rest, as if the stream ended here; the state stays as it is.
    void finish(QByteArray& out) const;
    // True when nothing is held back.
    bool idle() const;
    // The same state as o, a stream of the same options: the same bytes from here give the
    // same text.
    bool sameState(const SpecialCharacterStream& o) const;

    const SpecialCharOptions& options() const;

    struct Config;

private:
    // Held bytes of the steps that look ahead or back.
    struct Escapes {
        QByteArray cursorBack;  // from an ESC whose cursor-back sequence is not decided
        QByteArray removal;     // from an ESC whose match is not decided
        bool operator==(const Escapes&) const = default;
    };
    // What the cursor-back step knows of the bytes it gave on, so that with EnableBackspace a
    // sequence becomes only as many BS bytes as can change the text. Not part of the state
    // sameState() compares: it only bounds work, never changes the text.
    struct EraseBound {
        qint64 erasable = 0;      // at least the bytes the erase step could erase after them
        qint64 sequenceReach = 0; // bytes from here an escape sequence begun in them may still span
        bool afterEsc = false;    // the last one was an ESC
    };
    struct Overwrite {
        QByteArray composed;    // the closed segments of the open group, laid over each other
        QByteArray segment;     // the open segment (without the group's leading LF)
        bool crPending = true;  // after a CR (at the start: a group begins)
        bool prevEndsLF = true; // the segment before that CR ended in LF
        bool segEndsLF = false;
        bool passThrough = false;  // the open segment grew past the reach and is final
        bool capped = false;       // the group was closed by that
        bool operator==(const Overwrite&) const = default;
    };

    // Runs the steps over data, in place; spare is the memory a step writes its text into.
    void run(QByteArray& data, QByteArray& spare, bool atEnd);
    void cursorBack(QByteArrayView in, QByteArray& out, bool atEnd);
    void tabsAndBlanks(QByteArrayView in, QByteArray& out, bool atEnd, bool tabs, bool blanks);

    std::shared_ptr<const Config> m_config;
    Escapes m_esc;
    EraseBound m_bound;
    QByteArray m_clearSeq;   // held start of ESC[2J
    QByteArray m_endSeq;     // held start of ESC[;F
    QByteArray m_homeSeq;    // held start of ESC[;H
    bool m_lastCR = false;   // CR runs: the last byte given on was a CR
    QByteArray m_erase;      // bytes a backspace may still erase
    Overwrite m_over;
    bool m_tabSkipLF = false;  // TABs: the line end just given was a CR, an LF after it joins it
    qint64 m_tabColumn = 0;
    qint64 m_blanks = 0;     // a run of blanks not given on yet
    ScratchBytes m_work;     // a piece's text, and the memory its steps write into
    ScratchBytes m_spare;
};
