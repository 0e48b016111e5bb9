#include "terminal/views/PlainLineIndex.h"

#include <algorithm>
#include <array>

namespace {

// The bytes that may end a line or begin an escape sequence.
constexpr std::array<bool, 256> pliMarks = [] {
    std::array<bool, 256> marks{};
    marks[quint8('\n')] = marks[quint8('\r')] = marks[quint8('\x1b')] = true;
    return marks;
}();

} // namespace

void PlainLineIndex::setStyler(Styler styler)
{
    m_styler = std::move(styler);
    m_checkpoints.clear();
    m_styledPos = m_start;
    m_styledStyle.reset();
    if (!m_styler)
        return;
    for (qsizetype i = CheckpointLines; i < lineCount(); i += CheckpointLines)
        checkpointAt(lineStart(i));
}

void PlainLineIndex::reset(qint64 pos)
{
    m_starts.clear();
    m_checkpoints.clear();
    m_start = m_end = m_lastStart = pos;
    m_escStart = -1;
    m_lineNo = 0;
    m_crPending = false;
    m_styledPos = pos;
    m_styledStyle.reset();
}

void PlainLineIndex::startLine(qint64 pos)
{
    m_starts.push_back(pos);
    m_lastStart = pos;
    if (m_styler && ++m_lineNo % CheckpointLines == 0)
        checkpointAt(pos);
}

void PlainLineIndex::checkpointAt(qint64 pos)
{
    if (!m_styler || !m_reader || pos <= m_styledPos)
        return;
    const QByteArray bytes = m_reader(m_styledPos, pos - m_styledPos);
    m_styledStyle = m_styler(bytes, m_styledStyle);
    m_styledPos = pos;
    m_checkpoints.push_back({pos, *m_styledStyle});
}

void PlainLineIndex::append(qint64 from, QByteArrayView bytes)
{
    if (from != m_end)
        reset(from);
    const char* data = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Outside an escape sequence, bytes other than CR, LF and ESC only matter where a
        // long line is due to be cut: skip them in one pass.
        if (!m_crPending && m_escStart < 0) {
            const qsizetype cutAt = qsizetype(qBound<qint64>(i, m_lastStart + MaxLineBytes - from, n));
            while (i < cutAt && !pliMarks[quint8(data[i])])
                ++i;
            if (i == n)
                break;
        }
        const qint64 pos = from + i;
        const char c = data[i];
        if (m_crPending) {
            m_crPending = false;
            if (c != '\n')
                startLine(pos);
        }
        if (c == '\n') {
            m_end = pos + 1;  // the reader may be asked for the line just ended
            startLine(pos + 1);
            continue;
        }
        if (c == '\r') {
            m_crPending = true;
            continue;
        }
        // A long line is cut before a byte that starts a character, outside an escape
        // sequence (one ends at its letter; 32 bytes without one are no sequence).
        if (m_escStart >= 0 && pos - m_escStart > 32)
            m_escStart = -1;
        if (pos - m_lastStart >= MaxLineBytes && (quint8(c) & 0xC0) != 0x80 && m_escStart < 0) {
            m_end = pos;
            startLine(pos);
        }
        if (c == '\x1b')
            m_escStart = pos;
        else if (m_escStart >= 0 && pos > m_escStart && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            m_escStart = -1;
    }
    m_end = from + n;
}

void PlainLineIndex::dropBefore(qint64 pos)
{
    if (pos <= m_start)
        return;
    if (pos >= m_end) {
        reset(pos);
        return;
    }
    while (!m_starts.empty() && m_starts.front() <= pos)
        m_starts.pop_front();
    while (!m_checkpoints.empty() && m_checkpoints.front().pos < pos)
        m_checkpoints.pop_front();
    if (m_styledPos < pos) {
        // Styles from here on are taken from the buffer's new start.
        if (m_checkpoints.empty()) {
            m_styledPos = pos;
            m_styledStyle.reset();
        }
    }
    m_start = pos;
}

qsizetype PlainLineIndex::lineCount() const
{
    if (m_end == m_start && m_starts.empty())
        return 0;
    // A line that starts at the end holds nothing yet: it is not counted.
    const bool emptyLast = !m_starts.empty() && m_starts.back() == m_end;
    return qsizetype(m_starts.size()) + 1 - (emptyLast ? 1 : 0);
}

qint64 PlainLineIndex::lineStart(qsizetype i) const
{
    if (i <= 0)
        return m_start;
    return m_starts[size_t(i - 1)];
}

qint64 PlainLineIndex::lineEnd(qsizetype i) const
{
    if (i < 0)
        return m_start;
    if (size_t(i) < m_starts.size())
        return m_starts[size_t(i)];
    return m_end;
}

qsizetype PlainLineIndex::lineAt(qint64 pos) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
    const qsizetype line = qsizetype(it - m_starts.begin());
    return qMin(line, qMax<qsizetype>(0, lineCount() - 1));
}

std::optional<MyStyleRun> PlainLineIndex::styleAt(qsizetype i) const
{
    if (!m_styler)
        return std::nullopt;
    const qint64 pos = lineStart(i);
    // The last checkpoint at or before pos; before the first one the buffer's start in the
    // default style.
    const auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), pos,
                                     [](qint64 p, const Checkpoint& c) { return p < c.pos; });
    qint64 from = m_start;
    std::optional<MyStyleRun> style;
    if (it != m_checkpoints.begin()) {
        from = std::prev(it)->pos;
        style = std::prev(it)->style;
    }
    if (pos <= from || !m_reader)
        return style;
    return m_styler(m_reader(from, pos - from), style);
}
