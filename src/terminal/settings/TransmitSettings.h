// TransmitSettings: how a terminal window sends: the send string's termination, pacing,
// waiting for remote echo and for the driver, the file transfer protocol and the macros.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TransmitSettings {
    TransmitSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit TransmitSettings(SettingsBlank) {}

    // Delays and the remote-echo time-out are microseconds. FileXferMode: 0 Raw, 1 XMODEM,
    // 2 XMODEMCRC, 3 XMODEM1K, 4 YMODEM.
    bool TerminateSendString{};
    QByteArray TerminationString;
    bool TXCharDelayEnabled{};
    int TXCharDelay{};
    bool TXLineDelayEnabled{};
    int TXLineDelay{};
    QByteArray TXLineDelayChars;
    bool TXLineDelayMatchAllChars{};
    bool TXPacketDelayEnabled{};
    int TXPacketDelay{};
    int TXPacketSize{};                  // bytes
    bool WaitForRemoteEcho{};
    int RemoteEchoTimeout{};             // 0: no limit
    bool XmitWaitEnable{};
    bool SendTextSoundEnable{};
    int FileXferMode{};

    // ---- Macros ----
    QStringList TxMacros;                // macro text, TAB, label; key "TxMacro", one line each
    QString AutoRunMacro;
    QString AutoPrefixMacro;
    QString AutoPostfixMacro;
};
