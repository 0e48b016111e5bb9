// PlainLineIndex: where the lines of the receive stream start, kept as bytes arrive and
// dropped as the ring buffer loses its front, so the plain view can show any part of a
// buffer of any size by reading only the lines it shows.
//
// Positions are stream positions (CircularStringBuffer::startPosition/endPosition). A line
// ends after LF, after CR LF, or after a CR that no LF follows; a line longer than
// MaxLineBytes is cut (never inside a UTF-8 character or an escape sequence), so no line
// costs more than that to show. The last line may still be open.
//
// With a styler set (ANSI colours on), every CheckpointLines-th line start records the
// style in force there, so text can be styled from the nearest checkpoint before a line
// instead of from the start of the buffer. The styler reads the bytes it needs from the
// reader; both belong to the owner.
//
//   PlainLineIndex index;
//   index.setReader([&](qint64 from, qint64 n) { return ring.copy(from, n); });
//   index.append(ring.endPosition() - chunk.size(), chunk);
//   index.dropBefore(ring.startPosition());
//   qint64 first = index.lineStart(0);
#pragma once

#include "terminal/receive/AnsiStyler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <functional>
#include <optional>

class PlainLineIndex {
public:
    static constexpr qint64 MaxLineBytes = 4096;
    static constexpr qsizetype CheckpointLines = 64;

    using Reader = std::function<QByteArray(qint64 from, qint64 count)>;
    // The style in force after bytes that start in style `from` (none: the default style).
    using Styler = std::function<MyStyleRun(const QByteArray& bytes, const std::optional<MyStyleRun>& from)>;

    void setReader(Reader reader) { m_reader = std::move(reader); }
    // Sets the styler (none: no styles are kept) and styles the held lines again.
    void setStyler(Styler styler);

    // Forgets every line: the stream is empty up to pos.
    void reset(qint64 pos);
    // Bytes that follow the held ones (from must be end()).
    void append(qint64 from, QByteArrayView bytes);
    // The buffer no longer holds the bytes before pos.
    void dropBefore(qint64 pos);

    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }
    // True while the last byte seen is a CR whose line end depends on the next byte.
    bool crPending() const { return m_crPending; }

    // Lines held, the open last one included (0 only when nothing is held).
    qsizetype lineCount() const;
    // Where line i starts (the first line starts at start(), even when cut by the drop).
    qint64 lineStart(qsizetype i) const;
    // Where line i ends: the next line's start, or end() for the last.
    qint64 lineEnd(qsizetype i) const;
    // The line that holds pos (the last line for end()).
    qsizetype lineAt(qint64 pos) const;

    // The style at the start of line i, from the nearest checkpoint (none: default).
    std::optional<MyStyleRun> styleAt(qsizetype i) const;

    // Memory held by the index, for the figures.
    qsizetype checkpointCount() const { return qsizetype(m_checkpoints.size()); }

private:
    struct Checkpoint {
        qint64 pos;
        MyStyleRun style;
    };
    void startLine(qint64 pos);
    void checkpointAt(qint64 pos);

    Reader m_reader;
    Styler m_styler;
    std::deque<qint64> m_starts;  // starts of the lines after the first
    std::deque<Checkpoint> m_checkpoints;
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint64 m_lastStart = 0;  // start of the open line
    qint64 m_escStart = -1;  // start of an escape sequence not ended yet (-1: none)
    qint64 m_lineNo = 0;     // lines started since the reset
    bool m_crPending = false;
    // The last checkpoint's place and style (also when dropped).
    qint64 m_styledPos = 0;
    std::optional<MyStyleRun> m_styledStyle;
};
