#include "connection/DataConnection.h"

#include "connection/IOException.h"
#include "connection/QtSerialBackend.h"
#include "platform/CommandRunner.h"
#include "platform/CoopTask.h"
#include "platform/Seams.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <qcoro/qcorotask.h>

namespace {

bool validPort(int port)
{
    return port >= 1 && port <= 65535;
}

constexpr int kInvalidPort = 107;
constexpr int kHostNotFound = 103;

}  // namespace

DataConnection::DataConnection(QObject* parent, std::unique_ptr<SerialBackend> serial) : QObject(parent)
{
    setSerialBackend(serial ? std::move(serial) : std::make_unique<QtSerialBackend>());
    m_client = new QTcpSocket(this);
    m_client->setReadBufferSize(SerialBackend::kReadBufferBytes);
    connect(m_client, &QTcpSocket::readyRead, this, &DataConnection::DataReceived);
    connect(m_client, &QTcpSocket::connected, this, &DataConnection::Connected);
    connect(m_client, &QTcpSocket::bytesWritten, this, &DataConnection::BytesWritten);
    connect(m_client, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onSocketError(e); });
}

DataConnection::~DataConnection()
{
    m_quiet = true;
    if (m_serial)
        m_serial->close();
}

void DataConnection::setSerialBackend(std::unique_ptr<SerialBackend> serial)
{
    if (m_serial)
        m_serial->close();
    m_serial = std::move(serial);
    connect(m_serial.get(), &SerialBackend::dataReceived, this, &DataConnection::DataReceived);
    connect(m_serial.get(), &SerialBackend::errorOccurred, this, &DataConnection::Error);
    connect(m_serial.get(), &SerialBackend::lineStateChanged, this, &DataConnection::LineStateChanged);
}

int DataConnection::socketErrorCode(int qtSocketError)
{
    switch (QAbstractSocket::SocketError(qtSocketError)) {
    case QAbstractSocket::ConnectionRefusedError: return 22;
    case QAbstractSocket::RemoteHostClosedError: return 102;
    case QAbstractSocket::HostNotFoundError: return kHostNotFound;
    case QAbstractSocket::NetworkError: return 104;
    case QAbstractSocket::AddressInUseError: return 105;
    case QAbstractSocket::SocketAddressNotAvailableError: return 101;
    case QAbstractSocket::SocketAccessError: return 101;
    case QAbstractSocket::SocketResourceError: return 108;
    case QAbstractSocket::UnsupportedSocketOperationError: return 106;
    case QAbstractSocket::OperationError: return 106;
    case QAbstractSocket::SocketTimeoutError: return 0;  // the connect wait reports the time-out itself
    default: return 1000 + qtSocketError;  // "Network Error <code>"
    }
}

// ---- operations ----

void DataConnection::Connect()
{
    endConnectAttempt();
    switch (m_connectionType) {
    case Serial: {
        int code = 0;
        QString text;
        if (!m_serial->open(Device, Settings, code, text))
            throw IOException(code != 0 ? code : 1, text);
        m_serial->setRequestToSend(m_requestToSend);
        m_serial->setDataTerminalReady(m_dataTerminalReady);
        m_lineCountsSeen = {};
        m_lineCounters = m_serial->errorCounts(m_lineCountsSeen);  // errors count from here on
        break;
    }
    case TCP:
        if (m_tcpIsServer)
            listenTcp();
        else
            ConnectClient();  // runs on from the event loop; ConnectFinished ends it
        break;
    default:
        NULLconnected = true;
    }
}

void DataConnection::endConnectAttempt()
{
    ++m_connectAttempt;
    m_connecting = false;
}

QCoro::Task<> DataConnection::ConnectClient()
{
    endConnectAttempt();
    const quint64 attempt = m_connectAttempt;
    QPointer<DataConnection> self(this);
    // Every resumption first asks whether this run still counts: the object may be gone,
    // closed or connecting anew.
    auto current = [&] { return self && m_connectAttempt == attempt; };
    auto finish = [this] {
        m_connecting = false;
        emit ConnectFinished();
    };
    m_connecting = true;

    const QString host = m_tcpAddress.trimmed();
    // Refused before anything runs: a port the socket cannot use, and a host that the
    // ping command would read as an option.
    if (!validPort(m_tcpPort)) {
        m_tcpError = kInvalidPort;
        finish();
        co_return;
    }
    if (host.isEmpty() || host.startsWith(QLatin1Char('-'))) {
        m_tcpError = kHostNotFound;
        finish();
        co_return;
    }
    const int timeoutSeconds = ConnectionTimeout;
    const int reachable = co_await Ping(host, timeoutSeconds);
    if (!current())
        co_return;
    if (reachable == 0) {
        finish();
        co_return;
    }

    m_quiet = true;
    m_client->abort();
    m_quiet = false;
    m_tcpError = 0;
    m_client->connectToHost(host, quint16(m_tcpPort));
    const int limitMs = std::max(timeoutSeconds * 1000, 17);
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const auto state = m_client->state();
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState)
            break;
        const qint64 left = limitMs - elapsed.elapsed();
        if (left <= 0)
            break;
        const bool changed = co_await coopWaitForSignal(m_client, &QAbstractSocket::stateChanged, int(left));
        if (!current())
            co_return;
        if (!changed)
            break;  // timed out
    }
    if (m_client->state() != QAbstractSocket::ConnectedState) {
        m_quiet = true;
        m_client->abort();
        m_quiet = false;
    }
    finish();
}

void DataConnection::listenTcp()
{
    dropPeer();
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection())
                adoptPeer(s);
        });
    }
    m_server->close();
    m_tcpIsListening = false;
    if (!validPort(m_tcpPort)) {
        m_tcpError = kInvalidPort;
        return;
    }
    if (!m_server->listen(QHostAddress::Any, quint16(m_tcpPort))) {
        m_tcpError = socketErrorCode(m_server->serverError());
        if (m_tcpError == 0)
            m_tcpError = 101;
        return;
    }
    m_tcpError = 0;
    m_tcpIsListening = true;
}

void DataConnection::adoptPeer(QTcpSocket* s)
{
    if (m_peer) {  // one client at a time
        s->abort();
        s->deleteLater();
        return;
    }
    m_peer = s;
    m_server->close();  // no further clients until this one leaves
    m_tcpIsListening = false;
    s->setReadBufferSize(SerialBackend::kReadBufferBytes);
    connect(s, &QTcpSocket::readyRead, this, &DataConnection::DataReceived);
    connect(s, &QTcpSocket::bytesWritten, this, &DataConnection::BytesWritten);
    connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (s == m_peer)
            onSocketError(e);
    });
    emit Connected();
    if (s->bytesAvailable() > 0)
        emit DataReceived();
}

void DataConnection::dropPeer()
{
    if (!m_peer)
        return;
    QTcpSocket* s = m_peer;
    m_peer = nullptr;
    disconnect(s, nullptr, this, nullptr);
    s->disconnectFromHost();
    s->deleteLater();
}

void DataConnection::onSocketError(int qtSocketError)
{
    if (m_quiet)
        return;
    const int code = socketErrorCode(qtSocketError);
    if (code == 0)
        return;
    m_tcpError = code;
    emit Error(code);
}

QTcpSocket* DataConnection::socket() const
{
    return m_tcpIsServer ? m_peer.data() : m_client;
}

void DataConnection::Close()
{
    endConnectAttempt();
    switch (m_connectionType) {
    case Serial:
        m_serial->close();
        break;
    case TCP:
        m_quiet = true;
        dropPeer();
        if (m_server)
            m_server->close();
        if (m_client->state() != QAbstractSocket::UnconnectedState) {
            m_client->disconnectFromHost();
            if (m_client->state() != QAbstractSocket::UnconnectedState)
                m_client->abort();
        }
        m_quiet = false;
        m_tcpIsListening = false;
        break;
    default:
        NULLconnected = false;
    }
}

void DataConnection::scheduleDataReceived()
{
    QTimer::singleShot(0, this, [this] { emit DataReceived(); });
}

void DataConnection::Poll()
{
    // Arrivals are signalled; a poll only repeats the signal for bytes still unread.
    if (m_connectionType == NULLdevice)
        return;
    if (RXBytesAvailable() > 0)
        scheduleDataReceived();
}

QByteArray DataConnection::Read(qint64 count)
{
    if (count <= 0)
        return {};
    switch (m_connectionType) {
    case Serial: return m_serial->isOpen() ? m_serial->read(count) : QByteArray();
    case TCP: return socket() && socket()->isOpen() ? socket()->read(count) : QByteArray();
    default: return {};
    }
}

QByteArray DataConnection::ReadAll()
{
    return Read(std::max<qint64>(RXBytesAvailable(), 0));
}

QByteArray DataConnection::LookAhead()
{
    switch (m_connectionType) {
    case Serial: return m_serial->isOpen() ? m_serial->peek(m_serial->bytesAvailable()) : QByteArray();
    case TCP: return socket() && socket()->isOpen() ? socket()->peek(socket()->bytesAvailable()) : QByteArray();
    default: return {};
    }
}

void DataConnection::Write(const QByteArray& data)
{
    switch (m_connectionType) {
    case Serial:
        m_serial->write(data);
        break;
    case TCP:
        if (TCPisConnected())
            socket()->write(data);
        break;
    default:
        break;
    }
}

void DataConnection::Flush()
{
    switch (m_connectionType) {
    case Serial: m_serial->flush(); break;
    case TCP: if (socket()) socket()->flush(); break;
    default: break;
    }
}

bool DataConnection::EndOfFile()
{
    return RXBytesAvailable() <= 0;
}

void DataConnection::SetBreak()
{
    if (m_connectionType == Serial)
        m_serial->setBreak(true);
}

void DataConnection::ClearBreak()
{
    if (m_connectionType == Serial)
        m_serial->setBreak(false);
}

void DataConnection::XmitWait()
{
    // Hands queued bytes to the driver without blocking; a task that must wait for the
    // line watches TXBytesLeftToSend.
    if (m_connectionType == Serial)
        m_serial->flush();
}

qint64 DataConnection::RXBytesAvailable() const
{
    switch (m_connectionType) {
    case Serial: return m_serial->bytesAvailable();
    case TCP: return socket() ? socket()->bytesAvailable() : 0;
    default: return 0;
    }
}

qint64 DataConnection::TXBytesLeftToSend() const
{
    switch (m_connectionType) {
    case Serial: return m_serial->bytesToWrite();
    case TCP: return socket() ? socket()->bytesToWrite() : 0;
    default: return 0;
    }
}

// ---- serial port ----

void DataConnection::Reset()
{
    if (!m_serial->isOpen())
        return;
    m_serial->apply(Settings);
    m_serial->setRequestToSend(m_requestToSend);
    m_serial->setDataTerminalReady(m_dataTerminalReady);
}

SerialErrorCounts DataConnection::TakeLineErrors()
{
    SerialErrorCounts now;
    if (!m_lineCounters || m_connectionType != Serial || !m_serial->isOpen())
        return {};
    if (!m_serial->errorCounts(now)) {
        m_lineCounters = false;
        return {};
    }
    const SerialErrorCounts added = now.since(m_lineCountsSeen);
    m_lineCountsSeen = now;
    return added;
}

void DataConnection::setRequestToSend(bool on)
{
    m_requestToSend = on;
    m_serial->setRequestToSend(on);
}

void DataConnection::setDataTerminalReady(bool on)
{
    m_dataTerminalReady = on;
    m_serial->setDataTerminalReady(on);
}

// ---- TCP ----

bool DataConnection::TCPisConnected() const
{
    QTcpSocket* s = socket();
    return s && s->state() == QAbstractSocket::ConnectedState;
}

QString DataConnection::TCPRemoteAddress() const
{
    QTcpSocket* s = socket();
    if (!s)
        return {};
    // The server listens on both families; show an IPv4 peer in its plain form.
    QHostAddress peer = s->peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : peer.toString();
}

int DataConnection::PingVerdict(const QByteArray& output)
{
    QString text = QString::fromLocal8Bit(output);
    if (!text.contains(QLatin1String("ping statistics"), Qt::CaseInsensitive))
        return -1;
    text.replace(QLatin1String("100.0%"), QLatin1String("100%"));
    return text.contains(QLatin1String("100%")) ? 0 : 1;
}

QCoro::Task<int> DataConnection::Ping(QString host, int timeout)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        co_return 0;
    const int seconds = std::max(timeout, 0);
    // ping's -W takes whole seconds and reads 0 as "no limit"; the runner's own limit
    // still ends the run on time.
    const QStringList args{QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                           QString::number(std::max(seconds, 1)), host};
    const CommandResult r = co_await seams().commandRunner().run(QStringLiteral("ping"), args, seconds * 1000 + 1000);
    co_return PingVerdict(r.output);
}
