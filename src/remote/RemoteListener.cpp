#include "remote/RemoteListener.h"

#include "connection/DataConnection.h"
#include "platform/WakeFd.h"
#include "remote/RemotePeerCheck.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Accepted connections take this from the listening socket: closed, they end with a reset,
// so a refused client learns at once and neither end keeps the connection. One handed on
// has it taken off again, to end as usual.
void listenerSetReset(int fd, bool on)
{
    const linger l{on ? 1 : 0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

int listenerErrorCode(int error)
{
    QAbstractSocket::SocketError e = QAbstractSocket::UnknownSocketError;
    switch (error) {
    case EADDRINUSE: e = QAbstractSocket::AddressInUseError; break;
    case EACCES:
    case EPERM: e = QAbstractSocket::SocketAccessError; break;
    case EADDRNOTAVAIL: e = QAbstractSocket::SocketAddressNotAvailableError; break;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: e = QAbstractSocket::SocketResourceError; break;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT: e = QAbstractSocket::UnsupportedSocketOperationError; break;
    default: break;
    }
    return DataConnection::socketErrorCode(e);
}

// An address to bind: IPv4 ones as such; "any" as IPv6 taking IPv4 too (mapped), or IPv4
// alone where the system has no IPv6.
struct BindAddress {
    sockaddr_storage address{};
    socklen_t size = 0;
    int v6only = -1;  // -1: not IPv6
};

BindAddress listenerBindAddress(const QHostAddress& address, quint16 port, bool v6)
{
    BindAddress b;
    const bool any = address == QHostAddress(QHostAddress::Any);
    if (!v6 || (!any && address.protocol() == QAbstractSocket::IPv4Protocol)) {
        auto* a = reinterpret_cast<sockaddr_in*>(&b.address);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(any ? INADDR_ANY : address.toIPv4Address());
        b.size = sizeof *a;
        return b;
    }
    auto* a = reinterpret_cast<sockaddr_in6*>(&b.address);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = any ? Q_IPV6ADDR{} : address.toIPv6Address();
    std::memcpy(a->sin6_addr.s6_addr, bytes.c, 16);
    a->sin6_scope_id = address.scopeId().toUInt();
    b.size = sizeof *a;
    b.v6only = address == QHostAddress(QHostAddress::AnyIPv6) ? 1 : 0;
    return b;
}

bool listenerEnd(const sockaddr_storage& a, QHostAddress& address, quint16& port)
{
    if (a.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    else if (a.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    else
        return false;
    address.setAddress(reinterpret_cast<const sockaddr*>(&a));
    return true;
}

// Whether the accepted connection may go on to the server: this account's, or a peer's on
// another machine. `bound` is the listening address when it is one address (so the
// connection's own end), or null.
bool listenerAllows(int fd, const sockaddr_storage& peer, const sockaddr_storage* bound)
{
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (bound)
        local = *bound;
    else if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    QHostAddress localAddress, peerAddress;
    quint16 localPort = 0, peerPort = 0;
    return listenerEnd(local, localAddress, localPort) && listenerEnd(peer, peerAddress, peerPort)
           && remotePeerAllowed(localAddress, localPort, peerAddress, peerPort);
}

} // namespace

RemoteListener::RemoteListener(std::function<bool(int)> take, QObject* parent)
    : QObject(parent), m_take(std::move(take)), m_refusals([this] { drain(); })
{
}

RemoteListener::RemoteListener(HandOff handOff, QObject* parent)
    : QObject(parent), m_handOff(std::move(handOff)), m_refusals([] {})
{
}

RemoteListener::~RemoteListener()
{
    close();
}

int RemoteListener::failLater(int code)
{
    // As the system's own socket does, a failed listen is told from the event loop.
    QTimer::singleShot(0, this, [this, code] { emit failed(code); });
    return code;
}

int RemoteListener::listen(const QHostAddress& address, int port)
{
    if (port < 1 || port > 65535) {
        close();
        return failLater(107);
    }
    if (isListening() && m_port == port && m_address == address)
        return 0;
    close();
    // A failed listen is not tried again: the same port fails the same way.
    if (const int code = open(address, quint16(port)); code != 0)
        return failLater(code);
    m_address = address;
    m_port = port;
    return 0;
}

int RemoteListener::open(const QHostAddress& address, quint16 port)
{
    BindAddress bind = listenerBindAddress(address, port, true);
    int fd = ::socket(bind.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && errno == EAFNOSUPPORT && address == QHostAddress(QHostAddress::Any)) {
        bind = listenerBindAddress(address, port, false);
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0)
        return listenerErrorCode(errno);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind.v6only >= 0)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &bind.v6only, sizeof bind.v6only);
    listenerSetReset(fd, true);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bind.address), bind.size) != 0 || ::listen(fd, ListenBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        return listenerErrorCode(error);
    }
    // Bound to one address, that is every connection's own end (the port as bound).
    std::optional<sockaddr_storage> bound;
    if (address != QHostAddress(QHostAddress::Any) && address != QHostAddress(QHostAddress::AnyIPv6)
        && address != QHostAddress(QHostAddress::AnyIPv4))
        bound = bind.address;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd >= 0) {
        try {
            m_stop = false;
            m_thread = std::thread([this, fd, bound] { run(fd, bound ? &*bound : nullptr); });
        } catch (const std::system_error&) {
        }
    }
    if (!m_thread.joinable()) {
        ::close(fd);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        m_wakeFd = -1;
        return listenerErrorCode(ENOMEM);
    }
    m_fd = fd;
    return 0;
}

void RemoteListener::close()
{
    if (m_thread.joinable()) {
        m_stop = true;
        wakeThread();
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    std::lock_guard lock(m_mutex);
    for (const int fd : m_waiting)
        ::close(fd);
    m_waiting.clear();
    m_drainPosted = false;
}

void RemoteListener::wakeThread()
{
    signalWakeFd(m_wakeFd);
}

void RemoteListener::run(int listenFd, const sockaddr_storage* bound)
{
    ::pthread_setname_np(::pthread_self(), "remote-accept");
    for (;;) {
        bool room = true;
        if (!m_handOff) {
            std::lock_guard lock(m_mutex);
            room = m_waiting.size() < MaxWaiting;
        }
        pollfd p[2] = {{m_wakeFd, POLLIN, 0}, {room ? listenFd : -1, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));  // not spinning on a failure
            continue;
        }
        if (p[0].revents & POLLIN)
            drainWakeFd(m_wakeFd);
        if (m_stop)
            return;
        if (p[1].revents & POLLIN)
            acceptWaiting(listenFd, bound);
    }
}

void RemoteListener::acceptWaiting(int listenFd, const sockaddr_storage* bound)
{
    while (!m_stop) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // No descriptor to take it with: the connections wait in the system's queue.
                pollfd w{m_wakeFd, POLLIN, 0};
                ::poll(&w, 1, 100);
            }
            return;
        }
        if (!listenerAllows(fd, peer, bound)) {
            ::close(fd);  // reset
            m_reset.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        listenerSetReset(fd, false);
        if (m_handOff) {
            m_handed.fetch_add(1, std::memory_order_relaxed);
            m_handOff(fd, reinterpret_cast<const sockaddr*>(&peer), size);
            continue;
        }
        bool post = false;
        bool full = false;
        {
            std::lock_guard lock(m_mutex);
            m_waiting.push_back(fd);
            post = !m_drainPosted;
            m_drainPosted = true;
            full = m_waiting.size() >= MaxWaiting;
        }
        if (post)
            QMetaObject::invokeMethod(this, &RemoteListener::drain, Qt::QueuedConnection);
        if (full)
            return;
    }
}

void RemoteListener::drain()
{
    QPointer<RemoteListener> self(this);
    {
        // One that comes from now on (also while the server takes one, whose answer may run
        // a nested event loop) has one drain posted for it: never one a connection taken,
        // which would make each pass of the event loop take more than the last while
        // clients keep coming, and nothing else run.
        std::lock_guard lock(m_mutex);
        m_drainPosted = false;
    }
    for (int taken = 0; !m_refusals.paused(); ++taken) {
        int fd = -1;
        bool postLater = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty())
                return;
            if (taken == TakenPerPass) {
                // A server may answer a connection as it takes it: the rest wait for a later
                // pass, after the event loop's other work.
                postLater = !std::exchange(m_drainPosted, true);
            } else {
                if (m_waiting.size() == MaxWaiting)
                    wakeThread();  // room again
                fd = m_waiting.front();
                m_waiting.pop_front();
            }
        }
        if (fd < 0) {
            if (postLater)
                QMetaObject::invokeMethod(this, &RemoteListener::drain, Qt::QueuedConnection);
            return;
        }
        const qint64 started = RefusalLimiter::now();
        m_handed.fetch_add(1, std::memory_order_relaxed);
        const bool accepted = m_take(fd);
        if (!self)
            return;
        if (!accepted)
            m_refusals.refused(started);
    }
}

QTcpSocket* RemoteListener::socketFor(int fd)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return nullptr;
    }
    return socket;
}
