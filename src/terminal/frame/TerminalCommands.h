// TerminalCommands: a terminal window's commands. It holds the one table from menu item to
// command, runs a menu item or toolbar button by name, applies the menu enabling
// (MenuEnabling, from the host's MenuState), owns the toolbar's buttons and keeps them in
// step with the window's state, and runs the status bar's quick menu. It reaches its window
// only through CommandsHost, which it owns; it reads the application preferences and asks
// the application services (help) it is given (none: defaults, no help).
//
//   TerminalCommands commands(std::make_unique<MyHost>(...), AppPrefs::current(), AppServices::current());
//   commands.handleMenuCommand("ConnectionConnect");   // false: not a window command
//   commands.updateConnButtons();
#pragma once

#include "terminal/frame/CommandsHost.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

struct AppPrefs;
class AppServices;
class BetterToolbarButton;
class QAction;

class TerminalCommands {
public:
    TerminalCommands(std::unique_ptr<CommandsHost> host, const AppPrefs* prefs, AppServices* services);
    ~TerminalCommands();
    TerminalCommands(const TerminalCommands&) = delete;
    TerminalCommands& operator=(const TerminalCommands&) = delete;

    CommandsHost& host() { return *m_host; }

    // ---- Menu commands ----
    // The window's command names in binding order; each is matched without regard to case
    // (ZoomChartZoomInY serves the item ZoomChartZoominY).
    static QStringList commandNames();
    // Runs the command of that name; false when it is not the window's or left unhandled
    // (Select All outside the hex view).
    bool handleMenuCommand(const QString& name);
    // The command of that name alone, without the focused view's say.
    bool runCommand(const QString& name);
    // The default of a command that neither the window nor the application handled: Select
    // All selects the whole text of the focused text field, or of the plain view.
    bool handleStandardEditCommand(const QString& name);
    // The window's part of a menu update: enabling, captions, marks and shared shortcuts.
    void enableMenuItems();

    // ---- Toolbar ----
    // The catalogue's button names in creation order, and a catalogue button by name.
    static QStringList toolbarButtonNames();
    BetterToolbarButton* toolButton(const QString& name) const;
    // Every catalogue button, on the bar or not (made by initializeToolButtons).
    QList<BetterToolbarButton*> toolBarButtons;
    void initializeToolButtons();
    // Lays out the bar from the settings and brings every button up to date.
    void initializeToolbar();
    void showToolbar(bool show);
    // A click on a button (Shift held: the "again" form), or a choice in its drop-down menu.
    void toolbarAction(QAction* item);
    void toolbarMenuAction(QAction* item, QAction* menuItem);
    void updateConnButtons();
    void updateCaptureButtons();
    void updateViewButtons();
    void updateTimeStampButtons();
    void updatePauseButtons();
    void updateMacroButton();
    // The connection opened or closed: the buttons follow, and Connection > Connect reads
    // "Disconnect" while open.
    void showConnected(bool open);

    // ---- Quick menu ----
    // Shows the status bar's quick menu at position and runs the choice; false also when
    // the window went meanwhile.
    bool showQuickMenu(const QPoint& position);

private:
    friend class TerminalCommandTable;
    QAction* menuItem(const char* name) const;
    void resolveShortcutClashes();
    void setToolButtonLabel(BetterToolbarButton* button, const QString& label);
    void updateToolButtonPair(bool state, const char* on, const char* off, const char* toggle, bool usable);

    // The commands of the menu table.
    bool closeWindow();
    bool sendString();
    bool options();
    bool save();
    bool saveAs();
    bool saveAsDefault();
    bool sendFiles();
    bool sendAgain();
    bool receiveFiles();
    bool receiveAgain();
    bool capturePause();
    bool captureStart();
    bool captureStop();
    bool captureAppend();
    bool paste();
    bool clearData();
    bool scroll();
    bool sendBreak();
    bool connectToggle();
    bool flush();
    bool resetPort();
    bool wrapText();
    bool print();
    bool pageSetup();
    bool toggleDTR();
    bool toggleRTS();
    bool timeStamps();
    bool manageMacros();
    bool find();
    bool findNext();
    bool toggleBreak();
    bool zoomAll();
    bool zoomInY();
    bool zoomInX();
    bool zoomOutX();
    bool zoomOutY();
    bool viewPlain();
    bool viewHex();
    bool viewChart();
    bool copy();
    bool selectAll();
    bool openSettingsLocation();
    // The macro items take F-keys: the preference asks for them, or menu shortcuts are on.
    bool macroShortcutsOn() const;

    std::unique_ptr<CommandsHost> m_host;
    const AppPrefs* const m_prefs;
    AppServices* const m_services;
};
