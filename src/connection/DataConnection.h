// DataConnection: the one connection of a terminal window. It owns a Transport of each kind
// (serial port, TCP client, TCP server, NULL device) and hands every operation to the one
// ConnectionType (and, for TCP, TCPisServer) selects at the time of the call; the transports
// keep each kind's behaviour. It lives on the GUI thread; arrivals, errors, a made TCP
// connection and line changes are signals (DataReceived, Error, Connected, LineStateChanged),
// never polled, forwarded from whichever transport raises them.
//
// A TCP client connects in the background: the ping and the connect are one coroutine that
// the event loop drives, so Connect returns at once and ConnectFinished tells the outcome.
//
//   tPort->setConnectionType(DataConnection::TCP); tPort->setTCPAddress("127.0.0.1");
//   tPort->setTCPPort(23);
//   connect(tPort, &DataConnection::ConnectFinished, this, [tPort] {
//       if (!tPort->TCPisConnected()) ... tPort->TCPLastErrorCode() ...
//   });
//   tPort->Connect();   // returns at once; IsConnecting() until ConnectFinished
//
// The serial settings, output levels and line reads act on the serial port whatever the
// type, as the window's line operations expect. A serial open failure throws IOException.
// Error codes: serial ones as SerialBackend lists them; socket ones as TcpTransport lists
// them (ErrorUtilities texts).
#pragma once

#include "connection/transport/SerialBackend.h"
#include "connection/transport/SerialLineErrors.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class NullTransport;
class SerialTransport;
class TcpClientTransport;
class TcpServerTransport;
class TcpTransport;
class Transport;

class DataConnection : public QObject {
    Q_OBJECT
public:
    enum ConnectionTypes { Serial = 0, TCP = 1, NULLdevice = 2 };

    // Without a backend the real serial port is used.
    explicit DataConnection(QObject* parent = nullptr, std::unique_ptr<SerialBackend> serial = {});
    ~DataConnection() override;

    // Replaces the serial port (tests put a fake one behind a window's connection).
    void setSerialBackend(std::unique_ptr<SerialBackend> serial);
    SerialBackend& serialBackend() const;

    int ConnectionType() const { return m_connectionType; }
    void setConnectionType(int type) { m_connectionType = type; }

    // ---- operations, dispatched by type ----
    // A serial port (throws IOException when it cannot be opened), NULL and a TCP server are
    // open or failed when Connect returns. A TCP client only starts: IsConnecting() holds
    // until the outcome is known, then ConnectFinished is emitted (at once, before Connect
    // returns, for an address refused without trying). Close, or a new Connect, ends a
    // connect under way without ConnectFinished.
    void Connect();
    bool IsConnecting() const;
    void Close();
    void Poll();
    QByteArray Read(qint64 count);
    QByteArray ReadAll();
    QByteArray LookAhead();
    void Write(const QByteArray& data);
    void Flush();
    bool EndOfFile();
    void SetBreak();
    void ClearBreak();
    void XmitWait();
    void LeaveDTROnClose() {}
    qint64 RXBytesAvailable() const;
    qint64 TXBytesLeftToSend() const;
    // The transport the type selects now (a file transfer keeps to it while it runs).
    Transport& transport() const { return current(); }

    // ---- serial port (not redirected: always the serial port) ----
    QString Device;            // device path
    SerialSettings Settings;   // applied at open and by Reset
    void Reset();              // puts Settings and the output levels into force on an open port
    bool IsSerialOpen() const { return serialBackend().isOpen(); }
    void setRequestToSend(bool on);
    void setDataTerminalReady(bool on);
    bool RequestToSend() const { return serialBackend().requestToSend(); }
    bool DataTerminalReady() const { return serialBackend().dataTerminalReady(); }
    bool ClearToSend() const { return serialBackend().clearToSend(); }
    bool DataSetReady() const { return serialBackend().dataSetReady(); }
    bool DataCarrierDetect() const { return serialBackend().dataCarrierDetect(); }
    bool RingIndicator() const { return serialBackend().ringIndicator(); }
    // The line errors the serial driver counted since the last call, or since the port
    // opened. None when the driver keeps no counters (a pty): once a read is refused the
    // port is not asked again until it is opened anew.
    SerialErrorCounts TakeLineErrors();

    // ---- TCP ----
    QString TCPAddress() const { return m_tcpAddress; }
    void setTCPAddress(const QString& address) { m_tcpAddress = address; }
    int TCPPort() const { return m_tcpPort; }
    void setTCPPort(int port) { m_tcpPort = port; }
    bool TCPisServer() const { return m_tcpIsServer; }
    void setTCPisServer(bool server) { m_tcpIsServer = server; }
    bool TCPisListening() const;
    void setTCPisListening(bool listening);
    bool TCPisConnected() const;
    int TCPLastErrorCode() const;
    QString TCPRemoteAddress() const;
    int ConnectionTimeout = 3;  // seconds: the ping's and a client connect's limit

    // ---- NULL ----
    bool NULLconnected = false;  // mirrors the NULL transport after every Connect and Close

    // Reachability test before a client connect: -1 no statistics in the output (ping
    // missing or failed), 0 every packet lost, 1 otherwise. Runs `ping` with an argument
    // list through the command runner while the event loop keeps running.
    static QCoro::Task<int> Ping(QString host, int timeout);
    // Reads ping's output: the -1 / 0 / 1 of Ping.
    static int PingVerdict(const QByteArray& output);
    // The program's code for a socket error.
    static int socketErrorCode(int qtSocketError);

signals:
    void DataReceived();
    void Error(int errorNumber);
    void Connected();
    void LineStateChanged();
    void ConnectFinished();  // a TCP client's connect ended: connected, refused or timed out
    void BytesWritten(qint64 bytes);  // the driver or socket took bytes

private:
    Transport& current() const;
    void forward(Transport* t);
    TcpTransport& tcp() const;
    void configureTransports();
    void scheduleDataReceived();

    SerialTransport* m_serial;
    TcpClientTransport* m_client;
    TcpServerTransport* m_server;
    NullTransport* m_null;
    int m_connectionType = Serial;
    QString m_tcpAddress;
    int m_tcpPort = 0;
    bool m_tcpIsServer = false;
};
