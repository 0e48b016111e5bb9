// DataConnection: the one connection of a terminal window. The port name picks its
// transport (usePortName: a serial port, a TCP client, a TCP server or the NULL device, as
// PortName reads it; PortTransports makes them), and every operation goes to that
// transport, which keeps its kind's behaviour. What the window's parts need to know of the
// connection they ask the transport (transport().hasModemLines(), awaitingPeer(), ...), never
// its kind. It lives on the GUI thread; arrivals, errors, a made TCP connection and line
// changes are signals (DataReceived, Error, Connected, LineStateChanged), never polled,
// forwarded from whichever transport raises them.
//
// A TCP client connects in the background: the ping and the connect are one coroutine that
// the event loop drives, so Connect returns at once and ConnectFinished tells the outcome.
//
//   tPort->usePortName("TCP:127.0.0.1:23");
//   connect(tPort, &DataConnection::ConnectFinished, this, [tPort] {
//       if (tPort->transport().openFailed()) ... tPort->transport().lastErrorCode() ...
//   });
//   tPort->Connect();   // returns at once; IsConnecting() until ConnectFinished
//
// The serial settings, output levels and line reads act on the serial port whatever the
// transport, as the window's line operations expect. A serial open failure throws
// IOException. Error codes: serial ones as SerialBackend lists them; socket ones as
// TcpTransport lists them (ErrorUtilities texts, Transport::errorText).
#pragma once

#include "connection/transport/SerialBackend.h"
#include "connection/transport/SerialLineErrors.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

class SerialTransport;
class Transport;
namespace PortName {
enum class Kind : int;
}

class DataConnection : public QObject {
    Q_OBJECT
public:
    // Without a backend the real serial port is used.
    explicit DataConnection(QObject* parent = nullptr, std::unique_ptr<SerialBackend> serial = {});
    ~DataConnection() override;

    // Replaces the serial port (tests put a fake one behind a window's connection).
    void setSerialBackend(std::unique_ptr<SerialBackend> serial);
    SerialBackend& serialBackend() const;

    // ---- the transport ----
    // The transport the port name asks for, and a TCP name's endpoint; false when the name
    // cannot be opened as it is (PortName::read says why; the endpoint is left as it was).
    // It is a serial port until a name says otherwise. Changing the transport closes
    // nothing: the port set-up closes it before a connect.
    bool usePortName(const QString& name);
    // The quick menu's choices, which pick a transport without a name of its kind: a port of
    // its list (a TCP name chosen there too) is a serial port until the next connect, and a
    // TCP connection is chosen before its configuration is asked for.
    void useSerialPort();
    void useTcpConnection();
    // Whether a port name names a device of this system, which must be present (a valid
    // serial port name).
    static bool namesDevice(const QString& name);
    // The transport in use (a file transfer keeps to it while it runs).
    Transport& transport() const { return *m_current; }

    // ---- operations, on the transport in use ----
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
    // Bytes the system holds for the connection beyond RXBytesAvailable(): they come next.
    qint64 RXBytesArriving() const;
    qint64 TXBytesLeftToSend() const;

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
    void forward(Transport* t);
    void use(PortName::Kind kind);
    void scheduleDataReceived();

    std::vector<Transport*> m_transports;  // one of each kind, by PortName::Kind
    Transport* m_current;
    SerialTransport* m_serial;  // the serial port the line operations act on
    Transport* m_null;
    QString m_tcpAddress;  // the last port name's TCP endpoint (none for a serial port or NULL)
    int m_tcpPort = 0;
};
