// WindowState: the terminal window's run state about the window itself and its
// surroundings: dialogs shown over the window, the closing state, the toolbar's buttons and
// forwarding in progress. Staying on top, the stored geometry and the toolbar's settings are
// in TerminalSettings; the settings document is SettingsDocument's, file transfers' state
// their part's. winTerm inherits it.
#pragma once

#include "terminal/receive/ForwardHold.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class BetterToolbarButton;

struct WindowState {
    QPointer<QWidget> mWinConnOptions;
    int LastPrefTab = 0;
    QPointer<QWidget> CurrentModalWindow;  // the dialog bound to this window
    bool mAppQuitting = false;
    QList<BetterToolbarButton*> ToolBarButtons;
    QString LastSaveFolder;
    bool ExpertMode = false;
    bool isClosing = false;
    bool ScriptIsRunning = false;        // automation drives the window: no message boxes
    // Blocks forwarded to this window while forwarding opens its connection, and whether
    // that connect's failure stays as quiet as the connect itself.
    ForwardHold forwardHold;
    bool forwardConnectQuiet = false;
};
