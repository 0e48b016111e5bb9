// CommandsHost: what a terminal window's commands (TerminalCommands) ask of their window.
// The window implements it with one-line adapters; tests implement it with a recording
// fake. A call that runs a dialog may end with the window gone: the commands touch nothing
// of their own after such a call.
#pragma once

#include "controls/Picture.h"
#include "terminal/frame/CommandState.h"

#include <QList>
#include <QString>

class BetterToolBar;
class QMenu;
class QMenuBar;
class QWidget;
struct ConnectionSettings;
struct FrameSettings;
struct ReceiveSettings;
struct ViewSettings;

class CommandsHost {
public:
    virtual ~CommandsHost() = default;

    // ---- The window's parts the commands work on ----
    virtual QWidget* commandsWidget() = 0;  // the window: parent of the toolbar's buttons and menus
    virtual QMenuBar* commandsMenuBar() = 0;
    virtual BetterToolBar* commandsToolBar() = 0;
    // The settings groups the commands read and toggle.
    virtual ViewSettings& viewSettings() = 0;
    virtual ReceiveSettings& receiveSettings() = 0;
    virtual FrameSettings& frameSettings() = 0;
    virtual ConnectionSettings& connectionSettings() = 0;
    virtual ToolbarState toolbarState() = 0;
    virtual MenuState menuState() = 0;
    // The status bar's line light (0 RTS, 2 DTR) as it shows now; null when there is none.
    virtual PicturePtr lineLight(int index) = 0;
    virtual void buildMacrosMenu(QMenu* menu, bool withShortcuts) = 0;
    // The plain view has the keyboard focus.
    virtual bool plainViewFocused() = 0;
    // Selects the plain view's whole text; false when there is no plain view.
    virtual bool selectAllPlain() = 0;

    // ---- Commands (each may run a dialog) ----
    virtual void openOptions() = 0;
    virtual void openSendString() = 0;
    virtual void openMacroManager() = 0;
    virtual void openFindDialog() = 0;
    virtual void save() = 0;
    virtual void saveSettings(const QString& name, bool saveAs, bool asDefault) = 0;
    virtual void print() = 0;
    virtual void pageSetup() = 0;
    virtual void connectPort() = 0;
    virtual void disconnectPort() = 0;
    virtual void flushPort() = 0;
    virtual void resetPort() = 0;
    virtual void sendBreak() = 0;  // a break of the settings' length
    virtual void toggleBreak() = 0;
    virtual bool lineOn(bool rts) = 0;  // RTS or DTR
    virtual void setLine(bool rts, bool on) = 0;
    virtual void sendFiles(bool again) = 0;
    virtual void receiveFiles(bool again) = 0;
    virtual void startCapture() = 0;
    virtual void appendCapture() = 0;
    virtual void pauseCapture() = 0;
    virtual void resumeCapture() = 0;
    virtual void stopCapture() = 0;
    virtual void paste() = 0;
    virtual void copy() = 0;
    virtual void clearData() = 0;  // also switches the display on
    virtual void pauseDisplay(bool pause) = 0;
    virtual void setTimeStamps(bool on) = 0;
    virtual void switchViewerMode(int mode) = 0;
    virtual void refresh() = 0;
    virtual void setChanged(bool changed) = 0;
    // Find Next: whether the view in use holds text, the search text, and the next search.
    virtual bool viewHasText() = 0;
    virtual QString searchText() = 0;
    virtual void findNext() = 0;
    virtual void selectAllHex() = 0;
    virtual void zoomChartAll() = 0;
    virtual void zoomChartAxis(bool x, bool in) = 0;
    virtual QString document() = 0;

    // ---- The quick menu ----
    virtual bool hasConnection() = 0;
    // The connection's transport for the port chosen: a port of the list or a custom name is a
    // serial port until the next connect (a TCP name of the list too), a TCP connection is
    // chosen before it is configured, and any other name ("NULL") picks its own.
    virtual void useSerialPort() = 0;
    virtual void useTcpConnection() = 0;
    virtual void usePortName(const QString& name) = 0;
    virtual void applyPortOptions() = 0;
    virtual const QList<int>& baudRates() = 0;
    virtual QString& customPortName() = 0;
    virtual QString captureFileName() = 0;
    virtual bool macroRunning() = 0;
    virtual void abortMacro() = 0;
    // The custom port dialog; false when the window went or is closing meanwhile.
    virtual bool askCustomPort() = 0;
    virtual void askTcpConfiguration() = 0;
};
