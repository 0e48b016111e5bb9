// HTTPArrivals: the HTTP command server's connections from their connect until their
// request's head is whole, and their count until the server's library closes them. A thread
// of its own ("http-arrivals") looks at each head as it comes, without taking it from the
// system (the library reads it later), and only a whole, sound head goes on to the library
// (`Ready`): a head refused by HTTPAdmission::checkHead is answered here, as is a connection
// past the limit, at once, without being read. So the library never holds more connections
// than it was given room for, and none that trickles its head. A request not whole
// `requestMs` after its connect (head or body) is closed, as is one whose head sends
// nothing for `idleMs`. Answered connections wait for their clients' end in the
// HTTPLingerPool.
//
//   HTTPArrivals arrivals({connections, 10000, 5000, 5000}, [](int fd, const sockaddr* peer, unsigned size) {
//       return give it to the library; }, lingering);
//   arrivals.start();
//   arrivals.add(fd, peer, size);   // the listener's thread
//   arrivals.whole(fd);             // the library's thread: its deadline no longer applies
//   arrivals.closed(fd);            // the library closed it
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unordered_map>
#include <vector>

class HTTPLingerPool;

class HTTPArrivals {
public:
    struct Settings {
        int connections = 64;
        int requestMs = 10000;
        int idleMs = 5000;
        int lingerMs = 5000;
    };
    // Called on this thread with a connection whose head is whole; false when it was not
    // taken (the descriptor is the callee's in every case).
    using Ready = std::function<bool(int fd, const sockaddr* peer, unsigned size)>;

    HTTPArrivals(Settings settings, Ready ready, HTTPLingerPool& lingering);
    ~HTTPArrivals();
    HTTPArrivals(const HTTPArrivals&) = delete;
    HTTPArrivals& operator=(const HTTPArrivals&) = delete;

    bool start();
    // Closes the connections whose head has not come; those handed on are the library's.
    void stop();
    // Any thread: a new connection; the descriptor is this class's in every case.
    void add(int fd, const sockaddr* peer, unsigned size);
    // A handed connection's request is whole: its deadline is over.
    void whole(int fd);
    // The library closes a handed connection (before its descriptor is closed).
    void closed(int fd);
    // Connections open: here, or handed and not yet closed.
    int open() const { return m_open.load(std::memory_order_relaxed); }

    // A refusal as the server writes it itself: status line, Content-Type, Content-Length,
    // "Connection: close", and the text.
    static QByteArray refusal(int status, QByteArrayView text);

private:
    struct Pending {
        int fd;
        sockaddr_storage peer;
        unsigned size;
    };
    struct Arrival {
        unsigned long long serial;
        sockaddr_storage peer;
        unsigned size;
        long long lastByteAt;
        long long seen;  // bytes of the head seen so far
    };
    struct Due {
        long long at;
        int fd;
        unsigned long long serial;
    };
    void run();
    void take(Pending pending, long long now);
    void look(int fd, unsigned events, long long now);
    void sweep(long long now);
    // Ends a connection whose head has not come whole, unanswered.
    void drop(int fd);
    void refuse(int fd, int status, long long dropBytes);
    void hand(int fd);
    void forget(int fd);

    const Settings m_settings;
    const Ready m_ready;
    HTTPLingerPool& m_lingering;
    int m_epoll = -1;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_open{0};
    std::mutex m_mutex;
    std::vector<Pending> m_incoming;                            // guarded by m_mutex
    std::unordered_map<int, unsigned long long> m_handed;      // guarded by m_mutex
    // The thread's own:
    std::unordered_map<int, Arrival> m_heads;
    std::deque<Due> m_due;  // in the order of their connects, so of their deadlines
    unsigned long long m_serial = 0;
};
