// PlainBufferText: the plain view's text of the whole receive buffer, as a PlainLineIndex
// over it, kept up to the buffer and made again when the conversion changes; it reads any
// lines of it and searches it. It knows no text area: the view draws what it reads.
//
// Another conversion (or buffer) indexes the buffer again. A buffer of up to
// Tuning::syncBytes is indexed from its start as new bytes are, for an update's time at a
// time; a larger one, or more new bytes than that at one update (the view was paused or not
// shown), is not: its newest bytes are (the preview, from a fresh stream at a restart point of
// the whole index, made as new bytes are), and the whole buffer is converted in slices of a
// few ms, one a pass of the event loop while nothing else waits (DisplayTurns::goOn). The
// shown() index is the preview meanwhile, or the whole one as far as it is made
// (showWhole: the buffer's top, a hit of Find). When the whole index reaches the buffer's end
// it replaces the preview and the view is told (Events::completed). Readers that must be
// exact make what they need at once: extend() as far as a window, find() as far as it
// searches, finish() all of it. An index no longer used is freed in the same slices, a piece
// at a time.
//
//   PlainBufferText text([&] { return ring.get(); }, events);
//   text.sync(settings, true);                  // after new bytes: index them
//   QList<ViewPiece> p = text.pieces(0, text.shown().lineCount(), settings, nullptr);
//   PlainBufferText::Found hit = text.find("needle", 0, settings);
#pragma once

#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/PlainLineIndex.h"
#include "terminal/views/PlainViewText.h"

#include <QColor>
#include <QObject>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CircularStringBuffer;

// Everything the text of the same bytes depends on besides them, compared whole: a change
// of any part converts the buffer again.
struct PlainViewKey {
    SpecialCharOptions options;
    QString encoding;
    QRgb textColor = 0;        // the default colour
    QRgb localEchoColor = 0;
    std::optional<QRgb> background;  // the text area's, which the ANSI colours are made readable on
    bool operator==(const PlainViewKey&) const = default;
};

// What the text of the bytes depends on, made by the window for each update.
struct PlainViewSettings {
    PlainViewKey key;
    bool styled = false;     // ANSI colours
    QColor textColor;        // the default colour
    std::function<QStringDecoder()> decoder;
    // Received bytes to text (special characters, colours, line ends), at a stream's start.
    PlainLineIndex::Maker stream;
    PlainLineIndex::Cuts cuts = PlainLineIndex::Cuts::Utf8;
};

// A place in the text: a line's start (text offset, see PlainLineIndex) and characters into
// the line.
struct PlainLoc {
    qint64 pos = 0;
    int col = 0;
    bool operator<(const PlainLoc& o) const { return pos < o.pos || (pos == o.pos && col < o.col); }
};

class PlainBufferText {
public:
    // How a new index is made; the tests make each step small.
    struct Tuning {
        qint64 syncBytes = 1 << 20;          // a buffer up to this is indexed from its start
        // Bytes are converted for this long at an update (the text a few bytes make may be
        // much more: 256 blanks a TAB); the rest at the next.
        qint64 syncUs = 8000;
        qint64 previewBytes = 256 * 1024;    // else the newest bytes at least this far back
        qint64 pieceBytes = 64 * 1024;       // read and converted at a time
        qint64 sliceUs = 4000;               // a slice goes on until this much time passed
        qint64 checkpointBytes = PlainLineIndex::CheckpointBytes;
    };
    // What the view does when the index shown changes.
    struct Events {
        // The buffer is indexed afresh: nothing kept of the old index holds.
        std::function<void()> restarted;
        // The index shown is about to give way to another; `shown` is still it.
        std::function<void(const PlainLineIndex& shown)> leaving;
        // The preview and the whole index changed places (after leaving).
        std::function<void()> swapped;
        // The whole index reached the buffer's end and is the one shown; `preview` is the
        // index shown until now (null when that was the whole one already), moveUp whether a
        // scroll up waited for the end (moveUpWhenDone).
        std::function<void(const PlainLineIndex* preview, bool moveUp)> completed;
    };

    PlainBufferText(std::function<const CircularStringBuffer*()> buffer, Events events);
    // Text handed in made instead of read from a buffer (the direct-append mode's): made()
    // is its index, which holds all of it (PlainLineIndex::appendText); sync() keeps it.
    explicit PlainBufferText(Events events);
    ~PlainBufferText();
    PlainBufferText(const PlainBufferText&) = delete;
    PlainBufferText& operator=(const PlainBufferText&) = delete;

    void setTuning(const Tuning& t) { m_tuning = t; }

    // Brings the index to the buffer: its dropped front always, its new bytes only with
    // takeNew (an update; scrolling and searching show what the last update showed). Kept:
    // what was drawn from it may stay; Reindexed: another buffer or conversion; Lost: the
    // buffer dropped every byte the index held (a flood), or more came than is converted at
    // once (the preview is shown).
    enum class Synced { Kept, Reindexed, Lost };
    Synced sync(const PlainViewSettings& s, bool takeNew);

    // The index shown: the whole one, or the preview while the rebuild runs.
    const PlainLineIndex& shown() const { return m_index; }
    // The index holds the buffer's new bytes (an update may leave some for the next).
    bool caughtUp() const;
    // The index of text handed in made (the other constructor).
    PlainLineIndex& made() { return m_index; }
    // Forgets the text handed in.
    void clearMade();
    // The conversion indexed.
    const PlainViewKey& key() const { return m_key; }
    // Where the text at offset (a line start of the index shown) begins among the received
    // bytes (PlainLineIndex::streamPositionOf); the last one asked is kept while it holds.
    qint64 streamPositionOf(qint64 offset) const;

    // True while the whole buffer is being converted again in the background.
    bool rebuilding() const { return bool(m_rebuild); }
    // The index shown is the preview.
    bool previewShown() const { return m_rebuild && !m_rebuild->wholeShown; }
    // The index shown is the whole one, not made up to the buffer's end yet.
    bool partial() const { return m_rebuild && m_rebuild->wholeShown; }
    void showWhole();
    void showPreview();
    // Lines of the index shown whose text is final (all but the one that may still grow
    // while the whole index is being made).
    qsizetype finalLines() const { return finalLines(m_index); }
    // Makes the whole index now until `enough` holds or it reached the end (then it replaces
    // the preview). False when it can make no more.
    bool extend(const std::function<bool()>& enough) { return extendWhole(enough, true); }
    // Converts the rest of it now.
    void finish();
    // A scroll up past the preview's top: what lies above it is exact once the rebuild ends.
    void moveUpWhenDone();

    // Where a text area's text marks the cut of a line that costs more than the index's lines:
    // a run with no place to break costs the text area its length squared to wrap, and a
    // block is laid out again whole at each change, so a cut begins a block of its own
    // (ViewPiece::cut). Between the lines given, and also after the last one when the line
    // after it continues it (the text goes in before that line).
    enum class CutMarks { None, Between, BetweenAndAfter };
    // Text of the lines [first, last) of the index shown: in one piece per style run, or line
    // by line with the position of each line's text (starts not null).
    QList<ViewPiece> pieces(qsizetype first, qsizetype last, const PlainViewSettings& s,
                            std::vector<int>* starts, CutMarks marks = CutMarks::None) const
    {
        return pieces(m_index, first, last, s, starts, marks);
    }
    // The text between two places of the index shown (a before b).
    QString textBetween(PlainLoc a, const PlainLoc& b, const PlainViewSettings& s) const;
    // The place in the index shown of the line that begins at received byte pos (or the last
    // one that begins before it); none while that line is not held or not final.
    std::optional<PlainLoc> locAt(qint64 pos, int col) const;

    // Finds needle (ignoring case) from a character of the whole text, wrapping once, as
    // plainFind does over the text (wrapped: searched again from the top). The whole index is
    // made as far as the search goes, and replaces the preview once made to the end.
    struct Found {
        PlainLoc loc;
        PlainLoc end;    // after its last character, on that character's line
        qint64 at = -1;  // the hit's character in the whole text; -1: none
        bool wrapped = false;
    };
    Found find(const QString& needle, qint64 from, const PlainViewSettings& s);

private:
    // While the whole buffer is converted again: the index not shown (the whole one being
    // made while the preview is shown, the preview while the whole one is shown).
    struct Rebuild {
        PlainLineIndex other;
        bool wholeShown = false;
        bool moveUp = false;  // a scroll past the preview window's top waits for the end
        qint64 seenEnd = -1;  // the buffer's end after the last slice (-1: none since it began or waited)
        qint64 converted = 0; // the bytes that slice converted
    };

    QByteArray read(qint64 from, qint64 count) const;
    static QList<ViewPiece> pieces(const PlainLineIndex& idx, qsizetype first, qsizetype last,
                                   const PlainViewSettings& s, std::vector<int>* starts,
                                   CutMarks marks = CutMarks::None);
    // Indexes the buffer [bs, be) afresh: at once, or the preview and a rebuild.
    void startIndex(const PlainViewSettings& s, qint64 bs, qint64 be);
    // The preview of [bs, be): its newest bytes, from a restart point of the whole index.
    void makePreview(const PlainViewSettings& s, qint64 bs, qint64 be);
    void freshIndex(PlainLineIndex& idx, const PlainViewSettings& s, qint64 pos) const;
    // Converts the buffer's bytes up to be into idx for an update's time at most.
    void appendTimed(PlainLineIndex& idx, qint64 be);
    // An index no longer used: a large one is freed in the rebuild's slices.
    void retire(PlainLineIndex&& idx);
    void dropRebuild();
    // The index of the whole buffer: the one shown, or the one being made.
    PlainLineIndex& whole() { return previewShown() ? m_rebuild->other : m_index; }
    const PlainLineIndex& whole() const { return previewShown() ? m_rebuild->other : m_index; }
    // The whole index being made has reached the buffer's end.
    bool wholeReached() const;
    qsizetype finalLines(const PlainLineIndex& idx) const;
    // Converts a piece (budgetUs 0) or a slice of the whole index; true when it reached the end.
    bool sliceWhole(qint64 budgetUs);
    // extend(), with finish false: the whole index is left to replace the preview later.
    bool extendWhole(const std::function<bool()>& enough, bool finish);
    void scheduleSlice();
    void rebuildSlice();
    // The whole index reached the end: it becomes the index shown.
    void complete();
    void swapShown();
    // One search from a character of the whole index.
    Found search(const QString& needle, qint64 fromChar, const PlainViewSettings& s);

    std::function<const CircularStringBuffer*()> m_buffer;
    const bool m_made = false;
    Events m_events;
    PlainLineIndex m_index;
    quint64 m_bufferId = 0;
    PlainViewKey m_key;
    std::unique_ptr<Rebuild> m_rebuild;
    std::vector<PlainLineIndex> m_retired;
    std::unique_ptr<QObject> m_turnOwner;  // the rebuild's slices go with the text
    Tuning m_tuning;
    // Where the last search's block began, so the next one need not start at the top.
    struct FindMark {
        quint64 bufferId = 0;
        qint64 streamStart = -1;
        qint64 start = -1;
        qsizetype line = 0;
        qint64 lineStart = 0;
        qint64 chars = 0;
    } m_findMark;
    struct StreamMark {
        quint64 bufferId = 0;
        qint64 start = -1;
        qint64 textStart = 0;
        qint64 offset = -1;
        qint64 position = 0;
    };
    mutable StreamMark m_streamMark;
};
