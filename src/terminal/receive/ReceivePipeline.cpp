#include "terminal/receive/ReceivePipeline.h"

#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/receive/CaptureLabel.h"
#include "terminal/receive/ReceiveTimeStamps.h"
#include "terminal/settings/TerminalSettings.h"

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

// Display pacing runs on the real monotonic clock: it is about the event loop's time.
qint64 pipelineNowUs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1000 + 1;
}

} // namespace

ReceivePipeline::ReceivePipeline(std::unique_ptr<ReceiveHost> host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
}

ReceivePipeline::~ReceivePipeline() = default;

CircularStringBuffer& ReceivePipeline::ringBuffer()
{
    if (!RXBuffer)
        RXBuffer = std::make_unique<CircularStringBuffer>(m_host->settings().RXBufferSize);
    return *RXBuffer;
}

bool ReceivePipeline::directAppend() const
{
    const TerminalSettings& s = m_host->settings();
    return s.ViewerMode == 0 && (m_host->avoidFlicker() || s.DirectRXtoTextDisplay);
}

// How long the next display update has to wait: it comes no sooner than a refresh interval
// (at least 10 ms) after the last one, nor sooner than four times as long as that one took,
// so that slow redraws never take most of the event loop.
qint64 ReceivePipeline::displayWaitUs() const
{
    if (lastDisplayUs == 0)
        return 0;
    const qint64 gap = qMax<qint64>(qMax(m_host->refreshIntervalMs(), 10) * 1000LL, 4 * lastDisplayCostUs);
    return qMax<qint64>(0, lastDisplayUs + gap - pipelineNowUs());
}

void ReceivePipeline::intake(const QByteArray& injected)
{
    if (!m_host->mayRead() || !RXDataAvailable)
        return;
    // A modal message shown by a stage below runs a nested event loop, in which the timer
    // would call again: the chunk in hand must reach the buffer first.
    if (intakeRunning)
        return;
    RXDataAvailable = false;
    // Exactly what the connection holds, so that a block it buffered comes out whole (no
    // copy, no oversized allocation); a full read buffer is read past its end, which is what
    // makes Qt take up reading from the device again.
    const qint64 waiting = m_host->bytesWaiting();
    QByteArray chunk = injected;
    chunk += m_host->read(waiting > 0 && waiting < kReadAheadBytes ? waiting : kSliceBytes);
    if (m_host->bytesWaiting() > 0) {
        RXDataAvailable = true;
        arrived(-1);
    }
    if (chunk.isEmpty())
        return;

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

    const TerminalSettings& s = m_host->settings();
    m_host->showActivity();
    m_host->counted(chunk.size());
    if (s.FlowControlXON)
        m_host->flowControl(scanXonXoff(chunk));
    bell(chunk);
    if (s.LoopbackRXData)
        m_host->loopback(chunk);
    const QString label = s.CaptureLabelRXTX ? CaptureWriter::label(QStringLiteral("Received"), chunk.size()) : QString();
    if (!m_host->capture(chunk, label) || !self)
        return;
    if (s.EnableFormFeed)
        clearCodes(chunk, QByteArray("\x0c"), true);
    if (s.HandleEscClear)
        clearCodes(chunk, QByteArray("\x1b[2J"), true);
    if (s.RXDataTimeStamp && !s.ForwardTimestamps && !s.ForwardTerminals.isEmpty()) {
        const QByteArray unstamped = chunk;
        stamp(chunk);
        if (!m_host->forward(unstamped) || !self)
            return;
    } else {
        stamp(chunk);
        if (!s.ForwardTerminals.isEmpty() && (!m_host->forward(chunk) || !self))
            return;
    }

    const bool displayNow = (!s.EnableEOT && !s.HandleEscEnd) || (s.EnableEOT && chunk.contains('\x04'))
                            || (s.HandleEscEnd && chunk.contains("\x1b[;F"));
    const bool home = (s.EnableETX && chunk.contains('\x03')) || (s.HandleEscHome && chunk.contains("\x1b[;H"));
    if (s.ColorizeLocalEcho && s.HandleANSIFormatting && m_host->localEchoActive()) {
        chunk.prepend("\x1b[0m");
        m_host->localEchoActive() = false;
    }
    ringBuffer().append(chunk);

    const bool direct = directAppend();
    if (direct && m_host->displayPaused()) {
        tempRXdataStorage += chunk;
        pipelineKeepNewest(tempRXdataStorage, 2 * qMax<qsizetype>(s.RXBufferSize, 1));
    } else if (direct) {
        if (displayNow && m_host->displayOn())
            appendPending << chunk;
    } else if (displayNow) {
        displayPending = true;
    }
    if (s.ViewerMode == 0 && displayNow && home)
        homePending = true;

    // While more is waiting, or right after an update, the display catches up later.
    if (!RXDataAvailable && displayWaitUs() == 0)
        flushDisplay();
    else
        scheduleDisplay();
}

void ReceivePipeline::receive(const QByteArray& data)
{
    if (m_host->settings().PlayRXsound)
        playSound();
    RXDataAvailable = true;
    intake(data);
}

void ReceivePipeline::arrived(qint64 bytesWaiting)
{
    if (bytesWaiting >= 0 && bytesWaiting < kReadAheadBytes / 4)
        return;
    if (intakeQueued || m_host->waitingForEcho())
        return;
    intakeQueued = true;
    QTimer::singleShot(0, this, [this] {
        intakeQueued = false;
        intake();
    });
}

void ReceivePipeline::drain()
{
    // What the connection holds when it closes (a peer that sent and left) is taken in
    // first, all of it, a slice at a time.
    constexpr int kMostSlices = int(kMostHeldBytes / kSliceBytes) + 2;
    QPointer<ReceivePipeline> self(this);
    for (int slices = 0; self && slices < kMostSlices && !intakeRunning && m_host->bytesWaiting() > 0; ++slices) {
        RXDataAvailable = true;
        intake();
    }
}

void ReceivePipeline::bell(const QByteArray& chunk)
{
    if (m_host->settings().EnableBell && chunk.contains('\x07'))
        m_host->ringBell();
}

void ReceivePipeline::playSound()
{
    // The sound player cannot say whether a sound still plays; a start less than 66 ms ago
    // counts as playing.
    const qint64 now = seams().clock().microseconds() / 1000;
    if (RXSoundPlayTime != 0 && now - RXSoundPlayTime <= 66)
        return;
    m_host->playReceiveSound();
    RXSoundPlayTime = now;
}

void ReceivePipeline::clearCodes(QByteArray& data, const QByteArray& clearSequence, bool clearViews)
{
    const qsizetype last = clearSequence.isEmpty() ? -1 : data.lastIndexOf(clearSequence);
    if (last < 0)
        return;
    if (RXBuffer)
        RXBuffer->clear();
    m_host->localEchoActive() = false;
    const TerminalSettings& s = m_host->settings();
    if (!s.EnableEOT && !s.HandleEscEnd && clearViews)
        m_host->clearViews();
    data.remove(0, last + clearSequence.size());
}

void ReceivePipeline::stamp(QByteArray& data)
{
    const TerminalSettings& s = m_host->settings();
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
    const bool bufferEmpty = !RXBuffer || RXBuffer->length() == 0;
    ReceiveTimeStamps::stamp(data, o, state, bufferEmpty, m_host->timeStamp());
    addStamp = state.addStamp;
    RXDataRemainder = std::move(state.remainder);
}

void ReceivePipeline::appendToDisplay(const QByteArray& data, bool home)
{
    const TerminalSettings& s = m_host->settings();
    if (!data.isEmpty()) {
        ringBuffer().append(data);
        if (directAppend() && !m_host->displayPaused() && m_host->displayOn())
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
    if (displayQueued || (!displayPending && !homePending && appendPending.isEmpty()))
        return;
    displayQueued = true;
    QTimer::singleShot(int(displayWaitUs() / 1000), this, [this] {
        displayQueued = false;
        flushDisplay();
    });
}

void ReceivePipeline::flushDisplay()
{
    if (!displayPending && !homePending && appendPending.isEmpty())
        return;
    const TerminalSettings& s = m_host->settings();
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
                m_host->drawAppend(std::exchange(run, QByteArray()));
            m_host->drawAppend(piece);
        } else {
            run += piece;
        }
    }
    if (!run.isEmpty()) {
        pipelineKeepNewest(run, 2 * qMax<qsizetype>(s.RXBufferSize, 1));
        m_host->drawAppend(run);
    }
    if (std::exchange(displayPending, false) && RXBuffer)
        m_host->drawFromBuffer();
    if (std::exchange(homePending, false) && s.ViewerMode == 0)
        m_host->drawHome();
    lastDisplayUs = pipelineNowUs();
    lastDisplayCostUs = cost.nsecsElapsed() / 1000;
}

bool ReceivePipeline::millisecondStamps(const TerminalSettings& s, bool captureEnabled)
{
    return (s.RXDataTimeStamp && s.RXDataTimeStampFormat == 2)
           || (s.CaptureTimeStamp && captureEnabled && s.CaptureTimeStampFormat == 2);
}

void ReceivePipeline::dataReceived(qint64 bytesWaiting, bool millisecondStamps)
{
    if (m_host->settings().PlayRXsound && bytesWaiting >= 0) {
        if ((RXDataAvailable && bytesWaiting > LastByteCount) || (!RXDataAvailable && bytesWaiting > 0))
            playSound();
        LastByteCount = bytesWaiting;
    }
    RXDataAvailable = true;
    if (!m_host->waitingForEcho() && millisecondStamps)
        QTimer::singleShot(10, this, [this] { intake(); });
    arrived(bytesWaiting);
}
