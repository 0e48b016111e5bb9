// AppServices: the few application services a window, dialog or server asks for: error
// display, the window registry and lookup by window ID, new and loaded terminal windows,
// quit, help, the automation servers and the menu-shortcut switch. The application
// object implements it; code below the application calls AppServices::current(), which is
// null only before the application exists.
#pragma once

#include <QString>
#include <QStringList>

class WindowRegistry;
class TerminalControl;

class AppServices {
public:
    static AppServices* current();

    // Icon types: 0 none, 1 note, 2 caution, 3 stop.
    virtual void ErrorMessage(const QString& title, const QString& message, const QString& explanation, TerminalControl* term,
                              bool asNotification, int iconType) = 0;
    // The window is no longer the untouched one opened at start-up.
    virtual void ClearFirstInstance(TerminalControl* term) = 0;
    virtual TerminalControl* GetWindowFromID(int id) const = 0;
    // The one list of the windows, their kinds, window IDs and order (ui/WindowRegistry.h),
    // which the application makes before any window; none before it and after it.
    virtual WindowRegistry* windowRegistry() const { return nullptr; }
    // A new terminal window with the default settings; never none.
    virtual TerminalControl* NewTerminal() = 0;
    // The window that shows a settings file: one already showing it, else a new window
    // loading it (refresh: redrawn afterwards). None for no file, a missing file or one
    // that cannot be read.
    virtual TerminalControl* ReadFolderItem(const QString& file, bool refresh) = 0;
    // Quits 100 ms later, asking nothing; returns at once.
    virtual void DoQuit() = 0;
    // The titles of the windows the user opened that a quit asked now waits for, until the
    // user closes them; none when it goes through.
    virtual QStringList quitWaitsFor() const { return {}; }
    // Opens the help at a topic (App shows it; nothing here).
    virtual void DoHelp(const QString& topic) { static_cast<void>(topic); }
    // Starts or stops the remote-control socket and the HTTP command server from the
    // preferences (App runs them; nothing here).
    virtual void InitializeRemoteSocket() {}
    virtual void InitializeHTTPSocket() {}
    // The menu-shortcut switch of every main menu bar (App runs it; nothing here).
    virtual void DisableShortCuts() {}
    virtual void EnableShortCuts() {}

protected:
    AppServices() = default;
    virtual ~AppServices() = default;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;
};
