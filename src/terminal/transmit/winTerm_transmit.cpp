// The terminal window's send path: Send queues data (or hands it to the automatic prefix and
// postfix macros), StartTXthread gives the whole queue to the transmit task as one
// transmission, and the task's run paces it out chunk by chunk through Xmit. KillTXthread
// stops a transmission at once after a connection error.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ProgressWheel.h"
#include "controls/Resources.h"
#include "prefs/AppContext.h"
#include "terminal/transmit/AutoMacros.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/NotificationsGlobals.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// Longest single sleep of a pacing wait, so a cancel is seen within it; the last part of a
// wait gives way to the event loop instead of sleeping, so a busy machine's wake-up delay
// does not add to every paced byte.
constexpr qint64 kTxDelaySliceUs = 50000;
constexpr qint64 kTxDelaySpinUs = 300;

PacingSettings currentPacing(const winTerm& w)
{
    PacingSettings s;
    s.charDelayEnabled = w.settings().TXCharDelayEnabled;
    s.charDelayUs = w.settings().TXCharDelay;
    s.lineDelayEnabled = w.settings().TXLineDelayEnabled;
    s.lineDelayUs = w.settings().TXLineDelay;
    s.lineDelayChars = w.settings().TXLineDelayChars;
    s.lineDelayMatchAll = w.settings().TXLineDelayMatchAllChars;
    s.packetDelayEnabled = w.settings().TXPacketDelayEnabled;
    s.packetDelayUs = w.settings().TXPacketDelay;
    s.waitForRemoteEcho = w.settings().WaitForRemoteEcho;
    return s;
}

// Waits until `delayUs` have passed since `startUs` (the start of the last write), ending
// early on Cancel; false once the run must end.
QCoro::Task<bool> txDelayWait(TransmitThread* thread, CoopToken token, qint64 startUs, qint64 delayUs)
{
    for (;;) {
        if (thread->Cancel)
            co_return true;
        const qint64 remaining = startUs + delayUs - transmitClockUs();
        if (remaining <= 0)
            co_return co_await thread->yield(token);
        const bool alive = remaining > kTxDelaySpinUs
                               ? co_await thread->sleepMicroseconds(token, std::min(remaining - kTxDelaySpinUs, kTxDelaySliceUs))
                               : co_await thread->yieldNow(token);
        if (!alive)
            co_return false;
    }
}

// Waits while software-supported flow control halts transmission; false once the run must end.
QCoro::Task<bool> txFlowHaltWait(winTerm* w, TransmitThread* thread, CoopToken token)
{
    int passes = 0;
    while (w->settings().UseSoftwareSupportedFlowControl && (w->TxFlowHaltedCTS || w->TxFlowHaltedXOFF)) {
        if (thread->Cancel)
            break;
        if (!co_await thread->waitPass(token, passes))
            co_return false;
    }
    co_return true;
}

// Waits until the connection has sent everything the run wrote (a socket writes its queue
// as the event loop runs); false once the run must end.
QCoro::Task<bool> txDrainConnection(winTerm* w, TransmitThread* thread, CoopToken token)
{
    int passes = 0;
    for (;;) {
        DataConnection* port = w->tPort();
        if (!port || !w->PortOpen || thread->Cancel)
            co_return true;
        port->Flush();
        if (port->TXBytesLeftToSend() <= 0)
            co_return true;
        if (!co_await thread->waitPass(token, passes))
            co_return false;
    }
}

}  // namespace

void winTerm::Send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    if (data.isEmpty())
        return;
    SuppressProgress = suppressProgress;
    if (settings().UnpauseOnSend && PauseDisplay())
        DoPauseDisplay(false);

    if (!raw) {
        if (std::optional<AutoMacroRun> run = wrapWithAutoMacros(data, settings().AutoPrefixMacro, settings().AutoPostfixMacro, settings().TxMacros)) {
            // Data wrapped while a macro runs waits for its turn instead of being dropped.
            TransmitThread* macro = txMacroThread();
            if (macro && (macro->isRunning() || !macro->Queued.isEmpty()))
                macro->Queued.append({run->macro, run->label});
            else
                DoTxMacro(run->macro, run->label);
            return;
        }
    }

    DataConnection* port = tPort();
    const bool nullDevice = !port || port->ConnectionType() == DataConnection::NULLdevice;
    if (!nullDevice) {
        TxBuffer += data;
        BytesLeftToSend = TxBuffer.size();
        txThread()->LocalEchoAllowed = localEchoAllowed;
    } else {
        BytesLeftToSend = 0;
        ByteCountTX += quint64(data.size());
    }
    if (LED* led = LEDTX())
        led->Update(0, false);

    if (nullDevice) {
        if (settings().LocalEcho && localEchoAllowed)
            DoLocalEcho(data);
    } else if (startNow) {
        StartTXthread();
    } else {
        QTimer::singleShot(1, this, [this] { StartTXthread(); });
    }
    ForwardData(data, QStringLiteral("T"));
}

void winTerm::StartTXthread()
{
    TransmitThread* tx = txThread();
    if (!tx || tx->isRunning())
        return;
    if (LED* led = LEDTX())
        led->Update(0, false);
    if (BreakIsSet)
        return;

    tx->Data = TxBuffer;
    // A run writes progress only for the window its own start opened.
    tx->Progress.reset();
    tx->mWinSendProgress = nullptr;
    if (tx->Data.size() > settings().TXPacketSize && !SuppressProgress) {
        tx->Progress = std::make_shared<SendProgress>();
        if (createSendProgressWindow) {
            if (QWidget* window = createSendProgressWindow(this, tx->Progress)) {
                tx->mWinSendProgress = window;
                mWinSendProgress = window;
                ShowLocalModalWindow(window, false);
            }
        }
    }
    SuppressProgress = false;
    TxBuffer.clear();
    tx->Run();
}

void winTerm::KillTXthread()
{
    if (TransmitThread* tx = txThread()) {
        tx->Kill();
        if (QWidget* window = tx->mWinSendProgress)
            window->close();
        tx->mWinSendProgress = nullptr;
    }
    if (ProgressWheel* wheel = wheelStatus()) {
        wheel->setVisible(false);
        wheel->repaint();
    }
}

QCoro::Task<> winTerm::txThread_Run(TransmitThread* sender, CoopToken token)
{
    sender->Cancel = false;
    const std::shared_ptr<SendProgress> progress = sender->Progress;
    const QByteArray data = sender->Data;
    const qsizetype n = data.size();
    BytesLeftToSend = n;
    const qsizetype blockSize = effectiveBlockSize(settings().TXPacketSize, n);
    const qsizetype blocks = blockCount(n, blockSize);
    if (progress) {
        progress->ProgMax = 1000;
        progress->ProgVal = 0;
        progress->ProgText = QStringLiteral("Sending...  0%");
    }
    const double symbol = SymbolTime();

    if (pacingIsBytewise(currentPacing(*this))) {
        BytewisePacer pacer(n, blockSize);
        for (qsizetype j = 0; j < n; ++j) {
            if (!co_await txFlowHaltWait(this, sender, token))
                co_return;
            if (sender->Cancel)
                break;
            if (progress) {
                progress->ProgVal = progressValue(j, n);
                progress->ProgText = progressText(j, n, false);
            }
            const BytewisePacer::Step step = pacer.feed(data[j], j, currentPacing(*this));
            qint64 delay = 0;
            qint64 start = transmitClockUs();
            if (step.send) {
                const QByteArray chunk = pacer.chunk();
                delay = step.delayUs + lineTimeUs(chunk.size(), symbol);
                start = transmitClockUs();
                const bool written = co_await Xmit(chunk, sender->LocalEchoAllowed, token);
                if (!token.alive())
                    co_return;
                if (!written)
                    break;
                BytesLeftToSend = std::max<qint64>(n - 1 - j, 0);
                pacer.clearChunk();
            }
            if (!co_await txDelayWait(sender, token, start, delay))
                co_return;
            if (!co_await sender->yield(token))
                co_return;
        }
    } else {
        for (qsizetype k = 0; k < blocks; ++k) {
            if (!co_await txFlowHaltWait(this, sender, token))
                co_return;
            if (sender->Cancel)
                break;
            if (progress) {
                progress->ProgVal = progressValue(k + 1, blocks);
                progress->ProgText = progressText(k + 1, blocks, true);
            }
            const QByteArray block = data.mid(k * blockSize, blockSize);
            if (sender->Cancel)
                break;
            const qint64 start = transmitClockUs();
            const bool written = co_await Xmit(block, sender->LocalEchoAllowed, token);
            if (!token.alive())
                co_return;
            if (!written)
                break;
            if (settings().TXPacketDelayEnabled && block.size() >= blockSize) {
                const qint64 delay = lineTimeUs(block.size(), symbol) + std::max(settings().TXPacketDelay, 0);
                if (!co_await txDelayWait(sender, token, start, delay))
                    co_return;
            }
            BytesLeftToSend = std::max<qint64>(n - (k + 1) * blockSize, 0);
            if (!co_await sender->yield(token))
                co_return;
        }
    }

    if (!co_await txDrainConnection(this, sender, token))
        co_return;
    if (sender->Cancel)
        TxBuffer.clear();
    if (progress) {
        progress->Done = true;
        if (!CurrentSendFile.isEmpty() && settings().SendTextSoundEnable) {
            AppContext* app = AppContext::current();
            if (app && app->Pref_AllowNotifications) {
                NotificationsGlobals::SendNotification(QStringLiteral("File transmission complete"),
                                                       QStringLiteral("Quillmar"),
                                                       QFileInfo(CurrentSendFile).fileName(), 0, 5000, 1);
            } else if (SoundPtr sound = Resources::_x_SendTextDone()) {
                sound->play();
            }
        }
    }
    BytesLeftToSend = 0;
    CurrentSendFile.clear();
}
