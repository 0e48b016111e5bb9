// HTTPLingerPool: the HTTP server's answered connections, waiting for their clients to close.
// A connection closed while bytes its client sent lie unread is reset, and so is one that the
// client sends to after it was closed: either way the client loses what it had not yet
// received of its reply. So once the system holds a reply whole, a descriptor of its
// connection comes here: its sending side is shut (the reply ends with the connection's data)
// and it waits for the client to close its end, reading and dropping what the client still
// sends. A client keeps its place as long as it takes some of its reply in each `waitMs`
// (given with it): the wait runs from the last time fewer bytes of it were seen waiting to be
// sent (SendQueue.h), so one that has just been sent the last of it has `waitMs` to read it.
// It is let go once it closed its end, sent more than `maxBytes`, or its wait is over; at most
// `capacity` wait, one more lets go the oldest. Whatever ends a wait, what the client has sent
// until then is read before the descriptor is closed; after that the system still delivers
// the rest of a reply, unless the client sends more.
// The pool has a thread of its own ("http-linger"), one epoll descriptor and a queue of
// deadlines: a client costs a look only when it sends and when its wait is up.
//
//   HTTPLingerPool pool(4096, 1024 * 1024);
//   pool.add(fd, 5000);   // any thread; the descriptor is the pool's now
#pragma once

#include <QtGlobal>
#include <atomic>
#include <deque>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class HTTPLingerPool {
public:
    HTTPLingerPool(int capacity, qint64 maxBytes);
    ~HTTPLingerPool();  // closes those still waiting
    HTTPLingerPool(const HTTPLingerPool&) = delete;
    HTTPLingerPool& operator=(const HTTPLingerPool&) = delete;

    // Takes the descriptor of a connection whose reply the system holds whole.
    void add(int fd, int waitMs);

private:
    struct Waiting {
        quint64 serial;     // told apart from an earlier descriptor of the same number
        qint64 dropped;     // bytes the client sent after its request
        qint64 deadline;    // ms on the steady clock
        int waitMs;
        qint64 unsent;      // of the reply, not yet sent to the client, when last looked at
        qint64 progressAt;  // when the wait began, or `unsent` was last seen fewer
    };
    struct Due {
        qint64 deadline;
        quint64 serial;
        int fd;
        bool operator>(const Due& o) const { return deadline > o.deadline; }
    };
    void run();
    void take(int fd, int waitMs);
    // Whether the client is done, once what it has sent is read: it closed its end, the
    // connection failed, or it sent too much. False while it may still send.
    bool clientDone(int fd, Waiting& w) const;
    void timeUp(qint64 now);
    // Reads what the client has sent up to now, then closes.
    void letGo(int fd);
    void release(int fd);

    const int m_capacity;
    const qint64 m_maxBytes;
    int m_epoll = -1;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_incoming;  // guarded by m_mutex
    // The thread's own:
    std::unordered_map<int, Waiting> m_waiting;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
    std::deque<std::pair<quint64, int>> m_order;  // oldest first, with serials let go since
    quint64 m_serial = 0;
};
