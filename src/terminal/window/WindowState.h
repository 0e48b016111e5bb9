// WindowState: the terminal window's run state about the window itself and its
// surroundings: the settings document, dialogs shown over the window, the closing state,
// the toolbar's buttons. Staying on top, the stored geometry and
// the toolbar's settings are in TerminalSettings; file transfers' state is their part's.
// winTerm inherits it.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class BetterToolbarButton;

struct WindowState {
    QString Document;                    // the settings file; empty: none
    QPointer<QWidget> mWinConnOptions;
    int LastPrefTab = 0;
    QPointer<QWidget> CurrentModalWindow;  // the dialog bound to this window
    bool mAppQuitting = false;
    QList<BetterToolbarButton*> ToolBarButtons;
    bool ExpertMode = false;
    QString winTitle;
    bool isClosing = false;
    bool ScriptIsRunning = false;        // automation drives the window: no message boxes
};
