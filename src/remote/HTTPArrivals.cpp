/*
 * Keeps new connections on a thread of its own until their request's head is whole, then passes
 * them to the `Ready` callback. `add` counts and queues a connection, and `run` registers it with
 * epoll, where `look` peeks at its bytes and picks `hand`, `refuse` or `drop`. `sweep` enforces
 * the time limits, also for connections already handed on whose request is not yet whole.
 * `m_mutex` guards the queue and the handed map, which other threads touch; the heads and
 * deadlines belong to the loop thread alone.
 */
#include "remote/HTTPArrivals.h"

#include "platform/WakeFd.h"
#include "remote/HTTPAdmission.h"
#include "remote/HTTPLingerPool.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <microhttpd.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// A steady clock, so setting the system's time neither shortens nor stretches a deadline.
long long arrivalsNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How often the heads are looked at for their idle time while there are any.
constexpr int TickMs = 100;

const char* arrivalsText(int status)
{
    switch (status) {
    case 400: return "Bad request: its Content-Length is not one number.";
    case 414: return "Request line too long";
    case 431: return "Request header fields too large";
    case 501: return "Transfer coding not implemented: only chunked bodies are read.";
    default: return "Busy: too many connections. Ask again later.";
    }
}

} // namespace

// The length is counted in bytes of `text`: "Request line too long", sent with 414, gives
// Content-Length 21.
QByteArray HTTPArrivals::refusal(int status, QByteArrayView text)
{
    const char* reason = MHD_get_reason_phrase_for(unsigned(status));
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
           + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(text.size())
           + "\r\nConnection: close\r\n\r\n" + text.toByteArray();
}

HTTPArrivals::HTTPArrivals(Settings settings, Ready ready, HTTPLingerPool& lingering)
    : m_settings(settings), m_ready(std::move(ready)), m_lingering(lingering)
{
}

HTTPArrivals::~HTTPArrivals()
{
    // A thread still joinable when its std::thread is destroyed would end the program.
    stop();
}

bool HTTPArrivals::start()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wake;
    if (m_epoll < 0 || m_wake < 0 || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0)
        return false;
    // Started last, because the loop uses both descriptors from its first turn.
    m_thread = std::thread([this] { run(); });
    return true;
}

void HTTPArrivals::stop()
{
    // The flag is set before the wake-up, since the loop may be waiting without a timeout and
    // tests it only between turns. After the join `m_heads` can be touched here without a lock.
    if (m_thread.joinable()) {
        m_stop = true;
        signalWakeFd(m_wake);
        m_thread.join();
    }
    for (const auto& [fd, a] : m_heads)
        ::close(fd);
    m_heads.clear();
    std::lock_guard lock(m_mutex);
    for (const Pending& p : m_incoming)
        ::close(p.fd);
    m_incoming.clear();
    m_handed.clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
    // Reset so that a second call, such as the destructor's after an explicit stop, does not close
    // these numbers again.
    m_wake = m_epoll = -1;
}

void HTTPArrivals::add(int fd, const sockaddr* peer, unsigned size)
{
    // Past the limit, or stopped: refused at once, its request unread.
    if (m_stop || m_open.fetch_add(1, std::memory_order_relaxed) >= m_settings.connections) {
        m_open.fetch_sub(1, std::memory_order_relaxed);
        const QByteArray answer = refusal(503, arrivalsText(503));
        ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        m_lingering.add(fd, m_settings.lingerMs);
        return;
    }
    // The address is copied because the loop thread uses it after this call has returned; the size
    // is cut to what the storage holds.
    Pending p{fd, {}, std::min<unsigned>(size, sizeof(sockaddr_storage))};
    std::memcpy(&p.peer, peer, p.size);
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(p);
    }
    signalWakeFd(m_wake);
}

// Removes only the deadline's entry, so `sweep` no longer finds the connection; it still counts as
// open until `closed`.
void HTTPArrivals::whole(int fd)
{
    std::lock_guard lock(m_mutex);
    m_handed.erase(fd);
}

// Has to come while the descriptor is still open: once closed, its number may belong to a newer
// connection, whose entry would be erased instead. After `whole` the erase finds nothing and only
// the count changes.
void HTTPArrivals::closed(int fd)
{
    {
        std::lock_guard lock(m_mutex);
        m_handed.erase(fd);
    }
    m_open.fetch_sub(1, std::memory_order_relaxed);
}

void HTTPArrivals::run()
{
    ::pthread_setname_np(::pthread_self(), "http-arrivals");
    std::array<epoll_event, 64> events;
    std::vector<Pending> incoming;
    while (!m_stop) {
        int timeout = -1;
        const long long now = arrivalsNowMs();
        if (!m_due.empty())
            timeout = int(std::clamp<long long>(m_due.front().at - now, 0, std::numeric_limits<int>::max()));
        // Idle times are not in `m_due`, so any head caps the wait: a deadline 7000 ms off gives
        // 100, one 50 ms off stays 50. With neither heads nor deadlines the wait has no limit.
        if (!m_heads.empty())
            timeout = timeout < 0 ? TickMs : std::min(timeout, TickMs);
        const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), timeout);
        const long long then = arrivalsNowMs();
        for (int i = 0; i < n; ++i) {
            const int fd = events[size_t(i)].data.fd;
            if (fd != m_wake) {
                look(fd, events[size_t(i)].events, then);
                continue;
            }
            drainWakeFd(m_wake);
            {
                std::lock_guard lock(m_mutex);
                // Only the swap is done under the lock, so `add` does not wait for the epoll calls
                // in `take`.
                incoming.swap(m_incoming);
            }
            for (const Pending& p : incoming)
                take(p, then);
            incoming.clear();
        }
        sweep(then);
    }
}

void HTTPArrivals::take(Pending p, long long now)
{
    epoll_event event{};
    // Edge-triggered: a head's bytes wait with the system until it is whole, and are looked
    // at again only when more come.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = p.fd;
    // Bytes that came before the registration still raise a first event, edge-triggered or not.
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, p.fd, &event) != 0) {
        ::close(p.fd);
        m_open.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    // Descriptor numbers are reused, serials are not. If descriptor 9 closes with serial 4 and
    // returns with serial 5, the old deadline {9, 4} matches nothing and cannot end the new
    // connection.
    const unsigned long long serial = ++m_serial;
    m_heads[p.fd] = Arrival{serial, p.peer, p.size, now, 0};
    // The same `requestMs` is added for each connection, so appending keeps the queue sorted and
    // `sweep` need only look at its front.
    m_due.push_back({now + m_settings.requestMs, p.fd, serial});
}

void HTTPArrivals::look(int fd, unsigned events, long long now)
{
    const auto it = m_heads.find(fd);
    if (it == m_heads.end())
        return;
    thread_local std::array<char, HTTPAdmission::MaxHeadBytes + 1> head;
    // Peeking returns the head from its first byte each time. The buffer has one byte more than
    // the limit, so a head that is too long can be told from one that just fits.
    const ssize_t n = ::recv(fd, head.data(), head.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !(events & (EPOLLERR | EPOLLHUP)))
        return;
    if (n <= 0) {
        drop(fd);  // gone before its head was whole
        return;
    }
    // `n` is the total so far, not what is new: after 300 bytes, another 300 leaves the idle time
    // running, while 420 restarts it.
    if (n > it->second.seen) {
        it->second.seen = n;
        it->second.lastByteAt = now;
    }
    const HTTPAdmission::Head checked = HTTPAdmission::checkHead(QByteArrayView(head.data(), n));
    if (checked.status != 0)
        refuse(fd, checked.status, checked.size + std::min(checked.bodyBytes, HTTPAdmission::MaxDroppedBytes));
    else if (checked.size > 0)
        hand(fd);
    else if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        drop(fd);  // it can send no more, and its head is not whole
}

void HTTPArrivals::sweep(long long now)
{
    while (!m_due.empty() && m_due.front().at <= now) {
        const Due due = m_due.front();
        m_due.pop_front();
        if (const auto it = m_heads.find(due.fd); it != m_heads.end() && it->second.serial == due.serial) {
            drop(due.fd);
            continue;
        }
        // With the library, its body not yet whole: closed under it, the library lets it go.
        std::lock_guard lock(m_mutex);
        // The shutdown happens under the lock, so `closed` cannot finish in between and the number
        // still means this connection. The descriptor is not closed here, as it belongs to the
        // library.
        if (const auto it = m_handed.find(due.fd); it != m_handed.end() && it->second == due.serial) {
            ::shutdown(due.fd, SHUT_RDWR);
            m_handed.erase(it);
        }
    }
    // Collected first, because `drop` erases from `m_heads` and would invalidate the loop's
    // iterator.
    std::vector<int> idle;
    for (const auto& [fd, a] : m_heads)
        if (now - a.lastByteAt >= m_settings.idleMs)
            idle.push_back(fd);
    for (const int fd : idle)
        drop(fd);
}

void HTTPArrivals::forget(int fd)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    m_heads.erase(fd);
}

void HTTPArrivals::drop(int fd)
{
    forget(fd);
    // What it sent is read first: closed with bytes unread, the connection would be reset.
    std::array<char, 16 * 1024> chunk;
    // Bounded, so a client that keeps sending cannot hold the thread: at most one chunk is read
    // beyond MaxHeadBytes.
    for (qint64 read = 0; read <= HTTPAdmission::MaxHeadBytes;) {
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n <= 0)
            break;
        read += n;
    }
    ::close(fd);
    m_open.fetch_sub(1, std::memory_order_relaxed);
}

void HTTPArrivals::refuse(int fd, int status, long long dropBytes)
{
    forget(fd);
    // The place is free from here on; a refused connection that lingers does not count against the
    // limit.
    m_open.fetch_sub(1, std::memory_order_relaxed);
    const QByteArray answer = refusal(status, arrivalsText(status));
    ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    // What it sent, and what it still sends of its body, is read and dropped meanwhile.
    m_lingering.add(fd, m_settings.lingerMs, dropBytes > HTTPAdmission::MaxRequestBytes ? dropBytes : -1);
}

void HTTPArrivals::hand(int fd)
{
    // A copy, since `forget` erases the entry and the address is still needed for the callback.
    const Arrival a = m_heads.at(fd);
    forget(fd);
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the callback, because the library's thread may call `whole` or `closed`
        // before it returns; an entry made afterwards would outlive them.
        m_handed[fd] = a.serial;
    }
    if (!m_ready(fd, reinterpret_cast<const sockaddr*>(&a.peer), a.size)) {
        {
            std::lock_guard lock(m_mutex);
            m_handed.erase(fd);
        }
        // Not taken, so the count is given back here; the descriptor is left alone, being the
        // callee's even then.
        m_open.fetch_sub(1, std::memory_order_relaxed);
    }
}
