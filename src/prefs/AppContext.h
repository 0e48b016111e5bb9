// AppContext: the application's shared state as the layers below the application see it,
// in four headers: the preference and shared values (prefs/AppPrefs.h), the services a
// window asks for (prefs/AppServices.h), the serial-port and baud-rate lists with the device
// monitor (prefs/AppPorts.h), and here the rest: the stores of the preferences and sessions
// with reading and writing the preferences file, the settings-file readers and the hooks
// the subsystems fill. Include the narrow header where it is enough.
// The application object derives from it and installs itself; code below the application
// calls AppContext::current(), which is null only before the application exists.
#pragma once

#include "prefs/AppPorts.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "prefs/SessionWindowOps.h"

#include <QString>
#include <functional>
#include <memory>

class PreferencesNew;
class RecentFiles;
class SessionStore;

class AppContext : public AppServices, public AppPrefs, public AppPorts {
public:
    AppContext();
    ~AppContext() override;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext* current();

    // ---- Preferences and persistent stores (AppContext_prefs.cpp) ----

    // The stores of the run, made by CreatePrefsStores() at start-up: Pref (with its
    // SetupAppData), mSessionStore and mRecentFiles (with its Load).
    void CreatePrefsStores();
    std::shared_ptr<PreferencesNew> Pref;
    std::shared_ptr<SessionStore> mSessionStore;
    std::shared_ptr<RecentFiles> mRecentFiles;
    // A fresh store for a session file, reopening windows through SessionWindows.
    std::shared_ptr<SessionStore> NewSessionStore();

    // Fills the Pref_ properties from the store (first start: asks, then writes the file);
    // WritePrefs puts them all back and writes the file.
    void ReadPrefs();
    void WritePrefs();
    void SetupAppData();
    // The key that scrambles the stored proxy password: "Pref_ProxyPasswordKey" when the
    // preferences file names one, else the key every earlier file was written with.
    QByteArray ProxyScrambleKey() const;

    // Appends the trimmed content of a settings file to text (after a line end); false
    // when it cannot be read, with a warning unless an automation command is running.
    bool ReadSettings(const QString& file, QString& text);
    // The text of "default.QuillmarSettings" or "default.stc", next to the program first,
    // then in the preferences folder; "" when there is none.
    QString ReadDefaultSettings();

    // Filled by the subsystems that own these; an empty one is skipped.
    SessionWindowOps SessionWindows;                 // open a settings file, detach a temp window
    std::function<void()> associateFileTypesHook;    // program path or version changed
    std::function<void()> showPreferencesWindowHook; // modal preferences window at first start
    std::function<void(bool)> showRemoteMenuHook;    // Remote menu shown when the socket is on
    std::function<bool()> scriptIsRunningHook;       // an automation command runs: stay silent
    std::function<QString()> localIPHook;            // the address the remote-control servers offer

    // Fills ANSIcolors with the 256-colour palette of ANSI escapes.
    void GenerateANSIcolors();
};
