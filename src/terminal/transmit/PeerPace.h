// PeerPace: whether the rest of a send can still go by a given time at the pace its peer
// takes bytes. Each look gives the bytes the peer has taken so far (what its system has
// acknowledged, or a driver has sent); the pace is what it took over the last `span`. A rest
// that cannot go by the time at that pace outlasts it, and so does any rest once the time
// has come. While the looks cover less than the span the pace is not known, and only the time
// counts. The pace is taken over a span, not between two looks, so a peer whose system
// acknowledges in bursts (a large receive buffer read slowly) has the pace it reads at.
//
//   PeerPace pace(10'000'000);
//   pace.look(clock.microseconds(), taken);
//   if (pace.outlasts(clock.microseconds(), dueUs, rest)) ... let the rest go
#pragma once

#include <QtGlobal>
#include <deque>

class PeerPace {
public:
    explicit PeerPace(qint64 spanUs) : m_spanUs(spanUs) {}

    void look(qint64 nowUs, qint64 taken)
    {
        // A count that went back (a new connection's, or the clock's) starts afresh.
        if (!m_looks.empty() && (taken < m_looks.back().taken || nowUs < m_looks.back().atUs))
            m_looks.clear();
        m_looks.push_back({nowUs, taken});
        // Of the looks before the span only the newest is needed.
        while (m_looks.size() > 1 && m_looks[1].atUs <= nowUs - m_spanUs)
            m_looks.pop_front();
    }

    // True when `rest` bytes cannot be taken by `dueUs` at the pace of the last span, or when
    // that time has come.
    bool outlasts(qint64 nowUs, qint64 dueUs, qint64 rest) const
    {
        if (nowUs >= dueUs)
            return true;
        if (rest <= 0 || m_looks.empty())
            return false;
        const Look& first = m_looks.front();
        const Look& last = m_looks.back();
        const qint64 spanned = last.atUs - first.atUs;
        if (spanned < m_spanUs || spanned <= 0)
            return false;
        const double canGo = double(last.taken - first.taken) * double(dueUs - nowUs) / double(spanned);
        return canGo < double(rest);
    }

    void reset() { m_looks.clear(); }

private:
    struct Look {
        qint64 atUs;
        qint64 taken;
    };
    qint64 m_spanUs;
    std::deque<Look> m_looks;
};
