// HTTPLingerPool: the HTTP server's answered connections, waiting for their clients to close.
// A connection closed while bytes its client sent lie unread is reset, and the client loses
// what it had not yet read of its reply; so once the system holds the reply whole, the
// descriptor comes here: its sending side is shut (the reply ends with the connection's
// data), and what the client still sends is read and dropped until the client closes its
// end, has sent more than `maxBytes`, or `waitMs` (given with it) have passed. At most
// `capacity` wait; one more lets the oldest go. Whatever ends the wait, what the client has
// sent up to then is read before the descriptor is closed, so a client that had its reply
// is not reset by it. One epoll descriptor (one notifier) and one timer serve the whole pool.
//
//   HTTPLingerPool pool(256, 1024 * 1024);
//   pool.add(fd, 5000);   // the descriptor is the pool's now
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

class QSocketNotifier;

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
    void readable();
    void timeUp();
    // Reads what the client has sent up to now, then closes; the next one waiting.
    Iterator letGo(Iterator it);
    // Closes; the next one waiting.
    Iterator release(Iterator it);
    void arm(qint64 deadline);

    const int m_capacity;
    const qint64 m_maxBytes;
    int m_epoll = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::deque<Waiting> m_waiting;  // oldest first
    QElapsedTimer m_clock;
    QTimer m_timer;           // at the earliest deadline, or a little before it
    qint64 m_armedFor = 0;    // the deadline m_timer is set for, while it is active
};
