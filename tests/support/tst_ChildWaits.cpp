// Every wait for a child process gives up by itself, whatever the child does: one that idles
// (the real program waiting with its timers running, a sleeping helper) at the time on the
// clock allowed, one at work that never gets there at the processor time allowed, one that
// ends without it at once; each says which in a warning, with how long it waited and what the
// child used.
#include "TestRegistry.h"
#include "ClientProcess.h"
#include "HelperProcess.h"
#include "QuillmarProcess.h"
#include "TempPrefs.h"
#include "TestProgress.h"
#include "XvfbDisplay.h"
#include "filetransfer/XferTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_ChildWaits : public QObject {
    Q_OBJECT
private slots:
    void waitsGiveUpByThemselves_data();
    void waitsGiveUpByThemselves();
};

namespace {

enum class Wait { Output, Exit, Work, ClientEnd, HelperLine, XServer, WindowManager, LrzszBridge };
enum class Child { Idle, Busy, Ended };

const QString kBusy = QStringLiteral("while :; do :; done");

// A program named `name` in `folder` that runs the shell command.
bool writeProgram(const QString& folder, const QString& name, const QString& command)
{
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(("#!/bin/sh\n" + command + '\n').toUtf8()) < 0)
        return false;
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// PATH with a folder in front while it lives.
class PathFirst {
public:
    explicit PathFirst(const QString& folder) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_old);
    }
    ~PathFirst() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

}  // namespace

Q_DECLARE_METATYPE(Wait)
Q_DECLARE_METATYPE(Child)

void tst_ChildWaits::waitsGiveUpByThemselves_data()
{
    QTest::addColumn<Wait>("wait");
    QTest::addColumn<Child>("child");
    QTest::addColumn<QString>("what");
    const struct {
        const char* name;
        Wait wait;
        Child child;
        const char* what;
    } rows[] = {
        {"program's output, idle", Wait::Output, Child::Idle, "the output \"never printed\""},
        {"program's output, busy", Wait::Output, Child::Busy, "the output \"never printed\""},
        {"program's output, ended", Wait::Output, Child::Ended, "the output \"never printed\""},
        {"program's end, idle", Wait::Exit, Child::Idle, "the program's end"},
        {"program's end, busy", Wait::Exit, Child::Busy, "the program's end"},
        {"program's work, idle", Wait::Work, Child::Idle, "the program's work"},
        {"client's end, idle", Wait::ClientEnd, Child::Idle, "the end of sh"},
        {"client's end, busy", Wait::ClientEnd, Child::Busy, "the end of sh"},
        {"helper's line, idle", Wait::HelperLine, Child::Idle, "a line from sh"},
        {"helper's line, busy", Wait::HelperLine, Child::Busy, "a line from sh"},
        {"X server, idle", Wait::XServer, Child::Idle, "Xvfb answering on :\\d+"},
        {"X server, busy", Wait::XServer, Child::Busy, "Xvfb answering on :\\d+"},
        {"window manager, idle", Wait::WindowManager, Child::Idle, "twm taking the screen"},
        {"window manager, busy", Wait::WindowManager, Child::Busy, "twm taking the screen"},
        {"lrzsz bridge, idle", Wait::LrzszBridge, Child::Idle, "the end of the bridge to cat"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.wait << r.child << QString::fromLatin1(r.what);
}

void tst_ChildWaits::waitsGiveUpByThemselves()
{
    QFETCH(Wait, wait);
    QFETCH(Child, child);
    QFETCH(QString, what);
    TempPrefs prefs;
    // An idle child fails on the clock, a busy one on its processor time long before.
    const ChildBound bound = child == Child::Busy ? ChildBound{500, 60000} : ChildBound{60000, 2000};
    const QString why = child == Child::Busy   ? QStringLiteral("; the child used [\\d.]+ s of processor time, the most allowed")
                        : child == Child::Idle ? QStringLiteral(", the time allowed; the child used [\\d.]+ s of processor time")
                                               : QStringLiteral("; the child ended, having used [\\d.]+ s of processor time");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QLatin1Char('^') + what + QStringLiteral(": not there after [\\d.]+ s") + why + QLatin1Char('$')));
    const QString command = child == Child::Busy ? kBusy : child == Child::Idle ? QStringLiteral("exec sleep 600")
                                                                                 : QStringLiteral("echo started");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QElapsedTimer took;
    bool ok = true;
    switch (wait) {
    case Wait::Output:
    case Wait::Exit:
    case Wait::Work: {
        // Idle is the program itself, started and waiting for what never comes.
        QuillmarProcess program;
        if (child == Child::Idle) {
            QVERIFY(program.start());
            QVERIFY2(program.waitForOutput("window shown: \"Untitled_0\""), program.output().constData());
        } else {
            program.setProgram(QStringLiteral("/bin/sh"));
            QVERIFY(program.start({QStringLiteral("-c"), command}));
        }
        took.start();
        if (wait == Wait::Output)
            ok = program.waitForOutput("never printed", bound);
        else if (wait == Wait::Exit)
            ok = program.waitForExit(bound);
        else
            ok = program.waitWhileWorking([] { return false; }, QStringLiteral("the program's work"), bound);
        break;
    }
    case Wait::ClientEnd: {
        ClientProcess client;
        QVERIFY(client.start(QStringLiteral("sh"), {QStringLiteral("-c"), command}));
        took.start();
        ok = client.waitFinished(bound);
        break;
    }
    case Wait::HelperLine: {
        HelperProcess helper;
        QVERIFY(helper.start(QStringLiteral("sh"), {QStringLiteral("-c"), command}));
        took.start();
        ok = !helper.waitForLine(bound).isEmpty();
        break;
    }
    case Wait::XServer: {
        // An "Xvfb" that never answers: each number tried gives up.
        QVERIFY(writeProgram(folder.path(), QStringLiteral("Xvfb"), command));
        const PathFirst path(folder.path());
        XvfbDisplay x;
        x.setStartBound(bound);
        took.start();
        ok = x.start();
        QVERIFY2(x.error().contains(": Xvfb did not answer"), x.error().constData());
        break;
    }
    case Wait::WindowManager: {
        XvfbDisplay x;
        QVERIFY2(x.start(), x.error().constData());
        QVERIFY(writeProgram(folder.path(), QStringLiteral("twm"), command));
        const PathFirst path(folder.path());
        x.setStartBound(bound);
        took.start();
        ok = x.startWindowManager();
        break;
    }
    case Wait::LrzszBridge: {
        // Its program reads the line, which never ends; it ends with the bridge.
        XferTest::Lrzsz bridge;
        bridge.startOn(QStringLiteral("STDIO"), QStringLiteral("cat"), {}, folder.path());
        QVERIFY(bridge.process.waitForStarted(10000));
        took.start();
        ok = bridge.waitFinished(bound);
        break;
    }
    }
    QVERIFY(!ok);
    if (child == Child::Idle)
        QVERIFY2(took.elapsed() >= bound.wallMs, qPrintable(QString::number(took.elapsed())));
    else
        QVERIFY2(took.elapsed() < bound.wallMs, qPrintable(QString::number(took.elapsed())));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ChildWaits)
#include "tst_ChildWaits.moc"
