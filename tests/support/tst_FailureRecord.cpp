// A row whose check fails records what it saw, once: a picture of its X server's screen at
// the screen's size with the window shown there, the reader's view of the program's shown
// windows with the one that has the focus, and the test's own windows; the output names the
// folder. The rows are run in a child, as CTest runs a test, which ends with its display's
// lock file gone. A desktop whose windows Escape does not close gives up: what it looks for
// afterwards is refused although it is there, so the rows after a broken one fail at once.
#include "FailureRecord.h"
#include "HelperProcess.h"
#include "ScreenReaderDesktop.h"
#include "TempPrefs.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QColor>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdio>

class tst_FailureRecord : public QObject {
    Q_OBJECT
private slots:
    void failedRowsRecordWhatTheySaw();
    void untidyDesktopGivesUp();
    void sample_data();
    void sample();
};

namespace {

const QSize kScreen(800, 600);
const char kSampleVariable[] = "QUILLMAR_FAILURE_SAMPLE";

bool sampleRun()
{
    return qEnvironmentVariableIsSet(kSampleVariable);
}

// Tells the parent which display the row had, and its server.
void printDisplay(const QString& display)
{
    std::printf("display %s server %lld\n", qPrintable(display),
                static_cast<long long>(XvfbDisplay::answeringProcess(display.mid(1).toInt())));
    std::fflush(stdout);
}

}  // namespace

void tst_FailureRecord::sample_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("screen") << "screen";
    QTest::newRow("reader") << "reader";
}

// The rows that fail, run only in the child that the first test starts.
void tst_FailureRecord::sample()
{
    QFETCH(QString, what);
    if (!sampleRun())
        QSKIP("the failing rows run in the child of failedRowsRecordWhatTheySaw");
    TempPrefs prefs;
    QLabel own(QStringLiteral("the test's own"));
    own.setWindowTitle(QStringLiteral("Own window"));
    own.show();
    if (what == u"screen") {
        XvfbDisplay x(kScreen);
        QVERIFY2(x.start(), x.error().constData());
        HelperProcess message;
        message.setEnv(QStringLiteral("DISPLAY"), x.display());
        QVERIFY(message.start(QStringLiteral("xmessage"), {QStringLiteral("-bg"), QStringLiteral("red"), QStringLiteral("-geometry"), QStringLiteral("+100+100"),
                                                           QStringLiteral("shown when the check failed")}));
        QVERIFY(QTest::qWaitFor([&] { return x.windowNamed(QStringLiteral("xmessage")) != 0; }, 30000));
        printDisplay(x.display());
        QFAIL("the sample's check");
    }
    ScreenReaderDesktop desktop;
    QVERIFY2(desktop.start(), desktop.error().constData());
    QVERIFY2(desktop.runProgram(QStringLiteral("AutoConnect = true\n")), desktop.error().constData());
    QVERIFY(desktop.window(QStringLiteral("peer")).isValid());
    printDisplay(desktop.x().display());
    QFAIL("the sample's check");
}

void tst_FailureRecord::failedRowsRecordWhatTheySaw()
{
    QVERIFY(!sampleRun());
    QStringList missing = XvfbDisplay::missingTools(false);
    for (const QString& tool : {QStringLiteral("xwd"), QStringLiteral("xmessage")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    QTemporaryDir records;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSampleVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QUILLMAR_FAILURE_DIR"), records.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_FailureRecord"), QStringLiteral("sample")});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(waitOnChild(child.processId(), QStringLiteral("the sample's end"),
                        [&] { return child.state() == QProcess::NotRunning; }, ChildBound{kChildCpuMs, 2 * kChildWallMs * testTimeScale()}));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitCode() == 2, qPrintable(output));  // both rows failed, nothing else

    for (const QString& row : {QStringLiteral("screen"), QStringLiteral("reader")}) {
        const QDir folder(records.filePath(QStringLiteral("tst_FailureRecord/sample-") + row));
        QVERIFY2(output.contains(QStringLiteral("failure record in ") + folder.path()), qPrintable(output));
        // Once a row, however many fixtures ended in it.
        QCOMPARE(output.count(QStringLiteral("failure record in ") + folder.path()), 1);
        const QStringList screens = folder.entryList({QStringLiteral("screen-*.png")});
        QCOMPARE(screens.size(), 1);
        const QImage screen(folder.filePath(screens.first()));
        QCOMPARE(screen.size(), row == u"screen" ? kScreen : QSize(1024, 768));
        // What the row had open shows on it: the red message, the program's window.
        QSet<QRgb> colours;
        for (int y = 0; y < screen.height(); y += 4)
            for (int x = 0; x < screen.width(); x += 4)
                colours.insert(screen.pixel(x, y));
        QVERIFY2(row == u"screen" ? colours.contains(qRgb(255, 0, 0)) : colours.size() > 8,
                 qPrintable(folder.filePath(screens.first())));
        QVERIFY(folder.exists(QStringLiteral("window-1-Own_window.png")));
        if (row == u"reader") {
            QFile view(folder.filePath(QStringLiteral("reader.txt")));
            QVERIFY(view.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(view.readAll());
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^\\S.* \"peer"), QRegularExpression::MultilineOption)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("[focused]")), qPrintable(text));
        }
    }
    // The child's displays are gone with their lock files. Another test running beside this
    // one may take a number as soon as it is free: its lock names its own server.
    static const QRegularExpression display(QStringLiteral("display :(\\d+) server (\\d+)"));
    int displays = 0;
    for (auto m = display.globalMatch(output); m.hasNext(); ++displays) {
        const QRegularExpressionMatch shown = m.next();
        const QString number = shown.captured(1);
        const pid_t server = pid_t(shown.captured(2).toLongLong());
        QVERIFY2(server > 0 && ::kill(server, 0) != 0 && errno == ESRCH, qPrintable(number));
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        if (lock.open(QIODevice::ReadOnly))
            QVERIFY2(pid_t(lock.readAll().trimmed().toLongLong()) != server, qPrintable(number));
    }
    QCOMPARE(displays, 2);
}

void tst_FailureRecord::untidyDesktopGivesUp()
{
    QVERIFY(!sampleRun());
    TempPrefs prefs;
    ScreenReaderDesktop desktop;
    QVERIFY2(desktop.start(), desktop.error().constData());
    QVERIFY2(desktop.runProgram(QStringLiteral("AutoConnect = true\n")), desktop.error().constData());
    QVERIFY(desktop.window(QStringLiteral("peer")).isValid());
    // Escape does not close the terminal window: the desktop cannot be tidied of it.
    QVERIFY(!desktop.closeWindowsBut(QStringLiteral("no window is named so")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not looking for a window: .*\"peer")));
    QVERIFY(!desktop.window(QStringLiteral("peer")).isValid());
    QVERIFY(!desktop.closeWindowsBut(QStringLiteral("peer")));
}

QUILLMAR_TEST_GUI_MAIN(tst_FailureRecord)
#include "tst_FailureRecord.moc"
