// The application object for tests outside tests/app/: making it, and the few of its members
// that the narrow headers (prefs/AppPrefs.h, prefs/AppServices.h, prefs/AppPorts.h) do not
// offer. Only TestApp.cpp includes the application's class, so a test written on this is not
// recompiled when the application or its context changes.
//
//   TestApp::eventOpen();                  // start-up's shared objects, the script engine
//   TestApp::scriptEngine()->...
//   TestApp::prefStore()->PrefsFile();
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PreferencesNew;
class QApplication;
class QMenuBar;
class QTimer;
class RecentFiles;
class RemoteServers;
class ScriptEngine;
class Seams;
class SessionStore;

class TestApp {
public:
    // The application object, not started; argc and argv must outlive it.
    static std::unique_ptr<QApplication> make(int& argc, char** argv);

    // Start-up's shared objects (Event_Open) and what it makes.
    static void eventOpen();
    static ScriptEngine* scriptEngine();
    static RemoteServers* remoteServers();
    // The packet socket and the HTTP server started as the preferences start them, on these
    // ports of 127.0.0.1 (desktop events off); false unless both listen.
    static bool startRemoteServers(quint16 packetPort, quint16 httpPort);
    static void stopRemoteServers();
    // Every terminal window gone at once, nothing asked.
    static void closeTerminals();
    static QTimer* quitTimer();
    // Runs the application's event loop until the application quits (0), something exits it
    // with another code, or the time is up (3).
    static int runEventLoop(int timeoutMs);
    static QPointer<QWidget>& firstInstance();
    static Seams& seams();
    static bool crashed();

    // The stores, the preferences file and the settings-file readers.
    static void createPrefsStores();
    static std::shared_ptr<PreferencesNew>& prefStore();
    static std::shared_ptr<SessionStore>& sessionStore();
    static std::shared_ptr<RecentFiles>& recentFiles();
    static std::shared_ptr<SessionStore> newSessionStore();
    static void readPrefs();
    static void writePrefs();
    static bool readSettings(const QString& file, QString& text);
    static QString readDefaultSettings();
    static void associateFileTypes();
    static void generateANSIcolors();

    // The hooks the subsystems fill.
    static std::function<void()>& associateFileTypesHook();
    static std::function<void()>& showPreferencesWindowHook();
    static std::function<void(bool)>& showRemoteMenuHook();
    static std::function<bool()>& scriptIsRunningHook();

    // Menus: the application's own bar, its items, handlers and the shortcut switch.
    static QMenuBar* applicationMenuBar();
    static QStringList applicationMenuItems();
    static bool handleMenuCommand(const QString& itemName);
    static bool preferencesAction();  // File > Preferences
    static std::optional<QHash<QString, QString>>& shortCuts();

    static QString localIP();
};
