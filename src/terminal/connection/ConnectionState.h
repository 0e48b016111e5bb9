// ConnectionState: the terminal window's run state of its connection: whether the port is
// open, line and flow states, error and reconnection bookkeeping, the baud-rate list and
// status-bar statistics. The connection settings themselves are in TerminalSettings.
// TerminalConnection owns it.
#pragma once

#include "connection/StatusLabelText.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct ConnectionState {
    bool PortOpen = false;
    QDateTime ConnectionTime;            // invalid: none
    bool BreakIsSet = false;
    bool SerialErrorOccured = false;
    bool XOFFactive = false;
    int mLEDTX = 1;                      // LED code left for the next status refresh
    double GotRXerrStamp = 0;            // ms of the microsecond clock
    int ErrLEDduration = 1000;           // ms
    bool TxFlowHaltedXOFF = false;
    bool TxFlowHaltedCTS = false;
    int CustomBaudrate = -1;             // -1: none
    QList<int> BaudRates;
    quint64 ByteCountRX = 0;
    quint64 ByteCountTX = 0;
    QDateTime DisconnectionTime;         // duration since 1970-01-01; invalid: none
    int LastSerialConnectionError = 0;   // the last error, or why the last connect failed
    int PortCount = 0;
    bool LostPort = false;
    QDateTime TerminalRunTime;           // first connection in this window; invalid: none
    bool ioctlErrorOccured = false;
    QString CustomPortName;
    QString LastConnectionErrorMessage;
    bool IsReconnect = false;
    StatusLabelMemo StatusLabelsShown;   // what the status bar was last built from
};
