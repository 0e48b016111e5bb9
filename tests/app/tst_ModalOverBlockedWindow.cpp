// A terminal that its own warning blocks, reached by the user while the warning is up, brings
// the warning over it with the keyboard, and a screen reader is told of the warning, never of
// the blocked terminal: the program with a reader listening, under openbox, twm and no window
// manager, the pointer at rest off the windows, two terminals connected to TCP peers; the
// user types in the first while the second's peer goes away, then reaches the second by each
// way there is. The warning then has the keyboard (Return closes it), lies over the terminal
// (a click on its button closes it), no focus the reader heard since lies in the terminal,
// and once it is answered the keyboard is with the terminal reached. A terminal that nothing
// blocks, asked for by a script or by a later copy opening its file while the user is in
// another program, comes with the keyboard itself, and so does the window of a new file a
// later copy opens; a later copy that the desktop started before the user's last choice of a
// window does not take the keyboard.
#include "RemoteCommand.h"
#include "ScreenReaderDesktop.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestProgress.h"
#include "TestRegistry.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString kTyped = QStringLiteral("peer.QuillmarSettings");
const QString kBlocked = QStringLiteral("other.QuillmarSettings");
const QString kWarning = QStringLiteral("Quillmar - Warning");
const QString kNewFile = QStringLiteral("new.QuillmarSettings");

}  // namespace

class tst_ModalOverBlockedWindow : public QObject {
    Q_OBJECT
private slots:
    void reachingTheBlockedWindowBringsItsModal_data();
    void reachingTheBlockedWindowBringsItsModal();

private:
    TempPrefs m_prefs;
};

void tst_ModalOverBlockedWindow::reachingTheBlockedWindowBringsItsModal_data()
{
    QTest::addColumn<QString>("wm");  // the window manager: "openbox", "twm", "none"
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("closeBy");  // "Return", or "click" on the warning's button; "" with no warning
    for (const char* desktop : {"openbox", "twm", "none"}) {
        const auto row = [desktop](const char* name, const char* way, const char* closeBy) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(desktop), QLatin1String(name))))
                << desktop << way << closeBy;
        };
        row("the Window menu", "menu", "Return");
        row("Ctrl+`", "cycle", "click");
        row("a window switcher", "switcher", "Return");
        row("a click on the terminal", "click", "click");
        row("its file opened again by a later copy", "later copy", "Return");
        row("a script's SetFrontmostWindow", "script", "click");
        row("no warning: its file opened again by a later copy", "later copy", "");
        row("no warning: a script's SetFrontmostWindow", "script", "");
        row("no warning: a later copy opening a new file", "new file", "");
    }
    // A later copy the desktop started before the user last chose a window (its startup
    // notification's time older): the server refuses the keyboard to its request, where no
    // window manager stands between (openbox takes no time from a pager's request).
    for (const char* desktop : {"twm", "none"})
        QTest::newRow(qPrintable(QStringLiteral("%1: no warning: a later copy started before the user's last choice")
                                     .arg(QLatin1String(desktop))))
            << desktop << "stale later copy" << "";
}

void tst_ModalOverBlockedWindow::reachingTheBlockedWindowBringsItsModal()
{
    QFETCH(QString, wm);
    QFETCH(QString, way);
    QFETCH(QString, closeBy);
    const bool blocking = !closeBy.isEmpty();

    const std::optional<XvfbDisplay::Manager> manager =
        wm == u"none" ? std::nullopt : std::optional(wm == u"openbox" ? XvfbDisplay::Manager::Openbox : XvfbDisplay::Manager::Twm);
    if (manager && QStandardPaths::findExecutable(XvfbDisplay::program(*manager)).isEmpty())
        QSKIP("the window manager is not installed (scripts/install-deps installs it)");
    const RemoteCommand::Ports ports{freeLocalPort(), freeLocalPort()};
    ScreenReaderDesktop desktop;
    desktop.setManager(manager);
    AtspiNode typed;
    const QString error = desktop.startForKeys(
        {}, typed, {}, {{QStringLiteral("Pref_RemoteSocketEnable"), true}, {QStringLiteral("Pref_RemoteSocketPort"), ports.packet}});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    AtspiReader& reader = desktop.reader();
    XvfbDisplay& x = desktop.x();

    // The second terminal, opened as the user opens its file, on a peer of its own.
    QTemporaryDir dir;
    const std::unique_ptr<TcpPeer> otherPeer = TcpPeer::listen();
    const QString otherFile = dir.filePath(kBlocked);
    TestFiles::writeBytes(otherFile, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nAutoReconnect = false\n")
                                         .arg(otherPeer->port())
                                         .toUtf8());
    QVERIFY(desktop.handOver({otherFile}));
    QVERIFY(desktop.program().waitWhileWorking([&] { return otherPeer->isConnected(); }, QStringLiteral("the second terminal connecting")));
    const AtspiNode blocked = desktop.window(kBlocked);
    QVERIFY(blocked.isValid());

    // The user types in the first terminal while the second's peer goes away.
    desktop.parkPointer();
    QVERIFY(desktop.giveKeyboardTo(kTyped));
    const QByteArray letters = "while the other peer goes away ";
    (void)desktop.peer().take();
    x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("33"),
                                      QString::fromLatin1(letters.left(10))});
    AtspiNode warning;
    if (blocking) {
        otherPeer->closeConnection();
        warning = desktop.window(kWarning);
        QVERIFY(warning.isValid());
    }
    x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("33"),
                                      QString::fromLatin1(letters.mid(10))});
    QVERIFY2(desktop.peer().waitForBytes(letters.size()) && desktop.peer().received() == letters,
             desktop.peer().received().constData());

    // The user goes to the other terminal.
    const qsizetype toldBefore = reader.events(QStringLiteral("Focus")).size();
    const quint32 blockedId = x.windowNamed(kBlocked);
    const quint32 warningId = x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                 QStringLiteral("--name"), QLatin1Char('^') + kWarning})
                                  .trimmed()
                                  .toUInt();
    QVERIFY(blockedId && (warningId || !blocking));
    const QString newFile = dir.filePath(kNewFile);
    // With no warning up the user has gone on to another program (xev) since: its focus is
    // newer than any event the program saw.
    QProcess otherProgram;
    if (!blocking && way != u"stale later copy") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        otherProgram.setProcessEnvironment(env);
        otherProgram.start(QStringLiteral("xev"), {QStringLiteral("-event"), QStringLiteral("keyboard")});
        quint32 xev = 0;
        QVERIFY(waitOnChild(otherProgram.processId(), QStringLiteral("xev's window"),
                            [&] { return (xev = x.windowNamed(QStringLiteral("Event Tester"))) != 0; }));
        x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(xev)});
    }
    if (way == u"menu") {
        QVERIFY(desktop.chooseByKeys(QStringLiteral("alt+w"), {kBlocked}));
    } else if (way == u"cycle") {
        desktop.type(QStringLiteral("ctrl+grave"));
    } else if (way == u"switcher") {
        // What a window switcher does under a window manager that offers none of its own.
        x.run(QStringLiteral("xdotool"),
              {QStringLiteral("windowraise"), QString::number(blockedId), QStringLiteral("windowfocus"), QString::number(blockedId)});
    } else if (way == u"click") {
        // On the terminal where the warning does not cover it; the pointer stays there.
        const QRect client = x.clientOf(blockedId);
        const QRect over = x.frameOf(warningId);
        QPoint at(client.left() + 10, client.bottom() - 10);
        if (over.contains(at))
            at = QPoint(client.right() - 10, client.top() + 60);
        QVERIFY2(!over.contains(at), "the warning covers the whole terminal");
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                          QStringLiteral("click"), QStringLiteral("1")});
    } else if (way == u"later copy") {
        QVERIFY(desktop.handOver({otherFile}));
    } else if (way == u"stale later copy") {
        // Its time the server's first millisecond: before any change of focus.
        QVERIFY(desktop.handOver({otherFile}, QStringLiteral("launcher-1-test_TIME1")));
    } else if (way == u"new file") {
        TestFiles::writeBytes(newFile, "BaudRate = 9600\n");
        QVERIFY(desktop.handOver({newFile}));
    } else if (way == u"script") {
        RemoteCommand ask;
        QVERIFY(ask.start(QStringLiteral("packet"), QStringLiteral("WindowIDfromName"), 0, {kBlocked.toUtf8()}, ports));
        bool isNumber = false;
        const qint64 id = ask.answer().toLongLong(&isNumber);
        QVERIFY(isNumber);
        RemoteCommand front;
        QVERIFY(front.start(QStringLiteral("packet"), QStringLiteral("SetFrontmostWindow"), id, {"True"}, ports));
        (void)front.answer();
    }

    if (way == u"stale later copy") {
        // A key typed after the copy's request reaches the terminal typed in.
        (void)desktop.peer().take();
        desktop.type(QStringLiteral("x"));
        QVERIFY2(desktop.peer().waitForBytes(1) && desktop.peer().received() == "x", desktop.peer().received().constData());
        QCOMPARE(x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed(),
                 kTyped.toUtf8());
        return;
    }

    // The window reached has the keyboard (the warning over the terminal), and the reader
    // heard of it alone.
    const QString reached = blocking ? kWarning : way == u"new file" ? kNewFile : kBlocked;
    const AtspiNode target = blocking ? warning : desktop.window(reached);
    QVERIFY(target.isValid());
    const auto focusedWindow = [&] {
        return x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed();
    };
    QVERIFY2(desktop.program().waitWhileWorking([&] { return focusedWindow().startsWith(reached.toUtf8()); },
                                                QStringLiteral("the keyboard in ") + reached),
             focusedWindow().constData());
    const auto windowOf = [&](AtspiNode node) {
        for (AtspiNode up = reader.parent(node); up.isValid() && reader.role(up) != Atspi::RoleApplication; up = reader.parent(up))
            node = up;
        return node;
    };
    QVERIFY(desktop.program().waitWhileWorking(
        [&] {
            const QList<AtspiReader::Event> told = reader.events(QStringLiteral("Focus"));
            return told.size() > toldBefore && windowOf(told.last().node) == target;
        },
        QStringLiteral("the reader told of the focus in ") + reached));
    if (!blocking)
        return;
    const QList<AtspiReader::Event> told = reader.events(QStringLiteral("Focus"));
    for (qsizetype i = toldBefore; i < told.size(); ++i)
        QVERIFY2(!(windowOf(told[i].node) == blocked), qPrintable(reader.name(told[i].node)));

    // It lies over the terminal and takes keys and clicks; answered, it leaves the keyboard
    // with the terminal the user went to.
    if (closeBy == u"Return")
        desktop.type(QStringLiteral("Return"));
    else
        QVERIFY(desktop.click(warning, QStringLiteral("OK")));
    QVERIFY2(QTest::qWaitFor([&] { return !reader.states(warning).contains(Atspi::StateShowing); }, 30000),
             qPrintable(QStringLiteral("the keyboard is with \"%1\"").arg(QString::fromUtf8(focusedWindow()))));
    // (Under twm the pointer that clicked and went back to rest off the windows takes the
    // keyboard with it.)
    if (wm != u"twm" || closeBy == u"Return")
        QVERIFY2(desktop.program().waitWhileWorking([&] { return focusedWindow() == kBlocked.toUtf8(); },
                                                    QStringLiteral("the keyboard back in ") + kBlocked),
                 focusedWindow().constData());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ModalOverBlockedWindow)
#include "tst_ModalOverBlockedWindow.moc"
