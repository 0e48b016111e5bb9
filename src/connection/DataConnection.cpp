#include "connection/DataConnection.h"

#include "connection/transport/NullTransport.h"
#include "connection/transport/SerialTransport.h"
#include "connection/transport/TcpClientTransport.h"
#include "connection/transport/TcpServerTransport.h"

#include <QTimer>
#include <algorithm>

DataConnection::DataConnection(QObject* parent, std::unique_ptr<SerialBackend> serial)
    : QObject(parent),
      m_serial(new SerialTransport(std::move(serial), this)),
      m_client(new TcpClientTransport(this)),
      m_server(new TcpServerTransport(this)),
      m_null(new NullTransport(this))
{
    for (Transport* t : {static_cast<Transport*>(m_serial), static_cast<Transport*>(m_client),
                         static_cast<Transport*>(m_server), static_cast<Transport*>(m_null)})
        forward(t);
}

DataConnection::~DataConnection()
{
    // Nothing a transport says while it closes reaches the owner any more.
    for (QObject* t : children())
        disconnect(t, nullptr, this, nullptr);
    m_serial->close();
}

void DataConnection::forward(Transport* t)
{
    connect(t, &Transport::dataReceived, this, &DataConnection::DataReceived);
    connect(t, &Transport::bytesWritten, this, &DataConnection::BytesWritten);
    connect(t, &Transport::errorOccurred, this, &DataConnection::Error);
    connect(t, &Transport::connected, this, &DataConnection::Connected);
    connect(t, &Transport::lineStateChanged, this, &DataConnection::LineStateChanged);
    connect(t, &Transport::connectFinished, this, &DataConnection::ConnectFinished);
}

Transport& DataConnection::current() const
{
    if (m_connectionType == Serial)
        return *m_serial;
    if (m_connectionType == TCP)
        return tcp();
    return *m_null;
}

TcpTransport& DataConnection::tcp() const
{
    return m_tcpIsServer ? static_cast<TcpTransport&>(*m_server) : static_cast<TcpTransport&>(*m_client);
}

void DataConnection::configureTransports()
{
    m_serial->setDevice(Device);
    m_serial->setSettings(Settings);
    m_client->setHost(m_tcpAddress);
    m_client->setPort(m_tcpPort);
    m_client->setTimeout(ConnectionTimeout);
    m_server->setPort(m_tcpPort);
}

void DataConnection::setSerialBackend(std::unique_ptr<SerialBackend> serial)
{
    m_serial->setBackend(std::move(serial));
}

SerialBackend& DataConnection::serialBackend() const
{
    return m_serial->backend();
}

int DataConnection::socketErrorCode(int qtSocketError)
{
    return TcpTransport::socketErrorCode(qtSocketError);
}

// ---- operations ----

void DataConnection::Connect()
{
    m_client->endConnectAttempt();  // a new connect, of whatever kind, ends one under way
    configureTransports();
    current().open();
    NULLconnected = m_null->isOpen();
}

bool DataConnection::IsConnecting() const
{
    return m_client->isConnecting();
}

void DataConnection::Close()
{
    m_client->endConnectAttempt();
    current().close();
    NULLconnected = m_null->isOpen();
}

void DataConnection::scheduleDataReceived()
{
    QTimer::singleShot(0, this, [this] { emit DataReceived(); });
}

void DataConnection::Poll()
{
    // Arrivals are signalled; a poll only repeats the signal for bytes still unread.
    if (RXBytesAvailable() > 0)
        scheduleDataReceived();
}

QByteArray DataConnection::Read(qint64 count)
{
    return current().read(count);
}

QByteArray DataConnection::ReadAll()
{
    return Read(std::max<qint64>(RXBytesAvailable(), 0));
}

QByteArray DataConnection::LookAhead()
{
    return current().lookAhead();
}

void DataConnection::Write(const QByteArray& data)
{
    current().write(data);
}

void DataConnection::Flush()
{
    current().flush();
}

bool DataConnection::EndOfFile()
{
    return RXBytesAvailable() <= 0;
}

void DataConnection::SetBreak()
{
    current().setBreak(true);
}

void DataConnection::ClearBreak()
{
    current().setBreak(false);
}

void DataConnection::XmitWait()
{
    // Hands queued bytes to the driver without blocking; a task that must wait for the
    // line watches TXBytesLeftToSend.
    current().xmitWait();
}

qint64 DataConnection::RXBytesAvailable() const
{
    return current().bytesAvailable();
}

qint64 DataConnection::TXBytesLeftToSend() const
{
    return current().bytesToWrite();
}

SerialErrorCounts DataConnection::TakeLineErrors()
{
    return current().takeLineErrors();
}

// ---- serial port ----

void DataConnection::Reset()
{
    m_serial->setSettings(Settings);
    m_serial->applySettings();
}

void DataConnection::setRequestToSend(bool on)
{
    m_serial->setRequestToSend(on);
}

void DataConnection::setDataTerminalReady(bool on)
{
    m_serial->setDataTerminalReady(on);
}

// ---- TCP ----

bool DataConnection::TCPisListening() const
{
    return m_server->isListening();
}

void DataConnection::setTCPisListening(bool listening)
{
    m_server->setListening(listening);
}

bool DataConnection::TCPisConnected() const
{
    return tcp().isOpen();
}

int DataConnection::TCPLastErrorCode() const
{
    return tcp().lastErrorCode();
}

QString DataConnection::TCPRemoteAddress() const
{
    return tcp().remoteAddress();
}

int DataConnection::PingVerdict(const QByteArray& output)
{
    return TcpClientTransport::pingVerdict(output);
}

QCoro::Task<int> DataConnection::Ping(QString host, int timeout)
{
    return TcpClientTransport::ping(std::move(host), timeout);
}
