#include "terminal/views/PlainView.h"

#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/DisplayTurns.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <limits>

namespace {

// Search blocks: big enough to search quickly, small enough to locate a hit line by line.
constexpr qint64 kFindBlockBytes = 256 * 1024;
// The index is filled from a whole buffer a piece at a time.
constexpr qint64 kIndexPiece = 4 * 1024 * 1024;
// An index no longer used with more line starts and restart points than this is freed a
// piece at a time, this many line starts a piece.
constexpr qsizetype kRetireAtOnce = 64 * 1024;
constexpr qsizetype kShedLines = 256 * 1024;

QTextCharFormat pvFormat(const MyStyleRun& s)
{
    QTextCharFormat f;
    f.setForeground(s.TextColor);
    f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.Italic);
    f.setFontUnderline(s.Underline);
    return f;
}

void pvInsert(QTextCursor& at, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor)
{
    QTextCharFormat plain;
    plain.setForeground(plainColor);
    insertViewPieces(at, pieces, styled, plain);
}

QString pvJoin(const QList<ViewPiece>& pieces)
{
    QString text;
    text.reserve(PlainViewText::length(pieces));
    for (const ViewPiece& p : pieces)
        text += p.text;
    return text;
}

// Keeps the scroll bar where it is while the selection is set.
void pvSetCursor(QTextEdit* view, const QTextCursor& c)
{
    QScrollBar* bar = view->verticalScrollBar();
    QScrollBar* side = view->horizontalScrollBar();
    const int v = bar->value();
    const int h = side->value();
    view->setTextCursor(c);
    bar->setValue(v);
    side->setValue(h);
}

// Replaces the text area's text in one edit: emptied first (as setPlainText does), the
// scroll bar would go and come back, and each time the whole text is laid out again at the
// other width. The document is cleared only when it has collected many formats (they are
// never dropped otherwise).
void pvReplace(QTextEdit* view, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor)
{
    QTextDocument* doc = view->document();
    constexpr qsizetype kMostFormats = 4096;
    if (doc->allFormats().size() > kMostFormats)
        doc->clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(QTextCharFormat());
    pvInsert(c, pieces, styled, plainColor);
    c.endEditBlock();
}

// The text area lays a document out a part at a time from a timer; positions on the screen
// are only right once all of it is laid out (a window is small enough for that).
void pvLayOutAll(QTextEdit* view)
{
    QTextDocument* doc = view->document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
}

} // namespace

void insertViewPieces(QTextCursor& at, const QList<ViewPiece>& pieces, bool styled, const QTextCharFormat& plain)
{
    // Neighbours in the same format go in as one insertion: the document holds the same
    // text and formats, for fewer format look-ups and fragment splits.
    const auto same = [styled](const MyStyleRun& a, const MyStyleRun& b) {
        return !styled
               || (a.TextColor == b.TextColor && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline);
    };
    QString run;
    const ViewPiece* first = nullptr;
    const auto flush = [&] {
        if (first && !run.isEmpty())
            at.insertText(run, styled ? pvFormat(first->style) : plain);
        run.clear();
    };
    for (const ViewPiece& p : pieces) {
        if (p.text.isEmpty())
            continue;
        if (first && !same(first->style, p.style))
            flush();
        if (run.isEmpty())
            first = &p;
        run += p.text;
    }
    flush();
}

PlainView::PlainView(Hooks hooks) : m_hooks(std::move(hooks)), m_turnOwner(std::make_unique<QObject>())
{
    m_index.setReader([this](qint64 from, qint64 count) { return read(from, count); });
}

PlainView::~PlainView() = default;

QByteArray PlainView::read(qint64 from, qint64 count) const
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    return ring && count > 0 ? ring->copy(from, count) : QByteArray();
}

// ---- the index ----

PlainView::Synced PlainView::sync(const PlainViewSettings& s, bool takeNew)
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    if (!ring) {
        const bool had = m_bufferId != 0;
        m_bufferId = 0;
        dropRebuild();
        m_selAside.reset();
        retire(std::exchange(m_index, PlainLineIndex()));
        m_index.setReader([this](qint64 from, qint64 count) { return read(from, count); });
        return had ? Synced::Reindexed : Synced::Kept;
    }
    const qint64 bs = ring->startPosition();
    const qint64 be = ring->endPosition();
    const qint64 known = m_rebuild ? qMax(m_index.end(), m_rebuild->other.end()) : m_index.end();
    const bool other = ring->id() != m_bufferId || be < known || s.key != m_key;
    if (other || bs > m_index.end()) {
        // Another buffer or conversion, or one that lost every byte the index knew: index it
        // afresh.
        startIndex(s, bs, be);
        return other ? Synced::Reindexed : Synced::Lost;
    }
    m_index.dropBefore(bs);
    if (m_rebuild)
        m_rebuild->other.dropBefore(bs);
    if (!takeNew || be <= m_index.end())
        return Synced::Kept;
    if (be - m_index.end() <= m_tuning.syncBytes) {
        m_index.append(m_index.end(), read(m_index.end(), be - m_index.end()));
        return Synced::Kept;
    }
    // More came than is converted at once (the view was paused or not shown meanwhile): the
    // index goes on as the whole one in the background, and a preview shows the end.
    parkSelection();
    if (m_rebuild) {
        retire(std::exchange(m_index, PlainLineIndex()));
    } else {
        m_rebuild = std::make_unique<Rebuild>();
        m_rebuild->other = std::exchange(m_index, PlainLineIndex());
        scheduleSlice();
    }
    makePreview(s, bs, be);
    return Synced::Lost;
}

void PlainView::freshIndex(PlainLineIndex& idx, const PlainViewSettings& s, qint64 pos) const
{
    idx.setReader([this](qint64 from, qint64 count) { return read(from, count); });
    idx.setConversion(s.stream, s.cuts);
    idx.setCheckpointBytes(qMax<qint64>(1, m_tuning.checkpointBytes));
    idx.reset(pos);
}

void PlainView::appendFromBuffer(PlainLineIndex& idx, qint64 be)
{
    while (idx.end() < be) {
        const QByteArray piece = read(idx.end(), qMin(be - idx.end(), kIndexPiece));
        if (piece.isEmpty())
            break;
        idx.append(idx.end(), piece);
    }
}

void PlainView::startIndex(const PlainViewSettings& s, qint64 bs, qint64 be)
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    m_bufferId = ring ? ring->id() : 0;
    m_key = s.key;
    dropRebuild();
    m_selAside.reset();
    m_findMark = {};
    retire(std::exchange(m_index, PlainLineIndex()));
    if (be - bs <= m_tuning.syncBytes) {
        freshIndex(m_index, s, bs);
        appendFromBuffer(m_index, be);
        return;
    }
    m_rebuild = std::make_unique<Rebuild>();
    freshIndex(m_rebuild->other, s, bs);
    scheduleSlice();
    makePreview(s, bs, be);
}

void PlainView::makePreview(const PlainViewSettings& s, qint64 bs, qint64 be)
{
    // The preview starts at a restart point of the whole index, so that the two can be
    // matched where they meet.
    const PlainLineIndex& w = m_rebuild->other;
    const qint64 cp = w.checkpointBytes();
    const qint64 origin = w.lastCheckpoint();
    const qint64 from = qMax(bs, origin + qMax<qint64>(0, be - m_tuning.previewBytes - origin) / cp * cp);
    freshIndex(m_index, s, from);
    appendFromBuffer(m_index, be);
}

void PlainView::retire(PlainLineIndex&& idx)
{
    // A large index is freed a piece at a time, in the turns of the rebuild.
    if (idx.lineCount() + idx.checkpointCount() < kRetireAtOnce)
        return;
    m_retired.push_back(std::move(idx));
    scheduleSlice();
}

void PlainView::dropRebuild()
{
    if (!m_rebuild)
        return;
    retire(std::move(m_rebuild->other));
    m_rebuild.reset();
}

// ---- the rebuild ----

PlainLineIndex& PlainView::whole()
{
    return previewShown() ? m_rebuild->other : m_index;
}

const PlainLineIndex& PlainView::whole() const
{
    return previewShown() ? m_rebuild->other : m_index;
}

bool PlainView::wholeReached() const
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    return !m_rebuild || !ring || whole().end() >= ring->endPosition();
}

qsizetype PlainView::finalLines(const PlainLineIndex& idx) const
{
    if (!m_rebuild || &idx != &whole() || wholeReached() || idx.lineCount() == 0)
        return idx.lineCount();
    return idx.lineAt(idx.committedEnd());
}

bool PlainView::sliceWhole(qint64 budgetUs)
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    if (!m_rebuild || !ring || ring->id() != m_bufferId)
        return false;
    PlainLineIndex& w = whole();
    w.dropBefore(ring->startPosition());
    const qint64 be = ring->endPosition();
    QElapsedTimer clock;
    clock.start();
    while (w.end() < be) {
        const QByteArray piece = read(w.end(), qMin(be - w.end(), m_tuning.pieceBytes));
        if (piece.isEmpty())
            break;
        w.append(w.end(), piece);
        if (clock.nsecsElapsed() / 1000 >= budgetUs)
            break;
    }
    return w.end() >= be;
}

bool PlainView::extendWhole(const std::function<bool()>& enough, bool finish)
{
    while (m_rebuild && !enough()) {
        const qint64 before = whole().end();
        if (sliceWhole(0)) {
            if (finish)
                completeRebuild();
            return true;
        }
        if (whole().end() == before)
            return false;
    }
    return true;
}

void PlainView::finishRebuild()
{
    extendWhole([] { return false; });
}

void PlainView::scheduleSlice()
{
    DisplayTurns::shared().request(m_turnOwner.get(), [this] { rebuildSlice(); }, DisplayTurns::kBackgroundPauseFactor);
}

void PlainView::rebuildSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_retired.empty() && clock.nsecsElapsed() / 1000 < m_tuning.sliceUs) {
        if (m_retired.back().shed(kShedLines))
            m_retired.pop_back();
    }
    bool more = !m_retired.empty();
    if (m_rebuild) {
        const qint64 before = whole().end();
        const qint64 left = m_tuning.sliceUs - clock.nsecsElapsed() / 1000;
        if (sliceWhole(qMax<qint64>(0, left)))
            completeRebuild();
        else
            more = more || whole().end() != before;
    }
    if (more)
        scheduleSlice();
}

void PlainView::completeRebuild()
{
    if (!m_rebuild)
        return;
    if (m_rebuild->wholeShown) {
        m_rebuild.reset();
        unparkSelection();
        return;
    }
    // The window was drawn from the preview: where both indexes read the same from a restart
    // point before it, it stays (its offsets shifted), else it is drawn again.
    const std::unique_ptr<Rebuild> r = std::move(m_rebuild);
    PlainLineIndex& w = r->other;
    bool same = false;
    qint64 shift = 0;
    if (!m_rows.empty()) {
        // (A window that starts at the preview's start may show more lines of the whole.)
        const std::optional<qint64> by = w.shiftOf(m_index, m_rows.front().pos);
        shift = by.value_or(0);
        const qint64 first = m_rows.front().pos + shift;
        same = by && w.lineStart(w.lineAt(first)) == first
               && (m_rows.front().pos > m_index.textStart() || first == w.textStart());
    }
    if (m_sel) {
        const auto a = w.shiftOf(m_index, m_sel->first.pos);
        const auto b = w.shiftOf(m_index, m_sel->second.pos);
        if (a && b) {
            m_sel->first.pos += *a;
            m_sel->second.pos += *b;
        } else {
            parkSelection();
        }
    }
    const bool drawn = m_view && drawsIn(m_view);
    const bool atEnd = m_atEnd || m_rows.empty();
    const StreamLoc first{drawn && !same && !m_rows.empty() ? m_index.streamPositionOf(m_rows.front().pos) : 0, 0};
    const Loc topNow = drawn && !same && !atEnd ? topLoc() : Loc{};
    const StreamLoc top{drawn && !same && !atEnd ? m_index.streamPositionOf(topNow.pos) : 0, topNow.col};
    std::swap(m_index, w);
    m_byteOffset = {};
    if (same) {
        for (Row& row : m_rows)
            row.pos += shift;
        m_shownEnd += shift;
        m_stable += shift;
        m_drawnRemakes = m_index.remakes();
        unparkSelection();
    } else if (drawn) {
        const PlainViewSettings s = m_hooks.settings();
        unparkSelection();
        if (s.key != m_key) {
            m_rows.clear();  // the next update indexes again
        } else if (atEnd) {
            buildEnd(s);
            restoreSelection();
            m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
        } else {
            buildWindow(m_index.lineAtStream(first.pos), s);
            restoreSelection();
            if (const std::optional<Loc> l = locOf(top))
                scrollLocToTop(*l);
        }
        if (m_hooks.redrawn)
            m_hooks.redrawn();
    } else {
        m_rows.clear();
        unparkSelection();
    }
    if (r->moveUp && m_view) {
        // The scroll up that waited: from the window's top.
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
        scrolled();
    }
}

void PlainView::showWhole()
{
    if (previewShown())
        swapShown();
}

void PlainView::showPreview()
{
    if (partial())
        swapShown();
}

void PlainView::swapShown()
{
    parkSelection();
    std::swap(m_index, m_rebuild->other);
    m_rebuild->wholeShown = !m_rebuild->wholeShown;
    m_rows.clear();
    m_byteOffset = {};
    unparkSelection();
}

void PlainView::parkSelection()
{
    if (!m_sel)
        return;
    m_selAside = std::make_pair(StreamLoc{m_index.streamPositionOf(m_sel->first.pos), m_sel->first.col},
                                StreamLoc{m_index.streamPositionOf(m_sel->second.pos), m_sel->second.col});
    m_sel.reset();
}

std::optional<PlainView::Loc> PlainView::locOf(const StreamLoc& l) const
{
    // The index shown must hold the line: while it is made, up to its final lines.
    const qsizetype n = finalLines(m_index);
    if (n == 0 || l.pos < m_index.start() || l.pos > m_index.end())
        return std::nullopt;
    const qsizetype line = m_index.lineAtStream(l.pos);
    if (line >= n && n < m_index.lineCount())
        return std::nullopt;
    return Loc{m_index.lineStart(line), l.col};
}

void PlainView::unparkSelection()
{
    if (!m_selAside)
        return;
    const std::optional<Loc> a = locOf(m_selAside->first);
    const std::optional<Loc> b = locOf(m_selAside->second);
    if (a && b) {
        m_sel = std::make_pair(*a, *b);
        m_selAside.reset();
    }
}

qint64 PlainView::stableStart() const
{
    return m_index.lineCount() == 0 ? m_index.textStart() : m_index.lineStart(m_index.lineAt(m_index.committedEnd()));
}

QList<ViewPiece> PlainView::convertLines(qsizetype first, qsizetype last, const PlainViewSettings& s,
                                         std::vector<int>* starts) const
{
    return convertLines(m_index, first, last, s, starts);
}

QList<ViewPiece> PlainView::convertLines(const PlainLineIndex& idx, qsizetype first, qsizetype last,
                                         const PlainViewSettings& s, std::vector<int>* starts) const
{
    QList<ViewPiece> out;
    if (first >= last)
        return out;
    const qint64 from = idx.lineStart(first);
    const StyledText text = idx.text(from, idx.lineEnd(last - 1));
    RunDecoder decoder(s.decoder(), s.cuts == PlainLineIndex::Cuts::Utf8);
    qsizetype mark = 0;
    MyStyleRun style;
    int ch = 0;
    // The bytes [a, b) a style run at a time.
    const auto decode = [&](qsizetype a, qsizetype b) {
        while (a < b) {
            while (mark < text.marks.size() && text.marks[mark].at <= a)
                style = text.marks[mark++].style.run();
            const qsizetype runEnd = mark < text.marks.size() ? qMin(b, text.marks[mark].at) : b;
            const QByteArrayView bytes = QByteArrayView(text.bytes).sliced(a, runEnd - a);
            ViewPiece p;
            p.text = decoder.decode(bytes);
            p.style = style;
            ch += int(p.text.size());
            out << p;
            a = runEnd;
        }
    };
    if (!starts) {
        decode(0, text.bytes.size());
        return out;
    }
    // Line by line, with the position of each line's text.
    for (qsizetype k = first; k < last; ++k) {
        const qsizetype a = qsizetype(idx.lineStart(k) - from);
        const qsizetype b = qsizetype(qMin<qint64>(idx.lineEnd(k) - from, text.bytes.size()));
        starts->push_back(ch);
        if (a < b)
            decode(a, b);
    }
    return out;
}

// ---- the window ----

void PlainView::buildWindow(qsizetype first, const PlainViewSettings& s)
{
    QTextEdit* view = m_view;
    if (!view)
        return;
    if (partial()) {
        // The whole index is made as far as the window needs final lines.
        extendWhole([&] {
            const qsizetype n = finalLines(m_index);
            return n > first + WindowLines
                   || (n > first && m_index.lineStart(n - 1) - m_index.lineStart(first) > WindowBytes);
        });
    }
    const qsizetype n = finalLines(m_index);
    first = qBound<qsizetype>(0, first, qMax<qsizetype>(0, n - 1));
    qsizetype last = first;
    while (last < n && last - first < WindowLines
           && (last == first || m_index.lineEnd(last) - m_index.lineStart(first) <= WindowBytes))
        ++last;
    m_atEnd = last >= n && !partial();
    std::vector<int> starts;
    const QList<ViewPiece> pieces = convertLines(first, last, s, &starts);
    m_rows.clear();
    for (qsizetype k = first; k < last; ++k)
        m_rows.push_back({m_index.lineStart(k), starts[size_t(k - first)]});
    const bool wasBusy = std::exchange(m_busy, true);
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    pvReplace(view, pieces, s.styled, s.textColor);
    view->setUpdatesEnabled(updates);
    m_busy = wasBusy;
    m_docChars = view->document()->characterCount() - 1;
    m_shownEnd = m_atEnd ? m_index.textEnd() : m_index.lineStart(last);
    m_stable = stableStart();
    m_drawnRemakes = m_index.remakes();
}

void PlainView::buildEnd(const PlainViewSettings& s, qsizetype lines, qint64 bytes)
{
    showPreview();  // while the whole index is made, the end is the preview's
    const qsizetype n = m_index.lineCount();
    qsizetype first = qMax<qsizetype>(0, n - 1);
    while (first > 0 && n - first < lines && m_index.textEnd() - m_index.lineStart(first - 1) <= bytes)
        --first;
    buildWindow(first, s);
}

// An update that draws the end anew because data floods in lays out only a few screens:
// that happens on every update then, at a cost that follows the lines laid out. Appends grow the
// window back to its full size; scrolling past its top moves it as usual.
void PlainView::buildUpdateEnd(const PlainViewSettings& s)
{
    const QTextEdit* view = m_view;
    const int rowHeight = view ? qMax(1, view->fontMetrics().lineSpacing()) : 1;
    const qsizetype rows = view ? view->viewport()->height() / rowHeight : 0;
    const qsizetype lines = qBound<qsizetype>(MinUpdateLines, 2 * rows, WindowLines);
    buildEnd(s, lines, WindowBytes * lines / WindowLines);
}

// The lines from the first one whose text could still change when last drawn (it held the
// stream's held-back end) are drawn again, with the new ones after them.
void PlainView::appendNew(const PlainViewSettings& s)
{
    const qint64 newEnd = m_index.textEnd();
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), m_stable,
                                     [](const Row& r, qint64 p) { return r.pos < p; });
    if (it == m_rows.end() || it->pos != m_stable) {
        buildEnd(s);
        return;
    }
    if (newEnd - m_stable > WindowBytes / 2) {
        buildUpdateEnd(s);
        return;
    }
    qsizetype first = m_index.lineAt(m_stable);
    if (m_index.lineStart(first) < m_stable)  // nothing from there on any more
        ++first;
    const int ch = it->ch;
    m_rows.erase(it, m_rows.end());
    std::vector<int> starts;
    const QList<ViewPiece> pieces = convertLines(first, m_index.lineCount(), s, &starts);
    for (size_t k = 0; k < starts.size(); ++k)
        m_rows.push_back({m_index.lineStart(first + qsizetype(k)), ch + starts[k]});
    QTextEdit* view = m_view;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor c(view->document());
    c.beginEditBlock();
    if (ch < m_docChars) {
        c.setPosition(ch);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.movePosition(QTextCursor::End);
    pvInsert(c, pieces, s.styled, s.textColor);
    c.endEditBlock();
    m_busy = wasBusy;
    m_docChars = view->document()->characterCount() - 1;
    m_shownEnd = newEnd;
    m_stable = stableStart();
    m_drawnRemakes = m_index.remakes();
    trimFront();
}

void PlainView::trimFront()
{
    if (m_rows.empty() || !m_view)
        return;
    if (m_rows.size() <= size_t(WindowLines * 3 / 2) && m_shownEnd - m_rows.front().pos <= WindowBytes * 3 / 2)
        return;
    size_t k = 0;
    while (k + 1 < m_rows.size()
           && (m_rows.size() - k > size_t(WindowLines) || m_shownEnd - m_rows[k].pos > WindowBytes))
        ++k;
    if (k == 0)
        return;
    const int cut = m_rows[k].ch;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor c(m_view->document());
    c.setPosition(0);
    c.setPosition(cut, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_busy = wasBusy;
    m_rows.erase(m_rows.begin(), m_rows.begin() + qsizetype(k));
    for (Row& r : m_rows)
        r.ch -= cut;
    m_docChars = m_view->document()->characterCount() - 1;
}

void PlainView::update()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    const PlainViewSettings s = m_hooks.settings();
    // Where the selection's lines end, should the buffer drop their front.
    const auto lineEndOf = [this](const Loc& l) {
        const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), l.pos,
                                         [](qint64 p, const Row& r) { return p < r.pos; });
        return it == m_rows.end() ? m_shownEnd : it->pos;
    };
    showPreview();  // an update shows the end
    const qint64 anchorEnd = m_sel ? lineEndOf(m_sel->first) : 0;
    const qint64 cursorEnd = m_sel ? lineEndOf(m_sel->second) : 0;
    const Synced synced = sync(s, true);
    const bool reindexed = synced != Synced::Kept;
    if (reindexed) {
        m_sel.reset();
    } else if (m_sel) {
        // A line cut by the drop goes on from the text's new start: its columns move back by
        // the bytes dropped (one character each, as the shared byte selection counts them).
        const qint64 bs = m_index.textStart();
        const auto rebase = [bs](Loc& l, qint64 lineEnd) {
            if (l.pos >= bs)
                return;
            l.col = lineEnd > bs ? int(qMax<qint64>(0, l.col - (bs - l.pos))) : 0;
            l.pos = bs;
        };
        rebase(m_sel->first, anchorEnd);
        rebase(m_sel->second, cursorEnd);
    }
    bool gone = windowGone();
    if (gone && !reindexed && m_view == view && drawsIn(view) && m_atEnd && redrawFront(s))
        gone = false;
    const bool rebuild = reindexed || !drawsIn(view) || !m_atEnd || gone;
    // The buffer dropped the front of the window shown at the end, or all it held since the
    // last update: new data floods in.
    const bool flooded = rebuild && synced != Synced::Reindexed && drawsIn(view) && m_atEnd && !m_rows.empty();
    if (m_view != view)
        m_sel.reset();
    m_view = view;
    if (flooded)
        buildUpdateEnd(s);
    else if (rebuild)
        buildEnd(s);
    else
        appendNew(s);
    // The insertion point to the end (which shows the end), the selection back.
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    m_busy = wasBusy;
    restoreSelection();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

bool PlainView::redrawFront(const PlainViewSettings& s)
{
    // One drop since the window was drawn, after which the lines from remadeBefore() on read
    // as they did at the same offsets.
    if (m_rows.empty() || m_index.remakes() != m_drawnRemakes + 1
        || m_index.remadeBefore() == std::numeric_limits<qint64>::max())
        return false;
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), qMax(m_index.remadeBefore(), m_index.textStart()),
                                     [](const Row& r, qint64 p) { return r.pos < p; });
    if (it == m_rows.end())
        return false;
    const qsizetype line = m_index.lineAt(it->pos);
    if (m_index.lineStart(line) != it->pos || line > MinUpdateLines)
        return false;  // more to draw again than the flood's redraw lays out
    std::vector<int> starts;
    const QList<ViewPiece> pieces = convertLines(0, line, s, &starts);
    QTextEdit* view = m_view;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor c(view->document());
    c.beginEditBlock();
    c.setPosition(it->ch, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    pvInsert(c, pieces, s.styled, s.textColor);
    c.endEditBlock();
    m_busy = wasBusy;
    const int shift = int(PlainViewText::length(pieces)) - it->ch;
    std::vector<Row> rows;
    rows.reserve(size_t(line) + size_t(m_rows.end() - it));
    for (qsizetype k = 0; k < line; ++k)
        rows.push_back({m_index.lineStart(k), starts[size_t(k)]});
    for (auto r = it; r != m_rows.end(); ++r)
        rows.push_back({r->pos, r->ch + shift});
    m_rows = std::move(rows);
    m_docChars = view->document()->characterCount() - 1;
    m_drawnRemakes = m_index.remakes();
    return true;
}

bool PlainView::windowGone() const
{
    return m_rows.empty() || m_rows.front().pos < m_index.textStart()
           || (m_drawnRemakes != m_index.remakes() && m_rows.front().pos < m_index.remadeBefore());
}

bool PlainView::drawsIn(const QTextEdit* view) const
{
    return view && m_view == view && view->document()->characterCount() - 1 == m_docChars;
}

void PlainView::invalidate()
{
    m_view = nullptr;
}

qint64 PlainView::byteOffset() const
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    if (!m_view || !ring)
        return 0;
    // Where the window's first line begins among the received bytes, found once per window.
    const qint64 first = m_rows.empty() ? m_shownEnd : m_rows.front().pos;
    const ByteOffset key{m_bufferId, m_index.start(), m_index.textStart(), first, 0};
    if (m_byteOffset.bufferId != key.bufferId || m_byteOffset.start != key.start
        || m_byteOffset.textStart != key.textStart || m_byteOffset.offset != key.offset) {
        m_byteOffset = key;
        m_byteOffset.position = m_index.streamPositionOf(first);
    }
    return m_byteOffset.position - ring->startPosition();
}

// ---- positions ----

int PlainView::toDoc(const Loc& loc) const
{
    if (m_rows.empty() || loc.pos < m_rows.front().pos)
        return 0;
    if (loc.pos >= m_shownEnd && loc.pos > m_rows.back().pos)
        return m_docChars;
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), loc.pos,
                               [](qint64 p, const Row& r) { return p < r.pos; });
    --it;
    const int lineEnd = std::next(it) == m_rows.end() ? m_docChars : std::next(it)->ch;
    if (it->pos != loc.pos)
        return lineEnd;
    return int(qMin<qint64>(qint64(it->ch) + loc.col, lineEnd));
}

PlainView::Loc PlainView::fromDoc(int p) const
{
    if (m_rows.empty())
        return {m_shownEnd, 0};
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), p, [](int v, const Row& r) { return v < r.ch; });
    if (it != m_rows.begin())
        --it;
    return {it->pos, qMax(0, p - it->ch)};
}

PlainView::Loc PlainView::topLoc() const
{
    if (m_view)
        pvLayOutAll(m_view);
    // A little below the edge, which belongs to the line above.
    return fromDoc(m_view ? m_view->cursorForPosition(QPoint(0, 2)).position() : 0);
}

void PlainView::restoreSelection()
{
    QTextEdit* view = m_view;
    if (!m_sel || !view)
        return;
    QTextCursor c(view->document());
    c.setPosition(toDoc(m_sel->first));
    c.setPosition(toDoc(m_sel->second), QTextCursor::KeepAnchor);
    const bool wasBusy = std::exchange(m_busy, true);
    pvSetCursor(view, c);
    m_busy = wasBusy;
}

void PlainView::scrollLocToTop(const Loc& loc)
{
    QTextEdit* view = m_view;
    if (!view)
        return;
    // The line's top in the document is the scroll value that shows it at the top.
    pvLayOutAll(view);
    const int p = toDoc(loc);
    const QTextBlock block = view->document()->findBlock(p);
    if (!block.isValid() || !block.layout())
        return;
    const QRectF box = view->document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(p - block.position());
    view->verticalScrollBar()->setValue(int(box.top() + (line.isValid() ? line.y() : 0)));
}

// ---- scrolling ----

void PlainView::showTop()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    if (drawsIn(view) && !m_rows.empty() && (previewShown() || m_rows.front().pos > m_index.textStart())) {
        const PlainViewSettings s = m_hooks.settings();
        sync(s, false);
        showWhole();  // the buffer's top is in the whole index, made from there
        buildWindow(0, s);
        restoreSelection();
    }
    view->verticalScrollBar()->setValue(0);
}

void PlainView::showEnd()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    if (drawsIn(view) && !m_atEnd) {
        const PlainViewSettings s = m_hooks.settings();
        sync(s, false);
        buildEnd(s);
        restoreSelection();
    }
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void PlainView::scrolled()
{
    QTextEdit* view = m_view;
    if (m_busy || m_shiftQueued || !view || !drawsIn(view) || m_rows.empty())
        return;
    const QScrollBar* bar = view->verticalScrollBar();
    const bool up = bar->value() <= bar->minimum() && (previewShown() || m_rows.front().pos > m_index.textStart());
    const bool down = bar->value() >= bar->maximum() && !m_atEnd;
    if (!up && !down)
        return;
    if (up && previewShown()) {
        // What lies above the preview's window is exact only once the whole index reaches
        // it, near the end: the window moves when the rebuild is done.
        m_rebuild->moveUp = true;
        return;
    }
    // Moved from the event loop: the text area may be in the middle of its own handling.
    m_shiftQueued = true;
    QTimer::singleShot(0, view, [this, up] {
        m_shiftQueued = false;
        QTextEdit* v = m_view;
        if (!v || !drawsIn(v) || m_rows.empty())
            return;
        if (up && previewShown()) {
            m_rebuild->moveUp = true;
            return;
        }
        const PlainViewSettings s = m_hooks.settings();
        const Loc top = topLoc();
        const qsizetype current = m_index.lineAt(m_rows.front().pos);
        if (sync(s, false) != Synced::Kept || windowGone()) {
            buildEnd(s);
            restoreSelection();
            return;
        }
        const qsizetype topLine = m_index.lineAt(top.pos);
        // Back from the top line by half a window (a quarter going down), in lines and bytes.
        const qsizetype lines = up ? WindowLines / 2 : WindowLines / 4;
        const qint64 bytes = up ? WindowBytes / 2 : WindowBytes / 4;
        qsizetype first = topLine;
        while (first > 0 && topLine - first < lines && m_index.lineStart(topLine) - m_index.lineStart(first - 1) <= bytes)
            --first;
        if (!up)
            first = qMax(first, current + 1);
        buildWindow(first, s);
        restoreSelection();
        scrollLocToTop(top);
    });
}

// ---- selection ----

void PlainView::noteSelection()
{
    QTextEdit* view = m_view;
    if (m_busy || !view || !drawsIn(view))
        return;
    const QTextCursor c = view->textCursor();
    if (!c.hasSelection()) {
        m_sel.reset();
        m_selAside.reset();
        return;
    }
    Loc anchor = fromDoc(c.anchor());
    const Loc cursor = fromDoc(c.position());
    // An anchor beyond the window stays there while the text area holds it at the edge.
    if (m_sel && !m_rows.empty()) {
        const Loc& old = m_sel->first;
        const Loc windowStart{m_rows.front().pos, 0};
        if ((c.anchor() == 0 && old < windowStart) || (c.anchor() == m_docChars && fromDoc(m_docChars) < old))
            anchor = old;
    }
    m_sel = std::make_pair(anchor, cursor);
    m_selAside.reset();
}

void PlainView::selectAll()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    if (drawsIn(view))
        finishRebuild();  // the whole buffer
    if (drawsIn(view) && m_index.lineCount() > 0) {
        m_selAside.reset();
        m_sel = std::make_pair(Loc{m_index.textStart(), 0},
                               Loc{m_index.lineStart(m_index.lineCount() - 1), INT_MAX});
        const bool wasBusy = std::exchange(m_busy, true);
        view->selectAll();
        m_busy = wasBusy;
        restoreSelection();
        return;
    }
    view->selectAll();
}

bool PlainView::hasSelection() const
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (view && drawsIn(view) && m_selAside)
        return true;
    if (view && drawsIn(view) && m_sel)
        return m_sel->first < m_sel->second || m_sel->second < m_sel->first;
    return view && view->textCursor().hasSelection();
}

QString PlainView::selectedText()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return {};
    const auto docText = [view] { return view->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')); };
    if (!drawsIn(view))
        return docText();
    // A selection made in the preview, or kept aside, reads from the whole index.
    if (m_rebuild && (m_selAside || (m_sel && previewShown())))
        finishRebuild();
    if (!m_sel || m_rows.empty())
        return docText();
    Loc a = m_sel->first;
    Loc b = m_sel->second;
    if (b < a)
        std::swap(a, b);
    const bool inside = a.pos >= m_rows.front().pos && (b.pos < m_rows.back().pos || (m_atEnd && b.pos <= m_rows.back().pos));
    if (inside)
        return docText();
    if (m_rebuild) {
        finishRebuild();
        a = m_sel->first;
        b = m_sel->second;
        if (b < a)
            std::swap(a, b);
    }
    return textBetween(a, b);
}

QString PlainView::textBetween(const Loc& aIn, const Loc& b) const
{
    const PlainViewSettings s = m_hooks.settings();
    Loc a = aIn;
    if (a.pos < m_index.textStart())
        a = {m_index.textStart(), 0};
    if (b < a || m_index.lineCount() == 0)
        return {};
    const qsizetype la = m_index.lineAt(a.pos);
    const qsizetype lb = m_index.lineAt(b.pos);
    const auto lineText = [&](qsizetype line) {
        std::vector<int> starts;
        return pvJoin(convertLines(line, line + 1, s, &starts));
    };
    if (la == lb)
        return lineText(la).mid(a.col, qMax(0, b.col - a.col));
    QString text = lineText(la).mid(a.col);
    if (lb > la + 1)
        text += pvJoin(convertLines(la + 1, lb, s, nullptr));
    text += lineText(lb).left(b.col);
    return text;
}

QList<ViewPiece> PlainView::wholePieces()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view || !drawsIn(view))
        return {};
    finishRebuild();
    const PlainViewSettings s = m_hooks.settings();
    const qsizetype n = m_index.lineCount();
    QList<ViewPiece> out;
    // Line by line only where the index's styles begin again: a block converts faster.
    if (n > 0)
        out = convertLines(0, n, s, nullptr);
    return out;
}

QString PlainView::wholeText()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (view && !drawsIn(view))
        return view->toPlainText();
    return pvJoin(wholePieces());
}

// ---- find ----

PlainFindResult PlainView::find(const QString& needle, int from)
{
    PlainFindResult r;
    r.position = from;
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (needle.isEmpty() || !view)
        return r;
    const PlainViewSettings s = m_hooks.settings();
    if (sync(s, false) != Synced::Kept || windowGone())
        buildEnd(s);
    // The search reads the whole index; while it is being made, it is made as far as the
    // search goes (and left to the end of the search to replace the preview).
    const PlainLineIndex& idx = whole();
    const auto reach = [&](qsizetype line) {
        extendWhole([&] {
            const qsizetype n = finalLines(idx);
            return n > line && idx.lineStart(n - 1) - idx.lineStart(line) > kFindBlockBytes;
        }, false);
        return finalLines(idx);
    };
    struct Hit {
        Loc loc;
        qint64 at = -1;
    };
    // The block [line, end) starting at character `base`: where character `at` lies.
    const auto locate = [&](qsizetype line, qsizetype end, qint64 base, qint64 at) {
        std::vector<int> starts;
        convertLines(idx, line, end, s, &starts);
        const int offset = int(at - base);
        const auto it = std::upper_bound(starts.begin(), starts.end(), offset) - 1;
        const qsizetype k = line + (it - starts.begin());
        return Loc{idx.lineStart(k), offset - *it};
    };
    const auto search = [&](qint64 fromChar) -> Hit {
        qsizetype line = 0;
        qint64 base = 0;
        const FindMark& mark = m_findMark;
        if (mark.bufferId == m_bufferId && mark.streamStart == idx.start() && mark.start == idx.textStart()
            && mark.line < reach(mark.line) && idx.lineStart(mark.line) == mark.lineStart && mark.chars <= fromChar) {
            line = mark.line;
            base = mark.chars;
        }
        QString carry;
        qsizetype prevLine = line;
        qint64 prevBase = base;
        for (qsizetype n = reach(line); line < n; n = reach(line)) {
            qsizetype end = line + 1;
            while (end < n && idx.lineEnd(end) - idx.lineStart(line) <= kFindBlockBytes)
                ++end;
            const QString text = pvJoin(convertLines(idx, line, end, s, nullptr));
            const QString hay = carry + text;
            const qint64 hayBase = base - carry.size();
            const qint64 startAt = qMax<qint64>(0, fromChar - hayBase);
            if (startAt < hay.size()) {
                const qsizetype i = hay.indexOf(needle, startAt, Qt::CaseInsensitive);
                if (i >= 0) {
                    const qint64 at = hayBase + i;
                    m_findMark = {m_bufferId, idx.start(), idx.textStart(), line, idx.lineStart(line), base};
                    if (at < base)
                        return {locate(prevLine, line, prevBase, at), at};
                    return {locate(line, end, base, at), at};
                }
            }
            carry = text.right(needle.size() - 1);
            prevLine = line;
            prevBase = base;
            base += text.size();
            line = end;
        }
        return {};
    };
    Hit hit = search(from);
    if (hit.at < 0 && from > 0) {
        r.position = 0;
        hit = search(0);
    }
    // A search that made the whole index to its end lets it replace the preview; a hit is
    // shown from the whole index.
    if (m_rebuild && wholeReached())
        completeRebuild();
    if (hit.at < 0)
        return r;
    showWhole();
    r.hit = int(hit.at);
    r.position = int(hit.at);

    // The hit's line into the window, then selected; its line at the top unless it shows.
    const qsizetype hitLine = m_index.lineAt(hit.loc.pos);
    const bool inWindow = !m_rows.empty() && hit.loc.pos >= m_rows.front().pos
                          && (hit.loc.pos < m_rows.back().pos || (m_atEnd && hit.loc.pos <= m_rows.back().pos));
    if (!inWindow) {
        qsizetype first = hitLine;
        while (first > 0 && hitLine - first < WindowLines / 4
               && m_index.lineStart(hitLine) - m_index.lineStart(first - 1) <= WindowBytes / 4)
            --first;
        buildWindow(first, s);
    }
    const int p = toDoc(hit.loc);
    const int q = qMin<int>(p + int(needle.size()), m_docChars);
    m_sel = std::make_pair(hit.loc, fromDoc(q));
    QTextCursor c(view->document());
    c.setPosition(p);
    const QTextCursor start = c;
    c.setPosition(q, QTextCursor::KeepAnchor);
    const bool wasBusy = std::exchange(m_busy, true);
    view->setTextCursor(c);
    m_busy = wasBusy;
    const QRect hitRect = view->cursorRect(start);
    QScrollBar* bar = view->verticalScrollBar();
    if (!view->viewport()->rect().contains(hitRect))
        bar->setValue(bar->value() + hitRect.top());
    return r;
}
