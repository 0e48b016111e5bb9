#include "remote/Remote_Socket.h"

#include "connection/DataConnection.h"
#include "platform/CoopTask.h"
#include "remote/OPCodes.h"
#include "remote/RemoteListener.h"

#include <QTcpSocket>
#include <array>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What Qt reads ahead of the assembler; while packets are held the peer is slowed by TCP.
constexpr qint64 kRemoteReadBuffer = 256 * 1024;
// How long a client that is closed with replies still unsent has to take them.
constexpr int kCloseGraceMs = 5000;

struct RemoteErrorText {
    int code;
    const char* text;
};

constexpr std::array<RemoteErrorText, 12> kRemoteErrorTexts{{
    {0, "No Error"},
    {1, "Download file could not be created"},
    {100, "Error opening Driver"},
    {101, "Error Opening Connection"},
    {102, "Conn. closed remotely"},
    {103, "Domain of Address not found"},
    {104, "Connection dropped"},
    {105, "Port already in use"},
    {106, "Invalid state"},
    {107, "Invalid Port"},
    {108, "Out of memory"},
}};

} // namespace

Remote_Socket::Remote_Socket(QObject* parent)
    : QObject(parent), m_listener(new RemoteListener(
                           [this](int fd) {
                               if (!hasRoom()) {
                                   ::close(fd);  // this account's own client: closed, not reset
                                   return false;
                               }
                               if (QTcpSocket* socket = m_listener->socketFor(fd)) {
                                   adopt(socket);
                                   emit connectionChanged(true);
                               }
                               return true;
                           },
                           this))
{
    m_packetTimer.setSingleShot(true);
    m_packetTimer.setInterval(1000);
    connect(&m_packetTimer, &QTimer::timeout, this, &Remote_Socket::PacketTimerActionEvent);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_isServer && m_client && !m_held)
            endClient();
    });
    connect(m_listener, &RemoteListener::failed, this, [this](int code) { emit Error(code, GetSocketError(code)); });
}

Remote_Socket::~Remote_Socket()
{
    if (m_client)
        m_client->disconnect(this);
}

QString Remote_Socket::GetSocketError(int code)
{
    for (const RemoteErrorText& e : kRemoteErrorTexts)
        if (e.code == code && e.text)
            return QString::fromLatin1(e.text);
    return QStringLiteral("Unknown Network Error %1").arg(code);
}

bool Remote_Socket::IsConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

bool Remote_Socket::IsListening() const
{
    return m_listener->isListening();
}

void Remote_Socket::fail(int code)
{
    m_lastError = code;
    emit Error(code, GetSocketError(code));
}

void Remote_Socket::Listen()
{
    m_isServer = true;
    m_lastError = m_listener->listen(m_address, m_port);
}

void Remote_Socket::Connect()
{
    m_isServer = false;
    m_lastRemotePort = m_port;
    dropClient(false);
    auto* socket = new QTcpSocket(this);
    adopt(socket);
    socket->connectToHost(m_address, quint16(qBound(0, m_port, 65535)));
}

void Remote_Socket::Close()
{
    m_listener->close();
    dropClient(false);
}

void Remote_Socket::Disconnect()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void Remote_Socket::Poll()
{
    if (m_client && m_client->bytesAvailable() > 0)
        onReadyRead();
}

bool Remote_Socket::hasRoom()
{
    // A client that closed its end, with nothing left unread, has gone even while the news
    // is still on its way through the event loop: a client that reconnects at once after
    // closing is not turned away by its own last connection.
    if (m_client && clientHasClosed())
        onClientDisconnected();
    return !m_client;
}

bool Remote_Socket::clientHasClosed() const
{
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        return true;
    if (m_client->state() != QAbstractSocket::ConnectedState || m_client->bytesAvailable() > 0)
        return false;
    char byte;
    const ssize_t n = ::recv(int(m_client->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void Remote_Socket::adopt(QTcpSocket* socket)
{
    m_client = socket;
    ++m_connectionSerial;
    m_assembler.reset();
    m_packetTimer.stop();
    m_receivedPacket.reset();
    m_backlogged = false;
    socket->setReadBufferSize(kRemoteReadBuffer);
    // Each reply goes out as it is written (see Write): without this, a reply right behind
    // another would wait for the client's acknowledgement of the first.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &Remote_Socket::onReadyRead);
    connect(socket, &QIODevice::bytesWritten, this, &Remote_Socket::onBytesWritten);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { onClientError(e); });
    connect(socket, &QAbstractSocket::disconnected, this, &Remote_Socket::onClientDisconnected);
    if (!m_isServer)
        connect(socket, &QAbstractSocket::connected, this, [this] { emit connectionChanged(true); });
    updateTimers();
}

void Remote_Socket::dropClient(bool announce, bool sendReplies)
{
    m_packetTimer.stop();
    m_idleTimer.stop();
    m_assembler.reset();
    m_backlogged = false;
    if (!m_client)
        return;
    QTcpSocket* socket = m_client;
    m_client = nullptr;
    socket->disconnect(this);
    if (sendReplies && socket->state() == QAbstractSocket::ConnectedState) {
        // The replies written so far still go out, nothing more is read; a peer that does
        // not take them is cut off.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kCloseGraceMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    } else {
        socket->abort();
        socket->deleteLater();
    }
    ++m_connectionSerial;
    if (announce)
        emit connectionChanged(false);
}

void Remote_Socket::endClient()
{
    dropClient(true, true);
    if (m_isServer && KeepListeningOnError) {
        m_lastError = 0;
        emit Error(0, GetSocketError(0));
    }
}

void Remote_Socket::onClientError(int qtError)
{
    if (m_isServer) {
        // A server's client going, by a close or a reset, is no failure of the server: it
        // goes on listening; the disconnected signal follows (or is stood in for here).
        if (m_client && m_client->state() == QAbstractSocket::UnconnectedState)
            onClientDisconnected();
        return;
    }
    const bool wasConnected = m_client && m_client->state() != QAbstractSocket::UnconnectedState;
    dropClient(wasConnected);
    fail(DataConnection::socketErrorCode(qtError));
}

void Remote_Socket::onClientDisconnected()
{
    if (!m_client)
        return;
    dropClient(true);
    if (m_isServer && KeepListeningOnError) {
        m_lastError = 0;  // listening again clears the code
        emit Error(0, GetSocketError(0));
    }
}

bool Remote_Socket::repliesBacklogged() const
{
    return m_client && m_client->bytesToWrite() > MaxPendingReplyBytes;
}

void Remote_Socket::onReadyRead()
{
    if (!m_client)
        return;
    emit DataAvailable();
    if (m_client)
        readPackets();
}

void Remote_Socket::readPackets()
{
    // Bytes are read only once the packets already there are raised, so a client that is
    // held back leaves its requests with TCP, not in the assembler.
    QPointer<Remote_Socket> self(this);
    while (processPackets()) {
        if (!self || !m_client || m_client->bytesAvailable() <= 0)
            return;
        m_assembler.append(m_client->readAll());
    }
}

bool Remote_Socket::processPackets()
{
    QPointer<Remote_Socket> self(this);
    const quint64 connection = m_connectionSerial;
    for (;;) {
        if (m_held || !m_client)
            break;
        // A client that sends faster than it reads waits, unread, until its replies go out.
        if (repliesBacklogged()) {
            m_backlogged = true;
            break;
        }
        std::optional<Remote_Packet> packet = m_assembler.takePacket();
        if (!packet) {
            // Bytes of another protocol where a packet should begin, such as a web page's
            // request, are never read on as packets.
            if (m_isServer && m_assembler.rejected()) {
                endClient();
                return false;
            }
            updateTimers();
            return true;
        }
        m_packetTimer.stop();
        if (m_isServer && IdleTimeout > 0)
            m_idleTimer.start(IdleTimeout);
        m_receivedPacket = *packet;
        emit PacketAvailable(*packet);
        if (!self || connection != m_connectionSerial)
            return false;
    }
    updateTimers();
    return false;
}

void Remote_Socket::onBytesWritten()
{
    // Only complete requests count as the client's activity: a reply it takes, such as the
    // time-out answer to a lone start byte, does not keep its place.
    if (!m_backlogged || repliesBacklogged())
        return;
    m_backlogged = false;
    resumeLater();
}

void Remote_Socket::updateTimers()
{
    if (!m_client || m_held || repliesBacklogged() || !m_assembler.inPacket()) {
        m_packetTimer.stop();
    } else if (!m_packetTimer.isActive() || m_timerPacket != m_assembler.packetSerial()) {
        // The time-out runs from the first bytes of each packet.
        m_timerPacket = m_assembler.packetSerial();
        m_packetTimer.start(PacketTimeout);
    }
    // A command that holds the packets is the program's wait, not the client's.
    if (!m_isServer || !m_client || m_held || IdleTimeout <= 0)
        m_idleTimer.stop();
    else if (!m_idleTimer.isActive())
        m_idleTimer.start(IdleTimeout);
}

void Remote_Socket::resumeLater()
{
    // Packets that arrived meanwhile are raised from the event loop, after the caller.
    QTimer::singleShot(0, this, [this] {
        if (!m_held && m_client)
            readPackets();
    });
}

void Remote_Socket::PacketTimerActionEvent()
{
    if (IsConnected() && m_isServer && State() == 1)
        SendTimeout();
    ResetSocket();
}

void Remote_Socket::SendTimeout()
{
    Remote_Packet packet;
    packet.OPCode = OPCodes::ACK_TIMEOUT;
    Write(packet);
    ResetSocket();
}

void Remote_Socket::ResetSocket()
{
    m_assembler.reset();
}

void Remote_Socket::holdPackets(bool hold)
{
    if (m_held == hold)
        return;
    m_held = hold;
    updateTimers();
    if (!hold)
        resumeLater();
}

void Remote_Socket::Write(const Remote_Packet& packet)
{
    m_receivedPacket.reset();
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState) {
        m_client->write(packet.toWire());
        // Handed to the system now, not at the event loop's next pass: a pass may run long
        // (the other servers' commands), and the client waits for nothing else. What the
        // system does not take now goes as it takes more.
        m_client->flush();
    }
}

QCoro::Task<std::optional<Remote_Packet>> Remote_Socket::Write(Remote_Packet packet, int timeoutMs)
{
    QPointer<Remote_Socket> self(this);
    while (m_waitBusy) {
        co_await coopWaitForSignal(this, &Remote_Socket::waitReleased, -1);
        if (!self)
            co_return std::nullopt;
    }
    m_waitBusy = true;
    Write(packet);
    if (!m_receivedPacket)
        co_await coopWaitForSignal(this, &Remote_Socket::PacketAvailable, timeoutMs);
    if (!self)
        co_return std::nullopt;
    std::optional<Remote_Packet> answer = m_receivedPacket;
    m_waitBusy = false;
    emit waitReleased();
    co_return answer;
}
