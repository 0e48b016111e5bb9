// TerminalSettings: every setting of a terminal window as one plain, copyable value, each
// under the name of its settings key (exceptions noted at the field). The settings key table
// (SettingsKeyTable.h) reads, writes and resets it; the window owns one (winTerm::settings())
// and the connection options dialog edits a copy that it assigns on OK.
//
// The initial values below are those of a value made from nothing. A window resets its
// settings through the key table when it opens, which gives the table's defaults (a few of
// them differ from these, e.g. TXCharDelay 3000, WrapPlainText on, TextFont "Courier").
// Run state (buffers, counters, open files, widgets) is not here; it stays with the window.
//
//   TerminalSettings edited = w->settings();
//   edited.BaudRate = 115200;
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class KeywordFormatSet;
class TraceProperySet;

struct TerminalSettings {
    // Window geometry as read from the key "WindowPosition".
    struct WindowSettings {
        int top = 0;
        int left = 0;
        int width = 0;
        int height = 0;
    };

    // ---- Port and serial framing ----
    // Serial codes as the serial facility takes them: DataBits 0..3 = 5..8 bits; Parity 0 none,
    // 1 odd, 2 even, 3 space, 4 mark; StopBits 0 one, 1 one and a half, 2 two (-1 from "0").
    QString PortName;                    // key "Port"
    int BaudRate = 9600;                 // bits per second
    int DataBits = 3;
    int Parity = 0;
    int StopBits = 0;
    bool FlowControlCTS = false;
    bool FlowControlDTR = false;
    bool FlowControlXON = false;
    bool UseSoftwareSupportedFlowControl = true;
    bool BlockKeystrokesWhileFlowHalted = true;
    bool DTRDefaultState = true;
    bool RTSDefaultState = true;
    int ConnectionTimeout = 3;           // seconds
    bool IgnoreFramingErrors = true;
    bool IgnoreBreakCondition = true;
    bool IgnoreRXSignalErrors = true;    // unused; its older key sets the two above

    // ---- Connecting, reconnecting and the status bar ----
    bool AutoConnect = false;
    bool SkipPortCheck = false;
    bool AutoDisconnect = false;
    bool AutoReconnect = true;
    int AutoReconnectDelay = 100;        // ms
    bool UseConnectionErrorNotifications = false;
    bool ErrorsLogToWindow = false;
    bool ErrorsLogToCaptureFile = false;
    bool ShowConnectionTimer = true;
    bool ShowRxTxByteCounts = true;
    bool ResetStatisticsWhenPortOpens = true;
    bool ShowCaptureFileName = false;

    // ---- Terminal: view, keyboard and line mode ----
    // ViewerMode: 0 plain, 1 hex, 2 chart, 3 raster. TerminalMode: 0 raw, 1 line.
    // EnterKeyEmulation and NumPadEnterKeyEmulation: 0 CR LF, 1 CR, 2 LF, 3 custom, 4 nothing.
    int ViewerMode = 0;
    bool WrapPlainText = false;
    int TerminalMode = 0;
    bool SaveTXHistory = true;
    QStringList TXHistory;               // newest first
    int EnterKeyEmulation = 0;
    QByteArray EnterKeyEmulationCustomSequence;
    int NumPadEnterKeyEmulation = 0;
    QByteArray NumPadEnterKeyEmulationCustomSequence;
    bool EmulateSpecialKeys = false;
    bool LocalEcho = false;
    bool ReplaceTAB = false;
    int TABSpaces = 4;
    bool UnpauseOnSend = false;
    int RefreshInterval = 100;           // ms; the window holds it to its own range

    // ---- Receive: special characters and display filters ----
    bool UseKeywordFormatting = false;
    QList<std::shared_ptr<KeywordFormatSet>> KeywordFormats;  // key "KeywordFormat", one line each
    bool EnableBell = false;
    bool FormatTABtext = false;
    int FormatTABtextColumnWidth = 8;
    bool ReplaceSpacesWithTAB = false;
    int ReplaceSpacesWithTABthreshold = 2;
    bool EnableFormFeed = false;
    bool EnableEOT = false;
    bool EnableETX = false;
    bool IgnoreLineFeed = false;
    bool CombineCR = false;
    bool UseRealCR = false;
    bool HandleEscClear = false;
    bool HandleEscHome = false;
    bool HandleEscEnd = false;
    bool HandleANSIFormatting = false;
    bool ConvertESCD = false;
    bool FilterASCIIescapeSequences = false;
    QString PlainTextEncoding;
    bool ConvertNonPrint = true;
    bool RemoveHighBit = true;
    bool EnableBackspace = false;
    bool LoopbackRXData = false;

    // ---- Receive: buffer, time stamps, sound ----
    // RXDataTimeStampFormat: 0 date and time, 1 time, 2 time with milliseconds.
    int RXBufferSize = 10000;            // bytes; the window keeps it equal to its buffer's capacity
    bool DirectRXtoTextDisplay = false;
    bool RXDataTimeStamp = false;
    int RXDataTimeStampFormat = 0;
    bool RXDataTimeStampWaitForEOL = false;
    QByteArray RXDataTimeStampSeparator;
    bool RXDataTimeStampWaitForTerminationString = false;
    QByteArray RXDataTimeStampTerminationString;
    bool RXDataTimeStampRetainTerminationString = false;
    bool PlayRXsound = false;

    // ---- Forwarding to other terminal windows ----
    // Parallel lists; sources and destinations hold "", "R", "T" or "RT".
    QStringList ForwardTerminals;
    QStringList ForwardSources;
    QStringList ForwardDestinations;
    bool ForwardTimestamps = false;
    bool OpenForwardPorts = false;

    // ---- Capture to a text file ----
    // CaptureFormat: 0 raw, 1 hex, 2 plain. CaptureTimeStampFormat as RXDataTimeStampFormat.
    int CaptureFormat = 0;
    bool CaptureFormatHexData = false;
    bool CaptureTimeStamp = false;
    int CaptureTimeStampFormat = 0;
    bool CaptureWaitForTerminationString = false;
    QByteArray CaptureTerminationString;
    bool CaptureRetainTerminationString = false;
    bool CaptureLocalEcho = false;
    bool CaptureLabelRXTX = false;
    bool CaptureFileStaysOpen = true;
    bool CaptureAutostart = false;
    bool CaptureAutoAppend = false;
    QString CaptureAutoFilename;
    QString CapturePath;
    bool CaptureAskForFilename = false;
    bool CaptureStartTriggerEnable = false;
    QByteArray CaptureStartTrigger;
    bool CaptureStopTriggerEnable = false;
    QByteArray CaptureStopTrigger;

    // ---- Transmit: pacing, remote echo, send string ----
    // Delays and the remote-echo time-out are microseconds. FileXferMode: 0 Raw, 1 XMODEM,
    // 2 XMODEMCRC, 3 XMODEM1K, 4 YMODEM.
    bool TerminateSendString = false;
    QByteArray TerminationString;
    bool TXCharDelayEnabled = false;
    int TXCharDelay = 0;
    bool TXLineDelayEnabled = false;
    int TXLineDelay = 0;
    QByteArray TXLineDelayChars;
    bool TXLineDelayMatchAllChars = false;
    bool TXPacketDelayEnabled = false;
    int TXPacketDelay = 0;
    int TXPacketSize = 0;                // bytes
    bool WaitForRemoteEcho = false;
    int RemoteEchoTimeout = 1000000;     // 0: no limit
    bool XmitWaitEnable = false;
    bool SendTextSoundEnable = false;
    int FileXferMode = 0;

    // ---- Macros ----
    QStringList TxMacros;                // macro text, TAB, label; key "TxMacro", one line each
    QString AutoRunMacro;
    QString AutoPrefixMacro;
    QString AutoPostfixMacro;

    // ---- Fonts and colours ----
    QString TextFont;
    int TextFontSize = 0;                // points; 0: default size
    int InputFontSize = 0;
    QColor TextFontColor = QColor(0x00, 0x00, 0x00);
    bool ColorizeLocalEcho = false;
    QColor LocalEchoColor = QColor(0x00, 0x00, 0xFF);
    bool CondenseLines = false;
    QColor TextBackgroundColor = QColor(0xFF, 0xFF, 0xFF);
    QString HexFont;
    int HexFontSize = 0;

    // ---- Toolbar ----
    bool ShowToolbar = false;
    bool ShowToolbarButtonLabels = false;
    QString ToolbarConfig;               // button names joined by ","

    // ---- Chart ----
    // ChartXAxisDataSource: 0 point number, 1 data column, 2 time stamps. ChartTimeReference:
    // 0 elapsed time, 1 time of day.
    bool ChartShowLegend = true;
    int ChartXAxisDataSource = 0;
    QString ChartTitle;
    QString ChartXAxisLabel;
    QString ChartYAxisLabel;
    bool ChartXAutoLimits = true;
    bool ChartYAutoLimits = true;
    double ChartXLimitMin = 0.0;
    double ChartXLimitMax = 10.0;
    double ChartYLimitMin = 0.0;
    double ChartYLimitMax = 10.0;
    int ChartXDataColumn = 1;            // counted from 1
    int ChartTimeReference = 0;
    double ChartXAxisScaleRatio = 1.0;   // seconds per unit of a time axis
    QString ChartTimeStampSeparator;
    bool ChartRestrictNoOfDatapoints = false;
    int ChartNoOfDatapoints = 1;
    QList<std::shared_ptr<TraceProperySet>> TraceProperties;  // key "ChartTraceProperties"

    // ---- The window ----
    bool KeepOnTop = false;
    bool PreventWindowClosure = false;
    WindowSettings WinPos;               // key "WindowPosition"

    // The X column to use: a stored number below 1 counts as the first column.
    int effectiveXDataColumn() const { return ChartXDataColumn < 1 ? 1 : ChartXDataColumn; }
};
