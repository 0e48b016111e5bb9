// What the preferences window does outside itself: "Check now" against a python http.server
// with the entered (not stored) proxy and release settings, "Check now" pressed from the
// keyboard with no server answering telling why it could not check, and the preferences file
// an OK writes, with the proxy password scrambled.
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "prefs/AppPrefs.h"
#include "VersionServer.h"
#include "TestApp.h"
#include "dialogs/prefs/WinPrefs.h"
#include "prefs/PreferencesNew.h"
#include "system/UpdateCheckSocket.h"
#include "windows/UpdateCheck.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// Drives the preferences window through its own controls and judges it by what comes out: requests
// reaching a local version server, messages kept by the test prompter, and the bytes of the saved
// file. One server, started before the first test, serves the whole class, so requests are counted
// from a number taken just before each click. Each test opens the window through open(), starts
// its check or presses OK, and waits for the result before comparing. The cleanup after each test
// closes a window still open and fails if the prompter reports anything unexpected.
class tst_PrefsApply : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checkNowUsesTheEnteredValues();
    void checkNowSaysWhyItCouldNotCheck();
    void okWritesThePasswordScrambled();

private:
    WinPrefs* open();
    void ok(WinPrefs* w);
    QString server() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    bool waitForCheck();
    std::unique_ptr<VersionServer> m_server;
    AppPrefs* app = nullptr;
};

void tst_PrefsApply::initTestCase()
{
    m_server = std::make_unique<VersionServer>();
    QVERIFY(m_server->start());
    TestApp::createPrefsStores();
}

void tst_PrefsApply::init()
{
    TestSeams::reset();
    app = AppPrefs::current();
}

void tst_PrefsApply::cleanup()
{
    // Tests that only press "Check now" leave the window open, and it is rejected here. The
    // QPointer turns null when the window is destroyed, so the wait lasts until it is really gone
    // and the next test cannot pick it up as the current one.
    if (QPointer<WinPrefs> w = WinPrefs::current()) {
        w->reject();
        QVERIFY2(QTest::qWaitFor([&] { return !w; }, 5000), "the preferences window did not close");
    }
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join('|')));
}

WinPrefs* tst_PrefsApply::open()
{
    TestApp::preferencesAction();
    return WinPrefs::current();
}

void tst_PrefsApply::ok(WinPrefs* w)
{
    // The guard is taken before the click because closing destroys the window. After this helper
    // the caller's plain pointer must not be used again.
    QPointer<WinPrefs> guard = w;
    w->btnOK()->click();
    QVERIFY(QTest::qWaitFor([&] { return !guard; }, 5000));
}

// True means the check has ended, not that it succeeded. Without a socket at the time of the call
// the result is false, so call this right after the click that starts the check.
bool tst_PrefsApply::waitForCheck()
{
    // The socket may be deleted when it is done, so a null pointer during the wait counts as
    // finished, just like a socket that no longer runs.
    QPointer<UpdateCheckSocket> socket = AboutModule::mUpdateCheckSocket();
    return socket && QTest::qWaitFor([&] { return !socket || !socket->isRunning(); }, 15000);
}

void tst_PrefsApply::checkNowUsesTheEnteredValues()
{
    // Both paths serve the same version, so only the request line shows whether the release or the
    // development file was asked for.
    m_server->put(QStringLiteral("version/Quillmar.ver"), "2.4.0.3.0.1425\n");
    m_server->put(QStringLiteral("version/dev/Quillmar.ver"), "2.4.0.3.0.1425\n");
    app->Pref_UpdateServer = server();
    app->Pref_UpdateCheckBeta = false;
    app->Pref_UseProxy = false;
    // The stored proxy values differ from everything typed below, so a mix-up of stored and
    // entered settings shows in the request or in the comparisons after the click.
    app->Pref_ProxyIP = QStringLiteral("stored.example.invalid");
    app->Pref_ProxyPort = 3128;
    app->Pref_UseProxyAuthentication = false;
    app->Pref_ProxyUsername = QStringLiteral("stored-user");
    app->Pref_ProxyPassword = QStringLiteral("stored-pass");
    // Compared at the end: neither check may write the preferences file.
    const QByteArray fileBefore = TestFiles::readBytes(TestApp::prefStore()->PrefsFile());

    // Straight to the server: the same version is told, the automatic check would not.
    WinPrefs* w = open();
    // The answer is queued before the click, so it is ready whenever the message appears.
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    int before = int(m_server->requests().size());
    w->btnCheckUpdate()->click();
    QVERIFY(waitForCheck());
    QVERIFY(m_server->waitForRequests(before + 1));
    QCOMPARE(m_server->requests().last().line, QByteArray("GET /version/Quillmar.ver HTTP/1.1"));
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QString("Your version is up to date."));

    // Through the entered proxy with authentication, development releases ticked.
    app->Pref_UpdateServer = QStringLiteral("http://updates.example.invalid");
    // The server name set above ends in the reserved "invalid" domain and cannot resolve, so the
    // request can arrive only through the proxy, whose part the local server plays.
    w->chkUpdateCheckBeta()->setChecked(true);
    w->chkUseProxy()->setChecked(true);
    w->txtProxyIP()->setText(QStringLiteral("127.0.0.1"));
    // The fraction must be cut off: with port 40000 the field holds "40000.7", and the request
    // still has to reach 40000.
    w->txtProxyPort()->setText(QString::number(m_server->port()) + QStringLiteral(".7"));
    w->chkUseProxyAuth()->setChecked(true);
    w->txtProxyUsername()->setText(QStringLiteral("user"));
    // A colon is allowed in the password, since Basic credentials are split at the first one:
    // "user:pa:ss" is user "user" with password "pa:ss".
    w->txtProxyPassword()->setText(QStringLiteral("pa:ss"));
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    before = int(m_server->requests().size());
    w->btnCheckUpdate()->click();
    // The stored values are back as soon as the button has been handled.
    QVERIFY(!app->Pref_UpdateCheckBeta && !app->Pref_UseProxy && !app->Pref_UseProxyAuthentication);
    QCOMPARE(app->Pref_ProxyIP, QString("stored.example.invalid"));
    QCOMPARE(app->Pref_ProxyPort, qint64(3128));
    QCOMPARE(app->Pref_ProxyUsername, QString("stored-user"));
    QCOMPARE(app->Pref_ProxyPassword, QString("stored-pass"));
    QVERIFY(waitForCheck());
    QVERIFY(m_server->waitForRequests(before + 1));
    const VersionServer::Request r = m_server->requests().last();
    // A proxy is sent the whole URL in the request line, where the direct request above carried
    // only the path. The "dev" folder comes from the ticked box.
    QCOMPARE(r.line, QByteArray("GET http://updates.example.invalid/version/dev/Quillmar.ver HTTP/1.1"));
    QCOMPARE(r.values("Proxy-Authorization"), QList<QByteArray>{"Basic " + QByteArray("user:pa:ss").toBase64()});
    // Messages add up within a test: one from the direct check, one from this one.
    QCOMPARE(TestSeams::prompter()->messages().size(), 2);
    QCOMPARE(TestFiles::readBytes(TestApp::prefStore()->PrefsFile()), fileBefore);
}

void tst_PrefsApply::checkNowSaysWhyItCouldNotCheck()
{
    app->Pref_UpdateServer = QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort());  // nobody there
    app->Pref_UseProxy = false;
    WinPrefs* w = open();
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    w->btnCheckUpdate()->setFocus();
    // The key click sends press and release; a push button is clicked on the release of Space.
    QTest::keyClick(w->btnCheckUpdate(), Qt::Key_Space);
    QVERIFY(waitForCheck());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const Prompter::Message& m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QStringLiteral("Could not check for updates."));
    QCOMPARE(m.explanation, QStringLiteral("127.0.0.1 could not be reached: Connection refused."));
}

void tst_PrefsApply::okWritesThePasswordScrambled()
{
    const QString password = QStringLiteral("plain-Secret-42");
    WinPrefs* w = open();
    w->chkUseProxyAuth()->setChecked(true);
    w->txtProxyUsername()->setText(QStringLiteral("proxyuser"));
    w->txtProxyPassword()->setText(password);
    w->txtProxyPort()->setText(QStringLiteral("8081"));
    ok(w);
    const QByteArray file = TestFiles::readBytes(TestApp::prefStore()->PrefsFile());
    QVERIFY(file.contains("<key>Pref_ProxyPassword</key>"));
    QVERIFY(file.contains("<key>Pref_ProxyUsername</key>\n\t\n\t<string>proxyuser</string>"));
    QVERIFY(file.contains("<key>Pref_ProxyPort</key>\n\t\n\t<string>8081</string>"));
    QVERIFY(!file.contains(password.toUtf8()));
    // Plain Base64 of the password would be readable by anyone, so it does not count as scrambled
    // either.
    QVERIFY(!file.contains(password.toUtf8().toBase64()));
    QCOMPARE(TestFiles::modeOf(TestApp::prefStore()->PrefsFile()), 0600);

    // Read back, the password is the typed one.
    app->Pref_ProxyPassword.clear();
    // The field was emptied first, so the password compared next can only have come from the file.
    TestApp::readPrefs();
    QCOMPARE(app->Pref_ProxyPassword, password);
}

QUILLMAR_TEST_MAIN(tst_PrefsApply)
#include "tst_PrefsApply.moc"
