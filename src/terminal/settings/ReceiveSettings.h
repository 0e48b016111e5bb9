// ReceiveSettings: what a terminal window does with received bytes: the special characters
// and display filters, the text encoding, loopback, the receive buffer, time stamps and the
// receive sound.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QByteArray>
#include <QString>

struct ReceiveSettings {
    ReceiveSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit ReceiveSettings(SettingsBlank) {}

    // ---- Special characters and display filters ----
    bool EnableBell{};
    bool FormatTABtext{};
    int FormatTABtextColumnWidth{};
    bool ReplaceSpacesWithTAB{};
    int ReplaceSpacesWithTABthreshold{};
    bool EnableFormFeed{};
    bool EnableEOT{};
    bool EnableETX{};
    bool IgnoreLineFeed{};
    bool CombineCR{};
    bool UseRealCR{};
    bool HandleEscClear{};
    bool HandleEscHome{};
    bool HandleEscEnd{};
    bool HandleANSIFormatting{};
    bool ConvertESCD{};
    bool FilterASCIIescapeSequences{};
    QString PlainTextEncoding;
    bool ConvertNonPrint{};
    bool RemoveHighBit{};
    bool EnableBackspace{};
    bool LoopbackRXData{};

    // ---- Buffer, time stamps, sound ----
    // RXDataTimeStampFormat: 0 date and time, 1 time, 2 time with milliseconds.
    int RXBufferSize{};                  // bytes; the window keeps it equal to its buffer's capacity
    bool DirectRXtoTextDisplay{};
    bool RXDataTimeStamp{};
    int RXDataTimeStampFormat{};
    bool RXDataTimeStampWaitForEOL{};
    QByteArray RXDataTimeStampSeparator;
    bool RXDataTimeStampWaitForTerminationString{};
    QByteArray RXDataTimeStampTerminationString;
    bool RXDataTimeStampRetainTerminationString{};
    bool PlayRXsound{};
};
