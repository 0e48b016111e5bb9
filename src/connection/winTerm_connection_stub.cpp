// Placeholder bodies of the terminal window's connection operations that the window's
// construction and commands call, doing the least their callers rely on. The connection
// layer's own winTerm_connection.cpp replaces this file.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitThread.h"

void winTerm::ConnectionTimerAction() {}
void winTerm::DeviceMonitorAction(bool) {}
void winTerm::ConnectionTimer_Action(QTimer*) { ConnectionTimerAction(); }
void winTerm::DeviceMonitor_Action(QTimer*) { DeviceMonitorAction(false); }

void winTerm::Disconnected(bool)
{
    txThread()->Cancel = true;
    tPort()->Close();
    TxBuffer.clear();
    PortOpen = false;
}

void winTerm::DoConnect() {}
void winTerm::DoDisconnect() { Disconnected(false); }
void winTerm::DoOptions(bool) {}
bool winTerm::GetDTR() { return tPort()->DataTerminalReady(); }
bool winTerm::GetRTS() { return tPort()->RequestToSend(); }
void winTerm::SetDTR(bool state) { tPort()->setDataTerminalReady(state); }
void winTerm::SetRTS(bool state) { tPort()->setRequestToSend(state); }

bool winTerm::labTX_MouseDown(QLabel*, int, int) { return PortOpen; }
void winTerm::labTX_MouseUp(QLabel*, int, int) {}
bool winTerm::labLineStat_MouseDown(QLabel*, int, int) { return PortOpen; }
void winTerm::labLineStat_MouseUp(QLabel*, int, int) {}

void winTerm::tPort_DataReceived(DataConnection*) { RXDataAvailable = true; }
void winTerm::tPort_Error(DataConnection*, int errorNumber)
{
    SerialErrorOccured = true;
    LastSerialConnectionError = errorNumber;
}
void winTerm::tPort_LineStateChanged(DataConnection*) {}
void winTerm::tPort_Connected(DataConnection* connection) { connection->setTCPisListening(false); }
bool winTerm::LEDTX_MouseDown(LED*, int, int) { return PortOpen; }
void winTerm::LEDTX_MouseUp(LED*, int, int) {}
bool winTerm::LEDStat_MouseDown(LED*, int, int) { return PortOpen; }
void winTerm::LEDStat_MouseUp(LED*, int, int) {}
void winTerm::popStatus_Action(ToolButtonCanvas*) {}
