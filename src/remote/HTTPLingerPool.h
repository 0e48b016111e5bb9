// HTTPLingerPool: the HTTP server's answered connections, waiting for their clients to close.
// A connection closed while bytes its client sent lie unread is reset, and so is one that
// the client sends to after it was closed: either way the client loses what it had not yet
// received of its reply. So once the system holds the reply whole, the descriptor comes
// here: its sending side is shut (the reply ends with the connection's data) and it waits
// for the client to close its end. A client keeps its place as long as it takes some of its
// reply in each `waitMs` (given with it): the wait runs from the last time fewer bytes of it
// were seen waiting to be sent (SendQueue.h), so one that has just been sent the last of it
// has `waitMs` to read it. One that had its whole reply at once waits `waitMs` for the end.
// The pool looks at its clients only when it takes another and when a wait's time is up, so
// a client's end costs the event loop no wake-up of its own: it then reads and drops what
// each has sent, and lets go those that have closed their end or sent more than `maxBytes`
// in all. At most `capacity` wait; one more lets go the oldest that has its whole reply, and
// only when every one is still taking its reply, the one that took some of it least
// recently (the oldest of those alike). Whatever ends a wait,
// what the client has sent until then is read before the descriptor is closed, so a client
// that had its reply is not reset by it. One epoll descriptor (it says whose bytes have
// come) and one timer serve the whole pool.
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
        qint64 dropped;     // bytes the client sent after its request
        qint64 deadline;    // on m_clock
        int waitMs;
        qint64 unsent;      // of the reply, not yet sent to the client, when last looked at
        qint64 progressAt;  // on m_clock: when the wait began, or `unsent` was last seen fewer
    };
    using Iterator = std::deque<Waiting>::iterator;
    // Reads what the clients have sent (epoll says whose); lets go those that have closed
    // their end or sent more than m_maxBytes.
    void readClients();
    void timeUp();
    // Whether the client's system holds the whole reply; notes when the client was last seen
    // taking some (the bytes not yet sent fewer: it read and made room).
    bool delivered(Waiting& w, qint64 now);
    // The one to let go for a newcomer: the oldest whose reply is delivered, else the one that
    // took some of it least recently.
    Iterator evictable();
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
