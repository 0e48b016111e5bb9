#include "terminal/receive/ReceivePipeline.h"

#include "controls/Resources.h"
#include "formats/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CaptureLabel.h"
#include "terminal/receive/DisplayTurns.h"
#include "terminal/receive/PassBudget.h"
#include "terminal/receive/ReceiveTimeStamps.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ForwardSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

// Keeps the newest `limit` bytes of text held for a paused or throttled display.
void pipelineKeepNewest(QByteArray& held, qsizetype limit)
{
    if (held.size() > limit)
        held.remove(0, held.size() - limit);
}

} // namespace

ReceivePipeline::ReceivePipeline(Settings settings, const AppPrefs* app, ReceiveSource& source, CaptureSink& capture,
                                 ForwardSink& forwarding, QObject* parent)
    : QObject(parent), m_settings(settings), m_app(app), m_source(source), m_capture(capture), m_forwarding(forwarding),
      m_turns(&DisplayTurns::shared()), m_budget(&PassBudget::shared())
{
}

ReceivePipeline::~ReceivePipeline() = default;

CircularStringBuffer& ReceivePipeline::ringBuffer()
{
    if (!m_buffer)
        m_buffer = std::make_unique<CircularStringBuffer>(m_settings.receive.RXBufferSize);
    return *m_buffer;
}

bool ReceivePipeline::lineClaimed() const
{
    for (const LineClaim* claim : m_claims)
        if (claim->holdsLine())
            return true;
    return false;
}

QByteArray ReceivePipeline::timeStampText() const
{
    return ::timeStamp(m_settings.receive.RXDataTimeStampFormat, m_app ? int(m_app->Pref_DateTimeFormat) : 0).toLatin1();
}

bool ReceivePipeline::directAppend() const
{
    const ReceiveSettings& s = m_settings.receive;
    return m_settings.view.ViewerMode == 0 && ((m_app && m_app->Pref_AvoidUIFlicker) || s.DirectRXtoTextDisplay);
}

// How long the next display update has to wait: it comes no sooner than a refresh interval
// (at least 10 ms) after the last one, nor sooner than four times as long as that one took,
// so that slow redraws never take most of the event loop.
qint64 ReceivePipeline::displayWaitUs() const
{
    if (lastDisplayUs == 0)
        return 0;
    const qint64 gap = qMax<qint64>(qMax(m_settings.view.RefreshInterval, 10) * 1000LL, 4 * lastDisplayCostUs);
    return qMax<qint64>(0, lastDisplayUs + gap - DisplayTurns::nowUs());
}

bool ReceivePipeline::mayRead() const
{
    return m_source.receiving() && !lineClaimed() && RXDataAvailable;
}

void ReceivePipeline::readInTurn()
{
    // In its turn behind the other windows' reads, when they wait or took this pass's budget.
    if (!m_runWhole && (mayRead() || !unrunEmpty()) && !m_budget->free())
        queueIntake();
    else
        intake();
}

void ReceivePipeline::intake(const QByteArray& injected)
{
    // What was read before goes on through the stages even while another reader holds the
    // line; nothing more is read then.
    const bool mayRead = this->mayRead();
    if (!mayRead && unrunEmpty()) {
        scheduleDisplay();  // a reading another reader ended is drawn
        return;
    }
    // A modal message shown by a stage below runs a nested event loop, in which the timer
    // would call again: the chunk in hand must reach the buffer first.
    if (intakeRunning)
        return;
    const bool readNow = unrunEmpty() && mayRead;  // nothing before what is read now
    if (!injected.isEmpty()) {
        if (m_handedIn.isEmpty()) {
            m_unrun += injected;
            m_runWhole = true;  // text handed in is taken whole, behind what was read before it
        } else {
            m_handedIn.append(injected);  // behind a script's texts, as they are
        }
        m_unrunIn += injected.size();
    }
    if (m_unrun.isEmpty() && !m_handedIn.isEmpty())
        m_unrun = m_handedIn.takeFirst();
    QElapsedTimer pass;  // the read and the stages, charged to the pass's budget
    pass.start();
    if (readNow) {
        RXDataAvailable = false;
        // Exactly what the connection holds, so that a block it buffered comes out whole (no
        // copy, no oversized allocation). From the event loop a read takes no more than a
        // pass runs through the stages: the rest waits in the connection for the next pass (a
        // megabyte copied into memory not used before costs tens of ms). Emptied, a full read
        // buffer has the connection read the device again.
        const qint64 waiting = m_source.bytesWaiting();
        qint64 want = kSliceBytes;
        if (!m_runWhole && waiting > m_pieceBytes)
            want = m_pieceBytes;
        else if (waiting > 0)
            want = waiting;
        const QByteArray read = m_source.read(want);
        // A reading goes on while more came meanwhile: the connection holds more, or the
        // system hands it more at its next notice (a burst that TCP hands over in pieces).
        const bool more = m_source.bytesWaiting() > 0 || (!read.isEmpty() && m_source.bytesArriving() > 0);
        m_readingGoesOn = more;
        if (more) {
            RXDataAvailable = true;
            arrived(-1);
        }
        m_unrun += read;
        m_unrunIn += read.size();
        if (!m_unrun.isEmpty()) {
            // Counted, checked for flow control and the bell as it was read.
            m_source.received(m_unrun.size());
            if (m_settings.connection.FlowControlXON)
                m_source.flowControl(scanXonXoff(m_unrun));
            bell(m_unrun);
            m_unrunLabel = m_settings.capture.CaptureLabelRXTX
                               ? CaptureWriter::label(QStringLiteral("Received"), m_unrun.size())
                               : QString();
        }
    }
    if (m_unrun.isEmpty()) {
        scheduleDisplay();
        return;
    }
    // The rest of the stages a piece at a time: a few bytes may make many more (a capture's
    // 256 dots, a time stamp per line end), so a pass takes as much as the last one shows it
    // can do in kPassUs; the rest follows from the event loop.
    QByteArray chunk;
    if (m_runWhole || m_unrun.size() <= m_pieceBytes) {
        chunk = std::exchange(m_unrun, QByteArray());
        m_runWhole = false;
        if (!m_handedIn.isEmpty())
            queueIntake();  // the next text, before anything more is read
        else if (RXDataAvailable)
            arrived(-1);  // the next read
    } else {
        chunk = m_unrun.left(m_pieceBytes);
        m_unrun.remove(0, m_pieceBytes);
        queueIntake();
    }
    const qsizetype taken = chunk.size();
    m_ranSinceDraw += taken;
    m_unrunOut += taken;

    QPointer<ReceivePipeline> self(this);
    intakeRunning = true;
    struct IntakeGuard {
        QPointer<ReceivePipeline>& p;
        ~IntakeGuard()
        {
            if (p)
                p->intakeRunning = false;
        }
    } guard{self};

    const ReceiveSettings& s = m_settings.receive;
    if (s.LoopbackRXData && m_loopback)
        m_loopback->loopback(chunk);
    m_capture.write(chunk, std::exchange(m_unrunLabel, QString()), false);
    if (!self)
        return;
    if (s.EnableFormFeed)
        clearCodes(chunk, QByteArray("\x0c"), true);
    if (s.HandleEscClear)
        clearCodes(chunk, QByteArray("\x1b[2J"), true);
    if (s.RXDataTimeStamp && !m_settings.forward.ForwardTimestamps && !m_settings.forward.ForwardTerminals.isEmpty()) {
        const QByteArray unstamped = chunk;
        stamp(chunk);
        m_forwarding.forward(unstamped, QStringLiteral("R"));
        if (!self)
            return;
    } else {
        stamp(chunk);
        if (!m_settings.forward.ForwardTerminals.isEmpty()) {
            m_forwarding.forward(chunk, QStringLiteral("R"));
            if (!self)
                return;
        }
    }

    const bool displayNow = (!s.EnableEOT && !s.HandleEscEnd) || (s.EnableEOT && chunk.contains('\x04'))
                            || (s.HandleEscEnd && chunk.contains("\x1b[;F"));
    const bool home = (s.EnableETX && chunk.contains('\x03')) || (s.HandleEscHome && chunk.contains("\x1b[;H"));
    if (m_settings.view.ColorizeLocalEcho && s.HandleANSIFormatting && m_localEchoColoured) {
        chunk.prepend("\x1b[0m");
        m_localEchoColoured = false;
    }
    ringBuffer().append(chunk);

    const bool direct = directAppend();
    if (direct && m_display && m_display->pauseDisplay()) {
        tempRXdataStorage += chunk;
        pipelineKeepNewest(tempRXdataStorage, 2 * qMax<qsizetype>(s.RXBufferSize, 1));
    } else if (direct) {
        if (displayNow && m_display && m_display->displayOn())
            appendPending << chunk;
    } else if (displayNow) {
        displayPending = true;
    }
    if (m_settings.view.ViewerMode == 0 && displayNow && home)
        homePending = true;

    emit piecesTaken();
    if (!self)
        return;

    // What the pass cost, the read with it.
    const qint64 us = pass.nsecsElapsed() / 1000;
    if (us > kPassUs)
        m_pieceBytes = qMax(kLeastPiece, qsizetype(qint64(taken) * kPassUs / us));
    else if (us < kPassUs / 2 && taken >= m_pieceBytes)
        m_pieceBytes = qMin(kSliceBytes, 2 * m_pieceBytes);
    m_budget->charge(us);

    // While more is waiting, right after an update, or while other windows wait for their
    // turn to draw, the display catches up later (and not before the reading's end).
    if (!RXDataAvailable && unrunEmpty() && displayWaitUs() == 0 && m_turns->free())
        flushDisplay();
    else
        scheduleDisplay();
}

void ReceivePipeline::receive(const QByteArray& data)
{
    if (m_settings.receive.PlayRXsound)
        playSound();
    RXDataAvailable = true;
    intake(data);
}

qint64 ReceivePipeline::handIn(const QByteArray& data)
{
    if (m_settings.receive.PlayRXsound)
        playSound();
    RXDataAvailable = true;
    if (data.isEmpty() || !mayRead()) {
        intake();
        return -1;
    }
    // Counted, checked for flow control and the bell as it comes, as a read is; it joins a
    // reading whose capture label is still to be written.
    m_source.received(data.size());
    if (m_settings.connection.FlowControlXON)
        m_source.flowControl(scanXonXoff(data));
    bell(data);
    if (m_settings.capture.CaptureLabelRXTX && (unrunEmpty() || !m_unrunLabel.isEmpty()))
        m_unrunLabel = CaptureWriter::label(QStringLiteral("Received"), m_unrunIn - m_unrunOut + data.size());
    // Kept whole behind what is in hand: no text is copied onto another.
    if (unrunEmpty())
        m_unrun = data;
    else
        m_handedIn.append(data);
    m_unrunIn += data.size();
    const qint64 end = m_unrunIn;
    // At once while this pass's budget has room and no read waits (so texts handed in
    // together take one piece a pass between them), else in its turn; and in a later pass
    // when a stage's nested event loop calls while a piece is on its way.
    if (intakeRunning || !m_budget->free())
        queueIntake();
    else
        intake();
    return end;
}

void ReceivePipeline::arrived(qint64 bytesWaiting)
{
    if ((bytesWaiting >= 0 && bytesWaiting < kReadAheadBytes / 4) || lineClaimed())
        return;
    queueIntake();
}

void ReceivePipeline::queueIntake()
{
    if (intakeQueued)
        return;
    intakeQueued = true;
    m_budget->request(this, [this] {
        intakeQueued = false;
        intake();
    });
}

void ReceivePipeline::drain()
{
    // What the connection holds when it closes (a peer that sent and left) is taken in
    // first, all of it, a slice at a time.
    constexpr int kMostSlices = int(kMostHeldBytes / kSliceBytes) + 3;
    QPointer<ReceivePipeline> self(this);
    for (int slices = 0; self && slices < kMostSlices && !intakeRunning
                         && (m_source.bytesWaiting() > 0 || !unrunEmpty());
         ++slices) {
        RXDataAvailable = unrunEmpty();
        m_runWhole = true;
        intake();
    }
}

void ReceivePipeline::finishRead()
{
    // With bytes in hand, the intake reads nothing more; a script's texts waiting behind
    // them go too.
    QPointer<ReceivePipeline> self(this);
    while (self && !intakeRunning && !unrunEmpty()) {
        m_runWhole = true;
        intake();
    }
}

void ReceivePipeline::bell(const QByteArray& chunk)
{
    if (m_settings.receive.EnableBell && chunk.contains('\x07'))
        if (SoundPtr bell = Resources::_x_TerminalBeep())
            bell->play();
}

void ReceivePipeline::playSound()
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

void ReceivePipeline::clearCodes(QByteArray& data, const QByteArray& clearSequence, bool clearViews)
{
    const qsizetype last = clearSequence.isEmpty() ? -1 : data.lastIndexOf(clearSequence);
    if (last < 0)
        return;
    if (m_buffer)
        m_buffer->clear();
    m_localEchoColoured = false;
    const ReceiveSettings& s = m_settings.receive;
    if (!s.EnableEOT && !s.HandleEscEnd && clearViews && m_display)
        m_display->clear();
    data.remove(0, last + clearSequence.size());
}

void ReceivePipeline::stamp(QByteArray& data)
{
    const ReceiveSettings& s = m_settings.receive;
    if (!s.RXDataTimeStamp || data.isEmpty())
        return;
    TimeStampOptions o;
    o.separator = s.RXDataTimeStampSeparator;
    o.waitForEOL = s.RXDataTimeStampWaitForEOL;
    o.waitForTermination = s.RXDataTimeStampWaitForTerminationString;
    o.termination = s.RXDataTimeStampTerminationString;
    o.retainTermination = s.RXDataTimeStampRetainTerminationString;
    o.maxHeld = qMax<qsizetype>(s.RXBufferSize, 4096);
    TimeStampState state{addStamp, RXDataRemainder};
    const bool bufferEmpty = !m_buffer || m_buffer->length() == 0;
    ReceiveTimeStamps::stamp(data, o, state, bufferEmpty, timeStampText());
    addStamp = state.addStamp;
    RXDataRemainder = std::move(state.remainder);
}

// The echo takes a short road through the receive stages (bell, clear-screen codes, time
// stamps, home codes) into the receive buffer, so every view and every redraw shows it; it
// is not counted, captured, forwarded or read for flow control here. With the echo colour
// on, a run of echoed text starts with ESC "[99m", which the plain view shows in
// LocalEchoColor; the receive pipeline ends it with ESC "[0m" before the next received data.
void ReceivePipeline::localEcho(const QByteArray& sent)
{
    const ReceiveSettings& s = m_settings.receive;
    QByteArray data = sent;
    bell(data);
    if (s.EnableFormFeed)
        clearCodes(data, QByteArray("\x0C"), false);
    if (s.HandleEscClear)
        clearCodes(data, QByteArray("\x1B[2J"), false);
    stamp(data);
    const bool home = (s.EnableETX && data.contains('\x03')) || (s.HandleEscHome && data.contains("\x1B[;H"));
    if (m_settings.view.ColorizeLocalEcho && s.HandleANSIFormatting && !m_localEchoColoured && !(s.EnableBackspace && data == "\x08")) {
        data.prepend("\x1B[99m");
        m_localEchoColoured = true;
    }
    appendToDisplay(data, home);
}

void ReceivePipeline::appendToDisplay(const QByteArray& data, bool home)
{
    const ViewSettings& s = m_settings.view;
    if (!data.isEmpty()) {
        ringBuffer().append(data);
        if (directAppend() && m_display && !m_display->pauseDisplay() && m_display->displayOn())
            appendPending << data;
        else
            displayPending = true;
    }
    if (home && s.ViewerMode == 0)
        homePending = true;
    scheduleDisplay();
}

void ReceivePipeline::scheduleDisplay()
{
    if (m_displayQueued || (!displayPending && !homePending && appendPending.isEmpty()))
        return;
    m_displayQueued = true;
    QTimer::singleShot(int(displayWaitUs() / 1000), this, [this] {
        const auto draw = [this] { drawQueued(); };
        DisplayTurns& turns = *m_turns;
        if (turns.free())
            draw();
        else
            turns.request(this, draw);
    });
}

void ReceivePipeline::displayLater()
{
    displayPending = true;
    // While a flood is read the updates keep their pace, so that reading comes first.
    if (m_displayQueued || !m_display || !m_display->goesOnAtOnce() || intakeQueued || !unrunEmpty()) {
        scheduleDisplay();
        return;
    }
    m_displayQueued = true;
    m_turns->goOn(this, [this] { drawQueued(); }, DisplayTurns::kPauseFactor);
}

bool ReceivePipeline::readingInHand() const
{
    // Drawn once at its end, up to a read-ahead's worth: a flood is drawn at least once a
    // megabyte.
    return m_ranSinceDraw < kReadAheadBytes && (!unrunEmpty() || (m_readingGoesOn && intakeQueued));
}

void ReceivePipeline::drawQueued()
{
    m_displayQueued = false;
    // The intake schedules the update again as the reading ends.
    if (!readingInHand())
        flushDisplay();
}

void ReceivePipeline::drawAppend(const QByteArray& text)
{
    if (m_display)
        m_display->appendTextData(text);
}

void ReceivePipeline::dropPendingDisplay()
{
    displayPending = false;
    appendPending.clear();
}

void ReceivePipeline::flushDisplay()
{
    if (!displayPending && !homePending && appendPending.isEmpty())
        return;
    const ReceiveSettings& s = m_settings.receive;
    QElapsedTimer cost;
    cost.start();
    const QByteArrayList pieces = std::exchange(appendPending, QByteArrayList());
    // Pieces are appended together, except a lone backspace, which the plain view erases
    // with on its own.
    QByteArray run;
    if (pieces.size() > 1) {
        qsizetype total = 0;
        for (const QByteArray& piece : pieces)
            total += piece.size();
        run.reserve(total);
    }
    for (const QByteArray& piece : pieces) {
        if (piece == "\x08" && s.EnableBackspace) {
            if (!run.isEmpty())
                drawAppend(std::exchange(run, QByteArray()));
            drawAppend(piece);
        } else {
            run += piece;
        }
    }
    if (!run.isEmpty()) {
        pipelineKeepNewest(run, 2 * qMax<qsizetype>(s.RXBufferSize, 1));
        drawAppend(run);
    }
    // A view that converted only part of what came goes on at the next update.
    const bool more = std::exchange(displayPending, false) && m_buffer && m_display && !m_display->displayFromBuffer();
    if (std::exchange(homePending, false) && m_settings.view.ViewerMode == 0 && m_display)
        m_display->homeDisplay();
    lastDisplayUs = DisplayTurns::nowUs();
    lastDisplayCostUs = cost.nsecsElapsed() / 1000;
    m_ranSinceDraw = 0;
    m_turns->drew(lastDisplayCostUs);
    if (more)
        displayLater();
}

bool ReceivePipeline::millisecondStamps(const Settings& s, bool captureEnabled)
{
    return (s.receive.RXDataTimeStamp && s.receive.RXDataTimeStampFormat == 2)
           || (s.capture.CaptureTimeStamp && captureEnabled && s.capture.CaptureTimeStampFormat == 2);
}

void ReceivePipeline::dataReceived(qint64 bytesWaiting, bool millisecondStamps)
{
    if (m_settings.receive.PlayRXsound && bytesWaiting >= 0) {
        if ((RXDataAvailable && bytesWaiting > LastByteCount) || (!RXDataAvailable && bytesWaiting > 0))
            playSound();
        LastByteCount = bytesWaiting;
    }
    RXDataAvailable = true;
    if (!lineClaimed() && millisecondStamps)
        QTimer::singleShot(10, this, [this] { readInTurn(); });
    arrived(bytesWaiting);
}
