// WindowState: the terminal window's fields about the window itself and its
// surroundings: the settings document, dialogs shown over the window, the stored geometry,
// staying on top and refusing to close, the closing state, the toolbar, forwarding to
// other terminal windows and file transfers. winTerm inherits it.
//
// ShowToolbar is a computed property of winTerm over mShowToolbar. The three forwarding
// lists are parallel; sources and destinations hold "", "R", "T" or "RT". FileXferMode:
// 0 Raw, 1 XMODEM, 2 XMODEMCRC, 3 XMODEM1K, 4 YMODEM.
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
    // Window geometry as read from the settings key "WindowPosition".
    struct WindowSettings {
        int top = 0;
        int left = 0;
        int width = 0;
        int height = 0;
    };

    QString Document;                    // the settings file; empty: none
    QPointer<QWidget> mWinConnOptions;
    int LastPrefTab = 0;
    QPointer<QWidget> CurrentModalWindow;  // the dialog bound to this window
    WindowSettings WinPos;
    bool mAppQuitting = false;
    QString ToolbarConfig;               // button names joined by ","
    QList<BetterToolbarButton*> ToolBarButtons;
    bool mShowToolbar = false;
    bool ShowToolbarButtonLabels = false;
    bool KeepOnTop = false;
    QStringList ForwardTerminals;
    bool OpenForwardPorts = false;
    bool PreventWindowClosure = false;
    std::shared_ptr<multiModem> xm;      // the latest file transfer
    QPointer<QWidget> mWinFileXferProgress;
    int FileXferMode = 0;
    bool FileXferAbort = false;
    QString LastReceiveFolder;
    QString LastSaveFolder;
    QStringList ForwardSources;
    QStringList ForwardDestinations;
    bool ExpertMode = false;
    QString winTitle;
    QStringList files;                   // paths of the latest send
    QString ReceiveFolderitem;           // target of the latest receive; empty: none
    bool isClosing = false;
    bool ForwardTimestamps = false;
    // Blocks forwarded to this window while forwarding opens its connection, and whether
    // that connect's failure stays as quiet as the connect itself.
    ForwardHold forwardHold;
    bool forwardConnectQuiet = false;
};
