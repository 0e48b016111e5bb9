// WindowState: the terminal window's run state about the window itself and its
// surroundings: the settings document, dialogs shown over the window, the closing state,
// the toolbar's buttons, forwarding in progress and file transfers. Staying on top, the
// stored geometry and the toolbar's settings are in TerminalSettings. winTerm inherits it.
#pragma once

#include "terminal/receive/ForwardHold.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class BetterToolbarButton;
class multiModem;

struct WindowState {
    QString Document;                    // the settings file; empty: none
    QPointer<QWidget> mWinConnOptions;
    int LastPrefTab = 0;
    QPointer<QWidget> CurrentModalWindow;  // the dialog bound to this window
    bool mAppQuitting = false;
    QList<BetterToolbarButton*> ToolBarButtons;
    std::shared_ptr<multiModem> xm;      // the latest file transfer
    QPointer<QWidget> mWinFileXferProgress;
    bool FileXferAbort = false;
    QString LastReceiveFolder;
    QString LastSaveFolder;
    bool ExpertMode = false;
    QString winTitle;
    QStringList files;                   // paths of the latest send
    QString ReceiveFolderitem;           // target of the latest receive; empty: none
    bool isClosing = false;
    // Blocks forwarded to this window while forwarding opens its connection, and whether
    // that connect's failure stays as quiet as the connect itself.
    ForwardHold forwardHold;
    bool forwardConnectQuiet = false;
};
