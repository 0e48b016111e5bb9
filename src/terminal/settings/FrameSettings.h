// FrameSettings: the terminal window itself: its toolbar, staying on top, refusing to close
// and its place on the screen. A group of TerminalSettings; its defaults are the settings key
// table's (a group made on its own is blank).
#pragma once

#include <QString>

struct FrameSettings {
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
