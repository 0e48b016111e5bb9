// TransmitState: the terminal window's fields for sending: the transmit queue and its
// pacing, remote-echo and driver waits, local echo, the keyboard (enter-key emulation,
// special keys, raw and line mode), the line-mode history, the macros and the send-string
// and send-progress windows. winTerm inherits it; the transmit path, the settings code and
// the dialogs use the fields directly.
//
// Delays and the remote-echo time-out are microseconds. EnterKeyEmulation and
// NumPadEnterKeyEmulation: 0 CR LF, 1 CR, 2 LF, 3 custom sequence, 4 nothing.
// TerminalMode: 0 raw, 1 line. Byte sequences that go out as they are stay QByteArray.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

struct TransmitState {
    bool LocalEcho = false;
    int EnterKeyEmulation = 0;
    QList<QPointer<QWidget>> SendStringWindows;  // each adds and removes itself
    QByteArray TerminationString;
    bool TerminateSendString = false;
    QStringList TXHistory;               // newest first, at most MaxTXHistorySize + 1 entries
    int TXHistoryIndex = -1;             // -1: the line being typed is shown
    int MaxTXHistorySize = 31;
    QString CurrentLine;
    QByteArray TxBuffer;                 // queued for the transmit task
    QByteArray TxData;                   // unused
    bool TXLineDelayEnabled = false;
    int TXLineDelay = 0;                 // us
    bool LineChanged = false;            // unused
    QByteArray TXLineDelayChars;
    bool TXCharDelayEnabled = false;
    int TXCharDelay = 0;                 // us
    bool SendTextSoundEnable = false;
    QPointer<QWidget> mWinSendProgress;
    int TXPacketSize = 0;                // bytes
    bool XmitWaitEnable = false;
    bool ScriptIsRunning = false;
    qint64 BytesLeftToSend = 0;
    QByteArray NumPadEnterKeyEmulationCustomSequence;
    QString LastSendTextFolder;
    bool TXPacketDelayEnabled = false;
    int TXPacketDelay = 0;               // us
    bool TxDataWaiting = false;
    bool TXLineDelayMatchAllChars = false;
    bool SuppressProgress = false;
    bool BlockKeystrokesWhileFlowHalted = true;
    QStringList TxMacros;                // macro text, TAB, label; settings key "TxMacro"
    QString AutoRunMacro;
    bool WaitForRemoteEcho = false;
    bool EmulateSpecialKeys = false;
    bool ConvertESCD = false;
    bool WaitingForRemoteEcho = false;
    int RemoteEchoTimeout = 1000000;     // us; 0: no limit
    bool SaveTXHistory = true;
    QString AutoPrefixMacro;
    QString AutoPostfixMacro;
    bool UnpauseOnSend = false;
    bool ColorizeLocalEcho = false;
    QColor LocalEchoColor = QColor(0x00, 0x00, 0xFF);
    bool LocalEchoIsActive = false;
    int TerminalMode = 0;
    QByteArray EnterKeyEmulationCustomSequence;
    int NumPadEnterKeyEmulation = 0;
    QString CurrentSendFile;             // empty: none
};
