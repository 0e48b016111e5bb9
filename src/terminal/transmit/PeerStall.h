// PeerStall: tells when a send has waited on its peer without the peer taking anything for
// a given time. Each look gives the bytes the line has taken so far and whether the send is
// waiting on the peer (bytes held in the driver's or socket's queue, a flow halt, an awaited
// echo); a look that finds the count moved, or the send not waiting on the peer (between
// paced writes, say), starts the time again.
//
//   PeerStall stall(10'000'000);
//   if (stall.look(clock.microseconds(), taken, waiting)) ... give up
#pragma once

#include <QtGlobal>

class PeerStall {
public:
    explicit PeerStall(qint64 limitUs) : m_limitUs(limitUs) {}

    // True once the send has waited on its peer, with nothing taken, for the limit or longer.
    bool look(qint64 nowUs, qint64 taken, bool waiting)
    {
        if (!m_looked || !waiting || taken != m_taken) {
            m_looked = true;
            m_taken = taken;
            m_sinceUs = nowUs;
            return false;
        }
        return nowUs - m_sinceUs >= m_limitUs;
    }
    // The next look starts afresh.
    void reset() { m_looked = false; }

private:
    qint64 m_limitUs;
    qint64 m_taken = 0;
    qint64 m_sinceUs = 0;
    bool m_looked = false;
};
