// FrameSettings: the terminal window itself: its toolbar, staying on top, refusing to close
// and its place on the screen.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QString>

struct FrameSettings {
    FrameSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit FrameSettings(SettingsBlank) {}

    // Window geometry as read from the key "WindowPosition".
    struct WindowSettings {
        int top = 0;
        int left = 0;
        int width = 0;
        int height = 0;
    };

    bool ShowToolbar{};
    bool ShowToolbarButtonLabels{};
    QString ToolbarConfig;               // button names joined by ","
    bool KeepOnTop{};
    bool PreventWindowClosure{};
    WindowSettings WinPos;               // key "WindowPosition"
};
