// PlainView: the plain view's part. It shows the whole receive buffer in a text area while
// the text area holds only a window of it: at most WindowLines lines (and what WindowBytes
// bytes cost to lay out, a change of style counted as PlainLineIndex::StyleChangeBytes),
// laid out from a PlainLineIndex built as bytes arrive: the text the conversion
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
//
// Another conversion (or buffer) indexes the buffer again, a large buffer in the background
// while a preview shows its end (PlainBufferText); the window drawn from the preview stays
// when the whole index replaces it where both read the same, else it is drawn again.
// Whatever must be exact reads the whole index: Home and scrolling up show it as far as it
// is made (more of it is made at once where the window needs it; a scroll up past the
// preview's window waits for the rebuild), Find makes it as far as it searches, Select All,
// Copy, Save and printing make the rest of it at once.
#pragma once

#include "terminal/commands/ViewSearch.h"
#include "terminal/views/PlainBufferText.h"

#include <QColor>
#include <QPointer>
#include <QStringDecoder>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CircularStringBuffer;

class PlainView {
public:
    static constexpr qsizetype WindowLines = 250;
    // The most a window costs to lay out: bytes, and the changes of style counted as bytes.
    static constexpr qint64 WindowBytes = 64 * 1024;
    // The fewest lines an update that draws the end anew lays out.
    static constexpr qsizetype MinUpdateLines = 48;

    struct Hooks {
        std::function<const CircularStringBuffer*()> buffer;
        std::function<QTextEdit*()> view;
        std::function<PlainViewSettings()> settings;
        // After the part drew the window again on its own (a rebuild that ended), optional.
        std::function<void()> redrawn;
    };
    explicit PlainView(Hooks hooks);
    ~PlainView();
    PlainView(const PlainView&) = delete;
    PlainView& operator=(const PlainView&) = delete;

    // How a new index is made (see PlainBufferText); the tests make each step small.
    using Rebuilding = PlainBufferText::Tuning;
    void setRebuilding(const Rebuilding& r) { m_bufferText.setTuning(r); }
    // True while the whole buffer is being converted again in the background.
    bool rebuilding() const { return m_text->rebuilding(); }

    // Brings the index up to the buffer and shows the buffer's end in the text area; an
    // update converts new bytes for a bounded time, caughtUp() tells whether it reached the
    // buffer's end (else the next update goes on).
    void update();
    bool caughtUp() const { return m_text->caughtUp(); }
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
    // The move of the window a scroll to its edge queued runs now, if it has not run: before
    // the text area or its scroll bar takes the next key, click or wheel, which then goes on
    // from the moved window (two Page Ups in one pass of the event loop page twice).
    void takeQueuedMove();

    // The selection over the whole buffer.
    void noteSelection();
    void selectAll();
    QString selectedText();
    bool hasSelection() const;

    // The whole buffer's text, and its text as style runs (for printing).
    QString wholeText();
    QList<ViewPiece> wholePieces();

    // Finds needle (ignoring case) from a character position of the whole text, wrapping
    // once, as plainFind does over the text; a hit is selected and scrolled into view.
    PlainFindResult find(const QString& needle, int from);

    // Direct-append mode: the text is handed in made (the received pieces as the window
    // converts them), not drawn from the buffer, and shown as the buffer's is: a window of it,
    // long lines cut, Copy, Find and Save reading all of it. The first appendMade() begins it
    // with the text of the window shown; the next update() from the buffer ends it. Lengths
    // are in characters (UTF-16 code units).
    struct DirectAppend {
        QStringDecoder decoder;
        QString encoding;
    };
    DirectAppend direct;
    bool showsMade() const { return m_text == &m_madeText; }
    qint64 madeLength() const { return showsMade() ? m_madeChars : 0; }
    // Text in UTF-8 and its length in characters (see PlainViewText::appendUtf8).
    void appendMade(const StyledText& made, qint64 characters);
    // Takes the last character back.
    void eraseMadeLast();
    // Drops the first n characters; a selection that begins in them goes.
    void dropMadeFront(qint64 n);
    // Shows the end of the text handed in.
    void showMade();

    // The index shown (the preview while a rebuild is at the end).
    const PlainLineIndex& index() const { return m_text->shown(); }
    // The text offset of the window's first line (see PlainLineIndex).
    qint64 windowStart() const { return m_rows.empty() ? 0 : m_rows.front().pos; }
    bool atEnd() const { return m_atEnd; }
    // The window shown was placed by scrolling (the scroll bar, the wheel, a key, Home, End),
    // not by an update or Find: its scroll values are no longer those the update left.
    bool windowScrolled() const { return m_scrolled; }

private:
    struct Row {
        qint64 pos;  // text offset of the line's start
        int ch;      // its position in the text area
        qint64 cost; // what it costs to lay out (PlainLineIndex::lineCosts)
    };
    using Loc = PlainLoc;
    // A Loc by the received byte where its line begins: the same in any index of the buffer.
    struct StreamLoc {
        qint64 pos = 0;
        int col = 0;
    };
    using Synced = PlainBufferText::Synced;

    // The index shown changed (see PlainBufferText::Events).
    void rebuildCompleted(const PlainLineIndex* shownBefore, bool moveUp);
    void swapped();
    // The selection as received bytes, kept aside while the index shown cannot hold it.
    void parkSelection(const PlainLineIndex& from);
    void unparkSelection();
    void buildWindow(qsizetype firstLine, const PlainViewSettings& s);
    void buildEnd(const PlainViewSettings& s, qsizetype lines = WindowLines, qint64 bytes = WindowBytes);
    void buildUpdateEnd(const PlainViewSettings& s);
    void appendNew(const PlainViewSettings& s);
    void trimFront();
    // The window no longer matches the index: its first line was dropped or made afresh, or
    // a line made afresh now comes before it.
    bool windowGone() const;
    // A window at the end whose front the buffer dropped while its other lines read as they
    // did: only its front is drawn again, when that is a few lines. True when it is whole again.
    bool redrawFront(const PlainViewSettings& s);
    // The selection back in the window drawn, else the insertion point at `caret` (when
    // given); the scroll bars stay.
    void restoreSelection(const std::optional<Loc>& caret = std::nullopt);
    // Where the insertion point is, when there is no selection.
    std::optional<Loc> caretLoc() const;
    void scrollLocToTop(const Loc& loc);
    int toDoc(const Loc& loc) const;
    Loc fromDoc(int p) const;
    Loc topLoc() const;
    // The settings of the text shown: text handed in made is UTF-8 with its own styles.
    PlainViewSettings settings() const;
    // Begins the direct-append mode with the text of the window shown.
    void beginMade();
    // The insertion point to the end (which shows the end), the selection back.
    void endAndRestore(QTextEdit* view);
    // The line a part of a window (in lines and cost) before `line`.
    qsizetype linesBack(qsizetype line, int part) const;
    // The first line from which [first, last) costs at most `budget` (last - 1 at the latest).
    qsizetype firstWithin(qsizetype first, qsizetype last, qint64 budget) const;
    // Whether the window holds the lines from the one starting at `from` to the one at `to`
    // (the last line only when the window shows the end).
    bool inWindow(qint64 from, qint64 to) const;

    Hooks m_hooks;
    PlainBufferText m_bufferText;
    PlainBufferText m_madeText;
    PlainBufferText* m_text = &m_bufferText;  // the one shown
    qint64 m_madeChars = 0;
    QPointer<QTextEdit> m_view;
    std::vector<Row> m_rows;
    qint64 m_shownEnd = 0;
    qint64 m_stable = 0;  // the index's tailLineStart() when the window was last drawn at the end
    quint64 m_drawnRemakes = 0;  // the index's remakes() then
    int m_docChars = 0;
    bool m_atEnd = false;
    bool m_scrolled = false;
    bool m_busy = false;
    std::optional<bool> m_queuedMove;  // up (true) or down, until it runs
    std::optional<std::pair<Loc, Loc>> m_sel;  // anchor, cursor
    std::optional<std::pair<StreamLoc, StreamLoc>> m_selAside;
};
