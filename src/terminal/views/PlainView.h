// PlainView: the plain view's part. It shows the whole receive buffer in a text area while
// the text area holds only a window of it: at most WindowLines lines (and WindowBytes
// bytes), laid out from a PlainLineIndex built as bytes arrive: the text the conversion
// gives over the whole stream, however it was cut into reads. Updates draw again the lines
// whose text may still change, append the new ones and trim the window's front; scrolling
// past the window's top or bottom moves the window; Find, Copy, Select All, Save and
// printing read any part of the buffer from the index. Each costs what it shows (or what it
// searches), never the buffer's size.
//
// It reaches its window's buffer, text area and settings through hooks, so it knows nothing
// of the window:
//
//   PlainView part({.buffer = [&] { return ring.get(); }, .view = [&] { return edit; },
//                   .settings = [&] { return currentPlainSettings(); }});
//   part.update();            // after new bytes: index them, show the end
//   part.find("text", pos);   // the whole buffer
//
// A selection is kept by line start and column, so it survives moves of the window; one
// that reaches beyond the window is shown up to the window's edge.
#pragma once

#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/PlainViewText.h"
#include "terminal/views/PlainLineIndex.h"

#include <QColor>
#include <QPointer>
#include <QStringDecoder>
#include <QTextEdit>
#include <functional>
#include <optional>
#include <vector>

class CircularStringBuffer;
class QTextCharFormat;
class QTextCursor;

// Inserts the pieces at the cursor, each in its own style when styled, else all in `plain`.
void insertViewPieces(QTextCursor& at, const QList<ViewPiece>& pieces, bool styled, const QTextCharFormat& plain);

// What the text of the bytes depends on, made by the window for each update.
struct PlainViewSettings {
    QByteArray key;          // changes whenever the text of the same bytes would
    bool styled = false;     // ANSI colours
    QColor textColor;        // the default colour
    std::function<QStringDecoder()> decoder;
    // Received bytes to text (special characters, colours, line ends), at a stream's start.
    PlainLineIndex::Maker stream;
    PlainLineIndex::Cuts cuts = PlainLineIndex::Cuts::Utf8;
};

class PlainView {
public:
    static constexpr qsizetype WindowLines = 250;
    static constexpr qint64 WindowBytes = 64 * 1024;
    // The fewest lines an update that draws the end anew lays out.
    static constexpr qsizetype MinUpdateLines = 48;

    struct Hooks {
        std::function<const CircularStringBuffer*()> buffer;
        std::function<QTextEdit*()> view;
        std::function<PlainViewSettings()> settings;
    };
    explicit PlainView(Hooks hooks);

    // Brings the index up to the buffer and shows the buffer's end in the text area.
    void update();
    // True while the text area shows the buffer as this part drew it (not text put there
    // by someone else, nor the direct-append text).
    bool drawsIn(const QTextEdit* view) const;
    // The next update draws the window again from the index.
    void invalidate();

    // Buffer bytes before the window's first byte (0 when not drawn): while each byte shows
    // as one character, a buffer offset is a text-area position plus this.
    qint64 byteOffset() const;

    // Scrolling: the top and the end of the whole buffer, and a move of the text area's
    // scroll bar (a bar at the window's edge moves the window).
    void showTop();
    void showEnd();
    void scrolled();

    // The selection over the whole buffer.
    void noteSelection();
    void selectAll();
    QString selectedText() const;
    bool hasSelection() const;

    // The whole buffer's text, and its text as style runs (for printing).
    QString wholeText() const;
    QList<ViewPiece> wholePieces() const;

    // Finds needle (ignoring case) from a character position of the whole text, wrapping
    // once, as plainFind does over the text; a hit is selected and scrolled into view.
    PlainFindResult find(const QString& needle, int from);

    // Direct-append mode: the text area is fed received pieces as they come, not drawn
    // from the buffer; this decodes them.
    struct DirectAppend {
        QStringDecoder decoder;
        QString encoding;
    };
    DirectAppend direct;

    // Figures for tests: the index and the window.
    const PlainLineIndex& index() const { return m_index; }
    qsizetype windowLines() const { return qsizetype(m_rows.size()); }
    // The text offset of the window's first line (see PlainLineIndex).
    qint64 windowStart() const { return m_rows.empty() ? 0 : m_rows.front().pos; }
    bool atEnd() const { return m_atEnd; }

private:
    struct Row {
        qint64 pos;  // text offset of the line's start
        int ch;      // its position in the text area
    };
    struct Loc {
        qint64 pos = 0;  // a line start (text offset)
        int col = 0;     // characters into the line
        bool operator<(const Loc& o) const { return pos < o.pos || (pos == o.pos && col < o.col); }
    };

    // Brings the index to the buffer: its dropped front always, its new bytes only with
    // takeNew (an update; scrolling and searching show what the last update showed). True
    // when the window must be drawn again.
    bool sync(const PlainViewSettings& s, bool takeNew);
    void buildWindow(qsizetype firstLine, const PlainViewSettings& s);
    void buildEnd(const PlainViewSettings& s, qsizetype lines = WindowLines, qint64 bytes = WindowBytes);
    void buildUpdateEnd(const PlainViewSettings& s);
    void appendNew(const PlainViewSettings& s);
    void trimFront();
    // Where the text may still change: the start of the line that holds the index's tail.
    qint64 stableStart() const;
    // The window no longer matches the index: its first line was dropped or made afresh.
    bool windowGone() const;
    void restoreSelection();
    void scrollLocToTop(const Loc& loc);
    int toDoc(const Loc& loc) const;
    Loc fromDoc(int p) const;
    Loc topLoc() const;
    QByteArray read(qint64 from, qint64 count) const;
    // Text of the lines [first, last): in one piece per style run, or line by line with the
    // position of each line's text (starts not null).
    QList<ViewPiece> convertLines(qsizetype first, qsizetype last, const PlainViewSettings& s,
                                  std::vector<int>* starts) const;
    QString textBetween(const Loc& a, const Loc& b) const;

    Hooks m_hooks;
    PlainLineIndex m_index;
    quint64 m_bufferId = 0;
    QByteArray m_key;
    QPointer<QTextEdit> m_view;
    std::vector<Row> m_rows;
    qint64 m_shownEnd = 0;
    qint64 m_stable = 0;  // stableStart() when the window was last drawn at the end
    quint64 m_drawnRemakes = 0;  // the index's remakes() then
    int m_docChars = 0;
    bool m_atEnd = false;
    bool m_busy = false;
    bool m_shiftQueued = false;
    std::optional<std::pair<Loc, Loc>> m_sel;  // anchor, cursor
    // Where the last search's block began, so the next one need not start at the top.
    struct FindMark {
        quint64 bufferId = 0;
        qint64 start = -1;
        qsizetype line = 0;
        qint64 lineStart = 0;
        qint64 chars = 0;
    } m_findMark;
    // Where the window's first line begins among the received bytes, kept while it stays.
    struct ByteOffset {
        quint64 bufferId = 0;
        qint64 start = -1;
        qint64 textStart = 0;
        qint64 offset = -1;
        qint64 position = 0;
    };
    mutable ByteOffset m_byteOffset;
};
