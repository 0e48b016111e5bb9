// ConnectionSettings: the settings of a terminal window's connection: the port and its
// serial framing, flow control and lines, connecting and reconnecting, the reports of errors
// and what the status bar shows.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QString>

struct ConnectionSettings {
    ConnectionSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit ConnectionSettings(SettingsBlank) {}

    // ---- Port and serial framing ----
    // Serial codes as the serial facility takes them: DataBits 0..3 = 5..8 bits; Parity 0 none,
    // 1 odd, 2 even, 3 space, 4 mark; StopBits 0 one, 1 one and a half, 2 two (-1 from "0").
    QString PortName;                    // key "Port"
    int BaudRate{};                      // bits per second
    int DataBits{};
    int Parity{};
    int StopBits{};
    bool FlowControlCTS{};
    bool FlowControlDTR{};
    bool FlowControlXON{};
    bool UseSoftwareSupportedFlowControl{};
    bool DTRDefaultState{};
    bool RTSDefaultState{};
    int ConnectionTimeout{};             // seconds
    bool IgnoreFramingErrors{};
    bool IgnoreBreakCondition{};

    // ---- Connecting, reconnecting and the status bar ----
    bool AutoConnect{};
    bool SkipPortCheck{};
    bool AutoDisconnect{};
    bool AutoReconnect{};
    int AutoReconnectDelay{};            // ms
    bool UseConnectionErrorNotifications{};
    bool ErrorsLogToWindow{};
    bool ErrorsLogToCaptureFile{};
    bool ShowConnectionTimer{};
    bool ShowRxTxByteCounts{};
    bool ResetStatisticsWhenPortOpens{};
    bool ShowCaptureFileName{};
};
