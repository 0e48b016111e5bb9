// The end of a desktop session (SIGTERM, SIGHUP) while a connection is open or a question is
// on screen: the program quits at once without asking, and keeps what a quit keeps: the
// last session and the preferences. A preferences file refused at start is kept aside
// before the quit writes new preferences.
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
    void refusedPreferencesAreKeptAside_data();
    void refusedPreferencesAreKeptAside();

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
    QVERIFY2(copy.waitForExit(), copy.output().constData());
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
    QVERIFY2(!copy.output().contains("asking: \"The connection is still open"), copy.output().constData());

    // The window is in the last session, and the preferences were written whole.
    QVERIFY(readBytes(prefsFolder + QStringLiteral("/LastSession.ini")).contains(QFile::encodeName(settings)));
    QVERIFY(readBytes(prefsFolder + QStringLiteral("/Quillmar_Prefs.plist")).contains("Pref_Version"));
}

void tst_Termination::refusedPreferencesAreKeptAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no preferences in it") << "garbage";
    QTest::newRow("too large") << "large";
    QTest::newRow("a link loop") << "loop";
}

void tst_Termination::refusedPreferencesAreKeptAside()
{
    QFETCH(QString, kind);
    const QString prefsFolder = m_prefs->configHome() + QStringLiteral("/Quillmar");
    QVERIFY(QDir().mkpath(prefsFolder));
    const QString file = prefsFolder + QStringLiteral("/Quillmar_Prefs.plist");
    const QString kept = file + QStringLiteral(".bak");
    const QByteArray garbage = "not preferences \x01\x02";
    if (kind == "garbage") {
        writeBytes(file, garbage);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    } else if (kind == "large") {
        QFile f(file);  // sparse: no disk taken
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(40LL * 1024 * 1024));
    } else {
        QVERIFY(QFile::link(file, file));
    }
    const QString settings = m_prefs->root() + QStringLiteral("/docs/lab.QuillmarSettings");
    writeBytes(settings, "Port = NULL\n");

    QuillmarProcess copy;
    QVERIFY(copy.start({settings}));
    // Each is refused with a question (read error, or no preferences yet); the quit ends it.
    QVERIFY2(copy.waitForOutput("asking: \""), copy.output().constData());
    ::kill(pid_t(copy.process().processId()), SIGTERM);
    QVERIFY2(copy.waitForExit(), copy.output().constData());
    QCOMPARE(copy.process().exitCode(), 0);

    // New preferences in the file, the refused one beside it as it was, for the user alone.
    QVERIFY(readBytes(file).contains("Pref_Version"));
    QCOMPARE(modeOf(file), 0600);
    const QFileInfo old(kept);
    if (kind == "loop") {
        QVERIFY(old.isSymLink());
        QCOMPARE(old.symLinkTarget(), file);
    } else {
        QCOMPARE(modeOf(kept), 0600);
        if (kind == "garbage")
            QCOMPARE(readBytes(kept), garbage);
        else
            QCOMPARE(old.size(), 40LL * 1024 * 1024);
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_Termination)
#include "tst_termination.moc"
