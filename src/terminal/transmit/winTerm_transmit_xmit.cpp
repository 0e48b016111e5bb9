// Where transmitted bytes meet the connection: Xmit writes one chunk (counting, capturing and
// echoing it) and waits until it has left, for its echo, for the driver's queue or for its
// time on the line; DoXonXoff reads software flow control in received data; SetRXTXLEDs
// shows receive and transmit activity; SymbolTime is one character's time on the line.
//
// "Left to send" is the driver's own count (the serial port's queue, the socket's unsent
// bytes), so a chunk counts as gone only once the system has taken it.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"

namespace {

// Longest wait for the next arrival while an echo is awaited, and longest piece of the
// paced sleep, so a cancel or a changed setting is seen within it.
constexpr int kXmitEchoSliceMs = 20;
constexpr qint64 kXmitSleepSliceUs = 20000;
constexpr qint64 kXmitSocketQueueBytes = 64 * 1024;
constexpr qint64 kXmitShortWaitUs = 300;

bool xmitFlowHalted(const winTerm& w)
{
    return w.TxFlowHaltedCTS || w.TxFlowHaltedXOFF;
}

// The echo has arrived when the unread bytes end with the chunk, letter case aside; only
// bytes that came after the write count, so a repeated byte waits for its own echo.
bool echoArrived(const QByteArray& unread, qsizetype unreadBeforeWrite, const QByteArray& chunk)
{
    return unread.size() - chunk.size() >= unreadBeforeWrite
           && QByteArrayView(unread).last(chunk.size()).compare(chunk, Qt::CaseInsensitive) == 0;
}

}  // namespace

QCoro::Task<bool> winTerm::Xmit(const QByteArray& data, bool localEchoAllowed, const CoopToken& token)
{
    const QByteArray chunk = data;
    const CoopToken t = token;
    TransmitThread* thread = txThread();
    DataConnection* port = tPort();
    if (!port || !PortOpen)
        co_return false;
    if (xmitFlowHalted(*this)) {
        mLEDTX = 20;
        TxDataWaiting = true;
    } else {
        mLEDTX = 0;
    }
    if (thread->Cancel)
        co_return false;

    ByteCountTX += quint64(chunk.size());
    if (settings().CaptureLocalEcho) {
        if (settings().CaptureLabelRXTX)
            Capture(chunk, sentCaptureLabel(chunk.size()), true);
        else
            Capture(chunk, QString(), false);
    }
    if (settings().LocalEcho && localEchoAllowed)
        DoLocalEcho(chunk);
    WaitingForRemoteEcho = settings().WaitForRemoteEcho;
    const qsizetype unreadBeforeWrite = settings().WaitForRemoteEcho ? port->LookAhead().size() : 0;
    const qint64 writeStartUs = transmitClockUs();
    port->Write(chunk);

    if (settings().WaitForRemoteEcho) {
        const qint64 started = transmitClockUs();
        for (;;) {
            port = tPort();
            if (!port || thread->Cancel || !settings().WaitForRemoteEcho || echoArrived(port->LookAhead(), unreadBeforeWrite, chunk))
                break;
            qint64 sliceMs = kXmitEchoSliceMs;
            if (settings().RemoteEchoTimeout > 0) {
                const qint64 left = started + settings().RemoteEchoTimeout - transmitClockUs();
                if (left < 0)
                    break;
                sliceMs = std::clamp<qint64>(left / 1000 + 1, 1, kXmitEchoSliceMs);
            }
            // Arrivals are signalled; a stale unread byte does not wake the wait again.
            if (!co_await thread->waitForSignal(t, port, &DataConnection::DataReceived, int(sliceMs)))
                co_return false;
        }
        WaitingForRemoteEcho = false;
        if ((port = tPort()))
            port->Poll();
    } else {
        if (settings().XmitWaitEnable) {
            int passes = 0;
            while ((port = tPort()) && PortOpen && !thread->Cancel) {
                port->Flush();
                if (port->TXBytesLeftToSend() <= 0)
                    break;
                if (!co_await thread->waitPass(t, passes))
                    co_return false;
            }
        } else {
            // The chunk's time on the line, kept on the line's own schedule: a wait that ends
            // late makes the next one shorter instead of adding up.
            thread->LineFreeAtUs = std::max(thread->LineFreeAtUs, writeStartUs) + lineTimeUs(chunk.size(), SymbolTime());
            for (qint64 left = thread->LineFreeAtUs - transmitClockUs(); left > 0 && !thread->Cancel;
                 left = thread->LineFreeAtUs - transmitClockUs()) {
                // Short remainders (a fast line) pass in the task's own slice, not on a timer.
                const bool alive = left > kXmitShortWaitUs
                                       ? co_await thread->sleepMicroseconds(t, std::min(left - kXmitShortWaitUs / 2, kXmitSleepSliceUs))
                                       : co_await thread->yield(t);
                if (!alive)
                    co_return false;
            }
        }
        port = tPort();
        if (port && port->ConnectionType() == DataConnection::Serial && LastSerialConnectionError == 22) {
            ProcessError();  // the device went away under the write
            co_return false;
        }
        int passes = 0;
        for (;;) {
            port = tPort();
            if (!port || !PortOpen)
                co_return false;
            // A serial chunk is handed to the driver now and counts as gone once the driver
            // has sent it. A socket takes chunks into its own queue up to kXmitSocketQueueBytes
            // and writes them out whenever the event loop runs, so small packets are not one
            // system call each; the run waits for that queue to empty at its end.
            const bool socket = port->ConnectionType() == DataConnection::TCP;
            if (!socket)
                port->Flush();
            mLEDTX = xmitFlowHalted(*this) ? 20 : 0;
            if (port->TXBytesLeftToSend() <= (socket ? kXmitSocketQueueBytes : 0) || thread->Cancel)
                break;
            if (socket)
                port->Flush();
            if (!co_await thread->waitPass(t, passes))
                co_return false;
        }
    }

    if (thread->Cancel) {
        if ((port = tPort()))
            port->Reset();
        co_return false;
    }
    co_return true;
}

void winTerm::DoXonXoff(const QByteArray& received)
{
    if (!settings().FlowControlXON)
        return;
    switch (scanXonXoff(received)) {
    case XonXoffVerdict::Resume:
        if (XOFFactive) {
            if (LED* led = LEDTX())
                led->Update(0, false);
            TxDataWaiting = false;
        }
        XOFFactive = false;
        TxFlowHaltedXOFF = false;
        break;
    case XonXoffVerdict::Halt:
        XOFFactive = true;
        TxFlowHaltedXOFF = true;
        break;
    case XonXoffVerdict::None:
        break;
    }
}

void winTerm::SetRXTXLEDs()
{
    DataConnection* port = tPort();
    const bool live = port && PortOpen && !(port->ConnectionType() == DataConnection::TCP && port->TCPisListening());
    if (!live) {
        if (LEDRX())
            LEDRX()->Update(-1, false);
        if (LEDTX())
            LEDTX()->Update(-1, false);
        return;
    }
    // The clock starts with the program: a stamp of 0 is no error yet.
    const double nowMs = double(seams().clock().microseconds()) / 1000.0;
    const bool errorShown = GotRXerrStamp > 0 && GotRXerrStamp + ErrLEDduration > nowMs;
    if (LEDRX())
        LEDRX()->Update(errorShown ? 20 : (RXDataAvailable ? 0 : 1), false);
    const bool halted = xmitFlowHalted(*this);
    int tx = 1;
    if (BreakIsSet)
        tx = halted ? 20 : 0;
    else if (halted)
        tx = 21;
    else if (BytesLeftToSend > 0 || mLEDTX == 0)
        tx = 0;
    if (LEDTX())
        LEDTX()->Update(tx, false);
    mLEDTX = 1;
}

double winTerm::SymbolTime()
{
    const int dataBits = c_DataBits_val2Str(settings().DataBits).toInt();
    const int stopBits = int(c_StopBits_val2str(settings().StopBits).toDouble());
    const bool parity = c_Parity_val2str(settings().Parity, false) != QLatin1String("N");
    const int baud = int(c_BaudRate_val2str(settings().BaudRate).toDouble());
    const int type = tPort() ? tPort()->ConnectionType() : DataConnection::NULLdevice;
    return symbolTimeUs(dataBits, parity, stopBits, baud, type);
}
