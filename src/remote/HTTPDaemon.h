// HTTPDaemon: the HTTP command server's connections, on a thread of an HTTP server library
// (libmicrohttpd: its poll loop, HTTP/1.1 with its time-outs, "100-continue" and chunked bodies).
// Connections come from the server's listener (`add`, from its thread) through HTTPArrivals,
// which hands the library only those whose head is whole and never more than its limit. It
// reads each request and answers there what runs no command (the form page, the error page,
// refusals), asks HTTPAdmission before a command runs, and hands each command to the event
// loop (`post`) while its connection waits; `finish` brings the reply back. A page is written
// by the server itself ("HTTP/1.1 200 OK", its Content-Length and nothing more) from its
// pieces as they are (HTTPPage), in writes as large as the system takes: what it takes at once
// from here, the rest by the HTTPLingerPool as the client takes it, the connection held
// meanwhile. A connection carries one request. Ended connections wait for their client's end
// in the HTTPLingerPool.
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
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class HTTPArrivals;
class HTTPLingerPool;
class HTTPPage;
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
        int requestSeconds = HTTPAdmission::RequestSeconds;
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

    bool start();
    // Drops every connection and stops the thread; exchanges not yet finished are abandoned.
    void stop();
    // Any thread: a new connection; the descriptor is the daemon's in every case.
    void add(int fd, const sockaddr* peer, unsigned size);
    // The event loop: the exchange's reply is in.
    void finish(const std::shared_ptr<HTTPExchange>& exchange);
    // Connections open now.
    int connections() const;

    struct Exchange;
    struct Callbacks;

private:
    friend struct Callbacks;
    enum class PageKind : quint8 { Form, Success, Error };
    // The library's calls; each true to go on with the connection, false to drop it.
    bool head(MHD_Connection* c, Exchange& x, const char* method, const char* version);
    bool body(MHD_Connection* c, Exchange& x, QByteArrayView bytes);
    bool whole(MHD_Connection* c, Exchange& x);
    bool answerReply(MHD_Connection* c, Exchange& x);
    bool answerPage(MHD_Connection* c, Exchange& x, PageKind kind);
    // Writes the page; the rest goes from the pool, the connection held meanwhile.
    bool sendPage(MHD_Connection* c, Exchange& x, const HTTPPage& page);
    // A refusal decided while the body comes: written at once, the rest of the body dropped.
    bool refuseNow(MHD_Connection* c, HTTPAdmission::Refusal refusal);
    bool answerRefusal(MHD_Connection* c, HTTPAdmission::Refusal refusal);
    bool answerStatus(MHD_Connection* c, unsigned status, QByteArrayView text);
    bool queue(MHD_Connection* c, unsigned status, MHD_Response* response);
    // Holds the connection for the event loop (a busy one until its 503 is due); false when
    // the server stops meanwhile.
    bool hold(Exchange& exchange);
    // Holds a page refused for want of a turn until its 503 is due.
    bool holdBusy(Exchange& exchange);
    // The paced refusals' thread: answers each once it is due.
    void answerBusyWhenDue();
    // Hands a command to the event loop; its connection is held already.
    void dispatch(Exchange& exchange);
    // Gives a held connection back to the library: to answer, or done.
    void resume(quint64 id, bool answer);
    void resumeHeld(quint64 id, bool answer);  // m_heldMutex held
    bool stopping();

    Settings m_settings;
    Post m_post;
    HTTPLingerPool& m_lingering;
    MHD_Daemon* m_daemon = nullptr;
    std::mutex m_addMutex;  // `add` beside `stop`
    bool m_stopped = false;  // guarded by m_addMutex
    std::mutex m_heldMutex;
    std::unordered_map<quint64, Exchange*> m_held;  // connections held, by id; guarded by m_heldMutex
    bool m_stopping = false;               // guarded by m_heldMutex
    // Refused pages held until their 503 is due, in the order they came; guarded by m_heldMutex.
    std::deque<std::pair<std::chrono::steady_clock::time_point, quint64>> m_busy;
    std::condition_variable m_busyDue;
    std::thread m_busyThread;
    std::atomic<int> m_connections{0};
    std::unique_ptr<HTTPArrivals> m_arrivals;
    // The pool's way back to this daemon while it lives.
    struct Link;
    std::shared_ptr<Link> m_link;
    // The library's thread alone:
    struct State;
    std::unique_ptr<State> m_state;
};
