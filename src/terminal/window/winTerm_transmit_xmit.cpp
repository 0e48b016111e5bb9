// Where transmitted bytes meet the connection: DoXonXoff reads
// software flow control in received data; SetRXTXLEDs shows receive and transmit activity;
// SymbolTime is one character's time on the line.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"

namespace {

bool xmitFlowHalted(const winTerm& w)
{
    return w.TxFlowHaltedCTS || w.TxFlowHaltedXOFF;
}

}  // namespace

void winTerm::DoXonXoff(const QByteArray& received)
{
    if (settings().FlowControlXON)
        applyXonXoff(scanXonXoff(received));
}

void winTerm::applyXonXoff(XonXoffVerdict verdict)
{
    switch (verdict) {
    case XonXoffVerdict::Resume:
        if (XOFFactive) {
            if (LED* led = LEDTX())
                led->Update(0, false);
            transmitState().TxDataWaiting = false;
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
    else if (transmitState().BytesLeftToSend > 0 || mLEDTX == 0)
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
