#include "terminal/views/RasterText.h"

#include "terminal/views/PlainViewText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// A character of another multi-byte encoding never holds a byte below 0x40: the text can be
// cut after one. Past this many bytes without one, it is cut anyway.
constexpr qsizetype kRtMostPending = 16;
// How far a fresh stream and one that saw earlier bytes may give different text: an erase
// reaches back, an overwritten segment and an escape sequence forward at most this far.
constexpr qint64 kRtRemakeReach = std::max<qint64>({2 * SpecialCharacterStream::EraseReach,
                                                    SpecialCharacterStream::OverwriteReach,
                                                    SpecialCharacterStream::MaxEscapeBytes});

// The line starts a text makes: after CR, after LF, and after CR LF once. afterCR: the
// character before the text was a CR (updated). base: the text offset of its first character.
template <typename Start, typename Join>
void rtLineStarts(QStringView text, qint64 base, bool& afterCR, Start&& start, Join&& join)
{
    const qsizetype size = text.size();
    qsizetype cr = -2;  // the next CR and LF at or after i (-1: none left; -2: not looked for)
    qsizetype lf = -2;
    for (qsizetype i = 0; i < size;) {
        if (cr == -2 || (cr >= 0 && cr < i))
            cr = text.indexOf(u'\r', i);
        if (lf == -2 || (lf >= 0 && lf < i))
            lf = text.indexOf(u'\n', i);
        const qsizetype at = cr < 0 ? lf : lf < 0 ? cr : qMin(cr, lf);
        if (at < 0) {
            afterCR = false;
            return;
        }
        if (at > i)
            afterCR = false;
        if (at == cr) {
            start(base + at + 1);
            afterCR = true;
        } else {
            if (afterCR)
                join(base + at + 1);  // the CR's line start moves past the LF
            else
                start(base + at + 1);
            afterCR = false;
        }
        i = at + 1;
    }
}

} // namespace

void RasterText::Chars::clear(qint64 at)
{
    for (QString& block : m_blocks) {
        block.truncate(0);  // keeps its memory
        m_spares.push_back(std::move(block));
    }
    m_blocks.clear();
    m_base = m_start = m_end = at;
}

QString& RasterText::Chars::lastWithRoom()
{
    if (m_blocks.empty() || m_blocks.back().size() == RasterTuning::BlockChars) {
        if (m_spares.empty()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(RasterTuning::BlockChars);
        } else {
            m_blocks.push_back(std::move(m_spares.back()));
            m_spares.pop_back();
        }
    }
    return m_blocks.back();
}

void RasterText::Chars::append(QStringView text)
{
    while (!text.isEmpty()) {
        QString& last = lastWithRoom();
        const qsizetype n = qMin(text.size(), RasterTuning::BlockChars - last.size());
        last.append(text.first(n));
        text = text.sliced(n);
        m_end += n;
    }
}

void RasterText::Chars::appendAscii(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        QString& last = lastWithRoom();
        const qsizetype n = qMin(bytes.size(), RasterTuning::BlockChars - last.size());
        last.append(QLatin1StringView(bytes.first(n)));
        bytes = bytes.sliced(n);
        m_end += n;
    }
}

void RasterText::Chars::dropBefore(qint64 at)
{
    m_start = qBound(m_start, at, m_end);
    while (m_blocks.size() > 1 && m_base + RasterTuning::BlockChars <= m_start) {
        m_blocks.front().truncate(0);  // keeps its memory
        m_spares.push_back(std::move(m_blocks.front()));
        m_blocks.pop_front();
        m_base += RasterTuning::BlockChars;
    }
}

QChar RasterText::Chars::at(qint64 offset) const
{
    const qint64 i = offset - m_base;
    return m_blocks[size_t(i / RasterTuning::BlockChars)][qsizetype(i % RasterTuning::BlockChars)];
}

void RasterText::Chars::appendTo(QString& out, qint64 from, qint64 to) const
{
    from = qMax(from, m_start);
    to = qMin(to, m_end);
    while (from < to) {
        const qint64 i = from - m_base;
        const QString& block = m_blocks[size_t(i / RasterTuning::BlockChars)];
        const qsizetype k = qsizetype(i % RasterTuning::BlockChars);
        const qsizetype n = qsizetype(qMin<qint64>(to - from, block.size() - k));
        out += QStringView(block).sliced(k, n);
        from += n;
    }
}

RasterText::RasterText(const SpecialCharOptions& options, const TextEncoding& encoding, qint64 origin,
                       bool frontIsLineStart)
    : m_filter(options), m_encoding(encoding), m_decoder(encoding.decoder()), m_origin(origin), m_end(origin), m_frontIsLineStart(frontIsLineStart),
      m_sureLines(std::numeric_limits<qsizetype>::max())
{
    const QString converter = QString::fromLatin1(encoding.converterName());
    m_utf8 = PlainViewText::isUtf8(converter);
    m_oneByte = !m_utf8 && PlainViewText::cutsByByte(converter);
    m_starts.push_back(0);
    m_marks.push_back({origin, 0});
}

void RasterText::setKeptLines(qsizetype lines)
{
    m_keptLines = qMax<qsizetype>(1, lines);
}

qsizetype RasterText::keptLines() const
{
    return m_sureLines;
}

qsizetype RasterText::cut(QByteArrayView bytes) const
{
    if (m_utf8) {
        // Before the last character's first byte, when that character may still be incomplete.
        qsizetype k = bytes.size();
        while (k > 0 && bytes.size() - k < 4 && (quint8(bytes[k - 1]) & 0xC0) == 0x80)
            --k;
        if (k > 0 && quint8(bytes[k - 1]) >= 0xC2 && quint8(bytes[k - 1]) <= 0xF4)
            return k - 1;
    } else if (!m_oneByte) {
        qsizetype k = bytes.size();
        while (k > 0 && bytes.size() - k < kRtMostPending && quint8(bytes[k - 1]) >= 0x40)
            --k;
        if (bytes.size() - k < kRtMostPending)
            return k;
    }
    return bytes.size();
}

QString RasterText::decode(const QByteArray& bytes, QByteArray& pending) const
{
    const QByteArray joined = pending + bytes;
    const qsizetype at = cut(joined);
    pending = joined.mid(at);
    return m_encoding.decode(QByteArrayView(joined).first(at));
}

void RasterText::decodeInto(QString& out, QByteArrayView bytes)
{
    QByteArray joined;
    if (!m_pending.isEmpty()) {
        joined = m_pending;
        joined.append(bytes);
        bytes = joined;
    }
    const qsizetype at = cut(bytes);
    const QByteArrayView whole = bytes.first(at);
    m_decoderStarted = m_decoderStarted || !whole.isEmpty();
    out.resize(m_decoder.requiredSpace(whole.size()));
    QChar* end = m_decoder.appendToBuffer(out.data(), whole);
    out.truncate(end - out.constData());
    m_pending = bytes.sliced(at).toByteArray();
}

bool RasterText::plainAscii(QByteArrayView bytes) const
{
    // The decoder's start may drop a BOM: only what follows it is taken as it is.
    if (!m_utf8 || !m_decoderStarted || !m_pending.isEmpty())
        return false;
    const char* d = bytes.data();
    const size_t n = size_t(bytes.size());
    if (std::memchr(d, '\n', n) || std::memchr(d, '\r', n))
        return false;
    quint64 high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, d + i, 8);
        high |= w;
    }
    for (; i < n; ++i)
        high |= quint8(d[i]);
    return !(high & 0x8080808080808080ULL);
}

void RasterText::take(const QString& text)
{
    const qint64 base = m_text.end();
    m_text.append(text);
    rtLineStarts(
        text, base, m_afterCR,
        [this](qint64 at) {
            m_starts.push_back(at);
            m_lineStarted = true;
            if (m_sureLines < m_keptLines)
                ++m_sureLines;
        },
        [this](qint64 at) { m_starts.back() = at; });
}

void RasterText::append(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = qsizetype(qMin<qint64>(bytes.size() - at, RasterTuning::PieceBytes));
        m_filtered.truncate(0);  // keeps its memory, as the decoded text's
        m_filter.feed(bytes.sliced(at, n), m_filtered);
        if (!m_filtered.isEmpty() && plainAscii(m_filtered)) {
            // A long line's text (256 blanks a TAB) goes in without the decoder and its copy.
            m_text.appendAscii(m_filtered);
            m_afterCR = false;
        } else if (!m_filtered.isEmpty()) {
            decodeInto(m_decoded, m_filtered);
            take(m_decoded);
        }
        at += n;
        m_end += n;
        if (std::exchange(m_lineStarted, false))
            m_newestLinePieceEnd = m_end;
        m_marks.push_back({m_end, m_text.end()});
        trim();  // a piece at a time, so a long stretch of text never piles up
    }
}

void RasterText::trim()
{
    // From the start of the newest lines kept, or as far back as the most characters held go.
    const qsizetype lines = qsizetype(m_starts.size());
    const qint64 keep =
        qMax(m_starts[size_t(qMax<qsizetype>(0, lines - m_keptLines))], m_text.end() - RasterTuning::MaxChars);
    if (keep <= m_text.start())
        return;
    m_text.dropBefore(keep);
    if (m_starts.size() > 1 && m_starts[1] <= keep)
        m_sureLines = qMin(m_sureLines, m_keptLines);
    while (m_starts.size() > 1 && m_starts[1] <= keep)
        m_starts.pop_front();
}

void RasterText::restart(qint64 pos)
{
    m_filter = SpecialCharacterStream(m_filter.options());
    m_origin = m_end = pos;
    m_frontIsLineStart = true;
    m_pending.clear();
    m_decoder.resetState();
    m_decoderStarted = false;
    m_text.clear(0);
    m_frontStart = 0;
    m_starts.assign(1, 0);
    m_afterCR = false;
    m_marks.assign(1, Mark{pos, 0});
    m_sureLines = std::numeric_limits<qsizetype>::max();
    m_lineStarted = false;
    m_newestLinePieceEnd = -1;
}

void RasterText::dropBefore(qint64 pos, const Reader& read)
{
    if (pos <= m_origin)
        return;
    if (pos >= m_end || !read) {
        restart(qMax(pos, m_end));  // nothing held is in the buffer any more
        return;
    }
    while (m_marks.size() > 1 && m_marks.front().pos < pos)
        m_marks.pop_front();
    // The text of [pos, cp) from a fresh stream, as the whole buffer's would begin, up to a
    // piece's end past the stream's reach: from there on it gives what it gave before.
    auto at = m_marks.begin();
    while (std::next(at) != m_marks.end() && at->pos < pos + kRtRemakeReach)
        ++at;
    const Mark cp = *at;
    m_marks.erase(m_marks.begin(), at);
    SpecialCharacterStream fresh(m_filter.options());
    QByteArray filtered;
    fresh.feed(read(pos, cp.pos - pos), filtered);
    // A character left incomplete at cp went on with the text after it, as here.
    QByteArray pending;
    const QString front = decode(filtered, pending);
    const qint64 frontStart = cp.offset - front.size();
    std::vector<qint64> starts{frontStart};
    bool afterCR = false;
    rtLineStarts(
        front, frontStart, afterCR, [&](qint64 at) { starts.push_back(at); }, [&](qint64 at) { starts.back() = at; });
    if (cp.offset >= m_text.start()) {
        QString kept = front;
        m_text.appendTo(kept, cp.offset, m_text.end());
        m_text.clear(frontStart);
        m_text.append(kept);
        while (!m_starts.empty() && m_starts.front() < cp.offset)
            m_starts.pop_front();
        if (starts.back() == cp.offset && !m_starts.empty() && m_starts.front() == cp.offset)
            starts.pop_back();
        m_starts.insert(m_starts.begin(), starts.begin(), starts.end());
    } else if (m_starts.front() < cp.offset) {
        // The text held begins later: only the start of its first line moves.
        qint64 last = frontStart;
        for (const qint64 at : starts)
            if (at < cp.offset)
                last = at;
        m_starts.front() = last;
    }
    m_frontStart = frontStart;
    m_origin = pos;
    m_frontIsLineStart = true;
}

RasterText::Rows RasterText::lastRows(int fitting, int columns, int visible) const
{
    Rows out;
    if (fitting <= 0)
        return out;
    // What the stream holds back, as if it ended now, after the text held.
    QByteArray held = m_pending;
    QByteArray rest;
    m_filter.finish(rest);
    QString tail = decode(rest, held);
    tail += m_encoding.decode(held);  // after decode(), which leaves in held what waits
    const qint64 textEnd = m_text.end();
    const qint64 textStart = m_text.start();
    const qint64 end = textEnd + tail.size();
    std::vector<qint64> tailStarts;
    bool afterCR = m_afterCR;
    bool movedLast = false;
    rtLineStarts(
        tail, textEnd, afterCR, [&](qint64 at) { tailStarts.push_back(at); },
        [&](qint64 at) {
            if (tailStarts.empty())
                movedLast = true;  // the LF after the held text's CR
            else
                tailStarts.back() = at;
        });
    const auto charAt = [&](qint64 at) {
        return at < textEnd ? m_text.at(at) : tail[qsizetype(at - textEnd)];
    };
    const auto slice = [&](qint64 from, qint64 to) {
        QString s;
        from = qMax(from, textStart);
        if (from >= to)
            return s;
        s.reserve(qsizetype(to - from));
        if (from < textEnd)
            m_text.appendTo(s, from, qMin(to, textEnd));
        if (to > textEnd)
            s += QStringView(tail).sliced(qsizetype(qMax(from, textEnd) - textEnd), qsizetype(to - qMax(from, textEnd)));
        return s;
    };
    const qsizetype heldLines = qsizetype(m_starts.size());
    const qsizetype count = heldLines + qsizetype(tailStarts.size());
    const auto startOf = [&](qsizetype i) -> qint64 {
        if (i < heldLines) {
            if (i == heldLines - 1 && movedLast)
                return m_starts.back() + 1;
            return m_starts[size_t(i)];
        }
        return tailStarts[size_t(i - heldLines)];
    };
    QStringList rows;
    qint64 lineEnd = end;  // where the text of the line below ends (its line end excluded)
    for (qsizetype i = count - 1; i >= 0 && rows.size() < fitting; --i) {
        const qint64 start = qMax(startOf(i), m_frontStart);
        qint64 contentEnd = lineEnd;
        if (i < count - 1) {
            const qint64 next = startOf(i + 1);
            contentEnd = next - 1;
            if (contentEnd > start && contentEnd - 1 >= textStart && charAt(contentEnd) == u'\n'
                && charAt(contentEnd - 1) == u'\r')
                --contentEnd;
        }
        if (i == 0)
            out.reachedStart = !m_frontIsLineStart;
        if (columns > 0) {
            const qint64 length = qMax<qint64>(0, contentEnd - start);
            const qint64 pieces = qMax<qint64>(1, (length + columns - 1) / columns);
            for (qint64 k = pieces - 1; k >= 0 && rows.size() < fitting; --k) {
                const qint64 from = start + k * columns;
                const qint64 to = qMin(contentEnd, from + columns);
                if (from < textStart && to <= textStart)
                    break;  // the line's beginning is no longer held
                rows.prepend(slice(from, to));
            }
        } else {
            const qint64 from = qMax(start, textStart);
            rows.prepend(slice(from, qMin(contentEnd, from + qMax(0, visible))));
        }
        if (start < textStart)
            break;  // the lines before it are not held
    }
    out.rows = rows;
    return out;
}
