// WindowState: the terminal window's run state about the window itself and its
// surroundings: dialogs shown over the window, the closing state and expert
// mode. Staying on top, the stored geometry and the toolbar's settings are in
// TerminalSettings; the settings document is SettingsDocument's, the toolbar's buttons
// TerminalCommands', file transfers' state their part's. winTerm inherits it.
#pragma once

#include <QPointer>
#include <QWidget>

struct WindowState {
    QPointer<QWidget> mWinConnOptions;
    int LastPrefTab = 0;
    QPointer<QWidget> CurrentModalWindow;  // the dialog bound to this window
    bool mAppQuitting = false;
    bool ExpertMode = false;
    bool isClosing = false;
    bool ScriptIsRunning = false;        // automation drives the window: no message boxes
};
