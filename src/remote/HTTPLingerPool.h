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
// A reply may come with the rest still to send (`send`): the pool writes it as the client
// takes it, dropping what the client sends meanwhile, and gives up once the client took none
// of it for `idleMs`; the reply's `sent` says which, then the wait above begins.
// The pool has a thread of its own ("http-linger"), one epoll descriptor and a queue of
// deadlines: a client costs a look only when it sends, when it has room for more of its reply
// and when its wait is up.
//
//   HTTPLingerPool pool(4096, 1024 * 1024);
//   pool.add(fd, 5000);   // any thread; the descriptor is the pool's now
//   pool.send(fd, {pieces, size, 0, [](bool whole) { ... }}, 10000, 5000);
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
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

    // A reply still to send: its bytes, the pieces in order, `size` in all; `sent` is called
    // on the pool's thread once the system holds it whole (true) or the pool gave up.
    struct Reply {
        std::vector<QByteArray> pieces;
        qint64 size = 0;
        qint64 at = 0;  // bytes the system holds already
        std::function<void(bool whole)> sent;
    };
    // Writes as much of the reply from `at` on as the system takes now, from its pieces as
    // they are (a write as large as the socket has room for); false when the connection failed.
    static bool write(int fd, Reply& reply);

    // Takes the descriptor of a connection whose reply the system holds whole; the client may
    // send `maxBytes` more (the pool's own when -1).
    void add(int fd, int waitMs, qint64 maxBytes = -1);
    // Takes the descriptor of a connection and the rest of its reply.
    void send(int fd, Reply reply, int idleMs, int waitMs, qint64 maxBytes = -1);

private:
    struct Waiting {
        quint64 serial;     // told apart from an earlier descriptor of the same number
        qint64 dropped;     // bytes the client sent after its request
        qint64 deadline;    // ms on the steady clock
        int waitMs;
        qint64 unsent;      // of the reply, not yet sent to the client, when last looked at
        qint64 progressAt;  // when the wait began, or `unsent` was last seen fewer
        qint64 maxBytes;
        // While the rest of the reply goes out:
        std::shared_ptr<Reply> reply;
        int idleMs = 0;
        bool clientDone = false;  // it closed its sending side meanwhile
    };
    struct Incoming {
        int fd;
        int waitMs;
        qint64 maxBytes;
        std::shared_ptr<Reply> reply;
        int idleMs;
    };
    struct Due {
        qint64 deadline;
        quint64 serial;
        int fd;
        bool operator>(const Due& o) const { return deadline > o.deadline; }
    };
    void run();
    void take(Incoming in);
    // Writes what the client has room for; false once the connection is over.
    bool pump(int fd, Waiting& w, qint64 now);
    // The reply has gone whole: the wait for the client's end begins.
    void replied(int fd, Waiting& w, qint64 now);
    void giveUp(int fd);
    void event(int fd, quint32 events);
    // Reads what the client has sent; whether the wait for it is over with that: it closed its
    // end, the connection failed, or it sent too much. False while it may still send.
    bool waitOver(int fd, Waiting& w) const;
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
    std::vector<Incoming> m_incoming;  // guarded by m_mutex
    // The thread's own:
    std::unordered_map<int, Waiting> m_waiting;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
    std::deque<std::pair<quint64, int>> m_order;  // oldest first, with serials let go since
    quint64 m_serial = 0;
};
