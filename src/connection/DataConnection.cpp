/*
 * Routes every operation of a window's connection to one current transport out of a set made once,
 * at construction. A port name is parsed into a kind and, for TCP, an endpoint; the kind selects
 * the current transport, and Connect then hands it the device, settings, endpoint and timeout
 * before opening it. Signals travel the other way, from whichever transport raises them, straight
 * out through this object's own signals. The serial transport is also held separately, so line
 * operations reach it whatever is selected. Choose the transport before Connect, since choosing
 * opens and closes nothing.
 */
#include "connection/DataConnection.h"

#include "connection/PortTransports.h"
#include "connection/transport/SerialTransport.h"
#include "connection/transport/TcpClientTransport.h"
#include "connection/transport/TcpTransport.h"

#include <QTimer>
#include <algorithm>

using Kind = PortName::Kind;

DataConnection::DataConnection(QObject* parent, std::unique_ptr<SerialBackend> serial) : QObject(parent)
{
    // Transports are appended in the numeric order of Kind, so a kind's value is its index in the
    // vector; use() and the lookups below depend on that.
    for (int k = 0; k < PortName::kKinds; ++k) {
        Transport* t = PortTransports::make(Kind(k), this);
        m_transports.push_back(t);
        forward(t);
    }
    // The static cast is unchecked: it relies on PortTransports::make returning a SerialTransport
    // for Kind::Serial.
    m_serial = static_cast<SerialTransport*>(m_transports[int(Kind::Serial)]);
    m_null = m_transports[int(Kind::Null)];
    m_current = m_serial;
    if (serial)
        m_serial->setBackend(std::move(serial));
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

void DataConnection::use(Kind kind)
{
    // Signals of the transport left behind stay connected, since forward() wired them all at
    // construction.
    m_current = m_transports[int(kind)];
}

bool DataConnection::usePortName(const QString& name)
{
    const PortName::Reading reading = PortName::read(name);
    // The kind is switched even when the name is refused, while the endpoint changes only for a
    // valid one: "TCP:host:0" selects the TCP client, keeps the old endpoint and returns false.
    use(reading.kind);
    if (reading.valid()) {
        m_tcpAddress = reading.host;
        m_tcpPort = reading.port;
    }
    return reading.valid();
}

void DataConnection::useSerialPort()
{
    use(Kind::Serial);
}

void DataConnection::useTcpConnection()
{
    use(Kind::TcpClient);
}

bool DataConnection::namesDevice(const QString& name)
{
    const PortName::Reading reading = PortName::read(name);
    return reading.kind == Kind::Serial && reading.valid();
}

void DataConnection::setSerialBackend(std::unique_ptr<SerialBackend> serial)
{
    // Only the backend inside the transport is exchanged, so m_serial, m_current and the signal
    // connections stay valid.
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
    for (Transport* t : m_transports)
        t->endConnectAttempt();  // a new connect, of whatever kind, ends one under way
    // Public fields such as Device and ConnectionTimeout are handed over here, before open, so
    // they must be set by the time Connect is called.
    m_current->configure({Device, Settings, m_tcpAddress, m_tcpPort, ConnectionTimeout});
    m_current->open();
    NULLconnected = m_null->isOpen();
}

bool DataConnection::IsConnecting() const
{
    // Asks all transports, because the selection may have moved on while a client connect is still
    // under way.
    return std::any_of(m_transports.begin(), m_transports.end(), [](const Transport* t) { return t->isConnecting(); });
}

void DataConnection::Close()
{
    for (Transport* t : m_transports)
        t->endConnectAttempt();
    m_current->close();
    NULLconnected = m_null->isOpen();
}

void DataConnection::scheduleDataReceived()
{
    // The zero timer emits from the event loop, so a caller of Poll is not re-entered by its own
    // DataReceived slot; with this as context, the call is dropped if the connection is destroyed
    // first.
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
    return m_current->read(count);
}

QByteArray DataConnection::ReadAll()
{
    // A negative count of available bytes becomes a read of 0.
    return Read(std::max<qint64>(RXBytesAvailable(), 0));
}

QByteArray DataConnection::LookAhead()
{
    return m_current->lookAhead();
}

void DataConnection::Write(const QByteArray& data)
{
    m_current->write(data);
}

void DataConnection::Flush()
{
    m_current->flush();
}

bool DataConnection::EndOfFile()
{
    return RXBytesAvailable() <= 0;
}

void DataConnection::SetBreak()
{
    m_current->setBreak(true);
}

void DataConnection::ClearBreak()
{
    m_current->setBreak(false);
}

void DataConnection::XmitWait()
{
    // Hands queued bytes to the driver without blocking; a task that must wait for the
    // line watches TXBytesLeftToSend.
    m_current->xmitWait();
}

qint64 DataConnection::RXBytesAvailable() const
{
    return m_current->bytesAvailable();
}

qint64 DataConnection::RXBytesArriving() const
{
    return m_current->arrivingInSystem();
}

qint64 DataConnection::TXBytesLeftToSend() const
{
    return m_current->bytesToWrite();
}

SerialErrorCounts DataConnection::TakeLineErrors()
{
    return m_current->takeLineErrors();
}

// ---- serial port ----

void DataConnection::Reset()
{
    // Settings must be stored in the transport before applySettings puts them into force.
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

int DataConnection::PingVerdict(const QByteArray& output)
{
    return TcpClientTransport::pingVerdict(output);
}

QCoro::Task<int> DataConnection::Ping(QString host, int timeout)
{
    return TcpClientTransport::ping(std::move(host), timeout);
}
