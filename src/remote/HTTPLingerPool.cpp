#include "remote/HTTPLingerPool.h"

#include "remote/SendQueue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads and drops what the client has sent, without waiting; true when the wait for its end
// is over (it closed or failed, or sent more than maxBytes), false when it may send more.
bool lingerDrainedToTheEnd(int fd, qint64& dropped, qint64 maxBytes)
{
    std::array<char, 16 * 1024> chunk;
    while (dropped <= maxBytes) {
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0)
            dropped += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    return true;
}

} // namespace

HTTPLingerPool::HTTPLingerPool(int capacity, qint64 maxBytes, QObject* parent)
    : QObject(parent), m_capacity(capacity), m_maxBytes(maxBytes), m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HTTPLingerPool::timeUp);
}

HTTPLingerPool::~HTTPLingerPool()
{
    for (const Waiting& w : m_waiting)
        ::close(w.fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

void HTTPLingerPool::add(int fd, int waitMs)
{
    if (!m_waiting.empty())
        readClients();
    ::shutdown(fd, SHUT_WR);  // the reply ends with the end of the connection's data
    qint64 dropped = 0;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    // Without an epoll descriptor nothing can wait: closed now, after what has come is read.
    if (lingerDrainedToTheEnd(fd, dropped, m_maxBytes) || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        return;
    }
    if (m_waiting.size() >= size_t(m_capacity))
        letGo(evictable());
    const qint64 now = m_clock.elapsed();
    const qint64 deadline = now + waitMs;
    m_waiting.push_back({fd, dropped, deadline, waitMs, sendQueueUnsent(fd), now});
    if (!m_timer.isActive() || deadline < m_armedFor)
        arm(deadline);
}

void HTTPLingerPool::readClients()
{
    std::array<epoll_event, 64> events;
    int n = 0;
    do {
        n = ::epoll_wait(m_epoll, events.data(), int(events.size()), 0);
        for (int i = 0; i < n; ++i) {
            const int fd = events[size_t(i)].data.fd;
            const auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [fd](const Waiting& w) { return w.fd == fd; });
            if (it != m_waiting.end() && lingerDrainedToTheEnd(it->fd, it->dropped, m_maxBytes))
                release(it);
        }
    } while (n == int(events.size()));
}

void HTTPLingerPool::timeUp()
{
    readClients();
    // The timer may come a little early; a deadline counts only once it has passed.
    const qint64 now = m_clock.elapsed();
    qint64 next = -1;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->deadline <= now) {
            // A client still taking its reply waits on: closed now, its next byte would
            // be answered with a reset and the rest of its reply lost. So would what it has
            // not yet read of it, once the system holds it all: it has `waitMs` more to read.
            delivered(*it, now);
            if (it->progressAt + it->waitMs <= now) {
                it = letGo(it);
                continue;
            }
            it->deadline = it->progressAt + it->waitMs;
        }
        next = next < 0 ? it->deadline : std::min(next, it->deadline);
        ++it;
    }
    if (next >= 0)
        arm(next);
}

bool HTTPLingerPool::delivered(Waiting& w, qint64 now)
{
    const qint64 unsent = sendQueueUnsent(w.fd);
    if (unsent < w.unsent) {
        w.unsent = unsent;
        w.progressAt = now;
    }
    return sendQueueUnacknowledged(w.fd) == 0;
}

HTTPLingerPool::Iterator HTTPLingerPool::evictable()
{
    const qint64 now = m_clock.elapsed();
    Iterator least = m_waiting.end();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (delivered(*it, now))
            return it;
        if (least == m_waiting.end() || it->progressAt < least->progressAt)
            least = it;
    }
    return least;
}

HTTPLingerPool::Iterator HTTPLingerPool::letGo(Iterator it)
{
    lingerDrainedToTheEnd(it->fd, it->dropped, m_maxBytes);
    return release(it);
}

HTTPLingerPool::Iterator HTTPLingerPool::release(Iterator it)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->fd, nullptr);
    ::close(it->fd);
    return m_waiting.erase(it);
}

void HTTPLingerPool::arm(qint64 deadline)
{
    m_armedFor = deadline;
    m_timer.start(int(std::clamp<qint64>(deadline - m_clock.elapsed(), 0, std::numeric_limits<int>::max())));
}
