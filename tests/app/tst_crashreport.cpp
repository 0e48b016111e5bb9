// The crash report: its layout for no and for two terminals, an exception thrown in an event
// handler caught at the event boundary, and two crashing runs of the program appending two
// reports with their call stacks and the build's date, and ending with a non-zero status.
#include "BuildEpochValue.h"
#include "QuillmarProcess.h"
#include "TestMain.h"
#include "app/App.h"
#include "TestTerminal.h"
#include "terminal/connection/TerminalConnection.h"
#include "app/CrashReport.h"
#include "app/TerminalLink.h"
#include "platform/PrefsFolder.h"
#include "terminal/control/TerminalControl.h"

#include <QTimer>

#include <QFile>
#include <stdexcept>

namespace {

// Throws on whatever event reaches it, so the exception leaves from inside the delivery itself,
// the way a fault in a real handler would.
class Thrower : public QObject {
public:
    bool event(QEvent*) override { throw std::logic_error("broken"); }
};

// A file that is missing or cannot be opened reads as empty, so crashingRunsAppendAndFail() can
// poll for the report before it exists and simply count 0.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The checks widen step by step: a report filled in by hand, then the App of this process, then
// separate processes. exceptionInEventHandler() leaves the App crashed and nothing here resets it,
// so a new slot that needs a working App belongs before it.
class tst_CrashReport : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void exceptionInEventHandler();
    void crashingRunsAppendAndFail();
};

void tst_CrashReport::layout_data()
{
    QTest::addColumn<QList<CrashReport::Terminal>>("terminals");
    QTest::addColumn<QString>("systemId");
    QTest::addColumn<QByteArray>("expected");

    // Stops before the system ID because that line is optional: with an empty ID the whole line
    // goes, but the empty line before "Open Terminals:" stays.
    const QByteArray head = "Date: 2026-01-02 03:04:05\nException Type: std::logic_error\nOS: Debian 12 (Build 6.1)\n"
                            "App Name: Quillmar\nApp Version: 2.4.0 (Build 1425), 64-bit\n"
                            "App Build Date: 2025-05-19 17:14:31\n";
    QTest::newRow("no terminal") << QList<CrashReport::Terminal>{} << "00:11:22:33:44:55"
                                 << head + "System ID: 00:11:22:33:44:55\n\nOpen Terminals:\nCall Stack:\n\n\n";
    QTest::newRow("no network interface") << QList<CrashReport::Terminal>{} << ""
                                          << head + "\nOpen Terminals:\nCall Stack:\n\n\n";
    // A terminal without a connection gets "(NIL)" after its port state. Its empty settings text
    // still takes a line, so two empty lines follow it where "modem" has one.
    QTest::newRow("two terminals, one without connection")
        << QList<CrashReport::Terminal>{{"modem", true, true, "BaudRate = 9600\nPort = /dev/ttyS0"},
                                        {"Untitled_1 *", false, false, ""}}
        << ""
        << head + "\nOpen Terminals:\nmodem\nPortOpen = True\nBaudRate = 9600\nPort = /dev/ttyS0\n\n"
                  "Untitled_1 *\nPortOpen = False (NIL)\n\n\nCall Stack:\n\n\n";
}

void tst_CrashReport::layout()
{
    QFETCH(QList<CrashReport::Terminal>, terminals);
    QFETCH(QString, systemId);
    QFETCH(QByteArray, expected);
    CrashReport r;
    r.date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    r.exceptionType = QStringLiteral("std::logic_error");
    r.os = QStringLiteral("Debian 12 (Build 6.1)");
    r.version = QStringLiteral("2.4.0 (Build 1425), 64-bit");
    r.buildDate = QDateTime(QDate(2025, 5, 19), QTime(17, 14, 31));
    r.systemId = systemId;
    r.terminals = terminals;
    QCOMPARE(r.fileText(), expected);

    // Appending twice keeps both reports, the older first.
    QTemporaryDir dir;
    const QString file = dir.filePath(CrashReport::fileName());
    QVERIFY(r.appendTo(file));
    QVERIFY(r.appendTo(file));
    QCOMPARE(readAll(file), expected + expected);
    // appendTo() creates the file but not the folders above it, and reports the failure through
    // its result.
    QVERIFY(!r.appendTo(dir.filePath(QStringLiteral("missing/folder/x.txt"))));
}

void tst_CrashReport::exceptionInEventHandler()
{
    App* app = App::instance();
    TerminalControl* a = app->NewTerminal();
    TerminalControl* b = app->NewTerminal();
    a->widget()->setWindowTitle(QStringLiteral("first"));
    b->widget()->setWindowTitle(QStringLiteral("second"));
    // Only the flag is set, no port is opened: this gives the report one closed and one open port,
    // and the crash handling something to close.
    TestTerminal::connection(b).PortOpen = true;
    // Both texts are taken before the throw, since handling the crash changes the terminals.
    const QByteArray settingsA = a->settingsText(false, false).toUtf8();
    const QByteArray settingsB = b->settingsText(false, false).toUtf8();

    QStringList shown;
    // Answers the crash window at once, as its modal loop would otherwise hold the test. The
    // titles collected show that exactly one window came up.
    TestSeams::prompter()->answerModal([&](QDialog& d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    Thrower t;
    QEvent e(QEvent::User);
    // sendEvent() delivers through the application's virtual notify(), which is where App catches
    // the exception; uncaught, it would end the test here.
    QCoreApplication::sendEvent(&t, &e);

    QVERIFY(app->crashed());
    QCOMPARE(shown, QStringList{QStringLiteral("Quillmar - Exception")});
    // The port is closed by now, yet the report below says "PortOpen = True" for this terminal:
    // the states are gathered before the ports are closed.
    QVERIFY(!b->portOpen());
    const QByteArray text = readAll(prefsFolderPath() + QStringLiteral("/crash_report.txt"));
    QVERIFY2(text.startsWith("Date: 2026-01-02 03:04:05\nException Type: std::logic_error\nOS: "), text.constData());
    QVERIFY(text.contains("\nApp Name: Quillmar\nApp Version: 2.4.0 (Build 1425)"));
    // Each terminal: title, port state, its full settings text, an empty line.
    QVERIFY(text.contains("\nOpen Terminals:\nfirst\nPortOpen = False\n" + settingsA + "\n\nsecond\nPortOpen = True\n"
                          + settingsB + "\n\nCall Stack:\n\n\n"));
    QVERIFY(!TestTerminal::connectionTimer(a)->isActive() && !TestTerminal::connectionTimer(b)->isActive());
    delete a->widget();
    delete b->widget();
}

void tst_CrashReport::crashingRunsAppendAndFail()
{
    // Declared outside the loop so that both runs share one preferences folder and the second
    // report lands behind the first.
    TempPrefs prefs;
    const QString file = prefs.configHome() + QStringLiteral("/Quillmar/crash_report.txt");
    for (int run = 1; run <= 2; ++run) {
        QuillmarProcess p;
        p.setEnv(QStringLiteral("QUILLMAR_TEST_CRASH"), QStringLiteral("1"));
        QVERIFY(p.start());
        // The report is written before its window is shown; closing the window ends the run.
        QVERIFY2(p.waitWhileWorking([&] { return readAll(file).count("Call Stack:") == run; }), p.output().constData());
        p.process().terminate();
        QVERIFY(p.waitForExit());
        // A normal exit with status 1 means the program handled the terminate request and chose
        // its status; death by the signal would count as CrashExit.
        QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.process().exitCode(), 1);
    }
    const QByteArray text = readAll(file);
    QCOMPARE(text.count("Exception Type: RuntimeException\n"), 2);
    QCOMPARE(text.count("Open Terminals:\nUntitled_0\nPortOpen = False\n"), 2);
    // The exception recorded where it was thrown: the frames up to the event delivery.
    QCOMPARE(text.count("\nApp::notify(QObject*, QEvent*)\n"), 2);
    // The date the build was made from, not one written into the code.
    const QDateTime built = QDateTime::fromSecsSinceEpoch(QUILLMAR_BUILD_EPOCH);
    QVERIFY(built <= QDateTime::currentDateTime());
    QCOMPARE(text.count("\nApp Build Date: " + built.toString("yyyy-MM-dd HH:mm:ss").toUtf8() + '\n'), 2);
    // An empty call stack would end the file in exactly "Call Stack:" and three line ends, as in
    // layout(), so the second half proves that the last report has frames.
    QVERIFY(text.endsWith("\n\n\n") && !text.endsWith("Call Stack:\n\n\n"));
}

QUILLMAR_TEST_MAIN(tst_CrashReport)
#include "tst_crashreport.moc"
