// TransmitQueue: the send path of one terminal window: what is handed to it (wrapped by the
// automatic prefix and postfix macros, or queued), the paced run of the transmit task,
// local and remote echo around each write, text files (read as they go out), and breaks. It owns the
// run state (TransmitState). The window owns one and wires it to the parts it works with
// (TransmitWiring: the connection, the transmit task, the echo stage, capture and
// forwarding); what only the window has (its settings, the display's pause, messages and
// the progress window over it) it reaches through TransmitHost. Its text files (read, kept
// in order, handed on or let go) are TransmitQueue_textfiles.cpp.
//
//   queue.submit(bytes, localEchoAllowed, startNow, suppressProgress, raw);
//   // transmit task: co_await queue.run(thread, token);
//
// A small send with nothing queued or running and nothing to wait for (no pacing, no packet
// delay, no driver wait) is written at once, so a typed key reaches the connection within
// the key's own event. Everything else queues and goes out through the transmit task:
//  - byte-wise pacing keeps an absolute schedule (PacingSchedule): write i is due at the
//    start plus the delays before it, so late wake-ups never add up; holds from outside
//    (flow halt, break, an awaited echo) move the schedule on;
//  - an unpaced send over TCP keeps the socket's queue filled up to a high-water mark and
//    goes on when the socket reports bytes written, with no timer between slices;
//  - otherwise blocks of the packet size, each waiting its packet delay and line time.
// Local echo goes into the receive buffer at once and is drawn with the next display update,
// so a paced send draws at most once per display tick however many bytes it echoed.
#pragma once

#include "terminal/receive/ReceiveStages.h"
#include "terminal/transmit/PeerPace.h"
#include "terminal/transmit/TransmitState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CoopToken;
class DataConnection;
class MacroRunner;
class QTimer;
class QWidget;
class TerminalConnection;
class TransmitThread;
struct AppPrefs;
struct SendProgress;
struct CaptureSettings;
struct ConnectionSettings;
struct KeyboardSettings;
struct TransmitSettings;

class TransmitHost {
public:
    virtual ~TransmitHost() = default;
    // The settings groups the queue reads: pacing and macros, local echo, the capture of what
    // is sent, software flow control.
    virtual const TransmitSettings& transmitSettings() const = 0;
    virtual const KeyboardSettings& keyboardSettings() const = 0;
    virtual const CaptureSettings& captureSettings() const = 0;
    virtual const ConnectionSettings& connectionSettings() const = 0;
    // Sending resumes a paused display when the settings ask for it.
    virtual void resumeDisplayForSend() = 0;
    // A text file that cannot be sent, reported over the window (unless a script runs).
    virtual void reportSendFileError(const QString& explanation) = 0;
    virtual QWidget* openProgressWindow(std::shared_ptr<SendProgress> progress) = 0;
    // While a close that nobody can be asked about waits for the send (its progress window
    // holds the close): until when it waits at the most, on the program's clock
    // (TransmitQueue::kCloseWaitMs after it was asked); -1 while no close waits.
    virtual qint64 closeWaitsUntilUs() const { return -1; }
};

// The parts a queue works with.
struct TransmitWiring {
    TerminalConnection& line;    // the connection: its port, state, flow, break, counters, lights
    TransmitThread& sender;      // the transmit task the queue runs in
    EchoStage& echo;             // where local echo goes (the receive pipeline)
    CaptureSink& capture;        // what is sent is captured
    ForwardSink& forwarding;     // and forwarded ("T")
    AppPrefs* app = nullptr;     // the last folder a text file came from; notifications
};

class TransmitQueue : public QObject, public LoopbackTarget, public LineClaim {
    Q_OBJECT
public:
    TransmitQueue(std::unique_ptr<TransmitHost> host, const TransmitWiring& wiring, QObject* parent);
    ~TransmitQueue() override;

    TransmitState& state() { return m_state; }
    const TransmitState& state() const { return m_state; }
    // The transmit task and the connection the queue works with.
    TransmitThread& sender() { return m_sender; }
    TerminalConnection& line() { return m_line; }
    // The macro runner that the automatic prefix and postfix macros run in.
    void setMacroRunner(MacroRunner* macros) { m_macros = macros; }

    // The connection can send now: open, its peer still there (a TCP peer's end is seen as
    // soon as it reaches the system, and the connection's error then records it), and not a
    // server still waiting for its client.
    bool lineCanSend() const;
    // Everything the window sends: wrapped by the automatic macros (unless raw), else
    // queued by send(); then forwarded. Data to wrap while the connection cannot send
    // (closed, or a server still waiting for its client) is dropped, as send() drops it.
    void submit(const SendData& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw);
    // Queues `data` (or writes it at once, see above); startNow starts the task in this
    // call, otherwise it starts from the event loop.
    void send(const SendData& data, bool localEchoAllowed, bool startNow, bool suppressProgress);
    // Hands the whole queue to the transmit task as one transmission.
    void start();
    // Stops a transmission at once (its end-of-run steps are skipped); the queue stays.
    void kill();

    QCoro::Task<> run(TransmitThread* sender, CoopToken token);

    // Microseconds one character takes on the line (the settings and the transport's rate).
    double symbolTimeUs() const;

    void setBreak();
    void clearBreak();
    void toggleBreak();
    // A timed break of at least 1.2 character times, ended by a timer.
    void sendBreak(double seconds);

    // Received data sent back (the receive pipeline's loopback).
    void loopback(const QByteArray& chunk) override;
    // While it awaits a remote echo the queue reads the line itself.
    bool holdsLine() const override;
    // Sends a text file byte for byte as stored (a regular file of at most
    // kMaxSendFileBytes, opened as files/SendFile.h tells: one without a true size is read
    // between events, with the send's progress window and its Cancel up from the start of
    // the read); a file that cannot be opened, or that changes or goes before it is sent
    // whole, is reported to the host. A file handed in while the connection cannot send
    // (closed, or a server still waiting for its client) is refused at once: nothing of it is
    // read or queued. Files go in the order they were handed in, also when an earlier one is
    // still being read. Every way a window sends a text file comes here, so its read belongs
    // to the queue: Cancel and a closed connection (dropQueued) and the queue's end stop it at
    // once, and nothing of it is sent later. Ends true once the file was handed on to be
    // sent, false when it was refused or let go before; callers that need not know leave the
    // task to itself.
    QCoro::Task<bool> sendTextFile(QString file);
    // Reports a file whose send stopped midway (`reason`: SendFile::failure()), from the
    // event loop.
    void reportFileFailure(const QString& reason);
    // Lets go of everything waiting to be sent, files still being read included.
    void dropQueued();
    // Lets go of the text files still being read that the automatic macros will wrap: an
    // abort of the macros stops them as Cancel stops the queue's.
    void dropWrappedTextFiles();

    // The longest a close that nobody can be asked about waits for a send. While the send's
    // progress window is up the queue looks at it on a timer of its own, whatever runs
    // meanwhile (a question asked from the window's own timer included); with such a close
    // waiting (TransmitHost::closeWaitsUntilUs) it lets the send go (abandon) once the time the
    // close waits until has come, or sooner, once the rest cannot go by then at the pace the
    // peer has taken bytes over the last kCloseWaitMs. The pace counts what the peer's system
    // acknowledged (a serial driver: what it sent).
    static constexpr qint64 kCloseWaitMs = 10000;
    // Ends the send at once and lets go of the rest: the run, its progress window and
    // everything queued or being read.
    void abandon();
    // The send's progress window shows only files being read: nothing of them is sent yet.
    bool readingOnly() const { return bool(m_readProgress); }

    // Told the due time (pacing clock, µs) of each write of a byte-wise paced run.
    std::function<void(qint64 dueUs)> onPacedWrite;

private:
    // The folder and the file of the latest text send.
    void rememberSendFile(const QString& file);
    bool canWriteAtOnce(const SendData& data, bool suppressProgress) const;
    // The next bytes of a run, at most `max`; empty when a file failed.
    QByteArray nextBytes(SendCursor& data, qint64 max);
    void writeAtOnce(const QByteArray& data, bool localEchoAllowed);
    void countCaptureEcho(const QByteArray& chunk, bool localEchoAllowed);
    // Writes one chunk (counted, captured, echoed) and waits until it has left, for its
    // echo, for the driver's queue or for its time on the line; false once the run must end.
    // The run's symbol time comes with it, so a paced run does not work it out per write.
    // `paced`: the run's schedule holds the chunk's line time, and the run waited for the
    // driver before the write.
    QCoro::Task<bool> writeChunk(const QByteArray& data, bool localEchoAllowed, const CoopToken& token, double symbolUs,
                                 bool paced);
    // Until the driver (a serial port) has sent what it holds, or a socket's queue is short;
    // true at once on Cancel, false once the port is gone or the run must end.
    QCoro::Task<bool> waitForDriver(TransmitThread* thread, CoopToken token);
    QCoro::Task<bool> waitFlow(TransmitThread* sender, CoopToken token);
    QCoro::Task<bool> waitDue(TransmitThread* sender, CoopToken token, qint64 dueUs);
    QCoro::Task<bool> drain(TransmitThread* sender, CoopToken token);
    QCoro::Task<bool> runBytewise(TransmitThread* sender, CoopToken token, SendCursor& data,
                                  const std::shared_ptr<SendProgress>& progress);
    QCoro::Task<bool> runStream(TransmitThread* sender, CoopToken token, SendCursor& data,
                                const std::shared_ptr<SendProgress>& progress);
    QCoro::Task<bool> runBlocks(TransmitThread* sender, CoopToken token, SendCursor& data,
                                const std::shared_ptr<SendProgress>& progress);

    void fileSent(const QString& file);
    struct TextFile;
    struct TextFileSettled;
    QCoro::Task<> openTextFile(QString file, std::shared_ptr<TextFile> slot);
    // Sends (or reports) the text files at the front that have been opened.
    void sendOpenedTextFiles();
    // Tells the file's sender whether it was handed on, from the event loop.
    static void settle(const std::shared_ptr<TextFile>& slot, bool sent);
    void dropTextFiles();
    // The progress window of files being read: shown while one is (unless a run shows
    // one), closed once none is and no run is to take it over; its Cancel lets go of the queue.
    void showReading();
    void endReading();
    // The look at the peer's pace while a send's progress window is up (kCloseWaitMs).
    void watchPeer();
    bool readingCancelled() const;

    std::unique_ptr<TransmitHost> m_owned;
    TransmitHost& m_host;
    TerminalConnection& m_line;
    TransmitThread& m_sender;
    EchoStage& m_echo;
    CaptureSink& m_capture;
    ForwardSink& m_forwarding;
    AppPrefs* m_app;
    TransmitState m_state;
    MacroRunner* m_macros = nullptr;
    QTimer* m_breakEnd = nullptr;
    std::deque<std::shared_ptr<TextFile>> m_textFiles;  // handed in, not yet sent
    std::shared_ptr<SendProgress> m_readProgress;        // the window shown while files are read
    PeerPace m_pace{kCloseWaitMs * 1000};
    QTimer* m_paceWatch = nullptr;  // "PeerPaceWatch": each timeout is a look
};
