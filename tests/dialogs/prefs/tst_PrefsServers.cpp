// The preferences window's OK starts and stops the remote-control servers: a python3 client
// of the packet socket and curl against the HTTP server, on free ports of 127.0.0.1; a port
// outside 1..65535 is refused through the server's own warning. The address the window and
// the server's pages show is the one the servers listen on.
#include "ClientProcess.h"
#include "RemoteClientScript.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "prefs/AppPrefs.h"
#include "TestApp.h"
#include "automation/ScriptEngine.h"
#include "dialogs/prefs/PrefsRules.h"
#include "dialogs/prefs/WinPrefs.h"
#include "remote/LocalAddress.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

class tst_PrefsServers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void okStartsAndStopsBothServers();
    void portZeroIsRefusedWithAWarning();
    void shownAddressIsWhereTheServersListen();

private:
    // Opens the window on the Scripting page, sets the servers and presses OK.
    void setServers(bool remote, const QString& remotePort, bool http, const QString& httpPort);
    QByteArray ping(quint16 port);
    QByteArray curl(quint16 port, int* exitCode);
    AppPrefs* app = nullptr;
};

void tst_PrefsServers::initTestCase()
{
    TestApp::eventOpen();
    QVERIFY(TestApp::scriptEngine());
}

void tst_PrefsServers::init()
{
    TestSeams::reset();
    app = AppPrefs::current();
}

void tst_PrefsServers::cleanup()
{
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join('|')));
}

void tst_PrefsServers::setServers(bool remote, const QString& remotePort, bool http, const QString& httpPort)
{
    TestApp::preferencesAction();
    QPointer<WinPrefs> w = WinPrefs::current();
    QVERIFY(w);
    w->lbPages()->setCurrentRow(2);
    QCOMPARE(w->labLocalIP_1()->text(), PrefsRules::localIPText(TestApp::localIP()));
    QCOMPARE(w->labLocalIP_2()->text(), w->labLocalIP_1()->text());
    w->chkRemoteSocket()->setChecked(remote);
    w->txtPort()->setText(remotePort);
    w->chkHTTPSocket()->setChecked(http);
    w->txtHTTPPort()->setText(httpPort);
    w->btnOK()->click();
    QVERIFY(QTest::qWaitFor([&] { return !w; }, 5000));
}

QByteArray tst_PrefsServers::ping(quint16 port)
{
    ClientProcess c;
    const QString script = remoteClientScript(R"PY(
try:
    s = conn()
except ConnectionRefusedError:
    print('REFUSED', flush=True)
    sys.exit(0)
ask(s, 1, 0, 200, b'anything')
)PY");
    if (!c.python(script, {QString::number(port)}) || !c.waitFinished())
        return "(no client) " + c.errors();
    return c.lines().value(0);
}

QByteArray tst_PrefsServers::curl(quint16 port, int* exitCode)
{
    ClientProcess c;
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    if (!c.start(QStringLiteral("curl"), {"-s", "--max-time", "20", "--data-binary", "CMD=WindowCount", url})
        || !c.waitFinished())
        return "(no client) " + c.errors();
    *exitCode = c.exitCode();
    return c.output();
}

void tst_PrefsServers::okStartsAndStopsBothServers()
{
    const quint16 remotePort = freeLocalPort(), httpPort = freeLocalPort();
    // A fraction in the field is cut off, as any number is read.
    setServers(true, QString::number(remotePort) + QStringLiteral(".6"), true, QString::number(httpPort));
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(remotePort));
    QCOMPARE(ping(remotePort), QByteArray("REPLY 1 255 255 "));
    int exitCode = -1;
    const QByteArray page = curl(httpPort, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(page.contains("<title>Quillmar command server</title>"), page.constData());

    // An OK that changes nothing sets both up again: they still answer.
    setServers(true, QString::number(remotePort), true, QString::number(httpPort));
    QCOMPARE(ping(remotePort), QByteArray("REPLY 1 255 255 "));

    setServers(false, QString::number(remotePort), false, QString::number(httpPort));
    QCOMPARE(ping(remotePort), QByteArray("REFUSED"));
    curl(httpPort, &exitCode);
    QCOMPARE(exitCode, 7);  // could not connect
}

void tst_PrefsServers::portZeroIsRefusedWithAWarning()
{
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    setServers(true, QStringLiteral("0"), false, QStringLiteral("8080"));
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(0));
    QVERIFY(QTest::qWaitFor([] { return !TestSeams::prompter()->messages().isEmpty(); }, 5000));
    QCOMPARE(TestSeams::prompter()->messages().first().text, QString("Remote Control Socket Error."));
    QVERIFY(!TestApp::remoteServers()->mRemoteSocket->IsListening());
}

void tst_PrefsServers::shownAddressIsWhereTheServersListen()
{
    const quint16 httpPort = freeLocalPort();
    setServers(false, QStringLiteral("51413"), true, QString::number(httpPort));
    int exitCode = -1;
    const QByteArray page = curl(httpPort, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(page.contains(" @ 127.0.0.1:" + QByteArray::number(httpPort) + "</p>"), page.constData());
    setServers(false, QStringLiteral("51413"), false, QString::number(httpPort));

    // Listening on every interface, the machine's own address is the one to use.
    for (const bool all : {false, true}) {
        app->Pref_RemoteAllInterfaces = all;
        TestApp::preferencesAction();
        QPointer<WinPrefs> w = WinPrefs::current();
        QVERIFY(w);
        const QString shown = PrefsRules::localIPText(all ? machineIPAddress() : QStringLiteral("127.0.0.1"));
        QCOMPARE(w->labLocalIP_1()->text(), shown);
        QCOMPARE(w->labLocalIP_2()->text(), shown);
        w->btnCancel()->click();
        QVERIFY(QTest::qWaitFor([&] { return !w; }, 5000));
    }
    app->Pref_RemoteAllInterfaces = false;
}

QUILLMAR_TEST_MAIN(tst_PrefsServers)
#include "tst_PrefsServers.moc"
