// Transport: one way a terminal's bytes travel: a serial port (SerialTransport), a TCP
// client (TcpClientTransport), a TCP server with one accepted client (TcpServerTransport)
// or the NULL device (NullTransport). Each keeps its own opening, closing, reading,
// writing, line and status behaviour; its owner picks one and calls it without asking
// which kind it is. Everything runs on the GUI thread and arrivals, errors and changes
// come as signals, never polled.
//
//   transport.open();            // a serial port throws IOException when it cannot open
//   connect(&transport, &Transport::dataReceived, ... transport.read(transport.bytesAvailable()) ...);
//   transport.write(bytes);
//   transport.close();
//
// Error codes are the program's (ErrorUtilities texts): the serial ones for a port, the
// socket ones for TCP.
#pragma once

#include "connection/transport/SerialLineErrors.h"

#include <QByteArray>
#include <QObject>

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Transport() override = default;

    // A serial port, a TCP server and NULL are open (or failed) when open returns; a TCP
    // client only starts and ends with connectFinished.
    virtual void open() = 0;
    virtual void close() = 0;
    // Ready to carry bytes: the port open, the peer connected, NULL switched on.
    virtual bool isOpen() const = 0;

    virtual qint64 bytesAvailable() const = 0;
    // Bytes written but not yet on the line (or in the peer's hands).
    virtual qint64 bytesToWrite() const = 0;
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

signals:
    void dataReceived();
    void bytesWritten(qint64 bytes);
    void errorOccurred(int code);
    void connected();         // a TCP peer is there
    void lineStateChanged();  // a serial input line changed
    void connectFinished();   // a TCP client's connect ended: connected, refused or timed out
};
