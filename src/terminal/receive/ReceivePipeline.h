// ReceivePipeline: what happens to the bytes a terminal window receives. One chunk runs
// through fixed stages in this order: activity light, count, XON/XOFF, bell, loopback,
// capture, clear codes, time stamps, forwarding, the end and home flags, the colour reset
// after local echo, the ring buffer and the display. The window owns one and wires it to the
// parts it reads from and hands on to (ReceiveStages.h): the connection, the capture,
// forwarding, the send path's loopback and the views it draws into; the readers that may take
// the line from it (a file transfer, the send path awaiting its echo) are LineClaims.
//
//   pipeline.dataReceived(bytesWaiting, ms);  // the connection said data came
//   pipeline.readInTurn();                    // the timer's tick
//   pipeline.intake(injected);                // a read now, or text handed in
//   pipeline.flushDisplay();                  // draw what was collected now
//
// The work per call is bounded: one read takes at most a piece (a close takes in whole
// slices, as much as the connection's read buffer holds), and while a flood lasts the rest
// is read by follow-up calls from the event loop. A piece is as much as the last pass (its
// read with it) shows can be run through the stages in kPassUs: bytes that make many more
// (a capture's dots, the time stamps of a run of line ends) make them over several passes.
// The reads of all windows from the event loop share one budget per pass of it and take
// turns (PassBudget): however many connections flood in, a pass reads for about kPassUs and
// the rest wait for later passes, each in its turn. Display updates are collected and drawn at most once per refresh
// interval (less often when a redraw is slow), taking turns with the other windows' updates
// (DisplayTurns), and not before the reading in hand is through: a reading goes on while more
// came meanwhile (up to a read-ahead's worth), so a burst is drawn in one update. A stage that may run a nested event loop (capture, forwarding) may delete
// the window and this part with it: the pipeline then returns at once.
#pragma once

#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceiveStages.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <type_traits>
#include <utility>

class DisplayTurns;
class PassBudget;
struct AppPrefs;
struct CaptureSettings;
struct ConnectionSettings;
struct ForwardSettings;
struct ReceiveSettings;
struct ViewSettings;

class ReceivePipeline : public QObject, public EchoStage {
    Q_OBJECT
public:
    // What a connection reads ahead at most (its read buffer).
    static constexpr qint64 kReadAheadBytes = 1 << 20;
    // More than a connection reads ahead: what a read takes from a connection that cannot
    // tell what it holds, and a close a slice at a time.
    static constexpr qint64 kSliceBytes = kReadAheadBytes + 64 * 1024;
    // The most any connection holds (a serial port's reader thread): what a close takes in.
    static constexpr qint64 kMostHeldBytes = 8 << 20;
    // What a pass of the stages may take, and the pieces a read runs through them in: the
    // first, and the least.
    static constexpr qint64 kPassUs = 10'000;
    static constexpr qsizetype kFirstPiece = 64 * 1024;
    static constexpr qsizetype kLeastPiece = 4096;

    // The settings groups the stages read: the window's own (or any value that has them), by
    // reference.
    struct Settings {
        template <class All>
            requires std::is_base_of_v<ReceiveSettings, All> && std::is_base_of_v<ViewSettings, All>
                     && std::is_base_of_v<CaptureSettings, All> && std::is_base_of_v<ForwardSettings, All>
                     && std::is_base_of_v<ConnectionSettings, All>
        Settings(const All& all) : receive(all), view(all), capture(all), forward(all), connection(all)
        {
        }
        const ReceiveSettings& receive;
        const ViewSettings& view;
        const CaptureSettings& capture;
        const ForwardSettings& forward;
        const ConnectionSettings& connection;
    };

    // app: the preferences the time stamps and the display follow (none: their defaults).
    ReceivePipeline(Settings settings, const AppPrefs* app, ReceiveSource& source, CaptureSink& capture,
                    ForwardSink& forwarding, QObject* parent = nullptr);
    ~ReceivePipeline() override;

    // Wiring: the views drawn into, the loopback's send path, and the other readers of the line.
    void setDisplay(ReceiveDisplay* display) { m_display = display; }
    void setLoopback(LoopbackTarget* loopback) { m_loopback = loopback; }
    void addLineClaim(const LineClaim* claim) { m_claims << claim; }
    // The turns its display updates take with other windows' (DisplayTurns::shared()).
    void setDisplayTurns(DisplayTurns& turns) { m_turns = &turns; }
    // The budget its reads share with other windows' (PassBudget::shared()).
    void setPassBudget(PassBudget& budget) { m_budget = &budget; }

    // Reads one slice (behind `injected`) and runs it through the stages.
    void intake(const QByteArray& injected = QByteArray());
    // The same from the event loop (the timer's tick): in its turn, in a later pass, when
    // other windows' reads wait or took this pass's budget (PassBudget::shared()).
    void readInTurn();
    // Text handed in as if received: marks data waiting and runs the intake.
    void receive(const QByteArray& data);
    // The same for a script's text, which may be large: behind what was read before it, it
    // runs through the stages as a read does, a piece a pass of the event loop in its turn
    // (PassBudget; the first at once while the pass's budget has room). Returns where its end lies in the bytes taken
    // into the stages (takenThrough() reaches it once all of it went through); -1 when it
    // was dropped: nothing may be received now (the connection closed, another reader holds
    // the line). Empty text only reads what the connection holds.
    qint64 handIn(const QByteArray& data);
    // Bytes taken into the stages so far (read or handed in); piecesTaken() follows each.
    qint64 takenThrough() const { return m_unrunOut; }
    // Called on every arrival with what the connection holds: a full read buffer is read at
    // once instead of at the next tick. bytesWaiting < 0 reads at once in any case.
    void arrived(qint64 bytesWaiting);
    // Takes in what the connection still holds; called before it closes.
    void drain();
    // Runs what was read, and counted, through the rest of the stages now (a change of the
    // capture comes after the bytes that came before it).
    void finishRead();
    // The connection's data event, with what it holds (< 0: unknown): the receive sound
    // when more came than at the last event, then arrived(); with millisecond stamps each
    // event also has the intake read 10 ms later instead of at the next tick.
    void dataReceived(qint64 bytesWaiting, bool millisecondStamps);
    // Whether received or captured text is stamped to the millisecond.
    static bool millisecondStamps(const Settings& s, bool captureEnabled);

    // Stages also used on their own (local echo runs bell, clear codes and stamps).
    void bell(const QByteArray& chunk);
    void playSound();
    // Cuts data after the last clearSequence and clears the buffer (and with clearViews
    // the views, unless an end code decides when to show); no-op without the sequence.
    void clearCodes(QByteArray& data, const QByteArray& clearSequence, bool clearViews);
    void stamp(QByteArray& data);

    // What the window sends, through bell, clear codes, time stamps and the echo colour
    // into the display; not counted, captured, forwarded or read for flow control.
    void localEcho(const QByteArray& sent) override;
    // Local echo and anything else shown as if received enters the display here: appended
    // to the ring buffer and drawn by the next display update; home scrolls the plain view
    // to its top afterwards.
    void appendToDisplay(const QByteArray& data, bool home);
    // Draws the updates collected so far.
    void flushDisplay();
    // A redraw from the whole buffer makes collected updates unneeded.
    void dropPendingDisplay();
    // A view drew a bounded part of what the buffer holds: an update later goes on, in the
    // next pass of the event loop while nothing else waits and nothing is left to read, when
    // the view goes on at once (ReceiveDisplay::goesOnAtOnce).
    void displayLater();
    // Forgets when the display was last drawn: the next update draws at once.
    void drawNextAtOnce() { lastDisplayUs = 0; }

    // The ring buffer the views draw from: none before the window made it; ringBuffer()
    // makes it at the settings' size when missing.
    CircularStringBuffer* buffer() const { return m_buffer.get(); }
    CircularStringBuffer& ringBuffer();
    void setBuffer(std::unique_ptr<CircularStringBuffer> buffer) { m_buffer = std::move(buffer); }

    // Data is waiting to be read (the connection said so and the intake has not read it).
    bool dataAvailable() const { return RXDataAvailable; }
    // A read is queued (a flood, or the connection's read buffer filling), a display
    // update is queued; nothing is queued for either, nor waiting to be drawn.
    bool readQueued() const { return intakeQueued; }
    bool displayQueued() const { return m_displayQueued; }
    bool idle() const { return !intakeQueued && !m_displayQueued && !displayPending && unrunEmpty(); }
    // What arrived while the display was paused in direct-append mode; taken, it is forgotten.
    const QByteArray& heldWhilePaused() const { return tempRXdataStorage; }
    QByteArray takeHeldWhilePaused() { return std::exchange(tempRXdataStorage, QByteArray()); }
    // The time stamp's termination string has not come yet for these bytes.
    const QByteArray& stampRemainder() const { return RXDataRemainder; }

    // Local echo is drawn in its own colour: the next received text starts with a reset.
    bool localEchoColoured() const { return m_localEchoColoured; }
    void setLocalEchoColoured(bool coloured) { m_localEchoColoured = coloured; }

signals:
    // A piece went through the stages (takenThrough() moved).
    void piecesTaken();

private:
    // Nothing read or handed in waits for the stages.
    bool unrunEmpty() const { return m_unrunIn == m_unrunOut; }
    bool directAppend() const;
    bool mayRead() const;
    void queueIntake();
    qint64 displayWaitUs() const;
    void scheduleDisplay();
    // Bytes read are still to run through the stages, or a reading goes on: the display
    // waits for it.
    bool readingInHand() const;
    void drawQueued();
    bool lineClaimed() const;
    QByteArray timeStampText() const;
    void drawAppend(const QByteArray& text);

    const Settings m_settings;
    const AppPrefs* m_app;
    ReceiveSource& m_source;
    CaptureSink& m_capture;
    ForwardSink& m_forwarding;
    ReceiveDisplay* m_display = nullptr;
    LoopbackTarget* m_loopback = nullptr;
    DisplayTurns* m_turns;
    PassBudget* m_budget;
    QList<const LineClaim*> m_claims;

    std::unique_ptr<CircularStringBuffer> m_buffer;
    bool RXDataAvailable = false;
    QByteArray m_unrun;                  // read, not through the stages after the count yet
    QByteArrayList m_handedIn;           // a script's texts waiting behind it, each whole
    qint64 m_unrunIn = 0;                // bytes that entered the two, and that left them
    qint64 m_unrunOut = 0;
    QString m_unrunLabel;                // its capture label, for its first piece
    bool m_runWhole = false;             // the next pass takes all of it
    qsizetype m_pieceBytes = kFirstPiece;
    bool m_readingGoesOn = false;        // the last read left more to read
    qint64 m_ranSinceDraw = 0;           // through the stages since the last update
    bool addStamp = false;               // the next byte begins a stamped line
    QByteArray RXDataRemainder;          // held for the time stamp's termination string
    qint64 RXSoundPlayTime = 0;          // ms of the microsecond clock
    qint64 LastByteCount = 0;            // held at the last data event
    QByteArray tempRXdataStorage;        // received while the direct display is paused
    bool m_localEchoColoured = false;
    bool intakeRunning = false;
    bool intakeQueued = false;
    bool m_displayQueued = false;
    bool displayPending = false;         // redraw from the buffer
    bool homePending = false;
    QByteArrayList appendPending;        // pieces to append, in order
    qint64 lastDisplayUs = 0;            // monotonic clock at the last drawn update
    qint64 lastDisplayCostUs = 0;        // and how long it took
};
