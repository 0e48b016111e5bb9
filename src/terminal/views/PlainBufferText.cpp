#include "terminal/views/PlainBufferText.h"

#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/DisplayTurns.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {

// Search blocks: big enough to search quickly, small enough to locate a hit line by line.
constexpr qint64 kFindBlockBytes = 256 * 1024;
// A rebuild outrun by the buffer (see rebuildSlice) waits this long before it goes on.
constexpr int kOutrunWaitMs = 200;
// Bytes are converted this many at a time while an update's or a slice's time lasts (the
// text a few bytes make may be much more: 256 blanks a TAB).
constexpr qint64 kTimedPiece = 8 * 1024;
// An index no longer used with more line starts and restart points than this is freed a
// piece at a time, this many line starts a piece.
constexpr qsizetype kRetireAtOnce = 64 * 1024;
constexpr qsizetype kShedLines = 256 * 1024;

} // namespace

PlainBufferText::PlainBufferText(std::function<const CircularStringBuffer*()> buffer, Events events)
    : m_buffer(std::move(buffer)), m_events(std::move(events)), m_turnOwner(std::make_unique<QObject>())
{
    m_index.setReader([this](qint64 from, qint64 count) { return read(from, count); });
}

PlainBufferText::PlainBufferText(Events events)
    : m_made(true), m_events(std::move(events)), m_turnOwner(std::make_unique<QObject>())
{
}

PlainBufferText::~PlainBufferText() = default;

bool PlainBufferText::caughtUp() const
{
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    return m_made || !ring || ring->id() != m_bufferId || m_index.end() >= ring->endPosition();
}

void PlainBufferText::clearMade()
{
    retire(std::exchange(m_index, PlainLineIndex()));
}

QByteArray PlainBufferText::read(qint64 from, qint64 count) const
{
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    return ring && count > 0 ? ring->copy(from, count) : QByteArray();
}

// ---- the index ----

PlainBufferText::Synced PlainBufferText::sync(const PlainViewSettings& s, bool takeNew)
{
    if (m_made)
        return Synced::Kept;
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    if (!ring) {
        const bool had = m_bufferId != 0;
        m_bufferId = 0;
        dropRebuild();
        m_events.restarted();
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
        appendTimed(m_index, be);
        return Synced::Kept;
    }
    // More came than is converted at once: the whole index goes on in the background (the
    // one shown, when it is the whole one), and a new preview shows the end.
    m_events.leaving(m_index);
    if (!m_rebuild) {
        m_rebuild = std::make_unique<Rebuild>();
        m_rebuild->other = std::exchange(m_index, PlainLineIndex());
        scheduleSlice();
    } else if (m_rebuild->wholeShown) {
        retire(std::exchange(m_rebuild->other, std::exchange(m_index, PlainLineIndex())));
        m_rebuild->wholeShown = false;
    } else {
        retire(std::exchange(m_index, PlainLineIndex()));
    }
    m_streamMark = {};
    makePreview(s, bs, be);
    return Synced::Lost;
}

void PlainBufferText::freshIndex(PlainLineIndex& idx, const PlainViewSettings& s, qint64 pos) const
{
    idx.setReader([this](qint64 from, qint64 count) { return read(from, count); });
    idx.setConversion(s.stream, s.cuts);
    idx.setCheckpointBytes(qMax<qint64>(1, m_tuning.checkpointBytes));
    idx.reset(pos);
}

void PlainBufferText::appendTimed(PlainLineIndex& idx, qint64 be)
{
    QElapsedTimer clock;
    clock.start();
    while (idx.end() < be && clock.nsecsElapsed() / 1000 < m_tuning.syncUs) {
        const QByteArray piece = read(idx.end(), qMin(be - idx.end(), kTimedPiece));
        if (piece.isEmpty())
            break;
        idx.append(idx.end(), piece);
    }
}

void PlainBufferText::startIndex(const PlainViewSettings& s, qint64 bs, qint64 be)
{
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    m_bufferId = ring ? ring->id() : 0;
    m_key = s.key;
    dropRebuild();
    m_events.restarted();
    m_findMark = {};
    retire(std::exchange(m_index, PlainLineIndex()));
    if (be - bs <= m_tuning.syncBytes) {
        freshIndex(m_index, s, bs);
        appendTimed(m_index, be);
        return;
    }
    m_rebuild = std::make_unique<Rebuild>();
    freshIndex(m_rebuild->other, s, bs);
    scheduleSlice();
    makePreview(s, bs, be);
}

void PlainBufferText::makePreview(const PlainViewSettings& s, qint64 bs, qint64 be)
{
    // The preview starts at a restart point of the whole index, so that the two can be
    // matched where they meet.
    const PlainLineIndex& w = m_rebuild->other;
    const qint64 cp = w.checkpointBytes();
    const qint64 origin = w.lastCheckpoint();
    const qint64 from = qMax(bs, origin + qMax<qint64>(0, be - m_tuning.previewBytes - origin) / cp * cp);
    freshIndex(m_index, s, from);
    appendTimed(m_index, be);
}

void PlainBufferText::retire(PlainLineIndex&& idx)
{
    // A large index is freed a piece at a time, in the slices of the rebuild.
    if (idx.lineCount() + idx.checkpointCount() < kRetireAtOnce)
        return;
    m_retired.push_back(std::move(idx));
    scheduleSlice();
}

void PlainBufferText::dropRebuild()
{
    if (!m_rebuild)
        return;
    retire(std::move(m_rebuild->other));
    m_rebuild.reset();
}

// ---- the rebuild ----

bool PlainBufferText::wholeReached() const
{
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    return !m_rebuild || !ring || whole().end() >= ring->endPosition();
}

qsizetype PlainBufferText::finalLines(const PlainLineIndex& idx) const
{
    if (!m_rebuild || &idx != &whole() || wholeReached() || idx.lineCount() == 0)
        return idx.lineCount();
    return idx.lineAt(idx.committedEnd());
}

bool PlainBufferText::sliceWhole(qint64 budgetUs)
{
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    if (!m_rebuild || !ring || ring->id() != m_bufferId)
        return false;
    PlainLineIndex& w = whole();
    w.dropBefore(ring->startPosition());
    const qint64 be = ring->endPosition();
    QElapsedTimer clock;
    clock.start();
    // A timed slice looks at the time often enough to keep it.
    const qint64 pieceBytes = budgetUs > 0 ? qMin(m_tuning.pieceBytes, kTimedPiece) : m_tuning.pieceBytes;
    while (w.end() < be) {
        const QByteArray piece = read(w.end(), qMin(be - w.end(), pieceBytes));
        if (piece.isEmpty())
            break;
        w.append(w.end(), piece);
        if (clock.nsecsElapsed() / 1000 >= budgetUs)
            break;
    }
    return w.end() >= be;
}

bool PlainBufferText::extendWhole(const std::function<bool()>& enough, bool finish)
{
    while (m_rebuild && !enough()) {
        const qint64 before = whole().end();
        if (sliceWhole(0)) {
            if (finish)
                complete();
            return true;
        }
        if (whole().end() == before)
            return false;
    }
    return true;
}

void PlainBufferText::finish()
{
    extendWhole([] { return false; }, true);
}

void PlainBufferText::moveUpWhenDone()
{
    if (m_rebuild)
        m_rebuild->moveUp = true;
}

void PlainBufferText::scheduleSlice()
{
    DisplayTurns::shared().goOn(m_turnOwner.get(), [this] { rebuildSlice(); });
}

void PlainBufferText::rebuildSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_retired.empty() && clock.nsecsElapsed() / 1000 < m_tuning.sliceUs) {
        if (m_retired.back().shed(kShedLines))
            m_retired.pop_back();
    }
    bool more = !m_retired.empty();
    const CircularStringBuffer* ring = m_buffer ? m_buffer() : nullptr;
    if (m_rebuild && ring && m_rebuild->seenEnd >= 0
        && ring->endPosition() - m_rebuild->seenEnd > m_rebuild->converted) {
        // The buffer took in more since the last slice than that slice converted: the
        // rebuild would chase its end, and what it makes would mostly be dropped before it
        // got there. It waits for the flood to calm.
        m_rebuild->seenEnd = -1;
        QTimer::singleShot(kOutrunWaitMs, m_turnOwner.get(), [this] { scheduleSlice(); });
        return;
    }
    if (m_rebuild) {
        const qint64 before = whole().end();
        const qint64 left = m_tuning.sliceUs - clock.nsecsElapsed() / 1000;
        if (sliceWhole(qMax<qint64>(0, left))) {
            complete();
        } else {
            more = more || whole().end() != before;
            m_rebuild->converted = qMax<qint64>(0, whole().end() - before);
            m_rebuild->seenEnd = ring ? ring->endPosition() : -1;
        }
    }
    if (more)
        scheduleSlice();
}

void PlainBufferText::complete()
{
    if (!m_rebuild)
        return;
    if (m_rebuild->wholeShown) {
        m_rebuild.reset();
        m_events.completed(nullptr, false);
        return;
    }
    // The view still holds what it drew from the preview: it is told with the preview at hand.
    const std::unique_ptr<Rebuild> r = std::move(m_rebuild);
    std::swap(m_index, r->other);
    m_streamMark = {};
    m_events.completed(&r->other, r->moveUp);
}

void PlainBufferText::showWhole()
{
    if (previewShown())
        swapShown();
}

void PlainBufferText::showPreview()
{
    if (partial())
        swapShown();
}

void PlainBufferText::swapShown()
{
    m_events.leaving(m_index);
    std::swap(m_index, m_rebuild->other);
    m_rebuild->wholeShown = !m_rebuild->wholeShown;
    m_streamMark = {};
    m_events.swapped();
}

// ---- reading ----

QList<ViewPiece> PlainBufferText::pieces(const PlainLineIndex& idx, qsizetype first, qsizetype last,
                                         const PlainViewSettings& s, std::vector<int>* starts, CutMarks marks)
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
    const auto markCut = [&] {
        ViewPiece p;
        p.style = style;
        p.cut = true;
        ch += 1;
        out << p;
    };
    // Line by line, with the position of each line's text.
    for (qsizetype k = first; k < last; ++k) {
        const qsizetype a = qsizetype(idx.lineStart(k) - from);
        const qsizetype b = qsizetype(qMin<qint64>(idx.lineEnd(k) - from, text.bytes.size()));
        if (marks != CutMarks::None && k > first && a > 0 && text.bytes[a - 1] != '\n')
            markCut();
        starts->push_back(ch);
        if (a < b)
            decode(a, b);
    }
    if (marks == CutMarks::BetweenAndAfter && last < idx.lineCount() && !text.bytes.isEmpty()
        && text.bytes.back() != '\n')
        markCut();
    return out;
}

QString PlainBufferText::textBetween(PlainLoc a, const PlainLoc& b, const PlainViewSettings& s) const
{
    if (a.pos < m_index.textStart())
        a = {m_index.textStart(), 0};
    if (b < a || m_index.lineCount() == 0)
        return {};
    const qsizetype la = m_index.lineAt(a.pos);
    const qsizetype lb = m_index.lineAt(b.pos);
    const auto lineText = [&](qsizetype line) {
        std::vector<int> starts;
        return PlainViewText::join(pieces(line, line + 1, s, &starts));
    };
    if (la == lb)
        return lineText(la).mid(a.col, qMax(0, b.col - a.col));
    QString text = lineText(la).mid(a.col);
    if (lb > la + 1)
        text += PlainViewText::join(pieces(la + 1, lb, s, nullptr));
    text += lineText(lb).left(b.col);
    return text;
}

std::optional<PlainLoc> PlainBufferText::locAt(qint64 pos, int col) const
{
    // The index shown must hold the line: while it is made, up to its final lines.
    const qsizetype n = finalLines(m_index);
    if (n == 0 || pos < m_index.start() || pos > m_index.end())
        return std::nullopt;
    const qsizetype line = m_index.lineAtStream(pos);
    if (line >= n && n < m_index.lineCount())
        return std::nullopt;
    return PlainLoc{m_index.lineStart(line), col};
}

qint64 PlainBufferText::streamPositionOf(qint64 offset) const
{
    const StreamMark& m = m_streamMark;
    if (m.bufferId != m_bufferId || m.start != m_index.start() || m.textStart != m_index.textStart()
        || m.offset != offset)
        m_streamMark = {m_bufferId, m_index.start(), m_index.textStart(), offset, m_index.streamPositionOf(offset)};
    return m_streamMark.position;
}

// ---- find ----

PlainBufferText::Found PlainBufferText::find(const QString& needle, qint64 from, const PlainViewSettings& s)
{
    Found hit = search(needle, from, s);
    if (hit.at < 0 && from > 0) {
        hit = search(needle, 0, s);
        hit.wrapped = true;
    }
    // A search that made the whole index to its end lets it replace the preview.
    if (m_rebuild && wholeReached())
        complete();
    return hit;
}

PlainBufferText::Found PlainBufferText::search(const QString& needle, qint64 fromChar, const PlainViewSettings& s)
{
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
    // The hit at character `at` of the block [line, end) that starts at character `base`.
    const auto locate = [&](qsizetype line, qsizetype end, qint64 base, qint64 at) {
        std::vector<int> starts;
        pieces(idx, line, end, s, &starts);
        const auto placeOf = [&](qint64 c) {
            const int offset = int(c - base);
            const auto it = std::upper_bound(starts.begin(), starts.end(), offset) - 1;
            return PlainLoc{idx.lineStart(line + (it - starts.begin())), offset - *it};
        };
        // Its end on the line of its last character: a hit that ends where the index cut a
        // line ends before the cut.
        PlainLoc last = placeOf(at + needle.size() - 1);
        ++last.col;
        return Found{placeOf(at), last, at};
    };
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
        const QString text = PlainViewText::join(pieces(idx, line, end, s, nullptr));
        const QString hay = carry + text;
        const qint64 hayBase = base - carry.size();
        const qint64 startAt = qMax<qint64>(0, fromChar - hayBase);
        if (startAt < hay.size()) {
            const qsizetype i = hay.indexOf(needle, startAt, Qt::CaseInsensitive);
            if (i >= 0) {
                const qint64 at = hayBase + i;
                m_findMark = {m_bufferId, idx.start(), idx.textStart(), line, idx.lineStart(line), base};
                // A hit that begins in the block before may end in this one.
                if (at < base)
                    return locate(prevLine, end, prevBase, at);
                return locate(line, end, base, at);
            }
        }
        carry = text.right(needle.size() - 1);
        prevLine = line;
        prevBase = base;
        base += text.size();
        line = end;
    }
    return {};
}
