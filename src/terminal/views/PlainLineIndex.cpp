#include "terminal/views/PlainLineIndex.h"

#include "platform/ScratchBytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Received bytes are read and converted this many at a time when text is made again.
constexpr qint64 kPliReadPiece = 64 * 1024;
// Appended bytes are fed to the stream this many at a time: the text a few bytes make may be
// much more (256 blanks a TAB), and text made in small pieces goes through memory that is
// used again rather than through fresh blocks of megabytes.
constexpr qint64 kPliFeedPiece = 1024;
// The stretch bisected to find where a line's received bytes begin.
constexpr qint64 kPliSearchPiece = 4096;

PlainTextStream pliPlainStream()
{
    return PlainTextStream(SpecialCharOptions{}, std::nullopt, QColor());
}

// Appends the text of src (which starts at srcOffset in style srcStyle) between the offsets a
// and b to r, with a mark for the style it starts in.
void pliAppendSlice(StyledText& r, const StyledText& src, qint64 srcOffset, const TextStyle& srcStyle, qint64 a,
                    qint64 b)
{
    const qsizetype from = qsizetype(qBound<qint64>(0, a - srcOffset, src.bytes.size()));
    const qsizetype to = qsizetype(qBound<qint64>(from, b - srcOffset, src.bytes.size()));
    if (from >= to)
        return;
    const TextStyle* style = &srcStyle;
    qsizetype k = 0;
    while (k < src.marks.size() && src.marks[k].at <= from)
        style = &src.marks[k++].style;
    if (r.marks.isEmpty() || r.marks.back().style != *style)
        r.marks.append({r.bytes.size(), *style});
    for (; k < src.marks.size() && src.marks[k].at < to; ++k)
        r.marks.append({r.bytes.size() + src.marks[k].at - from, src.marks[k].style});
    r.bytes.append(src.bytes.constData() + from, to - from);
}

// The same bytes in the same styles (marks that change nothing left aside).
bool pliSameText(const StyledText& a, const StyledText& b)
{
    if (a.bytes != b.bytes)
        return false;
    const auto changes = [](const StyledText& t) {
        QList<AnsiStyler::StyleMark> out;
        for (const AnsiStyler::StyleMark& m : t.marks) {
            if (m.at >= t.bytes.size() && !out.isEmpty())
                break;
            if (!out.isEmpty() && out.back().at == m.at)
                out.back().style = m.style;
            else
                out.append(m);
            while (out.size() > 1 && out[out.size() - 2].style == out.back().style)
                out.removeLast();
        }
        return out;
    };
    const QList<AnsiStyler::StyleMark> ma = changes(a);
    const QList<AnsiStyler::StyleMark> mb = changes(b);
    if (ma.size() != mb.size())
        return false;
    for (qsizetype i = 0; i < ma.size(); ++i) {
        if ((ma[i].at != mb[i].at && i > 0) || ma[i].style != mb[i].style)
            return false;
    }
    return true;
}

} // namespace

PlainLineIndex::PlainLineIndex() : m_maker(&pliPlainStream), m_live(pliPlainStream())
{
    reset(0);
}

void PlainLineIndex::setConversion(Maker maker, Cuts cuts)
{
    m_maker = maker ? std::move(maker) : Maker(&pliPlainStream);
    m_cuts = cuts;
    reset(m_start);
}

void PlainLineIndex::setCheckpointBytes(qint64 bytes)
{
    m_checkpointBytes = qMax<qint64>(1, bytes);
    reset(m_start);
}

void PlainLineIndex::reset(qint64 pos)
{
    restart(pos, 0);
}

void PlainLineIndex::restart(qint64 pos, qint64 offset)
{
    m_live = m_maker();
    m_checkpoints.clear();
    m_checkpoints.push_back({pos, offset, m_live});
    m_starts.assign(1, offset);
    m_tailStarts.clear();
    m_front = {offset, {}, m_live.style()};
    m_tail = {offset, {}, m_live.style()};
    m_recent = {offset, {}, m_live.style()};
    m_start = m_end = pos;
    m_textStart = offset;
    m_committed = offset;
    m_sinceCheckpoint = 0;
    m_lowLast = false;
    m_lineChanges = {};
}

void PlainLineIndex::takeLineStarts(const StyledText& text, qint64 base, std::vector<qint64>& into,
                                    qint64& lastStart, LineChanges& lineChanges, bool lowBefore) const
{
    const char* d = text.bytes.constData();
    const qsizetype n = text.bytes.size();
    // The changes left at the end of the last text come first, at this text's start: where
    // the text was cut into pieces does not change where its lines are cut.
    const qsizetype carried = lineChanges.atEnd;
    const qsizetype markCount = carried + text.marks.size();
    const auto markAt = [&](qsizetype k) { return k < carried ? qsizetype(0) : text.marks[k - carried].at; };
    qsizetype& changes = lineChanges.inLine;
    qsizetype mark = 0;
    qsizetype i = 0;
    while (i < n) {
        const void* hit = std::memchr(d + i, '\n', size_t(n - i));
        const qsizetype lineEnd = hit ? static_cast<const char*>(hit) - d : n;
        // A line that costs too much is cut at its first byte past the limit that may begin a
        // line: past MaxLineBytes, or at the change of style that would take it past.
        for (;;) {
            qsizetype k = qsizetype(qMax<qint64>(lastStart + MaxLineBytes - base, i));
            for (; mark < markCount && markAt(mark) < qMin(k, lineEnd); ++mark) {
                const qsizetype at = markAt(mark);
                if (base + at <= lastStart)
                    continue;
                if (base + at - lastStart + StyleChangeBytes * (changes + 1) > MaxLineBytes) {
                    k = qMax(at, i);
                    break;
                }
                ++changes;
            }
            if (m_cuts == Cuts::Utf8) {
                while (k < lineEnd && (quint8(d[k]) & 0xC0) == 0x80)
                    ++k;
            } else if (m_cuts == Cuts::AfterLowByte) {
                const qsizetype forced = qsizetype(qMax<qint64>(lastStart + ForcedCutBytes - base, i));
                while (k < lineEnd && k < forced && !(k > 0 ? quint8(d[k - 1]) < 0x40 : lowBefore))
                    ++k;
            }
            if (k >= lineEnd)
                break;
            lastStart = base + k;
            changes = 0;
            into.push_back(lastStart);
        }
        if (!hit)
            break;
        i = lineEnd + 1;
        lastStart = base + i;
        changes = 0;
        into.push_back(lastStart);
    }
    lineChanges.atEnd = 0;
    for (; mark < markCount; ++mark)
        lineChanges.atEnd += markAt(mark) >= n;
}

void PlainLineIndex::remakeTail()
{
    m_tail = {m_committed, {}, m_live.style()};
    m_live.finish(m_tail.text);
    m_tailStarts.clear();
    qint64 last = m_starts.back();
    LineChanges changes = m_lineChanges;
    takeLineStarts(m_tail.text, m_committed, m_tailStarts, last, changes, m_lowLast);
}

void PlainLineIndex::append(qint64 from, QByteArrayView bytes)
{
    if (from != m_end)
        reset(from);
    if (bytes.isEmpty())
        return;
    std::vector<qint64> starts;
    StyledText& out = m_piece;
    for (qsizetype at = 0; at < bytes.size();) {
        // Pieces end where a checkpoint is due.
        const qsizetype n =
            qsizetype(std::min<qint64>({bytes.size() - at, m_checkpointBytes - m_sinceCheckpoint, kPliFeedPiece}));
        out.bytes.truncate(0);
        out.marks.clear();
        m_live.feed(bytes.sliced(at, n), out);
        starts.clear();
        qint64 last = m_starts.back();
        takeLineStarts(out, m_committed, starts, last, m_lineChanges, m_lowLast);
        m_starts.insert(m_starts.end(), starts.begin(), starts.end());
        if (!out.bytes.isEmpty())
            m_lowLast = quint8(out.bytes.back()) < 0x40;
        keepRecent(out);
        m_committed += out.bytes.size();
        m_end += n;
        at += n;
        m_sinceCheckpoint += n;
        if (m_sinceCheckpoint >= m_checkpointBytes) {
            m_checkpoints.push_back({m_end, m_committed, m_live});
            m_sinceCheckpoint = 0;
        }
    }
    if (out.bytes.capacity() > ScratchBytes::KeptBytes)
        out.bytes = QByteArray();
    remakeTail();
}

void PlainLineIndex::keepRecent(const StyledText& made)
{
    StyledText& r = m_recent.text;
    if (made.bytes.size() >= m_recentBytes) {
        // Only its end stays: what was held and the rest of it would go at once.
        const qsizetype cut = made.bytes.size() - m_recentBytes;
        TextStyle style = r.marks.isEmpty() ? m_recent.style : r.marks.back().style;
        qsizetype k = 0;
        while (k < made.marks.size() && made.marks[k].at <= cut)
            style = made.marks[k++].style;
        m_recent.offset += r.bytes.size() + cut;
        m_recent.style = style;
        r.bytes = made.bytes.sliced(cut);
        r.marks = {{0, style}};
        for (; k < made.marks.size(); ++k)
            r.marks.append({made.marks[k].at - cut, made.marks[k].style});
        return;
    }
    if (r.marks.isEmpty())
        r.marks.append({0, m_recent.style});
    for (const AnsiStyler::StyleMark& m : made.marks)
        r.marks.append({r.bytes.size() + m.at, m.style});
    r.bytes.append(made.bytes);
    if (r.bytes.size() < 2 * m_recentBytes)
        return;
    // The older half goes.
    dropRecentBefore(m_recent.offset + r.bytes.size() - m_recentBytes);
}

void PlainLineIndex::dropRecentBefore(qint64 offset)
{
    // The style at the new front is kept.
    StyledText& r = m_recent.text;
    const qsizetype cut = qsizetype(qBound<qint64>(0, offset - m_recent.offset, r.bytes.size()));
    if (cut == 0)
        return;
    qsizetype k = 0;
    while (k < r.marks.size() && r.marks[k].at <= cut)
        m_recent.style = r.marks[k++].style;
    r.marks.remove(0, k);
    for (AnsiStyler::StyleMark& m : r.marks)
        m.at -= cut;
    r.marks.prepend({0, m_recent.style});
    r.bytes.remove(0, cut);
    m_recent.offset += cut;
}

// ---- text made already ----

void PlainLineIndex::appendText(const StyledText& made)
{
    m_recentBytes = std::numeric_limits<qsizetype>::max() / 4;  // all of it is held
    if (made.bytes.isEmpty())
        return;
    std::vector<qint64> starts;
    qint64 last = m_starts.back();
    takeLineStarts(made, m_committed, starts, last, m_lineChanges, false);
    m_starts.insert(m_starts.end(), starts.begin(), starts.end());
    keepRecent(made);
    m_committed += made.bytes.size();
    m_end += made.bytes.size();
    m_tail = {m_committed, {}, m_tail.style};
    m_tailStarts.clear();
}

bool PlainLineIndex::eraseLastCharacter()
{
    StyledText& r = m_recent.text;
    qsizetype k = qsizetype(m_committed - m_recent.offset) - 1;
    const qsizetype first = qsizetype(m_textStart - m_recent.offset);
    if (k < first || k < 0)
        return false;
    while (k > first && (quint8(r.bytes[k]) & 0xC0) == 0x80)
        --k;
    const qint64 erased = m_committed - (m_recent.offset + k);
    r.bytes.truncate(k);
    while (!r.marks.isEmpty() && r.marks.back().at >= k && r.marks.size() > 1)
        r.marks.removeLast();
    m_committed -= erased;
    m_end -= erased;
    m_tail = {m_committed, {}, m_tail.style};
    while (m_starts.size() > 1 && m_starts.back() > m_committed)
        m_starts.pop_back();
    // A cut that now falls at the end: the line before it goes on there.
    if (m_starts.size() > 1 && m_starts.back() == m_committed && (k == 0 || r.bytes[k - 1] != '\n'))
        m_starts.pop_back();
    m_lineChanges = {};
    return true;
}

qint64 PlainLineIndex::offsetAfter(qint64 from, qint64 n) const
{
    const StyledText& r = m_recent.text;
    qsizetype k = qsizetype(qBound<qint64>(0, from - m_recent.offset, r.bytes.size()));
    for (; k < r.bytes.size() && n > 0; ++k) {
        const auto b = quint8(r.bytes[k]);
        if ((b & 0xC0) != 0x80)
            n -= b >= 0xF0 ? 2 : 1;  // four bytes make a pair of UTF-16 code units
    }
    while (k < r.bytes.size() && (quint8(r.bytes[k]) & 0xC0) == 0x80)
        ++k;
    return m_recent.offset + k;
}

void PlainLineIndex::dropTextBefore(qint64 offset)
{
    offset = qMin(offset, m_committed);
    if (offset <= m_textStart)
        return;
    dropRecentBefore(offset);
    m_textStart = m_start = offset;
    m_front = {offset, {}, m_recent.style};
    while (!m_starts.empty() && m_starts.front() <= offset)
        m_starts.pop_front();
    m_starts.push_front(offset);
}

qint64 PlainLineIndex::frontEnd() const
{
    return m_checkpoints.front().offset;
}

void PlainLineIndex::dropBefore(qint64 pos)
{
    if (pos <= m_start)
        return;
    if (pos >= m_end) {
        reset(pos);
        return;
    }
    ++m_remakes;
    if (m_checkpoints.back().pos < pos) {
        // Less than a checkpoint's stretch is held: all of it is indexed again from the new
        // start. Where its final text after its first line end is the end of the old one (the
        // same bytes gave the same text and styles), that text takes the old offsets, so the
        // lines after its first line end stay as they were; else its offset follows the last
        // checkpoint's as if each byte gave one (the bytes between are gone).
        const qint64 end = m_end;
        const PlainTextStream fresh = m_maker();
        const StyledText made = madeAfresh(fresh, pos, end);
        qint64 base = m_checkpoints.back().offset + (pos - m_checkpoints.back().pos);
        qint64 remade = std::numeric_limits<qint64>::max();
        // (Its first line, cut by the drop or begun in a colour the new start does not know,
        // may read differently.)
        const qsizetype lf = made.bytes.indexOf('\n');
        const qsizetype kept = lf < 0 ? 0 : lf + 1;
        const qint64 keptFrom = m_committed - (made.bytes.size() - kept);
        // (Its first line may begin before the old text did: a sequence cut at the new start
        // reads as text.)
        if (keptFrom >= kept && madeAsBefore(made, kept, fresh.style(), keptFrom, m_committed)) {
            base = keptFrom - kept;
            if (lf >= 0)
                remade = keptFrom;
        }
        restart(pos, base);
        m_remadeBefore = remade;
        while (m_end < end && m_reader) {
            const QByteArray piece = m_reader(m_end, qMin(end - m_end, kPliReadPiece));
            if (piece.isEmpty())
                break;
            append(m_end, piece);
        }
        return;
    }
    m_start = pos;
    while (m_checkpoints.front().pos < pos)
        m_checkpoints.pop_front();
    // The text up to the first checkpoint held, made afresh from the buffer's new start.
    const qint64 endPos = m_checkpoints.front().pos;
    const qint64 endOffset = m_checkpoints.front().offset;
    const PlainTextStream fresh = m_maker();
    const StyledText made = madeAfresh(fresh, pos, endPos);
    // The lines after its first line end that read as before keep their text.
    const qsizetype lf = made.bytes.indexOf('\n');
    const qint64 keptFrom = endOffset - (made.bytes.size() - lf - 1);
    m_remadeBefore = lf >= 0 && madeAsBefore(made, lf + 1, fresh.style(), keptFrom, endOffset) ? keptFrom : endOffset;
    m_front = {endOffset - made.bytes.size(), made, fresh.style()};
    m_textStart = m_front.offset;
    std::vector<qint64> starts{m_textStart};
    qint64 last = m_textStart;
    LineChanges changes;
    takeLineStarts(made, m_textStart, starts, last, changes, false);
    while (!m_starts.empty() && m_starts.front() < endOffset)
        m_starts.pop_front();
    if (!m_starts.empty() && starts.back() == m_starts.front())
        starts.pop_back();
    m_starts.insert(m_starts.begin(), starts.begin(), starts.end());
    remakeTail();
}

bool PlainLineIndex::madeAsBefore(const StyledText& made, qsizetype from, const TextStyle& style, qint64 oldFrom,
                                  qint64 oldTo) const
{
    if (oldFrom < m_recent.offset || oldTo > m_recent.offset + m_recent.text.bytes.size()
        || oldTo - oldFrom != made.bytes.size() - from)
        return false;
    StyledText old, now;
    pliAppendSlice(old, m_recent.text, m_recent.offset, m_recent.style, oldFrom, oldTo);
    pliAppendSlice(now, made, 0, style, from, made.bytes.size());
    return pliSameText(old, now);
}

StyledText PlainLineIndex::madeAfresh(const PlainTextStream& fresh, qint64 pos, qint64 until) const
{
    StyledText made;
    run(fresh, pos, 0, until, [&](const StyledText& piece, qint64 offset, const TextStyle& style) {
        pliAppendSlice(made, piece, offset, style, offset, offset + piece.bytes.size());
        return true;
    });
    return made;
}

qint64 PlainLineIndex::tailLineStart() const
{
    return lineCount() == 0 ? m_textStart : lineStart(lineAt(m_committed));
}

std::vector<qint64> PlainLineIndex::lineCosts(qsizetype first, qsizetype last) const
{
    std::vector<qint64> costs;
    if (first >= last)
        return costs;
    costs.reserve(size_t(last - first));
    const qint64 from = lineStart(first);
    const StyledText t = text(from, lineEnd(last - 1));
    qsizetype mark = 0;
    for (qsizetype k = first; k < last; ++k) {
        const qint64 a = lineStart(k) - from;
        const qint64 b = lineEnd(k) - from;
        qint64 cost = b - a;
        for (; mark < t.marks.size() && t.marks[mark].at < b; ++mark)
            if (t.marks[mark].at > a)
                cost += StyleChangeBytes;
        costs.push_back(cost);
    }
    return costs;
}

qsizetype PlainLineIndex::lineCount() const
{
    const qint64 end = textEnd();
    if (end <= m_textStart)
        return 0;
    const qsizetype n = qsizetype(m_starts.size() + m_tailStarts.size());
    // A line that starts at the end holds nothing yet: it is not counted.
    return lineStart(n - 1) >= end ? n - 1 : n;
}

qint64 PlainLineIndex::lineStart(qsizetype i) const
{
    if (i <= 0)
        return m_textStart;
    if (size_t(i) < m_starts.size())
        return m_starts[size_t(i)];
    const size_t k = size_t(i) - m_starts.size();
    return k < m_tailStarts.size() ? m_tailStarts[k] : textEnd();
}

qint64 PlainLineIndex::lineEnd(qsizetype i) const
{
    if (i < 0)
        return m_textStart;
    return qMin(lineStart(i + 1), textEnd());
}

qsizetype PlainLineIndex::lineAt(qint64 offset) const
{
    qsizetype line;
    if (!m_tailStarts.empty() && offset >= m_tailStarts.front()) {
        const auto it = std::upper_bound(m_tailStarts.begin(), m_tailStarts.end(), offset);
        line = qsizetype(m_starts.size()) + qsizetype(it - m_tailStarts.begin()) - 1;
    } else {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        line = qsizetype(it - m_starts.begin()) - 1;
    }
    return qBound<qsizetype>(0, line, qMax<qsizetype>(0, lineCount() - 1));
}

const PlainLineIndex::Checkpoint* PlainLineIndex::checkpointFor(qint64 offset) const
{
    if (offset < m_checkpoints.front().offset)
        return nullptr;
    const auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), offset,
                                     [](qint64 o, const Checkpoint& c) { return o < c.offset; });
    return &*std::prev(it);
}

void PlainLineIndex::run(PlainTextStream state, qint64 pos, qint64 offset, qint64 until, const Take& take) const
{
    StyledText piece;  // its memory serves every piece
    while (pos < until && m_reader) {
        const QByteArray raw = m_reader(pos, qMin(until - pos, kPliReadPiece));
        if (raw.isEmpty())
            return;
        const TextStyle style = state.style();
        piece.bytes.truncate(0);
        piece.marks.clear();
        state.feed(raw, piece);
        if (!take(piece, offset, style))
            return;
        offset += piece.bytes.size();
        pos += raw.size();
    }
}

StyledText PlainLineIndex::text(qint64 from, qint64 to) const
{
    StyledText r;
    from = qMax(from, m_textStart);
    to = qMin(to, textEnd());
    if (from >= to)
        return r;
    r.bytes.reserve(to - from);
    if (from < frontEnd())
        pliAppendSlice(r, m_front.text, m_front.offset, m_front.style, from, qMin(to, frontEnd()));
    if (to > frontEnd() && from < m_committed && qMax(from, frontEnd()) >= m_recent.offset) {
        pliAppendSlice(r, m_recent.text, m_recent.offset, m_recent.style, qMax(from, frontEnd()), qMin(to, m_committed));
    } else if (to > frontEnd() && from < m_committed) {
        const Checkpoint* cp = checkpointFor(qMax(from, frontEnd()));
        if (cp)
            run(cp->state, cp->pos, cp->offset, m_end, [&](const StyledText& piece, qint64 offset, const TextStyle& style) {
                pliAppendSlice(r, piece, offset, style, qMax(from, offset), qMin(to, m_committed));
                return offset + piece.bytes.size() < to;
            });
    }
    if (to > m_committed)
        pliAppendSlice(r, m_tail.text, m_tail.offset, m_tail.style, qMax(from, m_committed), to);
    return r;
}

qint64 PlainLineIndex::streamPositionOf(qint64 offset) const
{
    if (offset >= m_committed)
        return m_end;
    PlainTextStream state = m_maker();
    qint64 pos = m_start;
    qint64 at = m_textStart;
    qint64 until = m_checkpoints.front().pos;
    if (const Checkpoint* cp = offset >= frontEnd() ? checkpointFor(offset) : nullptr) {
        state = cp->state;
        pos = cp->pos;
        at = cp->offset;
        until = m_end;
    }
    // Through the buffer a piece at a time; in the piece that passes the offset, the longest
    // start of it that does not.
    const auto given = [](PlainTextStream s, QByteArrayView bytes) {
        StyledText out;
        s.feed(bytes, out);
        return qint64(out.bytes.size());
    };
    while (pos < until && m_reader) {
        const QByteArray raw = m_reader(pos, qMin(until - pos, kPliSearchPiece));
        if (raw.isEmpty())
            break;
        const qint64 whole = given(state, raw);
        if (at + whole > offset) {
            qsizetype lo = 0;
            qsizetype hi = raw.size();
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (at + given(state, QByteArrayView(raw).first(mid)) <= offset)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return pos + lo;
        }
        StyledText out;
        state.feed(raw, out);
        at += out.bytes.size();
        pos += raw.size();
    }
    return until;
}

std::optional<qint64> PlainLineIndex::shiftOf(const PlainLineIndex& other, qint64 from) const
{
    if (other.m_end > m_end || other.m_start < m_start || from < other.frontEnd())
        return std::nullopt;
    // The same state at the same byte gives the same text from there on: the last restart
    // point of other's at or before `from` decides (had an earlier one matched, so would it).
    const Checkpoint* theirs = other.checkpointFor(from);
    if (!theirs)
        return std::nullopt;
    const auto it = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), theirs->pos,
                                     [](const Checkpoint& c, qint64 pos) { return c.pos < pos; });
    if (it == m_checkpoints.end() || it->pos != theirs->pos || !it->state.sameState(theirs->state))
        return std::nullopt;
    return it->offset - theirs->offset;
}

qsizetype PlainLineIndex::lineAtStream(qint64 pos) const
{
    qsizetype lo = 0;
    qsizetype hi = lineCount() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (streamPositionOf(lineStart(mid)) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return qMax<qsizetype>(0, lo);
}

bool PlainLineIndex::shed(qsizetype n)
{
    const qsizetype lines = qMin(n, qsizetype(m_starts.size()));
    m_starts.erase(m_starts.begin(), m_starts.begin() + lines);
    const qsizetype points = qMin(qMax<qsizetype>(1, n / 64), qsizetype(m_checkpoints.size()));
    m_checkpoints.erase(m_checkpoints.begin(), m_checkpoints.begin() + points);
    return m_starts.empty() && m_checkpoints.empty();
}
