#include "terminal/receive/CircularStringBuffer.h"

#include <limits>
#include <new>

CircularStringBuffer::CircularStringBuffer(qsizetype capacity)
{
    if (!setCapacity(capacity))
        m_capacity = 1;
}

bool CircularStringBuffer::setCapacity(qsizetype capacity)
{
    capacity = qMax<qsizetype>(1, capacity);
    if (capacity > std::numeric_limits<qsizetype>::max() / 4)
        return false;
    try {
        QByteArray probe;
        probe.reserve(capacity);  // fails for sizes the process cannot hold
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_capacity = capacity;
    if (m_data.size() > m_capacity) {
        m_overflow += m_data.size() - m_capacity;
        m_data.remove(0, m_data.size() - m_capacity);
    }
    return true;
}

void CircularStringBuffer::append(const QByteArray& bytes)
{
    if (bytes.size() >= m_capacity) {
        m_overflow += m_data.size() + bytes.size() - m_capacity;
        m_data = bytes.right(m_capacity);
        return;
    }
    const qsizetype excess = m_data.size() + bytes.size() - m_capacity;
    if (excess > 0) {
        m_overflow += excess;
        m_data.remove(0, excess);
    }
    m_data.append(bytes);
}

QByteArray CircularStringBuffer::data() const
{
    return m_data;
}
