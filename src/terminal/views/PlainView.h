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
//
// Another conversion (or buffer) indexes the buffer again. A buffer of more than
// Rebuilding::syncBytes is not converted at once: its newest bytes are (the preview, from a
// fresh stream a little before them), so the end shows in the new style at once, and the
// whole buffer is converted in slices of a few ms, each in a turn of DisplayTurns, while
// updates go on drawing into the preview. When the whole index reaches the buffer's end it
// replaces the preview; the window stays as it is where both read the same (they passed a
// restart point in the same state), else it is drawn again. Whatever must be exact reads
// the whole index: Home and scrolling up show it as far as it is made (more of it is made
// at once where the window needs it; a scroll up past the preview's window waits for the
// rebuild), Find makes it as far as it searches, Select All, Copy, Save and printing make
// the rest of it at once.
#pragma once

#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/PlainViewText.h"
#include "terminal/views/PlainLineIndex.h"

#include <QColor>
#include <QPointer>
#include <QStringDecoder>
#include <QTextEdit>
#include <functional>
#include <memory>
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
        // After the part drew the window again on its own (a rebuild that ended), optional.
        std::function<void()> redrawn;
    };
    explicit PlainView(Hooks hooks);
    ~PlainView();
    PlainView(const PlainView&) = delete;
    PlainView& operator=(const PlainView&) = delete;

    // How a new index is made (see above); the tests make each step small.
    struct Rebuilding {
        qint64 syncBytes = 1 << 20;          // a buffer up to this is converted at once
        qint64 previewBytes = 256 * 1024;    // else the newest bytes at least this far back
        qint64 pieceBytes = 64 * 1024;       // read and converted at a time
        qint64 sliceUs = 4000;               // a slice goes on until this much time passed
        qint64 checkpointBytes = PlainLineIndex::CheckpointBytes;
    };
    void setRebuilding(const Rebuilding& r) { m_tuning = r; }
    // True while the whole buffer is being converted again in the background.
    bool rebuilding() const { return bool(m_rebuild); }
    // Converts the rest of it now.
    void finishRebuild();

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
    QString selectedText();
    bool hasSelection() const;

    // The whole buffer's text, and its text as style runs (for printing).
    QString wholeText();
    QList<ViewPiece> wholePieces();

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

    // Figures for tests: the index shown (the preview while a rebuild is at the end) and the
    // window.
    const PlainLineIndex& index() const { return m_index; }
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

    // A Loc by the received byte where its line begins: the same in any index of the buffer.
    struct StreamLoc {
        qint64 pos = 0;
        int col = 0;
    };
    // While the whole buffer is converted again: the index not shown (the whole one being
    // made while the preview is shown, the preview while the whole one is shown).
    struct Rebuild {
        PlainLineIndex other;
        bool wholeShown = false;
        bool moveUp = false;  // a scroll past the preview window's top waits for the end
    };
    // Brings the index to the buffer: its dropped front always, its new bytes only with
    // takeNew (an update; scrolling and searching show what the last update showed). Kept:
    // the window may stay; Reindexed: another buffer or conversion; Lost: the buffer dropped
    // every byte the index held (a flood).
    enum class Synced { Kept, Reindexed, Lost };
    Synced sync(const PlainViewSettings& s, bool takeNew);
    // Indexes the buffer [bs, be) afresh: at once, or the preview and a rebuild.
    void startIndex(const PlainViewSettings& s, qint64 bs, qint64 be);
    // The preview of [bs, be): its newest bytes, from a restart point of the whole index.
    void makePreview(const PlainViewSettings& s, qint64 bs, qint64 be);
    void freshIndex(PlainLineIndex& idx, const PlainViewSettings& s, qint64 pos) const;
    void appendFromBuffer(PlainLineIndex& idx, qint64 be);
    // An index no longer used: a large one is freed in the rebuild's turns.
    void retire(PlainLineIndex&& idx);
    void dropRebuild();
    // The index of the whole buffer: the one shown, or the one being made.
    PlainLineIndex& whole();
    const PlainLineIndex& whole() const;
    // The whole index being made has reached the buffer's end.
    bool wholeReached() const;
    // The shown index is the whole one, not made up to the buffer's end yet.
    bool partial() const { return m_rebuild && m_rebuild->wholeShown; }
    // The shown index is the preview.
    bool previewShown() const { return m_rebuild && !m_rebuild->wholeShown; }
    // Lines of idx whose text is final (all but the one that may still grow while the whole
    // index is being made).
    qsizetype finalLines(const PlainLineIndex& idx) const;
    // Converts a piece (budgetUs 0) or a slice of the whole index; true when it reached the end.
    bool sliceWhole(qint64 budgetUs);
    // Converts the whole index now until `enough` holds or it reached the end (then, with
    // finish, it replaces the preview). False when it can make no more.
    bool extendWhole(const std::function<bool()>& enough, bool finish = true);
    void scheduleSlice();
    void rebuildSlice();
    // The whole index reached the end: it becomes the index shown.
    void completeRebuild();
    // The view switches between the preview and the whole index (the caller draws).
    void showWhole();
    void showPreview();
    void swapShown();
    // The selection as received bytes, kept aside while the index shown cannot hold it.
    void parkSelection();
    void unparkSelection();
    std::optional<Loc> locOf(const StreamLoc& l) const;
    void buildWindow(qsizetype firstLine, const PlainViewSettings& s);
    void buildEnd(const PlainViewSettings& s, qsizetype lines = WindowLines, qint64 bytes = WindowBytes);
    void buildUpdateEnd(const PlainViewSettings& s);
    void appendNew(const PlainViewSettings& s);
    void trimFront();
    // Where the text may still change: the start of the line that holds the index's tail.
    qint64 stableStart() const;
    // The window no longer matches the index: its first line was dropped or made afresh.
    bool windowGone() const;
    // A window at the end whose front the buffer dropped while its other lines read as they
    // did: only its front is drawn again, when that is a few lines. True when it is whole again.
    bool redrawFront(const PlainViewSettings& s);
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
    QList<ViewPiece> convertLines(const PlainLineIndex& idx, qsizetype first, qsizetype last,
                                  const PlainViewSettings& s, std::vector<int>* starts) const;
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
    std::optional<std::pair<StreamLoc, StreamLoc>> m_selAside;
    std::unique_ptr<Rebuild> m_rebuild;
    std::vector<PlainLineIndex> m_retired;
    std::unique_ptr<QObject> m_turnOwner;  // the rebuild's turns go with the part
    Rebuilding m_tuning;
    // Where the last search's block began, so the next one need not start at the top.
    struct FindMark {
        quint64 bufferId = 0;
        qint64 streamStart = -1;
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
