// RemoteListener: the listening socket both remote-control servers share. A thread of its
// own ("remote-accept") takes each connection as soon as it is made, asks the kernel whose
// it is (remotePeerAllowed: one sock_diag request), resets one of another account on this
// machine at once and hands the others to the event loop: another account's flood of
// connections is refused as fast as it comes, so it neither fills the listen queue ahead of
// the owner's connections nor costs the event loop anything.
// On the event loop each handed connection is offered to the server: `take` gets its
// descriptor, now the server's: it may answer on it directly, or make it a connected
// QTcpSocket (`socketFor`, a child of the listener), and says whether it took it. One it
// turned away (it has no room: it closes the descriptor itself) counts as refused, and a
// flood of those pauses the taking (RefusalLimiter). At most MaxWaiting connections wait to be taken; the thread accepts no
// more meanwhile and the rest wait in the system's queue. A failed listen (105 port in use,
// 107 invalid port, ...) is told as `failed(code)` from the event loop, after the caller has
// returned, and leaves the listener closed.
// A server that is itself safe to call from another thread (the HTTP server's library) has
// the thread hand each allowed connection straight to it instead (`HandOff`): no queue, no
// pass of the event loop.
//
//   auto* l = new RemoteListener([this](int fd) { if (m_client) { ::close(fd); return false; }
//                                                 adopt(m_listener->socketFor(fd)); return true; }, this);
//   connect(l, &RemoteListener::failed, this, [this](int code) { emit Error(code, text(code)); });
//   m_lastError = l->listen(QHostAddress::LocalHost, 51413);
#pragma once

#include "remote/RefusalLimiter.h"

#include <QHostAddress>
#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QTcpSocket;

class RemoteListener : public QObject {
    Q_OBJECT
public:
    // take: false when the server turned the connection away (and closed it).
    RemoteListener(std::function<bool(int fd)> take, QObject* parent = nullptr);
    // Called on the accepting thread with each allowed connection; the descriptor is the
    // callee's in every case.
    using HandOff = std::function<void(int fd, const struct sockaddr* peer, unsigned size)>;
    RemoteListener(HandOff handOff, QObject* parent = nullptr);
    ~RemoteListener() override;

    // Listens on address:port; the code of the failure (also told later by `failed`), or 0.
    // Listening again on the same address and port changes nothing.
    int listen(const QHostAddress& address, int port);
    // Stops listening; connections not yet taken are closed.
    void close();
    bool isListening() const { return m_fd >= 0; }
    // The port listened on: every handed connection's own.
    quint16 port() const { return quint16(m_port); }

    // A handed connection's descriptor as a connected QTcpSocket, a child of the listener;
    // null, the descriptor closed, when Qt does not take it.
    QTcpSocket* socketFor(int fd);

    // Connections handed to the event loop since the start (this account's, or a peer's on
    // another machine; taken or turned away), and those the thread reset at once (another
    // account's).
    qint64 handedOver() const { return m_handed.load(std::memory_order_relaxed); }
    qint64 resetAtOnce() const { return m_reset; }
    // Connections the server turned away, having no room (these pause the taking).
    const RefusalLimiter& refusals() const { return m_refusals; }

    static constexpr int MaxWaiting = 64;
    // Connections offered to the server in one pass of the event loop.
    static constexpr int TakenPerPass = 16;
    static constexpr int ListenBacklog = 1024;

signals:
    void failed(int code);

private:
    int open(const QHostAddress& address, quint16 port);
    int failLater(int code);
    // The accepting thread's loop and its takings.
    void run(int listenFd, const struct sockaddr_storage* bound);
    void acceptWaiting(int listenFd, const struct sockaddr_storage* bound);
    void wakeThread();
    void drain();

    const std::function<bool(int)> m_take;
    const HandOff m_handOff;
    RefusalLimiter m_refusals;
    QHostAddress m_address;
    int m_port = 0;
    int m_fd = -1;
    int m_wakeFd = -1;  // eventfd: stop, or room to hand over again
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<int> m_waiting;  // accepted, not yet taken (guarded by m_mutex)
    bool m_drainPosted = false;  // a drain is on its way to the event loop (guarded by m_mutex)
    std::atomic<qint64> m_handed{0};
    std::atomic<qint64> m_reset{0};
};
