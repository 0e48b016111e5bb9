/*
 * Forwards static calls to the one application object, so that tests can reach its members without
 * including its class. Most calls go through app(), so make() must have run and its result must
 * still be alive. Several accessors return references to the members themselves, and what a test
 * assigns through them stays in the application until it is changed again.
 */
#include "TestApp.h"

#include "app/App.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"
#include "terminal/control/TerminalControl.h"

#include <QTimer>
#include <utility>

namespace {

App& app()
{
    App* a = App::instance();
    // qFatal() ends the process, so a test that forgot the application stops with a message and
    // the null pointer is never dereferenced.
    if (!a)
        qFatal("TestApp: no application object");
    return *a;
}

}  // namespace

std::unique_ptr<QApplication> TestApp::make(int& argc, char** argv) { return std::make_unique<App>(argc, argv); }

void TestApp::eventOpen() { app().Event_Open(); }
ScriptEngine* TestApp::scriptEngine() { return app().mScriptEngine.get(); }
RemoteServers* TestApp::remoteServers() { return app().mRemoteServers; }

bool TestApp::startRemoteServers(quint16 packetPort, quint16 httpPort)
{
    // The preferences are filled in before the two Initialize calls, so the sockets are set up
    // with these ports and not with those read from a file.
    App& a = app();
    a.Pref_RemoteSocketEnable = true;
    a.Pref_HTTPSocketEnable = true;
    a.Pref_RemoteAllInterfaces = false;
    a.Pref_AppleScriptEnable = false;
    a.Pref_RemoteSocketPort = packetPort;
    a.Pref_HTTPSocketPort = httpPort;
    a.InitializeRemoteSocket();
    a.InitializeHTTPSocket();
    // The pointer is tested first because it is null when no servers were made; after that both
    // sockets must be listening.
    return a.mRemoteServers && a.mRemoteServers->mRemoteSocket->IsListening() && a.mRemoteServers->mHTTPSocket->IsListening();
}
void TestApp::stopRemoteServers()
{
    delete app().mRemoteServers;
    // Clearing the pointer makes remoteServers() return null afterwards and a second stop
    // harmless, as deleting null does nothing.
    app().mRemoteServers = nullptr;
}

void TestApp::closeTerminals()
{
    App& a = app();
    // The old value is kept and put back after the loop, so a test that had already suppressed
    // dialogs finds them still suppressed.
    const bool suppressed = std::exchange(a.SuppressDialogs, true);
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    a.SuppressDialogs = suppressed;
}
QTimer* TestApp::quitTimer() { return app().mQuitTimer; }

int TestApp::runEventLoop(int timeoutMs)
{
    // The guard is local, so it is gone when the loop returns and can't end a later one. With a
    // limit of 2000, a quit after 500 ms gives 0, while a loop still running at 2000 ms is ended
    // with 3.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(timeoutMs);
    return QCoreApplication::exec();
}
QPointer<QWidget>& TestApp::firstInstance() { return app().FirstInstance; }
Seams& TestApp::seams() { return app().seams(); }
bool TestApp::crashed() { return app().crashed(); }

void TestApp::createPrefsStores() { app().CreatePrefsStores(); }
std::shared_ptr<PreferencesNew>& TestApp::prefStore() { return app().Pref; }
std::shared_ptr<SessionStore>& TestApp::sessionStore() { return app().mSessionStore; }
std::shared_ptr<RecentFiles>& TestApp::recentFiles() { return app().mRecentFiles; }
// Unlike sessionStore(), this returns the pointer by value, so assigning to the result doesn't
// replace the application's own store.
std::shared_ptr<SessionStore> TestApp::newSessionStore() { return app().NewSessionStore(); }
void TestApp::readPrefs() { app().ReadPrefs(); }
void TestApp::writePrefs() { app().WritePrefs(); }
bool TestApp::readSettings(const QString& file, QString& text) { return app().ReadSettings(file, text); }
QString TestApp::readDefaultSettings() { return app().ReadDefaultSettings(); }
void TestApp::associateFileTypes() { app().AssociateFileTypes(); }
void TestApp::generateANSIcolors() { app().GenerateANSIcolors(); }

std::function<void()>& TestApp::associateFileTypesHook() { return app().associateFileTypesHook; }
std::function<void()>& TestApp::showPreferencesWindowHook() { return app().showPreferencesWindowHook; }
std::function<void(bool)>& TestApp::showRemoteMenuHook() { return app().showRemoteMenuHook; }
std::function<bool()>& TestApp::scriptIsRunningHook() { return app().scriptIsRunningHook; }

QMenuBar* TestApp::applicationMenuBar() { return app().ApplicationMenuBar(); }
// This is a static function of the class, so unlike the menu bar it can be asked for without an
// application object.
QStringList TestApp::applicationMenuItems() { return App::applicationMenuItems(); }
bool TestApp::handleMenuCommand(const QString& itemName) { return app().HandleMenuCommand(itemName); }
bool TestApp::preferencesAction() { return app()._FilePreferences_Action(); }
// The optional itself is handed out, so a test can tell an absent table from an empty one and can
// reset it.
std::optional<QHash<QString, QString>>& TestApp::shortCuts() { return app().dShortCuts; }

QString TestApp::localIP() { return App::GetLocalIP(); }
