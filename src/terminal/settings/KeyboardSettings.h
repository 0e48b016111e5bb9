// KeyboardSettings: what typed keys do in a terminal window: raw or line mode, the line
// history, the enter-key emulation, special keys, TAB replacement and local echo.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QByteArray>
#include <QStringList>

struct KeyboardSettings {
    KeyboardSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit KeyboardSettings(SettingsBlank) {}

    // TerminalMode: 0 raw, 1 line.
    // EnterKeyEmulation and NumPadEnterKeyEmulation: 0 CR LF, 1 CR, 2 LF, 3 custom, 4 nothing.
    int TerminalMode{};
    bool SaveTXHistory{};
    QStringList TXHistory;               // newest first
    int EnterKeyEmulation{};
    QByteArray EnterKeyEmulationCustomSequence;
    int NumPadEnterKeyEmulation{};
    QByteArray NumPadEnterKeyEmulationCustomSequence;
    bool EmulateSpecialKeys{};
    bool BlockKeystrokesWhileFlowHalted{};
    bool LocalEcho{};
    bool ReplaceTAB{};
    int TABSpaces{};
    bool UnpauseOnSend{};
};
