// ConnectionState: the terminal window's fields for its port, serial framing and flow
// control, line and flow states, error and reconnection bookkeeping and status-bar
// statistics. winTerm inherits it, so the connection layer, the settings code and the
// options dialog use the fields by their own names (winTerm::BaudRate, ...).
//
// Serial codes are stored as the serial facility takes them: DataBits 0..3 = 5..8 bits;
// Parity 0 none, 1 odd, 2 even, 3 space, 4 mark; StopBits 0 one, 1 one and a half, 2 two
// (-1 read from the text "0").
#pragma once

#include "connection/StatusLabelText.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct ConnectionState {
    int Port_ = 0;                       // unused
    int BaudRate = 9600;                 // bits per second
    int DataBits = 3;                    // code: 3 = 8 data bits
    int Parity = 0;                      // code: 0 = none
    bool FlowControlCTS = false;
    int StopBits = 0;                    // code: 0 = one stop bit
    bool FlowControlDTR = false;
    bool FlowControlXON = false;
    bool PortOpen = false;
    QDateTime ConnectionTime;            // invalid: none
    quint64 ByteCount = 0;               // bytes captured since the capture started
    QList<bool> LEDState = QList<bool>(6, false);      // unused
    QList<bool> LEDState_Old = QList<bool>(6, false);  // unused
    bool IgnoreRXSignalErrors = true;    // unused; its settings key sets the two below
    bool AutoConnect = false;
    QString PortName;                    // settings key "Port"
    bool BreakIsSet = false;
    bool SerialErrorOccured = false;
    bool XOFFactive = false;
    bool DTRDefaultState = true;
    bool RTSDefaultState = true;
    bool AutoDisconnect = false;
    int mLEDTX = 1;                      // LED code left for the next status refresh
    double GotRXerrStamp = 0;            // ms of the microsecond clock
    int ErrLEDduration = 1000;           // ms
    bool TxFlowHaltedXOFF = false;
    bool TxFlowHaltedCTS = false;
    bool UseSoftwareSupportedFlowControl = true;
    int CustomBaudrate = -1;             // -1: none
    QList<int> BaudRates;
    quint64 ByteCountRX = 0;
    quint64 ByteCountTX = 0;
    bool ShowConnectionTimer = true;
    bool ShowRxTxByteCounts = true;
    bool ResetStatisticsWhenPortOpens = true;
    QDateTime DisconnectionTime;         // duration since 1970-01-01; invalid: none
    int LastSerialConnectionError = 0;
    int PortCount = 0;
    bool LostPort = false;
    bool AutoReconnect = true;
    int AutoReconnectDelay = 100;        // ms
    QDateTime TerminalRunTime;           // first connection in this window; invalid: none
    bool IgnoreFramingErrors = true;
    bool IgnoreBreakCondition = true;
    bool ioctlErrorOccured = false;
    QString CustomPortName;
    QString LastConnectionErrorMessage;
    bool UseConnectionErrorNotifications = false;
    bool SkipPortCheck = false;
    bool IsReconnect = false;
    qint64 LastByteCount = 0;
    int ConnectionTimeout = 3;           // seconds
    StatusLabelMemo StatusLabelsShown;   // what the status bar was last built from
};
