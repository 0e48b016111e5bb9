// KeyboardSettings: what typed keys do in a terminal window: raw or line mode, the line
// history, the enter-key emulation, special keys, TAB replacement and local echo. A group of
// TerminalSettings; its defaults are the settings key table's (a group made on its own is
// blank).
#pragma once

#include <QByteArray>
#include <QStringList>

struct KeyboardSettings {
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
