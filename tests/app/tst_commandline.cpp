// A start whose command line opens nothing ends at once: arguments the program has no use
// for ("--help", a text file) are named on stderr and the status is 1, in a first copy and
// in a later one beside a running first copy; such a start leaves the last session and its
// unsaved windows' files alone. A settings file that does not exist is reported and leaves
// nothing open.
#include "QuillmarProcess.h"
#include "app/App.h"
#include "ui/WindowRegistry.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "prefs/PreferencesNew.h"
#include "prefs/SessionStore.h"
#include "terminal/control/TerminalControl.h"

#include <QDir>

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void nothingToOpenEndsTheStart_data();
    void nothingToOpenEndsTheStart();
    void laterCopyWithNothingToOpenEnds();
    void failedStartKeepsTheLastSession();
    void missingSettingsFileLeavesNothingOpen();
};

void tst_CommandLine::nothingToOpenEndsTheStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("--help") << QStringList{"--help"} << QByteArray("cannot open \"--help\"");
    QTest::newRow("text file") << QStringList{"notes.txt"} << QByteArray("cannot open \"notes.txt\"");
    QTest::newRow("two") << QStringList{"-h", "notes.txt"} << QByteArray("cannot open \"-h\", \"notes.txt\"");
}

void tst_CommandLine::nothingToOpenEndsTheStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, named);
    QuillmarProcess copy;
    copy.process().setWorkingDirectory(QDir::homePath());
    TestFiles::writeBytes(QDir::home().filePath("notes.txt"), "not a settings file\n");
    QVERIFY(copy.start(arguments));
    QVERIFY2(copy.waitForExit(), copy.output().constData());
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 1);
    QVERIFY2(copy.output().contains(named), copy.output().constData());
    QVERIFY(!copy.output().contains("window shown"));
}

void tst_CommandLine::laterCopyWithNothingToOpenEnds()
{
    QuillmarProcess first;
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("window shown"));

    QuillmarProcess later;
    QVERIFY(later.start({"--help"}));
    QVERIFY2(later.waitForExit(), later.output().constData());
    QCOMPARE(later.process().exitCode(), 1);
    QVERIFY(later.output().contains("later instance connected: true"));
    QVERIFY(later.output().contains("cannot open \"--help\""));

    // The first copy takes the next hand-over as before.
    const QString settings = QDir::home().filePath("handed.QuillmarSettings");
    TestFiles::writeBytes(settings, "BaudRate = 9600\n");
    QuillmarProcess next;
    QVERIFY(next.start({settings}));
    QVERIFY2(next.waitForExit(), next.output().constData());
    QCOMPARE(next.process().exitCode(), 0);
    QVERIFY(first.waitForOutput("opened \"" + QFile::encodeName(settings) + '"'));
    QCOMPARE(first.process().state(), QProcess::Running);
}

void tst_CommandLine::failedStartKeepsTheLastSession()
{
    PreferencesNew pref(QStringLiteral("Quillmar"));
    QDir().mkpath(pref.Dir());
    pref.Put(QStringLiteral("Pref_AllowNotifications"), false);
    pref.Put(QStringLiteral("Pref_RestoreLastSession"), true);
    QVERIFY(pref.WriteFile());
    const QString temp = pref.Dir() + "/" + SessionStore::TempDocumentName(7, "Untitled_0");
    TestFiles::writeBytes(temp, "BaudRate = 9600\n");
    const QByteArray session = "Untitled_0\t" + QFile::encodeName(temp);
    TestFiles::writeBytes(pref.Dir() + "/LastSession.ini", session);

    QuillmarProcess copy;
    QVERIFY(copy.start({"notes.txt"}));
    QVERIFY2(copy.waitForExit(), copy.output().constData());
    QCOMPARE(copy.process().exitCode(), 1);
    QVERIFY(QFile::exists(temp));
    QCOMPARE(TestFiles::readBytes(pref.Dir() + "/LastSession.ini"), session);
}

void tst_CommandLine::missingSettingsFileLeavesNothingOpen()
{
    // The program says so (its message stays up, the run goes on until it is answered) ...
    const QString missing = QDir::home().filePath("gone.QuillmarSettings");
    {
        QuillmarProcess copy;
        QVERIFY(copy.start({missing}));
        QVERIFY2(copy.waitForOutput("asking: \"Error opening settings file.\""), copy.output().constData());
        QCOMPARE(copy.process().state(), QProcess::Running);
    }

    // ... and then nothing is open: the start ends as one that named nothing to open.
    App* app = App::instance();
    app->Event_Open();
    QVERIFY(!app->OpenCommandLine({missing}));
    QVERIFY(TerminalControl::openTerminals().isEmpty());

    const QString present = QDir::home().filePath("present.QuillmarSettings");
    TestFiles::writeBytes(present, "Port = NULL\n");
    QVERIFY(app->OpenCommandLine({missing, present}));
    QCOMPARE(TerminalControl::openTerminals().size(), 1);
}

QUILLMAR_TEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
