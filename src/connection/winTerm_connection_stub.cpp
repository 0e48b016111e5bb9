// Placeholder bodies of the terminal window's connection operations that the window's
// construction and commands call, doing the least their callers rely on. The connection
// layer's own winTerm_connection.cpp replaces this file.
// They are weak, so a definition of the owning subsystem takes their place.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitThread.h"

#define QM_PENDING __attribute__((weak))

QM_PENDING void winTerm::ConnectionTimerAction() {}
QM_PENDING void winTerm::DeviceMonitorAction(bool) {}
QM_PENDING void winTerm::ConnectionTimer_Action(QTimer*) { ConnectionTimerAction(); }
QM_PENDING void winTerm::DeviceMonitor_Action(QTimer*) { DeviceMonitorAction(false); }

QM_PENDING void winTerm::Disconnected(bool)
{
    txThread()->Cancel = true;
    tPort()->Close();
    TxBuffer.clear();
    PortOpen = false;
}

QM_PENDING void winTerm::DoConnect() {}
QM_PENDING void winTerm::DoDisconnect() { Disconnected(false); }
QM_PENDING void winTerm::DoOptions(bool) {}
QM_PENDING bool winTerm::GetDTR() { return tPort()->DataTerminalReady(); }
QM_PENDING bool winTerm::GetRTS() { return tPort()->RequestToSend(); }
QM_PENDING void winTerm::SetDTR(bool state) { tPort()->setDataTerminalReady(state); }
QM_PENDING void winTerm::SetRTS(bool state) { tPort()->setRequestToSend(state); }

QM_PENDING bool winTerm::labTX_MouseDown(QLabel*, int, int) { return PortOpen; }
QM_PENDING void winTerm::labTX_MouseUp(QLabel*, int, int) {}
QM_PENDING bool winTerm::labLineStat_MouseDown(QLabel*, int, int) { return PortOpen; }
QM_PENDING void winTerm::labLineStat_MouseUp(QLabel*, int, int) {}

QM_PENDING void winTerm::tPort_DataReceived(DataConnection*) { RXDataAvailable = true; }
QM_PENDING void winTerm::tPort_Error(DataConnection*, int errorNumber)
{
    SerialErrorOccured = true;
    LastSerialConnectionError = errorNumber;
}
QM_PENDING void winTerm::tPort_LineStateChanged(DataConnection*) {}
QM_PENDING void winTerm::tPort_Connected(DataConnection* connection) { connection->setTCPisListening(false); }
QM_PENDING bool winTerm::LEDTX_MouseDown(LED*, int, int) { return PortOpen; }
QM_PENDING void winTerm::LEDTX_MouseUp(LED*, int, int) {}
QM_PENDING bool winTerm::LEDStat_MouseDown(LED*, int, int) { return PortOpen; }
QM_PENDING void winTerm::LEDStat_MouseUp(LED*, int, int) {}
QM_PENDING void winTerm::popStatus_Action(ToolButtonCanvas*) {}
