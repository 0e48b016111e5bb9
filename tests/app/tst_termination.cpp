// The end of a desktop session (SIGTERM, SIGHUP) while a connection is open or a question is
// on screen: the program quits at once without asking, and keeps what a quit keeps: the
// last session and the preferences.
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "prefs/PreferencesNew.h"

#include <QTest>

#include <csignal>

using namespace TestFiles;

class tst_Termination : public QObject {
    Q_OBJECT
private slots:
    void init() { m_prefs = std::make_unique<TempPrefs>(); }
    void cleanup() { m_prefs.reset(); }
    void quitsWithoutAskingAndKeepsTheSession_data();
    void quitsWithoutAskingAndKeepsTheSession();

private:
    std::unique_ptr<TempPrefs> m_prefs;
};

void tst_Termination::quitsWithoutAskingAndKeepsTheSession_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("questionOnScreen");
    QTest::newRow("SIGTERM, connection open") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP, connection open") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM, question on screen") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP, question on screen") << int(SIGHUP) << true;
}

void tst_Termination::quitsWithoutAskingAndKeepsTheSession()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, questionOnScreen);
    {
        PreferencesNew pref(QStringLiteral("Quillmar"));
        pref.Put(QStringLiteral("Pref_AllowNotifications"), false);
        pref.Put(QStringLiteral("Pref_RestoreLastSession"), true);
        QVERIFY(pref.WriteFile());
    }
    const QString prefsFolder = m_prefs->configHome() + QStringLiteral("/Quillmar");
    const QString settings = m_prefs->root() + QStringLiteral("/docs/lab.QuillmarSettings");
    // An open connection makes closing ask "The connection is still open..."; a port that
    // is not there makes loading ask about it.
    const quint16 port = freeLocalPort();
    writeBytes(settings, questionOnScreen ? QByteArray("Port = /dev/ttyQuillmarAbsent0\n")
                                          : QStringLiteral("Port = TCPSERVER:%1\nAutoConnect = True\n").arg(port).toUtf8());

    QuillmarProcess copy;
    QVERIFY(copy.start({settings}));
    QVERIFY2(copy.waitForOutput(questionOnScreen ? QByteArray("asking: \"The serial port") : QByteArray("opened \"")),
             copy.output().constData());
    std::unique_ptr<TcpPeer> client;
    if (!questionOnScreen) {
        QVERIFY(QTest::qWaitFor([&] {
            client = TcpPeer::connectTo(port);
            return client && client->waitForConnection(500);
        }, 10000));
    }

    ::kill(pid_t(copy.process().processId()), signalNumber);
    QVERIFY2(copy.waitForExit(10000), copy.output().constData());
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
    QVERIFY2(!copy.output().contains("asking: \"The connection is still open"), copy.output().constData());

    // The window is in the last session, and the preferences were written whole.
    QVERIFY(readBytes(prefsFolder + QStringLiteral("/LastSession.ini")).contains(QFile::encodeName(settings)));
    QVERIFY(readBytes(prefsFolder + QStringLiteral("/Quillmar_Prefs.plist")).contains("Pref_Version"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_Termination)
#include "tst_termination.moc"
