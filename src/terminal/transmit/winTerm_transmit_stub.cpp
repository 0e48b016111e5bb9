// Placeholder bodies of the terminal window's transmit and keyboard operations that the
// window's construction, controls and commands call, doing the least their callers rely
// on. The transmit subsystem's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

#include "terminal/transmit/TransmitThread.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "platform/Clock.h"
#include "platform/Seams.h"

#include <QLineEdit>

QM_PENDING bool winTerm::KeyPressed(QKeyEvent*) { return false; }
QM_PENDING void winTerm::PasteText() {}
QM_PENDING void winTerm::ProcessFileDrop(const QMimeData*) {}
QM_PENDING void winTerm::SendBreak(double) {}
QM_PENDING void winTerm::DoFlush() {}
QM_PENDING void winTerm::SendTextFile(const QString&) {}
QM_PENDING void winTerm::DoReset() {}
QM_PENDING void winTerm::BuildMacrosMenu(QMenu*, bool) {}
QM_PENDING void winTerm::DoToggleBreak()
{
    if (BreakIsSet)
        DoClearBreak();
    else
        DoSetBreak();
}

QM_PENDING void winTerm::ResetTXHistory()
{
    TXHistory.clear();
    TXHistoryIndex = -1;
}

QM_PENDING bool winTerm::txtLine_KeyDown(QLineEdit*, QKeyEvent*) { return false; }

QM_PENDING void winTerm::txtLine_TextChange(QLineEdit* field)
{
    if (TXHistoryIndex == -1)
        CurrentLine = field->text();
}

QM_PENDING QCoro::Task<> winTerm::txThread_Run(TransmitThread*, CoopToken)
{
    co_return;
}

QM_PENDING QCoro::Task<> winTerm::txMacroThread_Run(TransmitThread*, CoopToken)
{
    co_return;
}
QM_PENDING void winTerm::btnHistory_MenuSelected(NewBevelButton*, QAction*) {}
QM_PENDING bool winTerm::btnHistory_MouseDown(NewBevelButton*, int, int) { return false; }

// The least the connection layer needs of the send path: breaks, the activity LEDs and
// queued bytes written out as they are.
QM_PENDING void winTerm::DoSetBreak()
{
    BreakIsSet = true;
    if (tPort())
        tPort()->SetBreak();
}

QM_PENDING void winTerm::DoClearBreak()
{
    BreakIsSet = false;
    if (tPort() && PortOpen)
        tPort()->ClearBreak();
}

QM_PENDING void winTerm::KillTXthread()
{
    if (txThread())
        txThread()->cancel();
    if (mWinSendProgress)
        mWinSendProgress->close();
}

QM_PENDING void winTerm::StartTXthread()
{
    if (BreakIsSet || !tPort() || !PortOpen)
        return;
    const QByteArray data = std::exchange(TxBuffer, QByteArray());
    tPort()->Write(data);
    ByteCountTX += quint64(data.size());
}

QM_PENDING void winTerm::SetRXTXLEDs()
{
    DataConnection* port = tPort();
    if (!port || !PortOpen || port->TCPisListening()) {
        if (LEDRX())
            LEDRX()->Update(-1, false);
        if (LEDTX())
            LEDTX()->Update(-1, false);
        return;
    }
    const double nowMs = double(seams().clock().microseconds()) / 1000.0;
    if (LEDRX())
        LEDRX()->Update(nowMs < GotRXerrStamp + ErrLEDduration ? 20 : (RXDataAvailable ? 0 : 1), false);
    const bool halted = TxFlowHaltedCTS || TxFlowHaltedXOFF;
    int tx = 1;
    if (BreakIsSet)
        tx = halted ? 20 : 0;
    else if (halted)
        tx = 21;
    else if (port->TXBytesLeftToSend() > 0 || mLEDTX == 0)
        tx = 0;
    if (LEDTX())
        LEDTX()->Update(tx, false);
    mLEDTX = 1;
}

// The least the receive pipeline needs of the send path: loopback and forwarded data are
// queued as they are; flow control is not looked at.
QM_PENDING void winTerm::Send(const QByteArray& data, bool, bool, bool, bool)
{
    TxBuffer += data;
}

QM_PENDING void winTerm::DoXonXoff(const QByteArray&) {}
