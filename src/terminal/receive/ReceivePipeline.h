// ReceivePipeline: what happens to the bytes a terminal window receives. One chunk runs
// through fixed stages in this order: activity light, count, XON/XOFF, bell, loopback,
// capture, clear codes, time stamps, forwarding, the end and home flags, the colour reset
// after local echo, the ring buffer and the display. The window owns one and forwards its
// receive methods to it; the pipeline reaches the window only through ReceiveHost (reading
// the connection, lights and sounds, the send path, capture, forwarding, drawing the views).
//
//   pipeline.arrived(host.bytesWaiting());  // the connection said data came
//   pipeline.intake(injected);              // the timer's tick, or text handed in
//   pipeline.flushDisplay();                // draw what was collected now
//
// The work per call is bounded: one read takes at most one slice (the connection's read
// buffer holds no more), and while a flood lasts the rest is read by follow-up calls from
// the event loop. Display updates are collected and drawn at most once per refresh interval
// (less often when a redraw is slow). A stage that may run a nested event loop (capture,
// forwarding) reports whether the window is still there; when it went, the pipeline (which
// went with it) returns at once.
#pragma once

#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/XonXoff.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <memory>

struct TerminalSettings;

class ReceiveHost {
public:
    virtual ~ReceiveHost() = default;
    virtual const TerminalSettings& settings() const = 0;

    // The connection: whether the intake may read now (open, no transfer or echo wait owns
    // it), what it holds and one read of at most maxBytes.
    virtual bool mayRead() const = 0;
    virtual bool waitingForEcho() const = 0;
    virtual qint64 bytesWaiting() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;

    virtual void showActivity() = 0;
    virtual void counted(qint64 bytes) = 0;
    virtual void flowControl(XonXoffVerdict verdict) = 0;
    virtual void ringBell() = 0;
    virtual void playReceiveSound() = 0;
    virtual void loopback(const QByteArray& chunk) = 0;
    // False when the window went away meanwhile.
    virtual bool capture(const QByteArray& chunk, const QString& label) = 0;
    virtual bool forward(const QByteArray& chunk) = 0;
    // A clear code arrived: the views start over (the ring buffer is cleared already).
    virtual void clearViews() = 0;
    virtual bool& localEchoActive() = 0;
    // The text of a receive time stamp made now.
    virtual QByteArray timeStamp() = 0;

    // The display: how text reaches the plain view and the three ways to draw.
    virtual bool avoidFlicker() const = 0;
    virtual bool displayPaused() const = 0;
    virtual bool displayOn() const = 0;
    virtual int refreshIntervalMs() const = 0;
    virtual void drawAppend(const QByteArray& text) = 0;
    virtual void drawFromBuffer() = 0;
    virtual void drawHome() = 0;
};

class ReceivePipeline : public QObject {
    Q_OBJECT
public:
    // What a connection reads ahead at most (its read buffer).
    static constexpr qint64 kReadAheadBytes = 1 << 20;
    // More than the connection can hold: a full read buffer is always read past its end,
    // which is what makes Qt take up reading from the device again.
    static constexpr qint64 kSliceBytes = kReadAheadBytes + 64 * 1024;
    // The most any connection holds (a serial port's reader thread): what a close takes in.
    static constexpr qint64 kMostHeldBytes = 8 << 20;

    explicit ReceivePipeline(std::unique_ptr<ReceiveHost> host, QObject* parent = nullptr);
    ~ReceivePipeline() override;

    // Reads one slice (behind `injected`) and runs it through the stages.
    void intake(const QByteArray& injected = QByteArray());
    // Text handed in as if received: marks data waiting and runs the intake.
    void receive(const QByteArray& data);
    // Called on every arrival with what the connection holds: a full read buffer is read at
    // once instead of at the next tick. bytesWaiting < 0 reads at once in any case.
    void arrived(qint64 bytesWaiting);
    // Takes in what the connection still holds; called before it closes.
    void drain();
    // The connection's data event, with what it holds (< 0: unknown): the receive sound
    // when more came than at the last event, then arrived(); with millisecond stamps each
    // event also has the intake read 10 ms later instead of at the next tick.
    void dataReceived(qint64 bytesWaiting, bool millisecondStamps);
    // Whether received or captured text is stamped to the millisecond.
    static bool millisecondStamps(const TerminalSettings& s, bool captureEnabled);

    // Stages also used on their own (local echo runs bell, clear codes and stamps).
    void bell(const QByteArray& chunk);
    void playSound();
    // Cuts data after the last clearSequence and clears the buffer (and with clearViews
    // the views, unless an end code decides when to show); no-op without the sequence.
    void clearCodes(QByteArray& data, const QByteArray& clearSequence, bool clearViews);
    void stamp(QByteArray& data);

    // Local echo and anything else shown as if received enters the display here: appended
    // to the ring buffer and drawn by the next display update; home scrolls the plain view
    // to its top afterwards.
    void appendToDisplay(const QByteArray& data, bool home);
    // Draws the updates collected so far.
    void flushDisplay();
    // The ring buffer, made at its configured size when missing.
    CircularStringBuffer& ringBuffer();

    // The run state. The window's older code and the tests reach these by name.
    std::unique_ptr<CircularStringBuffer> RXBuffer;
    bool RXDataAvailable = false;
    bool addStamp = false;               // the next byte begins a stamped line
    QByteArray RXDataRemainder;          // held for the time stamp's termination string
    qint64 RXSoundPlayTime = 0;          // ms of the microsecond clock
    qint64 LastByteCount = 0;            // held at the last data event
    QByteArray tempRXdataStorage;        // received while the direct display is paused
    bool intakeRunning = false;
    bool intakeQueued = false;
    bool displayQueued = false;
    bool displayPending = false;         // redraw from the buffer
    bool homePending = false;
    QByteArrayList appendPending;        // pieces to append, in order
    qint64 lastDisplayUs = 0;            // monotonic clock at the last drawn update
    qint64 lastDisplayCostUs = 0;        // and how long it took

private:
    bool directAppend() const;
    qint64 displayWaitUs() const;
    void scheduleDisplay();

    std::unique_ptr<ReceiveHost> m_host;
};
