// The ports of a terminal window's receive path: what the ReceivePipeline reads from, hands
// chunks on to and draws into, each implemented by the part that does it, and wired when
// the window is built.
//
//   source       ReceiveSource    TerminalConnection: the connection, counters, lights, flow
//   claims       LineClaim        FileTransfer, TransmitQueue (awaiting an echo)
//   capture      CaptureSink      TerminalCapture (also what the send path captures)
//   forwarding   ForwardSink      TerminalForwarding (also what the send path forwards)
//   loopback     LoopbackTarget   TransmitQueue
//   display      ReceiveDisplay   TerminalViews
// and the port the send path's local echo enters by: EchoStage, the ReceivePipeline.
#pragma once

#include "terminal/receive/XonXoff.h"

#include <QByteArray>
#include <QString>

// The connection as the pipeline reads it.
class ReceiveSource {
public:
    virtual ~ReceiveSource() = default;
    // The connection is open: the pipeline may read unless a LineClaim holds the line.
    virtual bool receiving() const = 0;
    virtual qint64 bytesWaiting() const = 0;
    // What the system holds for the connection beyond bytesWaiting(): it is handed over at
    // the system's next notice, in a later pass of the event loop.
    virtual qint64 bytesArriving() const { return 0; }
    virtual QByteArray read(qint64 maxBytes) = 0;
    // A chunk was read: counted, and the receive light lit.
    virtual void received(qint64 bytes) = 0;
    // XON or XOFF arrived: the send path halts or goes on.
    virtual void flowControl(XonXoffVerdict verdict) = 0;
};

// Another reader of the connection: while it holds the line the pipeline reads nothing.
class LineClaim {
public:
    virtual ~LineClaim() = default;
    virtual bool holdsLine() const = 0;
};

// The capture: data with its label (empty: none), as CaptureFile::write takes it.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    virtual bool write(const QByteArray& data, const QString& label, bool atOnce) = 0;
};

// Forwarding to other windows; direction "R" for received data, "T" for sent data.
class ForwardSink {
public:
    virtual ~ForwardSink() = default;
    virtual void forward(const QByteArray& data, const QString& direction) = 0;
};

// Received data sent back out when loopback is on.
class LoopbackTarget {
public:
    virtual ~LoopbackTarget() = default;
    virtual void loopback(const QByteArray& chunk) = 0;
};

// What the window sends, shown as if received (local echo).
class EchoStage {
public:
    virtual ~EchoStage() = default;
    virtual void localEcho(const QByteArray& sent) = 0;
};

// The views as the pipeline draws into them.
class ReceiveDisplay {
public:
    virtual ~ReceiveDisplay() = default;
    virtual bool pauseDisplay() const = 0;
    virtual bool displayOn() const = 0;
    // Appends text to the plain view as it stands (direct-append mode).
    virtual void appendTextData(const QByteArray& text) = 0;
    // Brings the view in use up to date with the ring buffer; false when it did a bounded
    // part of that, and the next update goes on.
    virtual bool displayFromBuffer() = 0;
    // Whether the rest goes on at once while nothing else waits (DisplayTurns::goOn): the
    // view's further updates mostly convert and draw little (not a chart, drawn whole each).
    virtual bool goesOnAtOnce() const { return false; }
    // Scrolls the plain view to its top.
    virtual void homeDisplay() = 0;
    // A clear code arrived: the views start over (the ring buffer is cleared already).
    virtual void clear() = 0;
};
