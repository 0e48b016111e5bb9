// Transport: one way a terminal's bytes travel: a serial port (SerialTransport), a TCP
// client (TcpClientTransport), a TCP server with one accepted client (TcpServerTransport)
// or the NULL device (NullTransport). Each keeps its own opening, closing, reading,
// writing, line and status behaviour, and answers what the window's parts ask of a
// connection (modem lines, a baud rate, a peer, whether it sends, what its errors mean),
// so nobody outside the connection layer asks which kind it is. Everything runs on the GUI
// thread and arrivals, errors and changes come as signals, never polled.
//
//   transport.configure(settings);  // before each open; each kind takes what it uses
//   transport.open();               // a serial port throws IOException when it cannot open
//   connect(&transport, &Transport::dataReceived, ... transport.read(transport.bytesAvailable()) ...);
//   transport.write(bytes);
//   transport.close();
//
// Error codes are the program's (ErrorUtilities texts): the serial ones for a port, the
// socket ones for TCP; errorText gives the text of the transport's own.
#pragma once

#include "connection/transport/SerialBackend.h"
#include "connection/transport/SerialLineErrors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// What a connection hands its transport before each open.
struct TransportSettings {
    QString device;           // a serial port's device path
    SerialSettings serial;    // its rate, framing and flow control
    QString host;             // a TCP client's peer
    int port = 0;             // a TCP client's or server's port
    int timeoutSeconds = 3;   // a TCP client's ping and connect limit
};

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    virtual void configure(const TransportSettings& /*settings*/) {}
    // A serial port, a TCP server and NULL are open (or failed) when open returns; a TCP
    // client only starts and ends with connectFinished (opensInBackground).
    virtual void open() = 0;
    virtual void close() = 0;
    // Ready to carry bytes: the port open, the peer connected, NULL switched on.
    virtual bool isOpen() const = 0;
    // Bytes written now can reach the peer: open, and no end of a TCP peer (its close or a
    // reset) has reached the system unread. A socket reads such an end only at its next
    // notice; found here first, it is reported at once (errorOccurred, as that read would),
    // unless bytes the peer sent before it are still to be read: those go first.
    virtual bool carries() { return isOpen(); }

    virtual qint64 bytesAvailable() const = 0;
    // Bytes that reached the system for this connection and are not in bytesAvailable() yet
    // (a socket's receive queue, which Qt takes in at its next notice).
    virtual qint64 arrivingInSystem() const { return 0; }
    // Bytes written but not yet on the line (or in the peer's hands).
    virtual qint64 bytesToWrite() const = 0;
    // Bytes written that the system still holds beyond bytesToWrite(): a socket's send
    // queue, until the peer has acknowledged them. What the peer has taken is what was
    // written less both.
    virtual qint64 heldBySystem() const { return 0; }
    // At most count of the bytes that arrived; nothing when closed.
    virtual QByteArray read(qint64 count) = 0;
    // Every byte that arrived, left unread.
    virtual QByteArray lookAhead() = 0;
    virtual void write(const QByteArray& data) = 0;
    virtual void flush() = 0;
    // Hands queued bytes to the driver without waiting for the line.
    virtual void xmitWait() {}
    // For a stop-and-wait protocol that owns the line (a file transfer): while on, arrivals
    // are read and dataReceived is emitted in the pass of the event loop that woke for them,
    // with no hand-over from a reading thread. Off again, reading goes back to its usual way.
    virtual void setDirectReads(bool /*on*/) {}
    virtual void setBreak(bool /*on*/) {}
    // The line errors counted since the last call or the open; none where nothing counts.
    virtual SerialErrorCounts takeLineErrors() { return {}; }

    // ---- what the window's parts ask of it ----
    // What messages call it: "Serial Port", "TCP Connection".
    virtual QString title() const = 0;
    // The text of one of its error codes.
    virtual QString errorText(int /*code*/) const { return {}; }
    // A device of this system (a serial port): it can go away and come back, which the
    // device monitor watches, and it must be present to connect.
    virtual bool isDevice() const { return false; }
    // RTS, CTS, DTR, DSR, DCD and RI, and a break.
    virtual bool hasModemLines() const { return false; }
    // It runs at the window's baud rate, framing and flow control.
    virtual bool hasBaudRate() const { return false; }
    // Bits per second on the line at that baud rate; 0: bytes take no time.
    virtual double bitsPerSecond(int /*baud*/) const { return 0.0; }
    // Written bytes go out; the NULL device takes them and sends nothing.
    virtual bool sends() const { return true; }
    // Written bytes wait in a queue of its own that the event loop empties (a socket), and
    // bytesWritten tells as it drains: a send keeps that queue filled rather than waiting
    // for the line.
    virtual bool queuesWrites() const { return false; }
    // open only starts; connectFinished tells the outcome.
    virtual bool opensInBackground() const { return false; }
    virtual bool isConnecting() const { return false; }
    // Makes a connect under way stand down without connectFinished.
    virtual void endConnectAttempt() {}
    // After open (or connectFinished): it failed without throwing; lastErrorCode says why
    // (0: it timed out).
    virtual bool openFailed() const { return false; }
    virtual int lastErrorCode() const { return 0; }
    // It waits for a peer to come (a server without its client): nothing can be sent.
    virtual bool awaitingPeer() const { return false; }
    // The address of the client a server took, shown beside the port name; empty otherwise.
    virtual QString acceptedPeer() const { return {}; }
    // An error drops what it carried and it opens again (a server listens again) instead
    // of closing.
    virtual bool reopensAfterError() const { return false; }
    // The code says the peer went away, which an automatic reconnect may bring back.
    virtual bool peerLost(int /*code*/) const { return false; }

signals:
    void dataReceived();
    void bytesWritten(qint64 bytes);
    void errorOccurred(int code);
    void connected();         // a TCP peer is there
    void lineStateChanged();  // a serial input line changed
    void connectFinished();   // a TCP client's connect ended: connected, refused or timed out
};
