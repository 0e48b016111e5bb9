/*
 * Keeps the newest bytes of a stream in a fixed block that wraps around. The held bytes begin at
 * m_offset and run for m_length, passing from the block's end to its front, so each copy takes at
 * most two pieces. m_end counts the bytes ever appended and is not lowered by reading, clearing or
 * resizing, which keeps stream positions comparable. The block is never empty after construction,
 * as the modulo steps need.
 */
#include "terminal/receive/CircularStringBuffer.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

CircularStringBuffer::CircularStringBuffer(qsizetype capacity)
{
    static std::atomic<quint64> nextId{1};
    m_id = nextId++;
    // One byte is the fallback when the wanted size is refused, so that m_block.size() can serve
    // as a divisor.
    if (!setCapacity(capacity))
        setCapacity(1);
}

qsizetype CircularStringBuffer::capacity() const
{
    return m_block.size();
}

QByteArray CircularStringBuffer::copyHeld() const
{
    QByteArray out(m_length, Qt::Uninitialized);
    // With a block of 10, offset 7 and length 6, 3 bytes come from the end and 3 from the front.
    const qsizetype first = qMin(m_length, m_block.size() - m_offset);
    std::memcpy(out.data(), m_block.constData() + m_offset, size_t(first));
    if (first < m_length)
        std::memcpy(out.data() + first, m_block.constData(), size_t(m_length - first));
    return out;
}

bool CircularStringBuffer::setCapacity(qsizetype capacity)
{
    capacity = qMax<qsizetype>(1, capacity);
    if (capacity > std::numeric_limits<qsizetype>::max() / 4)
        return false;
    // The new block is allocated before any member changes, so a failure leaves the buffer as it
    // was.
    QByteArray block;
    try {
        block = QByteArray(capacity, Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const QByteArray held = copyHeld();
    const qsizetype kept = qMin(held.size(), capacity);
    m_overflow += held.size() - kept;
    // Skips the oldest bytes: 8 held bytes shrunk to 5 lose the first 3, which m_overflow has just
    // counted.
    std::memcpy(block.data(), held.constData() + held.size() - kept, size_t(kept));
    m_block = block;
    m_offset = 0;
    m_length = kept;
    return true;
}

void CircularStringBuffer::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const qsizetype c = m_block.size();
    qsizetype n = bytes.size();
    if (n >= c) {
        // Everything held goes, and all but the last c new bytes with it.
        m_overflow += m_length + n - c;
        std::memcpy(m_block.data(), bytes.data() + n - c, size_t(c));
        m_offset = 0;
        m_length = c;
        m_end += n;
        return;
    }
    // Makes room by moving the start forward. With capacity 10, offset 0 and length 8, 4 new bytes
    // drop 2; they are then written at 8, 9, 0 and 1, and the oldest byte is at 2.
    const qsizetype excess = m_length + n - c;
    if (excess > 0) {
        m_offset = (m_offset + excess) % c;
        m_length -= excess;
        m_overflow += excess;
    }
    const qsizetype w = (m_offset + m_length) % c;
    const qsizetype first = qMin(n, c - w);
    std::memcpy(m_block.data() + w, bytes.data(), size_t(first));
    if (first < n)
        std::memcpy(m_block.data(), bytes.data() + first, size_t(n - first));
    m_length += n;
    m_end += n;
}

QByteArray CircularStringBuffer::data() const
{
    return copyHeld();
}

QByteArray CircularStringBuffer::copy(qint64 from, qint64 count) const
{
    // Clamps the range to what is held: with m_end 100 and 10 bytes held, copy(85, 8) yields
    // positions 90 to 92.
    const qint64 start = qMax(from, m_end - m_length);
    const qint64 end = qMin(from + qMax<qint64>(count, 0), m_end);
    if (end <= start)
        return {};
    const qsizetype n = qsizetype(end - start);
    // The distance from the oldest held byte, counted on from its place in the block.
    const qsizetype at = (m_offset + qsizetype(start - (m_end - m_length))) % m_block.size();
    QByteArray out(n, Qt::Uninitialized);
    const qsizetype first = qMin(n, m_block.size() - at);
    std::memcpy(out.data(), m_block.constData() + at, size_t(first));
    if (first < n)
        std::memcpy(out.data() + first, m_block.constData(), size_t(n - first));
    return out;
}

qsizetype CircularStringBuffer::length() const
{
    return m_length;
}

qsizetype CircularStringBuffer::dataOffset() const
{
    return m_offset;
}

qsizetype CircularStringBuffer::writeOffset() const
{
    // Equals dataOffset() both when the buffer is empty and when it is full; only the length tells
    // the two apart.
    return (m_offset + m_length) % m_block.size();
}

void CircularStringBuffer::clear()
{
    // m_end stays, so startPosition() moves up to endPosition() and later bytes get new positions.
    m_offset = 0;
    m_length = 0;
    m_overflow = 0;
}

QByteArray CircularStringBuffer::takeFront(qsizetype count)
{
    count = qBound<qsizetype>(0, count, m_length);
    QByteArray out(count, Qt::Uninitialized);
    const qsizetype first = qMin(count, m_block.size() - m_offset);
    std::memcpy(out.data(), m_block.constData() + m_offset, size_t(first));
    if (first < count)
        std::memcpy(out.data() + first, m_block.constData(), size_t(count - first));
    // Bytes consumed here are not added to m_overflow, which counts only those lost unread;
    // startPosition() still advances by count.
    m_offset = (m_offset + count) % m_block.size();
    m_length -= count;
    return out;
}

QByteArray CircularStringBuffer::read(qint64 count)
{
    if (m_length < 1 || count < 1)
        return {};
    // The minimum is taken in 64 bits, before narrowing, so a huge count cannot be cut to a wrong
    // one.
    return takeFront(qsizetype(qMin<qint64>(count, m_length)));
}

QByteArray CircularStringBuffer::readAll()
{
    if (m_length < 1)
        return {};
    QByteArray out = copyHeld();
    m_offset = 0;
    m_length = 0;
    m_overflow = 0;
    return out;
}

qint64 CircularStringBuffer::endPosition() const
{
    return m_end;
}

qint64 CircularStringBuffer::startPosition() const
{
    return m_end - m_length;
}

qint64 CircularStringBuffer::overflowCount() const
{
    return m_overflow;
}

void CircularStringBuffer::setOverflowCount(qint64 count)
{
    m_overflow = count;
}
