// WindowState: the terminal window's run state about the window itself and its
// surroundings: the settings document, dialogs shown over the window, the closing state,
// and forwarding in progress. Staying on top, the stored geometry and
// the toolbar's settings are in TerminalSettings; file transfers' state is their part's.
// winTerm inherits it.
#pragma once

#include "terminal/receive/ForwardHold.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

struct WindowState {
    QString Document;                    // the settings file; empty: none
    QPointer<QWidget> mWinConnOptions;
    int LastPrefTab = 0;
    QPointer<QWidget> CurrentModalWindow;  // the dialog bound to this window
    bool mAppQuitting = false;
    QString LastSaveFolder;
    bool ExpertMode = false;
    QString winTitle;
    bool isClosing = false;
    bool ScriptIsRunning = false;        // automation drives the window: no message boxes
    // Blocks forwarded to this window while forwarding opens its connection, and whether
    // that connect's failure stays as quiet as the connect itself.
    ForwardHold forwardHold;
    bool forwardConnectQuiet = false;
};
