#include "terminal/receive/ForwardHold.h"

#include <utility>

bool ForwardHold::add(const QByteArray& data, bool asReceived, bool asSent)
{
    // Once a block was refused, later ones are refused too: what is delivered stays a
    // stretch of the stream without holes.
    if (m_dropped > 0 || data.size() > kLimitBytes - m_bytes) {
        m_dropped += data.size();
        return false;
    }
    m_blocks.append({data, asReceived, asSent});
    m_bytes += data.size();
    return true;
}

QList<ForwardHold::Block> ForwardHold::take()
{
    m_bytes = 0;
    m_dropped = 0;
    return std::exchange(m_blocks, {});
}

void ForwardHold::clear()
{
    m_blocks.clear();
    m_bytes = 0;
    m_dropped = 0;
}
