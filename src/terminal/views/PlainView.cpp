#include "terminal/views/PlainView.h"

#include "controls/AccessibleTextChanges.h"
#include "terminal/receive/CircularStringBuffer.h"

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
#include <utility>

namespace {

// The text area lays a document out a part at a time from a timer; positions on the screen
// are only right once all of it is laid out (a window is small enough for that).
void pvLayOutAll(QTextEdit* view)
{
    QTextDocument* doc = view->document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
}

} // namespace

PlainView::PlainView(Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_bufferText(m_hooks.buffer, {.restarted = [this] { m_selAside.reset(); },
                                    .leaving = [this](const PlainLineIndex& shown) { parkSelection(shown); },
                                    .swapped = [this] { swapped(); },
                                    .completed = [this](const PlainLineIndex* preview, bool moveUp) {
                                        rebuildCompleted(preview, moveUp);
                                    }}),
      m_madeText({.restarted = [] {}, .leaving = [](const PlainLineIndex&) {}, .swapped = [] {},
                  .completed = [](const PlainLineIndex*, bool) {}})
{
}

PlainView::~PlainView() = default;

// ---- the index shown changed ----

void PlainView::rebuildCompleted(const PlainLineIndex* shownBefore, bool moveUp)
{
    if (!shownBefore) {
        unparkSelection();  // the whole index was shown already: now all of its lines are final
        return;
    }
    const PlainLineIndex& preview = *shownBefore;
    // The window was drawn from the preview: where both indexes read the same from a restart
    // point before it, it stays (its offsets shifted), else it is drawn again.
    const PlainLineIndex& w = index();
    bool same = false;
    qint64 shift = 0;
    if (!m_rows.empty()) {
        // (A window that starts at the preview's start may show more lines of the whole.)
        const std::optional<qint64> by = w.shiftOf(preview, m_rows.front().pos);
        shift = by.value_or(0);
        const qint64 first = m_rows.front().pos + shift;
        same = by && w.lineStart(w.lineAt(first)) == first
               && (m_rows.front().pos > preview.textStart() || first == w.textStart());
    }
    if (m_sel) {
        const auto a = w.shiftOf(preview, m_sel->first.pos);
        const auto b = w.shiftOf(preview, m_sel->second.pos);
        if (a && b) {
            m_sel->first.pos += *a;
            m_sel->second.pos += *b;
        } else {
            parkSelection(preview);
        }
    }
    const bool drawn = m_view && drawsIn(m_view);
    const bool atEnd = m_atEnd || m_rows.empty();
    const StreamLoc first{drawn && !same && !m_rows.empty() ? preview.streamPositionOf(m_rows.front().pos) : 0, 0};
    const Loc topNow = drawn && !same && !atEnd ? topLoc() : Loc{};
    const StreamLoc top{drawn && !same && !atEnd ? preview.streamPositionOf(topNow.pos) : 0, topNow.col};
    const std::optional<Loc> caretNow = drawn && !same && !atEnd ? caretLoc() : std::nullopt;
    const StreamLoc caret{caretNow ? preview.streamPositionOf(caretNow->pos) : 0, caretNow ? caretNow->col : 0};
    if (same) {
        for (Row& row : m_rows)
            row.pos += shift;
        m_shownEnd += shift;
        m_stable += shift;
        m_drawnRemakes = w.remakes();
        unparkSelection();
    } else if (drawn) {
        const PlainViewSettings s = settings();
        unparkSelection();
        if (s.key != m_text->key()) {
            m_rows.clear();  // the next update indexes again
        } else if (atEnd) {
            buildEnd(s);
            restoreSelection();
            m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
        } else {
            buildWindow(w.lineAtStream(first.pos), s);
            restoreSelection(caretNow ? m_text->locAt(caret.pos, caret.col) : std::nullopt);
            if (const std::optional<Loc> l = m_text->locAt(top.pos, top.col))
                scrollLocToTop(*l);
        }
        if (m_hooks.redrawn)
            m_hooks.redrawn();
    } else {
        m_rows.clear();
        unparkSelection();
    }
    if (moveUp && m_view) {
        // The scroll up that waited: from the window's top.
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
        scrolled();
    }
}

void PlainView::swapped()
{
    m_rows.clear();
    unparkSelection();
}

void PlainView::parkSelection(const PlainLineIndex& from)
{
    if (!m_sel)
        return;
    m_selAside = std::make_pair(StreamLoc{from.streamPositionOf(m_sel->first.pos), m_sel->first.col},
                                StreamLoc{from.streamPositionOf(m_sel->second.pos), m_sel->second.col});
    m_sel.reset();
}

void PlainView::unparkSelection()
{
    if (!m_selAside)
        return;
    const std::optional<Loc> a = m_text->locAt(m_selAside->first.pos, m_selAside->first.col);
    const std::optional<Loc> b = m_text->locAt(m_selAside->second.pos, m_selAside->second.col);
    if (a && b) {
        m_sel = std::make_pair(*a, *b);
        m_selAside.reset();
    }
}

// ---- the window ----

void PlainView::buildWindow(qsizetype first, const PlainViewSettings& s)
{
    QTextEdit* view = m_view;
    if (!view)
        return;
    if (m_text->partial()) {
        // The whole index is made as far as the window needs final lines.
        m_text->extend([&] {
            const qsizetype n = m_text->finalLines();
            return n > first + WindowLines
                   || (n > first && index().lineStart(n - 1) - index().lineStart(first) > WindowBytes);
        });
    }
    const qsizetype n = m_text->finalLines();
    first = qBound<qsizetype>(0, first, qMax<qsizetype>(0, n - 1));
    qsizetype last = first;
    while (last < n && last - first < WindowLines
           && (last == first || index().lineEnd(last) - index().lineStart(first) <= WindowBytes))
        ++last;
    // As many of them as the window's cost allows.
    std::vector<qint64> costs = index().lineCosts(first, last);
    qint64 cost = 0;
    for (qsizetype k = first; k < last; ++k) {
        cost += costs[size_t(k - first)];
        if (k > first && cost > WindowBytes) {
            last = k;
            costs.resize(size_t(last - first));
            break;
        }
    }
    m_atEnd = last >= n && !m_text->partial();
    std::vector<int> starts;
    const QList<ViewPiece> pieces = m_text->pieces(first, last, s, &starts, PlainBufferText::CutMarks::Between);
    m_rows.clear();
    for (qsizetype k = first; k < last; ++k)
        m_rows.push_back({index().lineStart(k), starts[size_t(k - first)], costs[size_t(k - first)]});
    const bool wasBusy = std::exchange(m_busy, true);
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    {
        // (A document that collected many looks is emptied first.)
        const AccessibleTextChanges::Batch told(view);
        PlainViewText::replace(view->document(), pieces, s.styled, s.textColor);
    }
    view->setUpdatesEnabled(updates);
    m_busy = wasBusy;
    m_docChars = view->document()->characterCount() - 1;
    m_shownEnd = m_atEnd ? index().textEnd() : index().lineStart(last);
    m_stable = index().tailLineStart();
    m_drawnRemakes = index().remakes();
}

void PlainView::buildEnd(const PlainViewSettings& s, qsizetype lines, qint64 bytes)
{
    m_text->showPreview();  // while the whole index is made, the end is the preview's
    const qsizetype n = index().lineCount();
    qsizetype first = qMax<qsizetype>(0, n - 1);
    while (first > 0 && n - first < lines && index().textEnd() - index().lineStart(first - 1) <= bytes)
        --first;
    buildWindow(firstWithin(first, n, bytes), s);
}

qsizetype PlainView::firstWithin(qsizetype first, qsizetype last, qint64 budget) const
{
    const std::vector<qint64> costs = index().lineCosts(first, last);
    qint64 cost = 0;
    qsizetype k = last;
    while (k > first && (k == last || cost + costs[size_t(k - 1 - first)] <= budget))
        cost += costs[size_t(--k - first)];
    return k;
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
// stream's held-back end) are drawn again, with the new ones after them; of those, only what
// differs from the text shown changes.
void PlainView::appendNew(const PlainViewSettings& s)
{
    const qint64 newEnd = index().textEnd();
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), m_stable,
                                     [](const Row& r, qint64 p) { return r.pos < p; });
    if (it == m_rows.end() || it->pos != m_stable) {
        buildEnd(s);
        return;
    }
    qsizetype first = index().lineAt(m_stable);
    if (index().lineStart(first) < m_stable)  // nothing from there on any more
        ++first;
    // More than half a window came: in bytes, in what they cost, or in lines (each costs a
    // block to lay out however short).
    if (newEnd - m_stable > WindowBytes / 2 || index().lineCount() - first > WindowLines / 2
        || firstWithin(first, index().lineCount(), WindowBytes / 2) > first) {
        buildUpdateEnd(s);
        return;
    }
    const int ch = it->ch;
    m_rows.erase(it, m_rows.end());
    std::vector<int> starts;
    const QList<ViewPiece> pieces =
        m_text->pieces(first, index().lineCount(), s, &starts, PlainBufferText::CutMarks::Between);
    const std::vector<qint64> costs = index().lineCosts(first, index().lineCount());
    for (size_t k = 0; k < starts.size(); ++k)
        m_rows.push_back({index().lineStart(first + qsizetype(k)), ch + starts[k], costs[k]});
    QTextEdit* view = m_view;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor c(view->document());
    c.beginEditBlock();
    // What reads as it did stays: an arrival is an insertion of the new text only.
    PlainViewText::replaceTail(c, ch, pieces, s.styled, s.textColor);
    c.endEditBlock();
    m_busy = wasBusy;
    m_docChars = view->document()->characterCount() - 1;
    m_shownEnd = newEnd;
    m_stable = index().tailLineStart();
    m_drawnRemakes = index().remakes();
    trimFront();
}

void PlainView::trimFront()
{
    if (m_rows.empty() || !m_view)
        return;
    qint64 cost = 0;
    for (const Row& r : m_rows)
        cost += r.cost;
    if (m_rows.size() <= size_t(WindowLines * 3 / 2) && cost <= WindowBytes * 3 / 2)
        return;
    size_t k = 0;
    while (k + 1 < m_rows.size() && (m_rows.size() - k > size_t(WindowLines) || cost > WindowBytes))
        cost -= m_rows[k++].cost;
    if (k == 0)
        return;
    const int cut = m_rows[k].ch;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor c(m_view->document());
    c.beginEditBlock();
    c.setPosition(0);
    c.setPosition(cut, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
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
    // An update may draw the front again and then the end anew: a reader hears it once.
    const AccessibleTextChanges::Batch told(view);
    if (showsMade()) {
        // A draw from the buffer ends the direct-append mode.
        invalidate();
        m_selAside.reset();
    }
    const PlainViewSettings s = settings();
    // Where the selection's lines end, should the buffer drop their front.
    const auto lineEndOf = [this](const Loc& l) {
        const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), l.pos,
                                         [](qint64 p, const Row& r) { return p < r.pos; });
        return it == m_rows.end() ? m_shownEnd : it->pos;
    };
    m_text->showPreview();  // an update shows the end
    const qint64 anchorEnd = m_sel ? lineEndOf(m_sel->first) : 0;
    const qint64 cursorEnd = m_sel ? lineEndOf(m_sel->second) : 0;
    const Synced synced = m_text->sync(s, true);
    const bool reindexed = synced != Synced::Kept;
    if (reindexed) {
        m_sel.reset();
    } else if (m_sel) {
        // A line cut by the drop goes on from the text's new start: its columns move back by
        // the bytes dropped (one character each, as the shared byte selection counts them).
        const qint64 bs = index().textStart();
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
    endAndRestore(view);
}

void PlainView::endAndRestore(QTextEdit* view)
{
    m_scrolled = false;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    m_busy = wasBusy;
    restoreSelection();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

PlainViewSettings PlainView::settings() const
{
    PlainViewSettings s = m_hooks.settings();
    if (showsMade()) {
        s.decoder = [] { return QStringDecoder(QStringDecoder::Utf8); };
        s.cuts = PlainLineIndex::Cuts::Utf8;
        s.styled = true;
    }
    return s;
}

bool PlainView::redrawFront(const PlainViewSettings& s)
{
    // One drop since the window was drawn, after which the lines from remadeBefore() on read
    // as they did at the same offsets.
    if (m_rows.empty() || index().remakes() != m_drawnRemakes + 1
        || index().remadeBefore() == std::numeric_limits<qint64>::max())
        return false;
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), qMax(index().remadeBefore(), index().textStart()),
                                     [](const Row& r, qint64 p) { return r.pos < p; });
    if (it == m_rows.end())
        return false;
    const qsizetype line = index().lineAt(it->pos);
    if (index().lineStart(line) != it->pos || line > MinUpdateLines)
        return false;  // more to draw again than the flood's redraw lays out
    std::vector<int> starts;
    const QList<ViewPiece> pieces = m_text->pieces(0, line, s, &starts, PlainBufferText::CutMarks::BetweenAndAfter);
    QTextEdit* view = m_view;
    const bool wasBusy = std::exchange(m_busy, true);
    QTextCursor c(view->document());
    c.beginEditBlock();
    // What still reads as it did stays: a front that lost its start is one removal of it.
    PlainViewText::replaceHead(c, it->ch, pieces, s.styled, s.textColor);
    c.endEditBlock();
    m_busy = wasBusy;
    const int shift = int(PlainViewText::length(pieces)) - it->ch;
    const std::vector<qint64> costs = index().lineCosts(0, line);
    std::vector<Row> rows;
    rows.reserve(size_t(line) + size_t(m_rows.end() - it));
    for (qsizetype k = 0; k < line; ++k)
        rows.push_back({index().lineStart(k), starts[size_t(k)], costs[size_t(k)]});
    for (auto r = it; r != m_rows.end(); ++r)
        rows.push_back({r->pos, r->ch + shift, r->cost});
    m_rows = std::move(rows);
    m_docChars = view->document()->characterCount() - 1;
    m_drawnRemakes = index().remakes();
    return true;
}

bool PlainView::windowGone() const
{
    if (m_rows.empty() || m_rows.front().pos < index().textStart())
        return true;
    if (m_drawnRemakes == index().remakes())
        return false;
    // Its lines made afresh, or a first line made afresh before the window's first.
    const qint64 front = m_rows.front().pos;
    return front < index().remadeBefore() || (front == index().remadeBefore() && index().textStart() < front);
}

bool PlainView::drawsIn(const QTextEdit* view) const
{
    return view && m_view == view && view->document()->characterCount() - 1 == m_docChars;
}

void PlainView::invalidate()
{
    m_view = nullptr;
    if (showsMade()) {
        m_text = &m_bufferText;
        m_madeText.clearMade();
        m_madeChars = 0;
        m_rows.clear();
        m_sel.reset();
    }
}

qint64 PlainView::byteOffset() const
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    if (!m_view || !ring || showsMade())
        return 0;
    // Where the window's first line begins among the received bytes.
    return m_text->streamPositionOf(m_rows.empty() ? m_shownEnd : m_rows.front().pos) - ring->startPosition();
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

std::optional<PlainView::Loc> PlainView::caretLoc() const
{
    if (!m_view || m_rows.empty() || m_view->textCursor().hasSelection())
        return std::nullopt;
    return fromDoc(m_view->textCursor().position());
}

void PlainView::restoreSelection(const std::optional<Loc>& caret)
{
    QTextEdit* view = m_view;
    if ((!m_sel && !caret) || !view)
        return;
    QTextCursor c(view->document());
    if (m_sel) {
        c.setPosition(toDoc(m_sel->first));
        c.setPosition(toDoc(m_sel->second), QTextCursor::KeepAnchor);
    } else {
        c.setPosition(toDoc(*caret));
    }
    // The scroll bars stay where they are.
    const int v = view->verticalScrollBar()->value();
    const int h = view->horizontalScrollBar()->value();
    const bool wasBusy = std::exchange(m_busy, true);
    view->setTextCursor(c);
    view->verticalScrollBar()->setValue(v);
    view->horizontalScrollBar()->setValue(h);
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

qsizetype PlainView::linesBack(qsizetype line, int part) const
{
    qsizetype first = line;
    while (first > 0 && line - first < WindowLines / part
           && index().lineStart(line) - index().lineStart(first - 1) <= WindowBytes / part)
        --first;
    return first < line ? qMin(line - 1, firstWithin(first, line, WindowBytes / part)) : first;
}

bool PlainView::inWindow(qint64 from, qint64 to) const
{
    return !m_rows.empty() && from >= m_rows.front().pos
           && (to < m_rows.back().pos || (m_atEnd && to <= m_rows.back().pos));
}

// ---- scrolling ----

void PlainView::showTop()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    if (drawsIn(view) && !m_rows.empty() && (m_text->previewShown() || m_rows.front().pos > index().textStart())) {
        const PlainViewSettings s = settings();
        m_text->sync(s, false);
        m_text->showWhole();  // the buffer's top is in the whole index, made from there
        buildWindow(0, s);
        restoreSelection();
    }
    // The insertion point goes to the top with the view (the text area pages from it), unless
    // a selection holds it.
    if (drawsIn(view) && !m_rows.empty() && !view->textCursor().hasSelection())
        restoreSelection(Loc{m_rows.front().pos, 0});
    m_scrolled = drawsIn(view);
    view->verticalScrollBar()->setValue(0);
}

void PlainView::showEnd()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    if (drawsIn(view) && !m_atEnd) {
        const PlainViewSettings s = settings();
        m_text->sync(s, false);
        buildEnd(s);
        restoreSelection();
    }
    m_scrolled = drawsIn(view);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void PlainView::scrolled()
{
    QTextEdit* view = m_view;
    if (m_busy || m_queuedMove || !view || !drawsIn(view) || m_rows.empty())
        return;
    const QScrollBar* bar = view->verticalScrollBar();
    // At an edge once its line shows whole: the insertion point moved to the first or last
    // line (a key's paging) scrolls the text area only that far, short of the document's margin.
    const int edge = int(view->document()->documentMargin()) + view->fontMetrics().lineSpacing() / 2;
    const bool up = bar->value() <= bar->minimum() + edge
                    && (m_text->previewShown() || m_rows.front().pos > index().textStart());
    const bool down = bar->value() >= bar->maximum() - edge && !m_atEnd;
    if (!up && !down)
        return;
    if (up && m_text->previewShown()) {
        // What lies above the preview's window is exact only once the whole index reaches
        // it, near the end: the window moves when the rebuild is done.
        m_text->moveUpWhenDone();
        return;
    }
    // Moved from the event loop: the text area may be in the middle of its own handling.
    m_queuedMove = up;
    QTimer::singleShot(0, view, [this] { takeQueuedMove(); });
}

void PlainView::takeQueuedMove()
{
    if (!m_queuedMove)
        return;
    const bool up = *std::exchange(m_queuedMove, std::nullopt);
    QTextEdit* v = m_view;
    if (!v || !drawsIn(v) || m_rows.empty())
        return;
    if (up && m_text->previewShown()) {
        m_text->moveUpWhenDone();
        return;
    }
    const PlainViewSettings s = settings();
    const Loc top = topLoc();
    const std::optional<Loc> caret = caretLoc();
    const qsizetype current = index().lineAt(m_rows.front().pos);
    if (m_text->sync(s, false) != Synced::Kept || windowGone()) {
        buildEnd(s);
        restoreSelection();
        return;
    }
    // Back from the top line by half a window (a quarter going down).
    qsizetype first = linesBack(index().lineAt(top.pos), up ? 2 : 4);
    if (!up)
        first = qMax(first, current + 1);
    buildWindow(first, s);
    m_scrolled = true;
    // The insertion point stays on its line, so the next page goes on from there.
    restoreSelection(caret);
    scrollLocToTop(top);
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
        m_text->finish();  // the whole buffer
    if (drawsIn(view) && index().lineCount() > 0) {
        m_selAside.reset();
        m_sel = std::make_pair(Loc{index().textStart(), 0},
                               Loc{index().lineStart(index().lineCount() - 1), INT_MAX});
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
    if (!drawsIn(view))
        return PlainViewText::selectedText(view->textCursor());
    // Read from the index, never from the text area: it marks where long lines were cut.
    if (!m_sel && !m_selAside)
        noteSelection();
    // A selection made in the preview, or kept aside, reads from the whole index.
    if (m_text->rebuilding() && (m_selAside || (m_sel && m_text->previewShown())))
        m_text->finish();
    const auto ordered = [this] {
        return m_sel->second < m_sel->first ? std::make_pair(m_sel->second, m_sel->first) : *m_sel;
    };
    // The whole index shown while it is made: lines beyond the window may not be final yet.
    if (m_sel && m_text->rebuilding() && !inWindow(ordered().first.pos, ordered().second.pos))
        m_text->finish();
    if (!m_sel)
        return {};
    const auto [a, b] = ordered();
    return m_text->textBetween(a, b, settings());
}

QList<ViewPiece> PlainView::wholePieces()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view || !drawsIn(view))
        return {};
    m_text->finish();
    return m_text->pieces(0, index().lineCount(), settings(), nullptr);
}

QString PlainView::wholeText()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (view && !drawsIn(view))
        return view->toPlainText();
    return PlainViewText::join(wholePieces());
}

// ---- find ----

PlainFindResult PlainView::find(const QString& needle, int from)
{
    PlainFindResult r;
    r.position = from;
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (needle.isEmpty() || !view)
        return r;
    const AccessibleTextChanges::Batch told(view);
    const PlainViewSettings s = settings();
    if (m_text->sync(s, false) != Synced::Kept || windowGone())
        buildEnd(s);
    const PlainBufferText::Found hit = m_text->find(needle, from, s);
    if (hit.wrapped)
        r.position = 0;
    if (hit.at < 0)
        return r;
    // A hit is shown from the whole index.
    m_text->showWhole();
    m_scrolled = false;
    r.hit = int(hit.at);
    r.position = int(hit.at);

    // The hit's line into the window, then selected; its line at the top unless it shows.
    if (!inWindow(hit.loc.pos, hit.loc.pos))
        buildWindow(linesBack(index().lineAt(hit.loc.pos), 4), s);
    const int p = toDoc(hit.loc);
    const int q = toDoc(hit.end);
    m_sel = std::make_pair(hit.loc, hit.end);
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
