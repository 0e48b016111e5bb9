/*
 * Keeps answered connections open until their clients have finished, on one thread that owns
 * m_waiting, m_due and m_order. `add` and `send` only queue a descriptor under m_mutex and signal
 * m_wake; `run` hands it to `take`, which registers it with epoll. From then on socket events lead
 * to `event` and passed deadlines to `timeUp`. A reply still going out moves through `pump` and
 * `write` until `replied` turns it into a plain wait. While the thread runs, a registered
 * connection ends in `release`, which closes it and erases its entry.
 */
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
#include <sys/uio.h>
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
    // The thread starts only when both descriptors exist and the wake one is watched; otherwise
    // m_thread stays unjoinable, which is how add, send and the destructor tell that nothing runs.
    if (m_epoll >= 0 && m_wake >= 0 && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) == 0)
        m_thread = std::thread([this] { run(); });
}

HTTPLingerPool::~HTTPLingerPool()
{
    if (m_thread.joinable()) {
        // The flag comes before the signal, as the thread tests it only after it wakes. After the
        // join nothing below needs the lock.
        m_stop = true;
        signalWakeFd(m_wake);
        m_thread.join();
    }
    for (const auto& [fd, w] : m_waiting)
        ::close(fd);
    for (const Incoming& in : m_incoming)
        ::close(in.fd);
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

void HTTPLingerPool::add(int fd, int waitMs, qint64 maxBytes)
{
    if (!m_thread.joinable()) {  // nothing can wait: closed now, after what has come is read
        Waiting w{};
        w.maxBytes = m_maxBytes;
        waitOver(fd, w);
        ::close(fd);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back({fd, waitMs, maxBytes < 0 ? m_maxBytes : maxBytes, nullptr, 0});
    }
    signalWakeFd(m_wake);
}

void HTTPLingerPool::send(int fd, Reply reply, int idleMs, int waitMs, qint64 maxBytes)
{
    if (!m_thread.joinable()) {
        ::close(fd);
        if (reply.sent)
            reply.sent(false);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back({fd, waitMs, maxBytes < 0 ? m_maxBytes : maxBytes, std::make_shared<Reply>(std::move(reply)),
                              std::max(1, idleMs)});
    }
    signalWakeFd(m_wake);
}

void HTTPLingerPool::run()
{
    ::pthread_setname_np(::pthread_self(), "http-linger");
    std::array<epoll_event, 64> events;
    std::vector<Incoming> incoming;
    while (!m_stop) {
        int timeout = -1;
        if (!m_due.empty())
            timeout = int(std::clamp<qint64>(m_due.top().deadline - lingerNowMs(), 0, std::numeric_limits<int>::max()));
        const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), timeout);
        for (int i = 0; i < n; ++i) {
            const int fd = events[size_t(i)].data.fd;
            if (fd == m_wake) {
                // Drained before the queue is emptied. The other way round, the drain could
                // swallow the signal of an entry that came just after the swap, and it would lie
                // there until something else woke the thread.
                drainWakeFd(m_wake);
                {
                    std::lock_guard lock(m_mutex);
                    incoming.swap(m_incoming);
                }
                // The lock is gone by now, so a `sent` called from here may itself use add or
                // send.
                for (Incoming& in : incoming)
                    take(std::move(in));
                incoming.clear();
                continue;
            }
            event(fd, events[size_t(i)].events);
        }
        timeUp(lingerNowMs());
    }
}

void HTTPLingerPool::take(Incoming in)
{
    const int fd = in.fd;
    const int waitMs = in.waitMs;
    // The system hands out descriptor numbers again, so each one taken gets a fresh serial: an
    // entry in m_due or m_order with fd 7 and serial 3 no longer matches once fd 7 waits with
    // serial 9.
    Waiting w{++m_serial, 0, 0, waitMs, 0, 0, in.maxBytes, std::move(in.reply), in.idleMs};
    epoll_event event{};
    event.data.fd = fd;
    if (w.reply) {
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            w.reply->sent(false);
            return;
        }
    } else {
        ::shutdown(fd, SHUT_WR);  // the reply ends with the end of the connection's data
        event.events = EPOLLIN | EPOLLRDHUP;
        if (waitOver(fd, w) || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            return;
        }
    }
    // Past the capacity the oldest goes: closed after what it sent is read, it still gets the
    // rest of its reply unless it sends more.
    while (m_waiting.size() >= size_t(m_capacity) && !m_order.empty()) {
        // Entries whose serial no longer matches are just dropped. With a capacity of 4096 and
        // 4096 waiting, one goes and the newcomer makes 4096 again; with 0 the empty order ends
        // the loop.
        const auto [serial, oldest] = m_order.front();
        m_order.pop_front();
        const auto it = m_waiting.find(oldest);
        if (it != m_waiting.end() && it->second.serial == serial) {
            if (it->second.reply)
                giveUp(oldest);
            else
                letGo(oldest);
        }
    }
    const qint64 now = lingerNowMs();
    w.deadline = now + (w.reply ? w.idleMs : waitMs);
    w.unsent = sendQueueUnsent(fd);
    w.progressAt = now;
    const auto [it, added] = m_waiting.insert_or_assign(fd, std::move(w));
    m_due.push({it->second.deadline, it->second.serial, fd});
    m_order.emplace_back(it->second.serial, fd);
    if (it->second.reply && !pump(fd, it->second, now))
        giveUp(fd);
}

void HTTPLingerPool::event(int fd, quint32 events)
{
    // A descriptor taken earlier in the same batch of events may have pushed this one out.
    const auto it = m_waiting.find(fd);
    if (it == m_waiting.end())
        return;
    Waiting& w = it->second;
    if (!w.reply) {
        if (waitOver(fd, w))
            release(fd);
        return;
    }
    // Sending: what the client sends meanwhile is dropped; its end of sending ends nothing.
    if ((events & (EPOLLIN | EPOLLRDHUP)) && !w.clientDone && waitOver(fd, w)) {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (w.dropped > w.maxBytes || error != 0) {
            giveUp(fd);
            return;
        }
        // The end of the client's data keeps a level-triggered descriptor readable for good, so
        // only EPOLLOUT stays asked for, or epoll_wait would return at once each time.
        w.clientDone = true;
        epoll_event event{};
        event.events = EPOLLOUT;
        event.data.fd = fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
    }
    // EPOLLERR and EPOLLHUP are reported unasked; the write then finds out whether the connection
    // still works. A pump that returns true may have released w.
    if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) && !pump(fd, w, lingerNowMs()))
        giveUp(fd);
}

bool HTTPLingerPool::write(int fd, Reply& reply)
{
    // The pieces from `at` on, as many as one write takes.
    std::array<iovec, 64> pieces;
    while (reply.at < reply.size) {
        size_t count = 0;
        qint64 start = 0, asked = 0;
        // With pieces of 100, 50 and 200 bytes and `at` 120, the first is passed over, the second
        // gives its last 30 bytes and the third all 200, so asked is 230. Pieces past the 64th
        // wait for the next round. The loop relies on `size` being the sum of the pieces.
        for (const QByteArray& piece : reply.pieces) {
            const qint64 end = start + piece.size();
            if (end > reply.at && count < pieces.size()) {
                const qint64 from = std::max<qint64>(reply.at - start, 0);
                pieces[count++] = {const_cast<char*>(piece.constData()) + from, size_t(piece.size() - from)};
                asked += piece.size() - from;
            }
            start = end;
        }
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = count;
        // Whatever mode the descriptor is in, a full socket gives EAGAIN instead of blocking the
        // one thread, and a closed one EPIPE instead of SIGPIPE.
        const ssize_t k = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        reply.at += k;
        if (k < asked)
            return true;  // the system has no more room now
    }
    return true;
}

bool HTTPLingerPool::pump(int fd, Waiting& w, qint64 now)
{
    Reply& reply = *w.reply;
    const qint64 before = reply.at;
    if (!write(fd, reply))
        return false;
    if (reply.at > before)
        w.progressAt = now;
    if (reply.at == reply.size)
        replied(fd, w, now);
    return true;
}

void HTTPLingerPool::replied(int fd, Waiting& w, qint64 now)
{
    // Moved out, so that an empty w.reply marks the wait for the client's end; the local one keeps
    // the callback alive while it runs.
    const std::shared_ptr<Reply> reply = std::move(w.reply);
    reply->sent(true);
    if (w.clientDone) {
        release(fd);  // the system delivers the rest; nothing more can come
        return;
    }
    ::shutdown(fd, SHUT_WR);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
    w.unsent = sendQueueUnsent(fd);
    w.progressAt = now;
    w.deadline = now + w.waitMs;
    // The deadline from the sending time stays in m_due with the same serial; timeUp checks it
    // against the new values when it comes up.
    m_due.push({w.deadline, w.serial, fd});
}

void HTTPLingerPool::giveUp(int fd)
{
    const auto it = m_waiting.find(fd);
    if (it == m_waiting.end())
        return;
    const std::shared_ptr<Reply> reply = std::move(it->second.reply);
    release(fd);
    if (reply)
        reply->sent(false);
}

bool HTTPLingerPool::waitOver(int fd, Waiting& w) const
{
    std::array<char, 16 * 1024> chunk;
    // Exactly `maxBytes` is still allowed: at 1048576, 64 full chunks of 16384 go on and one byte
    // more ends it.
    while (w.dropped <= w.maxBytes) {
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
        // Progress does not touch the entries in m_due, it is only checked here. With idleMs 10000
        // and progress at 4000, the entry due at 10000 is put back for 14000. What is put back
        // lies after `now`, so the loop ends.
        const Due due = m_due.top();
        m_due.pop();
        const auto it = m_waiting.find(due.fd);
        if (it == m_waiting.end() || it->second.serial != due.serial)
            continue;
        Waiting& w = it->second;
        if (w.reply) {
            // Sending: the client has taken none of its reply for `idleMs`.
            if (w.progressAt + w.idleMs <= now) {
                giveUp(due.fd);
                continue;
            }
            w.deadline = w.progressAt + w.idleMs;
            m_due.push({w.deadline, w.serial, due.fd});
            continue;
        }
        // A client still taking its reply waits on: closed now, its next byte would be
        // answered with a reset and the rest of its reply lost. So would what it has not yet
        // read of it, once the system holds it all: it has `waitMs` more to read it.
        const qint64 unsent = sendQueueUnsent(due.fd);
        // Progress is noticed only at these looks and dated now, so a client that stops right
        // after one look can get close to two waits.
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
        waitOver(fd, it->second);
    release(fd);
}

void HTTPLingerPool::release(int fd)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    // References and iterators to the entry end here. The number may come back through add right
    // after the close, but it stays in m_incoming until this thread is done.
    m_waiting.erase(fd);
    // The order keeps only those still waiting, and the ones after them.
    while (!m_order.empty()) {
        // Entries of closed connections behind a front that still waits stay until it goes, so
        // m_order can be longer than m_waiting.
        const auto front = m_waiting.find(m_order.front().second);
        if (front != m_waiting.end() && front->second.serial == m_order.front().first)
            break;
        m_order.pop_front();
    }
}
