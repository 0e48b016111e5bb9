// The door through which received bytes enter a terminal window. GetReceivedData reads what
// the connection holds and runs it through the receive steps in their fixed order: LED,
// count, flow control, bell, loopback, capture, clear codes, time stamps, forwarding, the
// end and home flags, the colour reset after local echo, the ring buffer and the display.
//
// The work per call is bounded: one read takes at most one slice (the connection's read
// buffer holds no more), and while a flood lasts the rest is read by follow-up calls from
// the event loop, so the window never stalls. Display updates are collected and drawn at
// most once per refresh interval (less often when a redraw is slow); a quiet connection is
// read and drawn on the connection timer's tick as before.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "connection/transport/SerialBackend.h"
#include "controls/LED.h"
#include "controls/Resources.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "terminal/receive/CaptureWriter.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

// More than the connection can hold: a full read buffer is always read past its end, which
// is what makes Qt take up reading from the device again.
constexpr qint64 kIntakeSliceBytes = SerialBackend::kReadBufferBytes + 64 * 1024;

bool intakeAvoidFlicker()
{
    const AppContext* app = AppContext::current();
    return app && app->Pref_AvoidUIFlicker;
}

// Keeps the newest `limit` bytes of text held for a paused or throttled display.
void intakeKeepNewest(QByteArray& held, qsizetype limit)
{
    if (held.size() > limit)
        held.remove(0, held.size() - limit);
}

// Display pacing runs on the real monotonic clock: it is about the event loop's time.
qint64 intakeNowUs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1000 + 1;
}

// How long the next display update has to wait: it comes no sooner than a refresh interval
// (at least 10 ms) after the last one, nor sooner than four times as long as that one took,
// so that slow redraws never take most of the event loop.
qint64 intakeDisplayWaitUs(const winTerm& w)
{
    if (w.lastDisplayUs == 0)
        return 0;
    const qint64 gap = qMax<qint64>(qMax(w.RefreshInterval(), 10) * 1000LL, 4 * w.lastDisplayCostUs);
    return qMax<qint64>(0, w.lastDisplayUs + gap - intakeNowUs());
}

} // namespace

void winTerm::GetReceivedData(const QByteArray& injected)
{
    if (FileXferRunning() || !PortOpen || !RXDataAvailable || WaitingForRemoteEcho)
        return;
    // A modal message shown by a step below runs a nested event loop, in which the timer
    // would call again: the chunk in hand must reach the buffer first.
    if (intakeRunning)
        return;
    RXDataAvailable = false;
    QByteArray chunk;
    if (DataConnection* port = tPort()) {
        chunk = injected + port->Read(kIntakeSliceBytes);
        if (port->RXBytesAvailable() > 0) {
            RXDataAvailable = true;
            noteArrival(nullptr);
        }
    }
    if (chunk.isEmpty())
        return;

    QPointer<winTerm> self(this);
    intakeRunning = true;
    struct IntakeGuard {
        QPointer<winTerm>& w;
        ~IntakeGuard()
        {
            if (w)
                w->intakeRunning = false;
        }
    } guard{self};

    if (LED* led = LEDRX())
        led->Update(0, false);
    ByteCountRX += quint64(chunk.size());
    DoXonXoff(chunk);
    DoBell(chunk);
    if (settings().LoopbackRXData)
        Send(chunk, false, false, true, false);
    Capture(chunk, settings().CaptureLabelRXTX ? CaptureWriter::label(QStringLiteral("Received"), chunk.size()) : QString(),
            false);
    if (!self)
        return;
    if (settings().EnableFormFeed)
        DoEscClear(chunk, QByteArray("\x0c"), true);
    if (settings().HandleEscClear)
        DoEscClear(chunk, QByteArray("\x1b[2J"), true);
    const QByteArray unstamped = chunk;
    DoRXDataTimeStamp(chunk);
    ForwardData(settings().ForwardTimestamps ? chunk : unstamped, QStringLiteral("R"));
    if (!self)
        return;

    const bool displayNow = (!settings().EnableEOT && !settings().HandleEscEnd) || (settings().EnableEOT && chunk.contains('\x04'))
                            || (settings().HandleEscEnd && chunk.contains("\x1b[;F"));
    const bool home = (settings().EnableETX && chunk.contains('\x03')) || (settings().HandleEscHome && chunk.contains("\x1b[;H"));
    if (settings().ColorizeLocalEcho && settings().HandleANSIFormatting && LocalEchoIsActive) {
        chunk.prepend("\x1b[0m");
        LocalEchoIsActive = false;
    }
    if (!RXBuffer)
        RXBuffer = std::make_unique<CircularStringBuffer>(settings().RXBufferSize);
    RXBuffer->append(chunk);

    const bool directAppend = settings().ViewerMode == 0 && (intakeAvoidFlicker() || settings().DirectRXtoTextDisplay);
    const qsizetype heldLimit = 2 * qMax<qsizetype>(settings().RXBufferSize, 1);
    if (directAppend && PauseDisplay()) {
        tempRXdataStorage += chunk;
        intakeKeepNewest(tempRXdataStorage, heldLimit);
    } else if (directAppend) {
        if (displayNow && DisplayON)
            appendPending << chunk;
    } else if (displayNow) {
        displayPending = true;
    }
    if (settings().ViewerMode == 0 && displayNow && home)
        homePending = true;

    // While more is waiting, or right after an update, the display catches up later.
    if (!RXDataAvailable && intakeDisplayWaitUs(*this) == 0)
        flushDisplay();
    else
        AppendToDisplay(QByteArray(), false);
}

void winTerm::drainReceived()
{
    // What the connection holds when it closes (a peer that sent and left) is taken in
    // first; a read buffer holds at most one slice.
    DataConnection* port = tPort();
    for (int slices = 0; port && slices < 4 && port->RXBytesAvailable() > 0 && !intakeRunning; ++slices) {
        RXDataAvailable = true;
        GetReceivedData(QByteArray());
    }
}

void winTerm::noteArrival(DataConnection* connection)
{
    if (connection && connection->RXBytesAvailable() < SerialBackend::kReadBufferBytes / 4)
        return;
    if (intakeQueued || WaitingForRemoteEcho)
        return;
    intakeQueued = true;
    QTimer::singleShot(0, this, [this] {
        intakeQueued = false;
        GetReceivedData(QByteArray());
    });
}

void winTerm::Receive(const QByteArray& data)
{
    if (settings().PlayRXsound)
        DoPlayRXSound();
    RXDataAvailable = true;
    GetReceivedData(data);
}

void winTerm::DoBell(const QByteArray& received)
{
    if (settings().EnableBell && received.contains('\x07'))
        if (SoundPtr bell = Resources::_x_TerminalBeep())
            bell->play();
}

void winTerm::DoPlayRXSound()
{
    // The sound player cannot say whether a sound still plays; a start less than 66 ms ago
    // counts as playing.
    const qint64 now = seams().clock().microseconds() / 1000;
    if (RXSoundPlayTime != 0 && now - RXSoundPlayTime <= 66)
        return;
    if (SoundPtr sound = Resources::_x_telemetry())
        sound->play();
    RXSoundPlayTime = now;
}

void winTerm::DoEscClear(QByteArray& data, const QByteArray& clearSequence, bool clearViews)
{
    const qsizetype last = data.lastIndexOf(clearSequence);
    if (clearSequence.isEmpty() || last < 0)
        return;
    if (RXBuffer)
        RXBuffer->clear();
    LocalEchoIsActive = false;
    if (!settings().EnableEOT && !settings().HandleEscEnd && clearViews)
        DoClear();
    data = data.mid(last + clearSequence.size());
}

void winTerm::AppendToDisplay(const QByteArray& data, bool home)
{
    if (!data.isEmpty()) {
        if (!RXBuffer)
            RXBuffer = std::make_unique<CircularStringBuffer>(settings().RXBufferSize);
        RXBuffer->append(data);
        const bool directAppend = settings().ViewerMode == 0 && (intakeAvoidFlicker() || settings().DirectRXtoTextDisplay);
        if (directAppend && !PauseDisplay() && DisplayON)
            appendPending << data;
        else
            displayPending = true;
    }
    if (home && settings().ViewerMode == 0)
        homePending = true;
    if (displayQueued || (!displayPending && !homePending && appendPending.isEmpty()))
        return;
    displayQueued = true;
    QTimer::singleShot(int(intakeDisplayWaitUs(*this) / 1000), this, [this] {
        displayQueued = false;
        flushDisplay();
    });
}

void winTerm::flushDisplay()
{
    if (!displayPending && !homePending && appendPending.isEmpty())
        return;
    QElapsedTimer cost;
    cost.start();
    const QByteArrayList pieces = std::exchange(appendPending, QByteArrayList());
    // Pieces are appended together, except a lone backspace, which the plain view erases
    // with on its own.
    QByteArray run;
    for (const QByteArray& piece : pieces) {
        if (piece == "\x08" && settings().EnableBackspace) {
            if (!run.isEmpty())
                AppendTextData(std::exchange(run, QByteArray()));
            AppendTextData(piece);
        } else {
            run += piece;
        }
    }
    if (!run.isEmpty()) {
        intakeKeepNewest(run, 2 * qMax<qsizetype>(settings().RXBufferSize, 1));
        AppendTextData(run);
    }
    if (std::exchange(displayPending, false) && RXBuffer)
        DisplayFromBuffer();
    if (std::exchange(homePending, false) && settings().ViewerMode == 0)
        DoHomeDisplay();
    lastDisplayUs = intakeNowUs();
    lastDisplayCostUs = cost.nsecsElapsed() / 1000;
}
