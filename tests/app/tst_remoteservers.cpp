// The application's automation servers: made on the first set-up, started and stopped from
// the preferences on the loopback address (every interface only when asked), the poll timer,
// the Remote menu's state and its Disconnect, and the error reports.
#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestMain.h"
#include "app/App.h"
#include "menus/MainMenuDefinition.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"

#include <QAction>
#include <QMenuBar>
#include <QTcpServer>
#include <QTimer>

// Drives the application's two listening sockets with real TCP peers and checks what the user
// would see. A test sets Pref_ fields, calls the matching Initialize method to apply them, then
// looks at the socket, the timer, the menu text or the recorded prompts. The App instance outlives
// each test, so init() puts the preferences back to off with ports from freeLocalPort(), and
// cleanup() deletes the servers so that the next set-up starts from nothing. Socket events arrive
// through the event loop, hence the waits between an action and its check.
class tst_RemoteServers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshPreferencesListenNowhere();
    void enableDisableAndPortChange();
    void everyInterfaceOnlyWhenAsked();
    void pollTimerFollowsItsPreference();
    void remoteMenuFollowsTheClient();
    void remotePortInUseIsReported();
    void httpPortInUseOffersReconnect();
    void localAddress();

private:
    // Dereferences mRemoteServers, which cleanup() leaves null: call this and http() only after an
    // Initialize method has run in the same test.
    Remote_Socket* remote() const { return app->mRemoteServers->mRemoteSocket; }
    QMHTTPServerSocket* http() const { return app->mRemoteServers->mHTTPSocket; }
    QString remoteStatusText();

    App* app = nullptr;
};

// Qt Test runs this before each test function. Nothing listens until a test turns a preference on
// and calls the set-up itself.
void tst_RemoteServers::init()
{
    TestSeams::reset();
    app = App::instance();
    app->Pref_RemoteSocketEnable = false;
    app->Pref_HTTPSocketEnable = false;
    app->Pref_RemoteSocketUsePollTimer = false;
    app->Pref_RemoteAllInterfaces = false;
    app->Pref_RemoteSocketPort = freeLocalPort();
    app->Pref_HTTPSocketPort = freeLocalPort();
}

void tst_RemoteServers::cleanup()
{
    // Deleted before the check below, because a failing QVERIFY2 returns at once and would leave
    // live sockets to the next test. The pointer is nulled so that the next set-up doesn't use a
    // dangling one.
    delete app->mRemoteServers;
    app->mRemoteServers = nullptr;
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join('|')));
}

// Runs the menu-enabling pass first, since that is what brings the item's text up to date. A
// missing item gives an empty string, so the caller's compare fails instead of crashing.
QString tst_RemoteServers::remoteStatusText()
{
    QMenuBar* bar = app->ApplicationMenuBar();
    app->Event_EnableMenuItems(bar);
    const QAction* status = findMenuItem(bar, QStringLiteral("RemoteStatus"));
    return status ? status->text() : QString();
}

void tst_RemoteServers::freshPreferencesListenNowhere()
{
    app->InitializeRemoteSocket();
    app->InitializeHTTPSocket();
    // Both objects exist even when disabled; only listening depends on the preferences.
    QVERIFY(remote() && http());
    QVERIFY(!remote()->IsListening());
    QVERIFY(!http()->IsListening());
    QVERIFY(!app->mRemoteServers->mRemoteSocketTimer->isActive());
}

void tst_RemoteServers::enableDisableAndPortChange()
{
    app->Pref_RemoteSocketEnable = true;
    app->Pref_HTTPSocketEnable = true;
    app->InitializeRemoteSocket();
    app->InitializeHTTPSocket();
    // Kept to prove by pointer comparison that later set-ups reuse this object.
    Remote_Socket* socket = remote();
    QVERIFY(socket->IsListening() && http()->IsListening());
    QCOMPARE(socket->Address(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(http()->Address(), QHostAddress(QHostAddress::LocalHost));

    // Set up again with nothing changed: the same object, still listening, client kept.
    auto client = TcpPeer::connectTo(quint16(app->Pref_RemoteSocketPort));
    QVERIFY(client->waitForConnection());
    // The system can complete the client's connection before the server has accepted it, so the
    // server's side needs its own wait.
    QVERIFY(QTest::qWaitFor([&] { return socket->IsConnected(); }, 5000));
    app->InitializeRemoteSocket();
    QCOMPARE(remote(), socket);
    QVERIFY(socket->IsListening() && socket->IsConnected());

    // Off: the client is dropped and the socket closed; the object stays.
    app->Pref_RemoteSocketEnable = false;
    app->Pref_HTTPSocketEnable = false;
    app->InitializeRemoteSocket();
    app->InitializeHTTPSocket();
    QCOMPARE(remote(), socket);
    QVERIFY(!socket->IsListening() && !socket->IsConnected());
    QVERIFY(!http()->IsListening());
    QVERIFY(client->waitForDisconnect());

    // On again on another port.
    app->Pref_RemoteSocketEnable = true;
    // Only the remote socket comes back, as the HTTP preference is still off. Connecting to the
    // new port shows that the change took effect, which IsListening() alone would not.
    const int port = freeLocalPort();
    app->Pref_RemoteSocketPort = port;
    app->InitializeRemoteSocket();
    QVERIFY(socket->IsListening());
    auto second = TcpPeer::connectTo(quint16(port));
    QVERIFY(second->waitForConnection());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_RemoteServers::everyInterfaceOnlyWhenAsked()
{
    app->Pref_RemoteSocketEnable = true;
    app->Pref_HTTPSocketEnable = true;
    app->Pref_RemoteAllInterfaces = true;
    app->InitializeRemoteSocket();
    app->InitializeHTTPSocket();
    // QHostAddress::Any is Qt's dual-stack wildcard, covering IPv4 and IPv6.
    QCOMPARE(remote()->Address(), QHostAddress(QHostAddress::Any));
    QCOMPARE(http()->Address(), QHostAddress(QHostAddress::Any));
    QVERIFY(remote()->IsListening() && http()->IsListening());
}

void tst_RemoteServers::pollTimerFollowsItsPreference()
{
    app->Pref_RemoteSocketUsePollTimer = true;  // on even with the socket off
    app->InitializeRemoteSocket();
    QVERIFY(app->mRemoteServers->mRemoteSocketTimer->isActive());
    QVERIFY(app->mRemoteServers->mRemoteSocketTimer->interval() > 0);  // never a spinning loop
    // The same call must also stop a running timer, so the preference has to be read at every
    // set-up, not just the first.
    app->Pref_RemoteSocketUsePollTimer = false;
    app->InitializeRemoteSocket();
    QVERIFY(!app->mRemoteServers->mRemoteSocketTimer->isActive());
}

void tst_RemoteServers::remoteMenuFollowsTheClient()
{
    // No set-up has run yet in this test, so the menu must give its text without a server object.
    QCOMPARE(remoteStatusText(), QStringLiteral("Disabled"));
    app->Pref_RemoteSocketEnable = true;
    app->InitializeRemoteSocket();
    QCOMPARE(remoteStatusText(), QStringLiteral("Disconnected"));
    auto client = TcpPeer::connectTo(quint16(app->Pref_RemoteSocketPort));
    QVERIFY(client->waitForConnection());
    QVERIFY(QTest::qWaitFor([&] { return remote()->IsConnected(); }, 5000));
    QCOMPARE(remoteStatusText(), QStringLiteral("Connected"));
    QVERIFY(app->HandleMenuCommand(QStringLiteral("RemoteDisconnect")));
    QVERIFY(client->waitForDisconnect());
    // The client may see the close before the server has updated its own state.
    QVERIFY(QTest::qWaitFor([&] { return !remote()->IsConnected(); }, 5000));
    QCOMPARE(remoteStatusText(), QStringLiteral("Disconnected"));
    // The socket listens on and takes the next client; by then the first one's leaving has
    // been handled, and it was no error to report.
    QVERIFY(remote()->IsListening());
    auto next = TcpPeer::connectTo(quint16(app->Pref_RemoteSocketPort));
    QVERIFY(next->waitForConnection());
    QVERIFY(QTest::qWaitFor([&] { return remote()->IsConnected(); }, 5000));
    // Lets queued events run first, so that a late error message would be caught by the check
    // below.
    QVERIFY(drainEventLoop());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_RemoteServers::remotePortInUseIsReported()
{
    QTcpServer other;
    // With no port given, the system picks a free one, and this server holds it until the test
    // ends.
    QVERIFY(other.listen(QHostAddress::LocalHost));
    app->Pref_RemoteSocketEnable = true;
    app->Pref_RemoteSocketPort = other.serverPort();
    // Queued before the set-up, so the prompt finds its answer whenever it appears.
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    app->InitializeRemoteSocket();
    QVERIFY(QTest::qWaitFor([] { return !TestSeams::prompter()->messages().isEmpty(); }, 5000));
    const Prompter::Message m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.title, QStringLiteral("Quillmar - Warning"));
    QCOMPARE(m.text, QStringLiteral("Remote Control Socket Error."));
    QCOMPARE(m.explanation, QStringLiteral("105: Port already in use\nSomeone else is already using port %1.").arg(other.serverPort()));
    QCOMPARE(m.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(m.icon, Prompter::Icon::Stop);
    QVERIFY(!remote()->IsListening());
}

// The order matters: the set-up must fail while the port is held, and the port must be free before
// Reconnect is pressed. The answer is queued only after the set-up returns, so the prompt has to
// come later, from the event loop run by qWaitFor.
void tst_RemoteServers::httpPortInUseOffersReconnect()
{
    auto other = std::make_unique<QTcpServer>();
    QVERIFY(other->listen(QHostAddress::LocalHost));
    // Copied because the server that knows the number is gone by the time it is compared.
    const int port = other->serverPort();
    app->Pref_HTTPSocketEnable = true;
    app->Pref_HTTPSocketPort = port;
    app->InitializeHTTPSocket();
    other.reset();  // the port comes free before the user presses Reconnect
    TestSeams::prompter()->answerButton(QStringLiteral("Reconnect"));
    QVERIFY(QTest::qWaitFor([] { return !TestSeams::prompter()->messages().isEmpty(); }, 5000));
    const Prompter::Message m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QStringLiteral("HTTP Server Error."));
    QCOMPARE(m.explanation, QStringLiteral("105: Port already in use\nSomeone else is already using port %1.").arg(port));
    QCOMPARE(m.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Reconnect")}));
    QCOMPARE(m.icon, Prompter::Icon::Caution);
    // Listening can only come from the retry, since the first attempt met an occupied port.
    QVERIFY(QTest::qWaitFor([&] { return http()->IsListening(); }, 5000));
    QCOMPARE(http()->Port(), port);
}

void tst_RemoteServers::localAddress()
{
    const QString ip = App::GetLocalIP();
    QHostAddress address;
    QVERIFY2(address.setAddress(ip), qPrintable(ip));
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
}

// The Q_OBJECT class is defined in a source file, so its moc code has to be included after it.
QUILLMAR_TEST_MAIN(tst_RemoteServers)
#include "tst_remoteservers.moc"
