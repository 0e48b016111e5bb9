/*
 * Plays either end of a loopback TCP connection within the test's event loop. The server and
 * client roles both pass their socket to adopt(), whose slots collect arriving bytes in m_received
 * and clear m_socket when the connection ends. The waits keep the event loop running so that these
 * slots can fire. Two free functions supply a port number and a bare listening descriptor.
 */
#include "TcpPeer.h"

#include "TestProgress.h"

#include <QSet>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::unique_ptr<TcpPeer> TcpPeer::listen()
{
    std::unique_ptr<TcpPeer> peer(new TcpPeer);
    peer->m_server = std::make_unique<QTcpServer>();
    if (!peer->m_server->listen(QHostAddress::LocalHost, 0))
        return nullptr;
    TcpPeer* raw = peer.get();
    QObject::connect(peer->m_server.get(), &QTcpServer::newConnection, peer->m_server.get(), [raw] {
        while (QTcpSocket* s = raw->m_server->nextPendingConnection()) {
            ++raw->m_clientsTaken;
            // The count goes up before this test, so clients turned away are counted too. A new
            // client is adopted only once m_socket is null again.
            if (raw->m_socket) {
                s->abort();
                s->deleteLater();
                continue;
            }
            raw->adopt(s);
        }
    });
    return peer;
}

std::unique_ptr<TcpPeer> TcpPeer::listenWithoutReading()
{
    std::unique_ptr<TcpPeer> peer = listen();
    if (peer)
        peer->m_server->pauseAccepting();
    return peer;
}

std::unique_ptr<TcpPeer> TcpPeer::connectTo(quint16 port)
{
    std::unique_ptr<TcpPeer> peer(new TcpPeer);
    auto* s = new QTcpSocket;
    peer->adopt(s);
    s->connectToHost(QHostAddress::LocalHost, port);
    return peer;
}

TcpPeer::~TcpPeer()
{
    if (m_socket) {
        m_socket->abort();
        // If abort() ended a live connection, the disconnected slot has already cleared m_socket
        // and scheduled the deletion, and this deletes null. A socket that never connected gives
        // no such signal and is deleted here.
        delete m_socket;
    }
}

void TcpPeer::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { m_received += socket->readAll(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        if (socket->isOpen())  // an aborted socket is closed already
            m_received += socket->readAll();
        if (m_socket == socket)
            m_socket = nullptr;
        // The socket is still emitting its signal here, so it can't be deleted directly.
        socket->deleteLater();
    });
}

quint16 TcpPeer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool TcpPeer::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpPeer::markerIsTheFirstClient()
{
    auto marker = TcpPeer::connectTo(port());
    if (!marker->waitForConnection())
        return false;
    marker->send("M");
    // The second condition ends the wait early when the marker is turned away because another
    // client holds the connection.
    if (!QTest::qWaitFor([&] { return m_received.contains('M') || !marker->isConnected(); }, 5000))
        return false;
    // Both parts are needed: a client that came and left without sending makes the count 2, and
    // one that sent "x" would leave "xM".
    return m_clientsTaken == 1 && m_received == "M";
}

bool TcpPeer::waitForConnection(int timeoutMs)
{
    return QTest::qWaitFor([this] { return isConnected(); }, timeoutMs);
}

// This is true at once for a client that is still connecting, since only the connected state
// counts as connected.
bool TcpPeer::waitForDisconnect(int timeoutMs)
{
    return QTest::qWaitFor([this] { return !isConnected(); }, timeoutMs);
}

bool TcpPeer::waitForClosed(int timeoutMs)
{
    // A refused connect emits no disconnected signal, so m_socket stays set and its state has to
    // be checked as well.
    return QTest::qWaitFor([this] { return !m_socket || m_socket->state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

bool TcpPeer::waitForBytes(qsizetype count, int stallMs)
{
    return waitOnProgress([this, count] { return m_received.size() >= count; }, [this] { return m_received.size(); },
                          stallMs);
}

QByteArray TcpPeer::take()
{
    // The swap leaves m_received empty, so the next waitForBytes() counts from zero.
    QByteArray out;
    std::swap(out, m_received);
    return out;
}

void TcpPeer::send(const QByteArray& bytes)
{
    if (m_socket) {
        m_socket->write(bytes);
        m_socket->flush();
    }
}

void TcpPeer::closeConnection()
{
    if (m_socket) {
        m_socket->disconnectFromHost();
        // disconnectFromHost() can finish at once and run the disconnected slot, which clears
        // m_socket, so the pointer is tested again.
        if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(1000);
    }
}

void TcpPeer::stopListening()
{
    if (m_server)
        m_server->close();
}

quint16 freeLocalPort()
{
    // The system may hand out the port it just freed again: two calls in a row (one port for
    // each of two servers) must not get the same one.
    static QSet<quint16> given;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The probe is destroyed at the end of each round, which frees the port for the caller's
        // server. If the system offers 40001 and an earlier call gave it, the loop asks again, up
        // to 100 times, and then returns 0.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = probe.serverPort();
        if (!given.contains(port)) {
            given.insert(port);
            return port;
        }
    }
    return 0;
}

// The buffer size is set before listen() because accepted sockets inherit it and the window scale
// is settled in the handshake. On failure `port` keeps its old value.
int listenWithFixedReceiveBuffer(int bytes, quint16& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}
