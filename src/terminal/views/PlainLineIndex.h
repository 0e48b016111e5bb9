// PlainLineIndex: the lines of the plain view's text over the receive stream, kept as bytes
// arrive and dropped as the ring buffer loses its front, so the view can show any part of a
// buffer of any size by converting only the lines it shows.
//
// The text is what a PlainTextStream (special characters, ANSI colours, line ends) gives over
// the whole stream, whatever pieces it came in: the index runs one stream over the bytes as
// they come and keeps a copy of its state every CheckpointBytes received bytes (counted from
// the position of the last reset). A part of the
// text is made again from the copy before it and the buffer's bytes after that, so no part
// costs more than it holds plus one checkpoint's stretch.
//
// Two kinds of position: stream positions of received bytes (start(), end(), as
// CircularStringBuffer::startPosition/endPosition give them), and text offsets, counting the
// bytes of the text (lines end in LF); they only grow until the next reset, but for the
// start of the first line made afresh after a drop (see below), which may lie before the
// old first line's. A line ends after LF; a line that
// costs more than MaxLineBytes to lay out (its bytes, and StyleChangeBytes for each change of
// style in it) is cut where the encoding allows (never inside a UTF-8 character), so no line
// costs more than that to show. The stream's held-back end (an overwrite or an erase
// that may still change, see PlainTextStream) is the tail: shown as the stream would end now
// and made anew at every append; everything before committedEnd() is final.
//
// When the buffer drops its front, the text of the bytes before the first checkpoint still
// held is made afresh from the buffer's new start (as the whole buffer's text would begin);
// the lines after it keep the text the stream gave them. With no checkpoint left (less than
// a checkpoint's stretch held) the whole text is made afresh: where it reads as the old text
// did from its first line end on (the same bytes and styles: a colour or a sequence cut at
// the new start changes only the first line), those lines keep their offsets; else the
// text takes offsets after the old ones. Either way remadeBefore() tells from where the
// lines read as before.
//
//   PlainLineIndex index;
//   index.setReader([&](qint64 from, qint64 n) { return ring.copy(from, n); });
//   index.setConversion([&] { return PlainTextStream(options, std::nullopt, Qt::black); },
//                       PlainLineIndex::Cuts::Utf8);
//   index.append(ring.endPosition() - chunk.size(), chunk);
//   index.dropBefore(ring.startPosition());
//   StyledText first = index.text(index.lineStart(0), index.lineEnd(0));
#pragma once

#include "terminal/views/PlainViewText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class PlainLineIndex {
public:
    static constexpr qint64 MaxLineBytes = 4096;
    // What a change of style inside a line costs the text area's layout, in bytes of text: each
    // style run is shaped on its own, at about as much as this many characters.
    static constexpr qint64 StyleChangeBytes = 16;
    static constexpr qint64 CheckpointBytes = 16 * 1024;

    // Where a long line may be cut: between any two bytes, not inside a UTF-8 character, or
    // (other encodings) after a byte below 0x40, which no multi-byte character holds, and
    // at ForcedCutBytes at the latest.
    enum class Cuts { Anywhere, Utf8, AfterLowByte };
    static constexpr qint64 ForcedCutBytes = 16 * MaxLineBytes;

    using Reader = std::function<QByteArray(qint64 from, qint64 count)>;
    using Maker = std::function<PlainTextStream()>;

    PlainLineIndex();

    void setReader(Reader reader) { m_reader = std::move(reader); }
    // How much of the newest text is kept as made (what updates draw), so it need not be
    // made again from a checkpoint; the tests set 0 to have every part made again.
    void setRecentBytes(qsizetype bytes) { m_recentBytes = bytes; }
    // The conversion: a stream in its state at the start, and the cuts; forgets every line.
    void setConversion(Maker maker, Cuts cuts);
    // Received bytes between restart points (CheckpointBytes unless set; the tests set a few);
    // forgets every line.
    void setCheckpointBytes(qint64 bytes);
    qint64 checkpointBytes() const { return m_checkpointBytes; }

    // Forgets every line: the stream is empty up to pos.
    void reset(qint64 pos);
    // Bytes that follow the held ones (from must be end(); another from starts over there).
    void append(qint64 from, QByteArrayView bytes);
    // The buffer no longer holds the bytes before pos.
    void dropBefore(qint64 pos);

    // Text made already (UTF-8, lines ending in LF), not received bytes: an index that is
    // handed its text keeps all of it (no stream, no reader; stream positions are its text
    // offsets), so it can also take its last character back and drop its front.
    void appendText(const StyledText& made);
    // Takes the last character back; false when there is none.
    bool eraseLastCharacter();
    // The offset after n characters (UTF-16 code units) from `from` (a character's first
    // byte), at most textEnd().
    qint64 offsetAfter(qint64 from, qint64 n) const;
    // Drops the text before offset (a character's first byte).
    void dropTextBefore(qint64 offset);

    // The received bytes indexed: stream positions.
    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }
    // The text: offsets of its first byte, of its end (the tail included), and of the end of
    // what is final.
    qint64 textStart() const { return m_textStart; }
    qint64 textEnd() const { return m_committed + m_tail.text.bytes.size(); }
    qint64 committedEnd() const { return m_committed; }

    // Lines held, the open last one included (0 only when the text is empty).
    qsizetype lineCount() const;
    // Where line i starts (text offset), and where it ends: the next line's start, or textEnd().
    qint64 lineStart(qsizetype i) const;
    qint64 lineEnd(qsizetype i) const;
    // The line that holds the offset (the last line for textEnd()).
    qsizetype lineAt(qint64 offset) const;
    // The start of the line that holds committedEnd(): text from there on may still change.
    qint64 tailLineStart() const;
    // What each line of [first, last) costs to lay out: its bytes and StyleChangeBytes for
    // each change of style after its start.
    std::vector<qint64> lineCosts(qsizetype first, qsizetype last) const;

    // The text between two offsets (from a line start or a character's first byte), with a
    // mark at 0 for the style it starts in.
    StyledText text(qint64 from, qint64 to) const;
    // The received byte that begins the text at offset (a line start): the last stream
    // position whose bytes before it give no more text than that.
    qint64 streamPositionOf(qint64 offset) const;

    // Where `other`, an index of the same conversion over the same bytes from a later start
    // (or a fresh one), gives this index's text: the shift to add to its offsets from `from`
    // on. Known when both passed a restart point at or before `from` (at the same received
    // byte) in the same state, and this index holds at least the bytes other holds.
    std::optional<qint64> shiftOf(const PlainLineIndex& other, qint64 from) const;
    // The line whose received bytes begin at pos, or the last one that begins before it.
    qsizetype lineAtStream(qint64 pos) const;
    // The newest restart point: the received byte it is taken at (the next ones follow every
    // checkpointBytes() after it).
    qint64 lastCheckpoint() const { return m_checkpoints.back().pos; }
    // For an index no longer used: frees up to n of its line starts and a share of its restart
    // points, so that a large one goes a piece at a time. True when nothing is left.
    bool shed(qsizetype n);

    // Drops that made text afresh so far, and before which offset the last one did: lines
    // drawn from before it may read differently now.
    quint64 remakes() const { return m_remakes; }
    qint64 remadeBefore() const { return m_remadeBefore; }

    // Figures for the tests: the restart points held.
    qsizetype checkpointCount() const { return qsizetype(m_checkpoints.size()); }

private:
    struct Checkpoint {
        qint64 pos;     // stream position
        qint64 offset;  // text offset
        PlainTextStream state;
    };
    // A stretch of text made afresh (the front), or the tail: where it starts and its style there.
    struct Cached {
        qint64 offset = 0;
        StyledText text;
        TextStyle style;
    };

    void restart(qint64 pos, qint64 offset);
    // Where the last line stands: its changes of style since lastStart, and those at the very
    // end (they style the byte that comes next), carried from call to call.
    struct LineChanges {
        qsizetype inLine = 0;
        qsizetype atEnd = 0;
    };
    // The line starts in text at base: after LF, and the cuts of lines that cost too much
    // (lowBefore: the byte before it is below 0x40).
    void takeLineStarts(const StyledText& text, qint64 base, std::vector<qint64>& into, qint64& lastStart,
                        LineChanges& changes, bool lowBefore) const;
    void remakeTail();
    void keepRecent(const StyledText& made);
    // The newest text as made, from offset on.
    void dropRecentBefore(qint64 offset);
    // Runs the stream from a state over the buffer's bytes [pos, until), handing each piece of
    // text (with its offset and the style it starts in) to take, until take returns false.
    using Take = std::function<bool(const StyledText& piece, qint64 offset, const TextStyle& style)>;
    void run(PlainTextStream state, qint64 pos, qint64 offset, qint64 until, const Take& take) const;
    // The text of the buffer's bytes [pos, until) from the fresh stream, at offset 0.
    StyledText madeAfresh(const PlainTextStream& fresh, qint64 pos, qint64 until) const;
    // Whether the text made afresh from `from` on (it starts in style `style`) is the newest
    // text as made, the same bytes in the same styles, from oldFrom up to its end oldTo.
    bool madeAsBefore(const StyledText& made, qsizetype from, const TextStyle& style, qint64 oldFrom, qint64 oldTo) const;
    // The checkpoint to make the text at offset from (the last one at or before it), or none
    // when the offset lies in the front.
    const Checkpoint* checkpointFor(qint64 offset) const;
    qint64 frontEnd() const;

    Reader m_reader;
    Maker m_maker;
    Cuts m_cuts = Cuts::Utf8;
    PlainTextStream m_live;       // the stream's state at end()
    StyledText m_piece;           // the text of a piece appended: its memory serves the next one
    std::deque<Checkpoint> m_checkpoints;
    std::deque<qint64> m_starts;  // line starts in the final text, the first at textStart()
    std::vector<qint64> m_tailStarts;
    Cached m_front;               // [textStart(), frontEnd())
    Cached m_tail;                // [committedEnd(), textEnd())
    Cached m_recent;              // the newest final text as made, up to committedEnd()
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint64 m_textStart = 0;
    qint64 m_committed = 0;
    qint64 m_sinceCheckpoint = 0;
    qint64 m_checkpointBytes = CheckpointBytes;
    qsizetype m_recentBytes = 256 * 1024;
    bool m_lowLast = false;  // the final text's last byte is below 0x40
    LineChanges m_lineChanges;  // of the final text's last line
    quint64 m_remakes = 0;
    qint64 m_remadeBefore = 0;
};
