// HTTPLingerPool: the HTTP server's answered connections, waiting for their clients to close.
// A connection closed while bytes its client sent lie unread is reset, and the client loses
// what it had not yet read of its reply; so once the system holds the reply whole, the
// descriptor comes here: its sending side is shut (the reply ends with the connection's
// data) and it waits for the client to close its end, for at most `waitMs` (given with it).
// The pool looks at its clients only when it takes another and when a wait's time is up, so
// a client's end costs the event loop no wake-up of its own: it then reads and drops what
// each has sent, and lets go those that have closed their end or sent more than `maxBytes`
// in all. At most `capacity` wait; one more lets the oldest go. Whatever ends a wait, what
// the client has sent until then is read before the descriptor is closed, so a client that
// had its reply is not reset by it. One epoll descriptor (it says whose bytes have come) and
// one timer serve the whole pool.
//
//   HTTPLingerPool pool(256, 1024 * 1024);
//   pool.add(fd, 5000);   // the descriptor is the pool's now
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>

class HTTPLingerPool : public QObject {
    Q_OBJECT
public:
    HTTPLingerPool(int capacity, qint64 maxBytes, QObject* parent = nullptr);
    ~HTTPLingerPool() override;  // closes those still waiting

    // Takes the descriptor of a connection whose reply the system holds whole; closes it at
    // once when its client has closed already.
    void add(int fd, int waitMs);

private:
    struct Waiting {
        int fd;
        qint64 dropped;   // bytes the client sent after its request
        qint64 deadline;  // on m_clock
    };
    using Iterator = std::deque<Waiting>::iterator;
    // Reads what the clients have sent (epoll says whose); lets go those that have closed
    // their end or sent more than m_maxBytes.
    void readClients();
    void timeUp();
    // Reads what the client has sent up to now, then closes; the next one waiting.
    Iterator letGo(Iterator it);
    // Closes; the next one waiting.
    Iterator release(Iterator it);
    void arm(qint64 deadline);

    const int m_capacity;
    const qint64 m_maxBytes;
    int m_epoll = -1;
    std::deque<Waiting> m_waiting;  // oldest first
    QElapsedTimer m_clock;
    QTimer m_timer;           // at the earliest deadline, or a little before it
    qint64 m_armedFor = 0;    // the deadline m_timer is set for, while it is active
};
