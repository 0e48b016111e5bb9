// Where transmitted bytes meet the connection: DoXonXoff reads software flow control in
// received data (applied by the connection's indicators); SymbolTime is one character's
// time on the line.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"

void winTerm::DoXonXoff(const QByteArray& received)
{
    if (settings().FlowControlXON)
        applyXonXoff(scanXonXoff(received));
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
