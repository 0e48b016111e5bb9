/*
 * Keeps a send as a list of pieces, each stamped with its start in the whole. SendData::read
 * serves any range and keeps no position, while SendCursor walks the list once, forwards, giving
 * bytes of one piece per call. File bytes are fetched from SendFile on demand, and a failed fetch
 * is reported through failure().
 */
#include "terminal/transmit/SendData.h"

#include <algorithm>

void SendData::append(const QByteArray& bytes)
{
    // No empty piece is stored, so the starts strictly rise, which the search in pieceAt needs.
    if (bytes.isEmpty())
        return;
    if (!m_pieces.isEmpty() && !m_pieces.last().file)
        m_pieces.last().bytes += bytes;
    else
        m_pieces.append(Piece{m_size, bytes, nullptr});
    m_size += bytes.size();
}

void SendData::append(const std::shared_ptr<const SendFile>& file)
{
    if (!file || file->size() == 0)
        return;
    m_pieces.append(Piece{m_size, QByteArray(), file});
    m_size += file->size();
}

void SendData::append(const SendData& other)
{
    for (const Piece& p : other.m_pieces) {
        if (p.file)
            append(p.file);
        else
            append(p.bytes);
    }
}

bool SendData::hasFiles() const
{
    return std::any_of(m_pieces.cbegin(), m_pieces.cend(), [](const Piece& p) { return bool(p.file); });
}

void SendData::clear()
{
    m_pieces.clear();
    m_size = 0;
}

qsizetype SendData::pieceAt(qint64 pos) const
{
    // Finds the first piece starting after pos and steps back one: with starts 0, 3 and 10, pos 3
    // finds index 2 and gives 1.
    const auto after = std::upper_bound(m_pieces.cbegin(), m_pieces.cend(), pos,
                                        [](qint64 p, const Piece& piece) { return p < piece.start; });
    return std::max<qsizetype>(after - m_pieces.cbegin() - 1, 0);
}

bool SendData::read(qint64 pos, qint64 n, QByteArray& out) const
{
    // A pos at or past the end leaves n at zero or less: the loop is skipped and the read succeeds
    // with nothing appended.
    n = std::min(n, m_size - pos);
    for (qsizetype i = n > 0 ? pieceAt(pos) : m_pieces.size(); n > 0 && i < m_pieces.size(); ++i) {
        const Piece& p = m_pieces[i];
        const qint64 offset = pos - p.start;
        const qint64 take = std::min(n, p.size() - offset);
        if (p.file) {
            if (!p.file->read(offset, take, out))
                return false;
        } else {
            out.append(p.bytes.constData() + offset, take);
        }
        pos += take;
        n -= take;
    }
    return true;
}

QString SendData::failure() const
{
    for (const Piece& p : m_pieces)
        if (p.file && !p.file->failure().isEmpty())
            return p.file->failure();
    return {};
}

QByteArray SendData::readAll() const
{
    if (m_pieces.size() == 1 && !m_pieces[0].file)
        return m_pieces[0].bytes;
    QByteArray all;
    read(0, m_size, all);
    return all;
}

QByteArray SendCursor::next(qint64 max)
{
    m_lastFromFile = false;
    if (m_failed || atEnd() || max <= 0)
        return {};
    const QList<SendData::Piece>& pieces = m_data.pieces();
    // The position only grows, so the piece index never has to go back.
    while (m_piece + 1 < pieces.size() && pieces[m_piece + 1].start <= m_pos)
        ++m_piece;
    const SendData::Piece& p = pieces[m_piece];
    const qint64 offset = m_pos - p.start;
    const qint64 take = std::min(max, p.size() - offset);
    QByteArray out;
    if (p.file) {
        m_lastFromFile = true;
        if (!p.file->read(offset, take, out)) {
            // The position stays where it was, and each later call returns empty at once.
            m_failed = true;
            m_lastFromFile = false;
            return {};
        }
    } else {
        // A whole piece is handed over as a shared QByteArray; only a part of one is copied.
        out = offset == 0 && take == p.bytes.size() ? p.bytes : p.bytes.mid(offset, take);
    }
    m_pos += take;
    return out;
}
