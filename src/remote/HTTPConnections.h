// HTTPConnections: the HTTP command server's connections, each owned by one thread ("http")
// from the listener's hand-over to its close. One epoll descriptor reports only the
// connections that are ready; each request is read by its own HTTPRequestReader, each byte
// once, and judged as it comes (HTTPAdmission's bounds, the access check, the method). What
// runs no command is answered here (the form page, the error page, refusals); a command goes
// to the event loop whole and checked (`post`) while its connection waits, and comes back
// with its reply (`finish`), which reaches only the connection it came from. A page is
// written from its pieces as the client takes it ("HTTP/1.1 200 OK", its Content-Length and
// nothing more). Once the whole reply is with the system, the connection's sending side is
// shut and it waits for the client's end, reading and dropping what the client still sends,
// so the client never loses the end of its reply to a reset.
// Every connection held counts against one bound (`Settings::connections`); nearing it, the
// oldest of those that wait only for their client's end, and then of the pages refused for
// want of a turn (answered early), are let go, so a newcomer finds room; past it a newcomer
// is answered 503 at once.
//
//   HTTPConnections http(settings, [](std::shared_ptr<HTTPExchange> x) { queue for the event loop });
//   http.start();
//   http.add(fd, peer, size);          // the listener's thread
//   x->reply = ...; HTTPConnections::finish(x);   // the event loop
//   http.stop();                       // the event loop; commands not yet finished are let go
#pragma once

#include "remote/HTTPAdmission.h"
#include "remote/HTTPCommand.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sockaddr;

// One command between the server's thread and the event loop.
struct HTTPExchange {
    QString command;
    qint64 windowId = 0;  // the number the WINID field begins with
    QByteArray data;
    HTTPCommandKind kind = HTTPCommandKind::Quick;
    // The event loop, as the command's turn comes: its client is known gone (its connection
    // reset, or failed) or its server stopped, so the command must not run (a read would
    // take bytes nobody gets). A client that only ended its sending side is answered.
    bool clientGone() const;
    // Set by the event loop before `finish`.
    HTTPCommandReply reply;
    bool failed = false;   // the command threw: the connection ends unanswered
    bool dropped = false;  // its client went before its turn: it did not run

    struct Link;
    std::shared_ptr<Link> link;  // to the server that took it, cut when that one stops
    int fd = -1;                 // its connection's, open while the exchange is out
    void* connection = nullptr;  // the server thread's
};

class HTTPConnections {
public:
    struct Settings {
        quint16 port = 0;  // the listener's, for the Origin check
        int connections = 64;
        int requestMs = HTTPAdmission::RequestSeconds * 1000;
        int idleMs = HTTPAdmission::IdleSeconds * 1000;
        int replyIdleMs = HTTPAdmission::ReplyIdleSeconds * 1000;
        int lingerMs = 5000;
        int busyAnswerMs = HTTPAdmission::BusyPageAnswerMs;
        QByteArray version;
        // Called on the server's thread.
        std::function<QByteArray()> platform;
        std::function<QString()> pagesFolder;
        std::function<HTTPCommandKind(const QString&)> kinds;
    };
    // Called on the server's thread.
    using Post = std::function<void(std::shared_ptr<HTTPExchange>)>;

    HTTPConnections(Settings settings, Post post);
    ~HTTPConnections();
    HTTPConnections(const HTTPConnections&) = delete;
    HTTPConnections& operator=(const HTTPConnections&) = delete;

    // What the system holds of a reply at most before the client takes it.
    static constexpr int SendBufferBytes = 64 * 1024;
    // What a client may send after its request while its reply goes out or waits for its end.
    static constexpr qint64 LingerBytes = HTTPAdmission::MaxRequestBytes;

    bool start();
    // Closes every connection and stops the thread; exchanges not yet finished are let go.
    void stop();
    // Any thread: a new connection; the descriptor is this object's in every case.
    void add(int fd, const sockaddr* peer, unsigned size);
    // The event loop: the exchange's reply is in; it goes to the connection it came from, if
    // that one's server still runs.
    static void finish(const std::shared_ptr<HTTPExchange>& exchange);
    // Connections held now (descriptors).
    int open() const { return m_open.load(std::memory_order_relaxed); }

    struct Connection;
    class Loop;

private:
    Settings m_settings;
    Post m_post;
    std::shared_ptr<HTTPExchange::Link> m_link;
    std::atomic<int> m_open{0};
    std::atomic<bool> m_stopped{false};
    int m_epoll = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    std::vector<int> m_incoming;                             // guarded by m_mutex
    std::vector<std::shared_ptr<HTTPExchange>> m_finished;   // guarded by m_mutex
    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
};
