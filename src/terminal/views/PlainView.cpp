#include "terminal/views/PlainView.h"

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

namespace {

// Search blocks: big enough to search quickly, small enough to locate a hit line by line.
constexpr qint64 kFindBlockBytes = 256 * 1024;
// The index is filled from a whole buffer a piece at a time.
constexpr qint64 kIndexPiece = 4 * 1024 * 1024;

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

PlainView::PlainView(Hooks hooks) : m_hooks(std::move(hooks))
{
    m_index.setReader([this](qint64 from, qint64 count) { return read(from, count); });
}

QByteArray PlainView::read(qint64 from, qint64 count) const
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    return ring && count > 0 ? ring->copy(from, count) : QByteArray();
}

// ---- the index ----

bool PlainView::sync(const PlainViewSettings& s, bool takeNew)
{
    const CircularStringBuffer* ring = m_hooks.buffer ? m_hooks.buffer() : nullptr;
    if (!ring) {
        const bool had = m_bufferId != 0;
        m_bufferId = 0;
        m_index.reset(0);
        return had;
    }
    const qint64 bs = ring->startPosition();
    const qint64 be = ring->endPosition();
    if (ring->id() != m_bufferId || be < m_index.end() || bs > m_index.end() || s.key != m_key) {
        // Another buffer, one that lost every byte the index knew, or another conversion:
        // index it whole.
        m_bufferId = ring->id();
        m_key = s.key;
        m_index.setConversion(s.stream, s.cuts);
        m_index.reset(bs);
        for (qint64 at = bs; at < be;) {
            const QByteArray piece = read(at, qMin(be - at, kIndexPiece));
            if (piece.isEmpty())
                break;
            m_index.append(at, piece);
            at += piece.size();
        }
        m_findMark = {};
        return true;
    }
    m_index.dropBefore(bs);
    if (takeNew && be > m_index.end())
        m_index.append(m_index.end(), read(m_index.end(), be - m_index.end()));
    return false;
}

qint64 PlainView::stableStart() const
{
    return m_index.lineCount() == 0 ? m_index.textStart() : m_index.lineStart(m_index.lineAt(m_index.committedEnd()));
}

QList<ViewPiece> PlainView::convertLines(qsizetype first, qsizetype last, const PlainViewSettings& s,
                                         std::vector<int>* starts) const
{
    QList<ViewPiece> out;
    if (first >= last)
        return out;
    const qint64 from = m_index.lineStart(first);
    const StyledText text = m_index.text(from, m_index.lineEnd(last - 1));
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
        const qsizetype a = qsizetype(m_index.lineStart(k) - from);
        const qsizetype b = qsizetype(qMin<qint64>(m_index.lineEnd(k) - from, text.bytes.size()));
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
    const qsizetype n = m_index.lineCount();
    first = qBound<qsizetype>(0, first, qMax<qsizetype>(0, n - 1));
    qsizetype last = first;
    while (last < n && last - first < WindowLines
           && (last == first || m_index.lineEnd(last) - m_index.lineStart(first) <= WindowBytes))
        ++last;
    m_atEnd = last >= n;
    std::vector<int> starts;
    const QList<ViewPiece> pieces = convertLines(first, last, s, &starts);
    m_rows.clear();
    for (qsizetype k = first; k < last; ++k)
        m_rows.push_back({m_index.lineStart(k), starts[size_t(k - first)]});
    const bool wasBusy = std::exchange(m_busy, true);
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    if (s.styled) {
        view->clear();
        QTextCursor c(view->document());
        c.beginEditBlock();
        pvInsert(c, pieces, true, s.textColor);
        c.endEditBlock();
    } else {
        view->setPlainText(pvJoin(pieces));
    }
    view->setUpdatesEnabled(updates);
    m_busy = wasBusy;
    m_docChars = view->document()->characterCount() - 1;
    m_shownEnd = m_atEnd ? m_index.textEnd() : m_index.lineStart(last);
    m_stable = stableStart();
    m_drawnRemakes = m_index.remakes();
}

void PlainView::buildEnd(const PlainViewSettings& s, qsizetype lines, qint64 bytes)
{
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
    const qint64 anchorEnd = m_sel ? lineEndOf(m_sel->first) : 0;
    const qint64 cursorEnd = m_sel ? lineEndOf(m_sel->second) : 0;
    const bool reindexed = sync(s, true);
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
    const bool rebuild = reindexed || !drawsIn(view) || !m_atEnd || windowGone();
    // The buffer dropped the front of the window shown at the end: new data floods in.
    const bool flooded = rebuild && !reindexed && drawsIn(view) && m_atEnd && !m_rows.empty();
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
    if (drawsIn(view) && !m_rows.empty() && m_rows.front().pos > m_index.textStart()) {
        const PlainViewSettings s = m_hooks.settings();
        sync(s, false);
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
    const bool up = bar->value() <= bar->minimum() && m_rows.front().pos > m_index.textStart();
    const bool down = bar->value() >= bar->maximum() && !m_atEnd;
    if (!up && !down)
        return;
    // Moved from the event loop: the text area may be in the middle of its own handling.
    m_shiftQueued = true;
    QTimer::singleShot(0, view, [this, up] {
        m_shiftQueued = false;
        QTextEdit* v = m_view;
        if (!v || !drawsIn(v) || m_rows.empty())
            return;
        const PlainViewSettings s = m_hooks.settings();
        const Loc top = topLoc();
        const qsizetype current = m_index.lineAt(m_rows.front().pos);
        if (sync(s, false) || windowGone()) {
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
}

void PlainView::selectAll()
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return;
    if (drawsIn(view) && m_index.lineCount() > 0) {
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
    if (view && drawsIn(view) && m_sel)
        return m_sel->first < m_sel->second || m_sel->second < m_sel->first;
    return view && view->textCursor().hasSelection();
}

QString PlainView::selectedText() const
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view)
        return {};
    const auto docText = [view] { return view->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')); };
    if (!drawsIn(view) || !m_sel || m_rows.empty())
        return docText();
    Loc a = m_sel->first;
    Loc b = m_sel->second;
    if (b < a)
        std::swap(a, b);
    const bool inside = a.pos >= m_rows.front().pos && (b.pos < m_rows.back().pos || (m_atEnd && b.pos <= m_rows.back().pos));
    if (inside)
        return docText();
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

QList<ViewPiece> PlainView::wholePieces() const
{
    QTextEdit* view = m_hooks.view ? m_hooks.view() : nullptr;
    if (!view || !drawsIn(view))
        return {};
    const PlainViewSettings s = m_hooks.settings();
    const qsizetype n = m_index.lineCount();
    QList<ViewPiece> out;
    // Line by line only where the index's styles begin again: a block converts faster.
    if (n > 0)
        out = convertLines(0, n, s, nullptr);
    return out;
}

QString PlainView::wholeText() const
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
    if (sync(s, false) || windowGone())
        buildEnd(s);
    const qsizetype n = m_index.lineCount();
    struct Hit {
        Loc loc;
        qint64 at = -1;
    };
    // The block [line, end) starting at character `base`: where character `at` lies.
    const auto locate = [&](qsizetype line, qsizetype end, qint64 base, qint64 at) {
        std::vector<int> starts;
        convertLines(line, end, s, &starts);
        const int offset = int(at - base);
        const auto it = std::upper_bound(starts.begin(), starts.end(), offset) - 1;
        const qsizetype k = line + (it - starts.begin());
        return Loc{m_index.lineStart(k), offset - *it};
    };
    const auto search = [&](qint64 fromChar) -> Hit {
        qsizetype line = 0;
        qint64 base = 0;
        const FindMark& mark = m_findMark;
        if (mark.bufferId == m_bufferId && mark.start == m_index.textStart() && mark.line < n
            && m_index.lineStart(mark.line) == mark.lineStart && mark.chars <= fromChar) {
            line = mark.line;
            base = mark.chars;
        }
        QString carry;
        qsizetype prevLine = line;
        qint64 prevBase = base;
        while (line < n) {
            qsizetype end = line + 1;
            while (end < n && m_index.lineEnd(end) - m_index.lineStart(line) <= kFindBlockBytes)
                ++end;
            const QString text = pvJoin(convertLines(line, end, s, nullptr));
            const QString hay = carry + text;
            const qint64 hayBase = base - carry.size();
            const qint64 startAt = qMax<qint64>(0, fromChar - hayBase);
            if (startAt < hay.size()) {
                const qsizetype i = hay.indexOf(needle, startAt, Qt::CaseInsensitive);
                if (i >= 0) {
                    const qint64 at = hayBase + i;
                    m_findMark = {m_bufferId, m_index.textStart(), line, m_index.lineStart(line), base};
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
    if (hit.at < 0)
        return r;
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
