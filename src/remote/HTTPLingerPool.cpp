#include "remote/HTTPLingerPool.h"

#include "platform/WakeFd.h"
#include "remote/SendQueue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <limits>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

qint64 lingerNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

HTTPLingerPool::HTTPLingerPool(int capacity, qint64 maxBytes)
    : m_capacity(capacity), m_maxBytes(maxBytes), m_epoll(::epoll_create1(EPOLL_CLOEXEC)),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wake;
    if (m_epoll >= 0 && m_wake >= 0 && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) == 0)
        m_thread = std::thread([this] { run(); });
}

HTTPLingerPool::~HTTPLingerPool()
{
    if (m_thread.joinable()) {
        m_stop = true;
        signalWakeFd(m_wake);
        m_thread.join();
    }
    for (const auto& [fd, w] : m_waiting)
        ::close(fd);
    for (const auto& [fd, waitMs] : m_incoming)
        ::close(fd);
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

void HTTPLingerPool::add(int fd, int waitMs)
{
    if (!m_thread.joinable()) {  // nothing can wait: closed now, after what has come is read
        Waiting w{};
        clientDone(fd, w);
        ::close(fd);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_incoming.emplace_back(fd, waitMs);
    }
    signalWakeFd(m_wake);
}

void HTTPLingerPool::run()
{
    ::pthread_setname_np(::pthread_self(), "http-linger");
    std::array<epoll_event, 64> events;
    std::vector<std::pair<int, int>> incoming;
    while (!m_stop) {
        int timeout = -1;
        if (!m_due.empty())
            timeout = int(std::clamp<qint64>(m_due.top().deadline - lingerNowMs(), 0, std::numeric_limits<int>::max()));
        const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), timeout);
        for (int i = 0; i < n; ++i) {
            const int fd = events[size_t(i)].data.fd;
            if (fd == m_wake) {
                drainWakeFd(m_wake);
                {
                    std::lock_guard lock(m_mutex);
                    incoming.swap(m_incoming);
                }
                for (const auto& [added, waitMs] : incoming)
                    take(added, waitMs);
                incoming.clear();
                continue;
            }
            const auto it = m_waiting.find(fd);
            if (it != m_waiting.end() && clientDone(fd, it->second))
                release(fd);
        }
        timeUp(lingerNowMs());
    }
}

void HTTPLingerPool::take(int fd, int waitMs)
{
    ::shutdown(fd, SHUT_WR);  // the reply ends with the end of the connection's data
    Waiting w{++m_serial, 0, 0, waitMs, 0, 0};
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (clientDone(fd, w) || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        return;
    }
    // Past the capacity the oldest goes: closed after what it sent is read, it still gets the
    // rest of its reply unless it sends more.
    while (m_waiting.size() >= size_t(m_capacity) && !m_order.empty()) {
        const auto [serial, oldest] = m_order.front();
        m_order.pop_front();
        const auto it = m_waiting.find(oldest);
        if (it != m_waiting.end() && it->second.serial == serial)
            letGo(oldest);
    }
    const qint64 now = lingerNowMs();
    w.deadline = now + waitMs;
    w.unsent = sendQueueUnsent(fd);
    w.progressAt = now;
    m_waiting.emplace(fd, w);
    m_due.push({w.deadline, w.serial, fd});
    m_order.emplace_back(w.serial, fd);
}

bool HTTPLingerPool::clientDone(int fd, Waiting& w) const
{
    std::array<char, 16 * 1024> chunk;
    while (w.dropped <= m_maxBytes) {
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0)
            w.dropped += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    return true;
}

void HTTPLingerPool::timeUp(qint64 now)
{
    while (!m_due.empty() && m_due.top().deadline <= now) {
        const Due due = m_due.top();
        m_due.pop();
        const auto it = m_waiting.find(due.fd);
        if (it == m_waiting.end() || it->second.serial != due.serial)
            continue;
        Waiting& w = it->second;
        // A client still taking its reply waits on: closed now, its next byte would be
        // answered with a reset and the rest of its reply lost. So would what it has not yet
        // read of it, once the system holds it all: it has `waitMs` more to read it.
        const qint64 unsent = sendQueueUnsent(due.fd);
        if (unsent < w.unsent) {
            w.unsent = unsent;
            w.progressAt = now;
        }
        if (w.progressAt + w.waitMs <= now) {
            letGo(due.fd);
            continue;
        }
        w.deadline = w.progressAt + w.waitMs;
        m_due.push({w.deadline, w.serial, due.fd});
    }
}

void HTTPLingerPool::letGo(int fd)
{
    const auto it = m_waiting.find(fd);
    if (it != m_waiting.end())
        clientDone(fd, it->second);
    release(fd);
}

void HTTPLingerPool::release(int fd)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    m_waiting.erase(fd);
    // The order keeps only those still waiting, and the ones after them.
    while (!m_order.empty()) {
        const auto front = m_waiting.find(m_order.front().second);
        if (front != m_waiting.end() && front->second.serial == m_order.front().first)
            break;
        m_order.pop_front();
    }
}
