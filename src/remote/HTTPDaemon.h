// HTTPDaemon: the HTTP command server's connections, on a thread of an HTTP server library
// (libmicrohttpd: epoll, HTTP/1.1 with its time-outs, limits, "100-continue" and chunked
// bodies). It reads each request and answers there what runs no command (the form page, the
// error page, refusals), asks HTTPAdmission before a command runs, and hands each command to
// the event loop (`post`) while its connection waits; `finish` brings the reply back and the
// success page goes out from here (HTTPPage). A connection
// carries one request. Ended connections wait for their client's end in an HTTPLingerPool. Connections come from the server's listener (`add`, from its thread).
//
//   HTTPDaemon daemon(settings, [](std::shared_ptr<HTTPExchange> x) { queue for the event loop }, lingering);
//   daemon.start();
//   daemon.add(fd, peer, size);        // the listener's thread
//   x->reply = ...; daemon.finish(x);  // the event loop
//   daemon.stop();                     // the event loop; commands not yet finished are let go
#pragma once

#include "remote/HTTPAdmission.h"
#include "remote/HTTPCommand.h"
#include "remote/HTTPForm.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

class HTTPLingerPool;
struct MHD_Connection;
struct MHD_Daemon;
struct MHD_Response;
struct sockaddr;

// One command between the server's thread and the event loop.
struct HTTPExchange {
    virtual ~HTTPExchange() = default;
    HTTPForm::Fields fields;
    HTTPCommandKind kind = HTTPCommandKind::Quick;
    // The event loop, as the command's turn comes: its client has closed or reset its
    // connection, so the command must not run (a read would take bytes nobody gets).
    virtual bool clientGone() const { return false; }
    // Set by the event loop before `finish`.
    HTTPCommandReply reply;
    bool failed = false;   // the command threw: the connection ends unanswered
    bool dropped = false;  // its client went before its turn: it did not run, and ends unanswered
    // Set by `stop`: nobody waits for the reply any more.
    std::atomic<bool> abandoned{false};
};

class HTTPDaemon {
public:
    struct Settings {
        quint16 port = 0;  // the listener's, for the Origin check
        int connections = 0;
        int idleSeconds = 5;
        int replyIdleSeconds = 10;
        int lingerMs = 5000;
        QByteArray version;
        // Called on the server's thread.
        std::function<QByteArray()> platform;
        std::function<QString()> pagesFolder;
        std::function<HTTPCommandKind(const QString&)> kinds;
    };
    // Called on the server's thread.
    using Post = std::function<void(std::shared_ptr<HTTPExchange>)>;

    HTTPDaemon(Settings settings, Post post, HTTPLingerPool& lingering);
    ~HTTPDaemon();
    HTTPDaemon(const HTTPDaemon&) = delete;
    HTTPDaemon& operator=(const HTTPDaemon&) = delete;

    // What the system holds of a reply at most before the client takes it.
    static constexpr int SendBufferBytes = 64 * 1024;
    // A page up to this size goes out as one copy with its head; a larger one from its
    // pieces (HTTPPage) as they are.
    static constexpr qint64 SmallPageBytes = 16 * 1024;

    bool start();
    // Drops every connection and stops the thread; exchanges not yet finished are abandoned.
    void stop();
    // Any thread: a new connection; the descriptor is the daemon's in every case.
    void add(int fd, const sockaddr* peer, unsigned size);
    // The event loop: the exchange's reply is in.
    void finish(const std::shared_ptr<HTTPExchange>& exchange);
    // Connections open now.
    int connections() const { return m_connections.load(std::memory_order_relaxed); }

    struct Exchange;
    struct Callbacks;

private:
    friend struct Callbacks;
    enum class PageKind : quint8 { Form, Success, Error };
    // The library's calls; each true to go on with the connection, false to drop it.
    bool head(MHD_Connection* c, Exchange& x, const char* method, const char* version);
    bool body(Exchange& x, QByteArrayView bytes);
    bool whole(MHD_Connection* c, Exchange& x);
    bool answerReply(MHD_Connection* c, Exchange& x);
    bool answerPage(MHD_Connection* c, PageKind kind);
    bool answerRefusal(MHD_Connection* c, HTTPAdmission::Refusal refusal);
    bool answerStatus(MHD_Connection* c, unsigned status, QByteArrayView text);
    bool queue(MHD_Connection* c, unsigned status, MHD_Response* response);
    // Holds the connection for the event loop; false when the server stops meanwhile.
    bool hold(Exchange& exchange);
    // Hands a command to the event loop; its connection is held already.
    void dispatch(Exchange& exchange);
    // Gives a held connection back to the library: answered, or dropped.
    void resume(Exchange& exchange);
    bool stopping();

    Settings m_settings;
    Post m_post;
    HTTPLingerPool& m_lingering;
    MHD_Daemon* m_daemon = nullptr;
    std::mutex m_addMutex;  // `add` beside `stop`
    bool m_stopped = false;  // guarded by m_addMutex
    std::mutex m_heldMutex;
    std::unordered_set<Exchange*> m_held;  // connections held for the event loop; guarded by m_heldMutex
    bool m_stopping = false;               // guarded by m_heldMutex
    std::atomic<int> m_connections{0};
    // The library's thread alone:
    struct State;
    std::unique_ptr<State> m_state;
};
