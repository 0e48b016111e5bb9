// A window that a script, a peer or a timer opens leaves the keyboard where the user is
// typing, under each kind of desktop: openbox (the desktop's rules, EWMH, with focus-stealing
// prevention), twm (no EWMH, the keyboard follows the pointer) and no window manager, on an X
// server of the test's own. Two terminals are connected to TCP peers; keys are typed with
// xdotool into the first, or into another program (xterm), while a script client (curl over
// HTTP, or python on the packet socket) asks a command of the second, the second's peer goes
// away, five files whose connection is refused are loaded in a row, or the second's peer sends
// its capture start trigger and the capture asks for its missing file name (also during a text
// file's send), the windows mapping while the keys are typed, the pointer resting off the
// windows or where they show. Every key typed reaches the window the user typed in, in order
// (at most one in 80 lost), the keyboard is never on another window nor on none meanwhile,
// and a transfer the command started is not cancelled by what was typed (a space on its
// Cancel button would). Under twm a window that shows under the pointer takes the keyboard,
// as twm's rule has it; the keyboard is still never on none, and Return closes the window.
// With a screen reader listening (AT-SPI on a session bus of the test's own), the reader is
// told of each window meanwhile: a node of the notification role shows, named for it, as a
// reader speaks it.
#include "AtspiBus.h"
#include "AtspiReader.h"
#include "FailureRecord.h"
#include "QuillmarProcess.h"
#include "RemoteCommand.h"
#include "SessionBus.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

const QSize kRoomyScreen(1600, 1000);
// Where the pointer rests off the windows: twm gives the keyboard to none of them then, and
// only the program can move it.
const QPoint kPointerOffWindows(1590, 10);
// Where the windows are on every desktop (their settings' WindowPosition): the one typed in
// (the terminal, or xterm) and the other terminal, where the windows of the other work show.
const QRect kTypedPlace(40, 60, 600, 400);
const QRect kOtherPlace(800, 400, 600, 400);
const QString kTypedInFile = QStringLiteral("typed.QuillmarSettings");
const QString kOtherFile = QStringLiteral("other.QuillmarSettings");
const QString kXtermTitle = QStringLiteral("typed in xterm");
const QByteArray kTypedBefore = "the quick brown fox jumps over ";
// Five files loaded in a row, this long apart, as a script does.
constexpr int kRefusedFiles = 5;
constexpr int kRefusedApartMs = 400;
// The capture's question about its missing file name: a message box without a title of its
// own, which a reader names by its text.
const QString kCaptureQuestionTitle = QStringLiteral("^Quillmar$");
const QString kCaptureQuestion = QStringLiteral("No auto capture file name has been specified.");

QByteArray letters(int count)
{
    QByteArray out;
    while (out.size() < count)
        out += "abcdefghijklmnopqrstuvwxyz";
    return out.left(count);
}

QString windowPosition(const QRect& r)
{
    return QStringLiteral("WindowPosition = %1,%2,%3,%4\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// How many of `typed` are missing from `got`, when `got` is `typed` with some left out (in
// order, none twice, nothing else); -1 when it is not.
qsizetype lostFrom(const QByteArray& typed, const QByteArray& got)
{
    qsizetype at = 0;
    for (const char c : got) {
        while (at < typed.size() && typed.at(at) != c)
            ++at;
        if (at == typed.size())
            return -1;
        ++at;
    }
    return typed.size() - got.size();
}

}  // namespace

class tst_KeyboardStaysWithUser : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase();
    void typedLettersReachTheirWindow_data();
    void typedLettersReachTheirWindow();

private:
    // The desktop of the row: a new X server when it changes (a window manager leaves its
    // marks on the root), the manager, the accessibility bus on it.
    bool useDesktop(const QString& desktop);
    QByteArray focusedName() const;
    // The names of the windows on the screen, as a window manager shows them (_NET_WM_NAME,
    // else WM_NAME: a message box without a title of its own has only the first).
    QStringList shownNames() const;
    QString shownWindows() const { return shownNames().join(QStringLiteral(", ")); }
    qsizetype showingNamed(const QString& pattern) const;
    // A process typing on the display: xdotool with these arguments.
    std::unique_ptr<QProcess> startOnDisplay(const QString& program, const QStringList& arguments) const;

    TempPrefs m_prefs;
    QString m_desktop;
    std::unique_ptr<AtspiBus> m_atspi;
    std::unique_ptr<XvfbDisplay> m_x;
    SessionBus m_session;
    RemoteCommand::Ports m_ports;
};

void tst_KeyboardStaysWithUser::initTestCase()
{
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    QVERIFY2(m_session.start(), m_session.error().constData());
    QVERIFY(RemoteCommand::writeProgramPreferences(m_ports));
}

bool tst_KeyboardStaysWithUser::useDesktop(const QString& desktop)
{
    if (desktop == m_desktop && m_x)
        return true;
    m_atspi.reset();
    m_x.reset();
    m_desktop.clear();
    m_x = std::make_unique<XvfbDisplay>(kRoomyScreen);
    if (!m_x->start()) {
        qWarning("%s", m_x->error().constData());
        return false;
    }
    if (desktop != u"none"
        && !m_x->startWindowManager(desktop == u"openbox" ? XvfbDisplay::Manager::Openbox : XvfbDisplay::Manager::Twm)) {
        qWarning("%s", m_x->error().constData());
        return false;
    }
    m_atspi = std::make_unique<AtspiBus>();
    if (!m_atspi->start(m_session.address(), m_x->display())) {
        qWarning("%s", m_atspi->error().constData());
        return false;
    }
    m_desktop = desktop;
    return true;
}

QByteArray tst_KeyboardStaysWithUser::focusedName() const
{
    return m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed();
}

QStringList tst_KeyboardStaysWithUser::shownNames() const
{
    QStringList names;
    // (xdotool's search by name reads WM_NAME alone; every client window has a class.)
    const QByteArray ids = m_x->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--class"), QStringLiteral(".")});
    for (const QByteArray& id : ids.split('\n'))
        if (!id.trimmed().isEmpty())
            names << QString::fromUtf8(
                m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(id.trimmed())}).trimmed());
    return names;
}

qsizetype tst_KeyboardStaysWithUser::showingNamed(const QString& pattern) const
{
    const QRegularExpression named(pattern);
    const QStringList names = shownNames();
    return std::count_if(names.cbegin(), names.cend(), [&](const QString& n) { return named.match(n).hasMatch(); });
}

std::unique_ptr<QProcess> tst_KeyboardStaysWithUser::startOnDisplay(const QString& program, const QStringList& arguments) const
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    p->setProcessEnvironment(env);
    p->start(program, arguments);
    return p;
}

void tst_KeyboardStaysWithUser::typedLettersReachTheirWindow_data()
{
    QTest::addColumn<QString>("desktop");  // "openbox", "twm", "none"
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("shows");    // the X title of the window it opens, as a pattern
    QTest::addColumn<QString>("user");     // where the user types: "terminal", "xterm"
    QTest::addColumn<QString>("pointer");  // where it rests: "off", "where it shows"
    QTest::addColumn<bool>("reader");
    QTest::addColumn<int>("typed");  // letters typed while the windows show
    for (const char* desktop : {"twm", "openbox"}) {
        const auto row = [desktop](const char* name, const char* command, const char* channel, const char* shows) {
            for (bool reader : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1: %2%3").arg(QLatin1String(desktop), QLatin1String(name),
                                                                          reader ? QStringLiteral(", a reader listening") : QString())))
                    << desktop << command << channel << shows << QStringLiteral("terminal") << QStringLiteral("off") << reader << 26;
        };
        row("NewWindow, http", "NewWindow", "http", "^Untitled");
        row("NewWindow, packet", "NewWindow", "packet", "^Untitled");
        row("LoadSetting of a new file, http", "LoadSetting", "http", "^third");
        row("LoadSetting of the other window's file, packet", "LoadSetting again", "packet", "");
        row("SendFiles, packet", "SendFiles", "packet", "^File Transfer Progress");
        row("SendFiles, http", "SendFiles", "http", "^File Transfer Progress");
        row("ReceiveFiles, http", "ReceiveFiles", "http", "^File Transfer Progress");
        row("SendTextFile, packet", "SendTextFile", "packet", "^Send Progress");
    }
    // 240 letters typed into the terminal or xterm while windows of other work show.
    const auto longRow = [](const char* desktop, const char* command, const char* channel, const QString& shows, const char* user,
                            const char* pointer) {
        const bool reader = QByteArrayView(user) == "terminal" && QByteArrayView(pointer) == "off";
        QTest::newRow(qPrintable(QStringLiteral("%1: %2, typing in the %3, the pointer %4%5")
                                     .arg(QLatin1String(desktop), QLatin1String(command), QLatin1String(user),
                                          QLatin1String(pointer), reader ? QStringLiteral(", a reader listening") : QString())))
            << desktop << command << channel << shows << user << pointer << reader << 240;
    };
    for (const char* desktop : {"openbox", "twm", "none"})
        for (const char* command : {"lost connection", "refused five"})
            for (const char* user : {"terminal", "xterm"})
                for (const char* pointer : {"off", "where it shows"})
                    longRow(desktop, command, "", QStringLiteral("^Quillmar - Warning"), user, pointer);
    // The capture's question, raised by the peer's text: were it modal for the whole program,
    // it would block the terminal typed in and take its keys. (Typing in xterm, and twm's rule
    // for a window under the pointer, are as for the warnings above.)
    for (const char* desktop : {"openbox", "twm", "none"})
        for (const char* pointer : {"off", "where it shows"})
            if (QByteArrayView(desktop) != "twm" || QByteArrayView(pointer) == "off")
                longRow(desktop, "capture question", "", kCaptureQuestionTitle, "terminal", pointer);
    // While the progress window of a text file's send that a script started in that terminal
    // is up.
    for (const char* desktop : {"openbox", "none"})
        longRow(desktop, "capture question during a send", "packet", kCaptureQuestionTitle, "terminal", "where it shows");
}

void tst_KeyboardStaysWithUser::typedLettersReachTheirWindow()
{
    QFETCH(QString, desktop);
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QString, shows);
    QFETCH(QString, user);
    QFETCH(QString, pointer);
    QFETCH(bool, reader);
    QFETCH(int, typed);

    if (desktop != u"none" && QStandardPaths::findExecutable(XvfbDisplay::program(
                                  desktop == u"openbox" ? XvfbDisplay::Manager::Openbox : XvfbDisplay::Manager::Twm))
                                  .isEmpty())
        QSKIP("the window manager is not installed (scripts/install-deps installs it)");
    if (user == u"xterm" && QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
        QSKIP("xterm is not installed (scripts/install-deps installs it)");
    QVERIFY(useDesktop(desktop));
    // The keyboard follows the pointer into a window that shows under it: twm's rule.
    const bool pointerRules = desktop == u"twm" && pointer == u"where it shows";

    // Two terminals, each connected to a peer of its own; the second sends slowly, so that a
    // text file's send goes on while the test types, and tells when its peer has gone.
    QTemporaryDir dir;
    const std::unique_ptr<TcpPeer> typedPeer = TcpPeer::listen();
    const std::unique_ptr<TcpPeer> otherPeer = TcpPeer::listen();
    const QString typedFile = dir.filePath(kTypedInFile);
    const QString other = dir.filePath(kOtherFile);
    const QString third = dir.filePath(QStringLiteral("third.QuillmarSettings"));
    TestFiles::writeBytes(typedFile, (QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n").arg(typedPeer->port())
                                      + windowPosition(kTypedPlace))
                                         .toUtf8());
    // Its capture starts at the trigger its peer sends, with no file name: it asks.
    const bool capture = command.startsWith(u"capture question");
    TestFiles::writeBytes(other, (QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nAutoReconnect = false\n"
                                                 "TXCharDelayEnabled = true\nTXCharDelay = 100000\n")
                                      .arg(otherPeer->port())
                                  + windowPosition(kOtherPlace)
                                  + (capture ? QStringLiteral("CapturePath = %1\nCaptureAutoFilename = \nCaptureAutoAppend = true\n"
                                                              "CaptureStartTriggerEnable = true\nCaptureStartTrigger = GO\n")
                                                   .arg(dir.path())
                                             : QString()))
                                     .toUtf8());
    TestFiles::writeBytes(third, "BaudRate = 9600\n");
    const QString text = dir.filePath(QStringLiteral("text.txt"));
    TestFiles::writeBytes(text, QByteArray(2000, '7'));
    // Files whose connection is refused (nothing listens on the port), shown where the other
    // terminal is.
    QStringList refused;
    for (int i = 0; i < kRefusedFiles; ++i) {
        refused << dir.filePath(QStringLiteral("refused%1.QuillmarSettings").arg(i));
        TestFiles::writeBytes(refused.last(), (QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nAutoReconnect = false\n")
                                                   .arg(freeLocalPort())
                                               + windowPosition(kOtherPlace))
                                                  .toUtf8());
    }

    // A reader listens from before the program starts, as a screen reader runs.
    std::unique_ptr<AtspiReader> listening;
    QuillmarProcess app;
    if (reader) {
        listening = std::make_unique<AtspiReader>(m_atspi->address());
        QVERIFY2(listening->listenForStateChanges(), qPrintable(listening->lastError()));
        app.runOnDesktop(m_x->display(), m_session.address());
    } else {
        app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setEnv(QStringLiteral("DISPLAY"), m_x->display());
    }
    QVERIFY(app.start({typedFile, other}));
    QVERIFY2(app.waitWhileWorking([&] { return typedPeer->isConnected() && otherPeer->isConnected(); },
                                  QStringLiteral("the terminals connecting to their peers")),
             app.output().constData());
    quint32 typedWindow = 0;
    QVERIFY2(app.waitWhileWorking([&] { return (typedWindow = m_x->windowNamed(kTypedInFile)) && m_x->windowNamed(kOtherFile); },
                                  QStringLiteral("the terminals' windows")),
             (app.output() + "\nshown: " + shownWindows().toUtf8() + "\nthe display's helpers said: " + m_x->error()).constData());

    // The other terminal's window ID, asked as a script asks it.
    RemoteCommand ask;
    QVERIFY(ask.start(QStringLiteral("packet"), QStringLiteral("WindowIDfromName"), 0, {kOtherFile.toUtf8()}, m_ports));
    bool isNumber = false;
    const QByteArray answer = ask.answer();
    const qint64 otherId = answer.toLongLong(&isNumber);
    QVERIFY2(isNumber && otherId >= 0, answer.constData());

    // Where the user types: the first terminal, or xterm over the same place, writing what it
    // is given to a file.
    std::unique_ptr<QProcess> xterm;
    const QString xtermGot = dir.filePath(QStringLiteral("xterm.txt"));
    quint32 typedIn = typedWindow;
    if (user == u"xterm") {
        xterm = startOnDisplay(QStringLiteral("xterm"),
                               {QStringLiteral("-T"), kXtermTitle, QStringLiteral("-geometry"),
                                QStringLiteral("80x24+%1+%2").arg(kTypedPlace.x()).arg(kTypedPlace.y()), QStringLiteral("-e"),
                                QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("stty -icanon -echo; exec cat > \"$0\""),
                                xtermGot});
        QVERIFY(waitOnChild(xterm->processId(), QStringLiteral("xterm's window"),
                            [&] { return (typedIn = m_x->windowNamed(kXtermTitle)) != 0 && QFileInfo::exists(xtermGot); }));
    }
    const auto gotSoFar = [&] {
        if (!xterm)
            return typedPeer->received();
        QFile f(xtermGot);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The user chose the window (a click on its title); the pointer then rests off the
    // windows, or where the other work's windows show, over the other terminal's middle.
    const QPoint rest = pointer == u"off" ? kPointerOffWindows : kOtherPlace.center();
    m_x->run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(rest.x()), QString::number(rest.y())});
    m_x->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(typedIn)});
    m_x->run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("33"),
                                         QString::fromLatin1(kTypedBefore)});
    QVERIFY2(waitOnProgress([&] { return gotSoFar() == kTypedBefore; }, [&] { return gotSoFar(); },
                            kProgressStallMs * testTimeScale()),
             gotSoFar().constData());

    // Where the keyboard is while the windows show, looked at all the while: the window typed
    // in and its own children; under twm with the pointer where they show, any window.
    QSet<quint32> typedTree{typedIn};
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m :
         child.globalMatch(QString::fromLatin1(m_x->run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"),
                                                                                       QString::number(typedIn)}))))
        typedTree << m.captured(1).toUInt(nullptr, 16);
    // (xdotool fails on the focus PointerRoot.)
    const std::unique_ptr<QProcess> focusWatch =
        startOnDisplay(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do xdotool getwindowfocus 2>/dev/null || echo 1; done")});

    // Other work shows windows while the user types on; a full stop ends the letters.
    const QByteArray keys = letters(typed) + '.';
    const std::unique_ptr<QProcess> typing =
        startOnDisplay(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("33"),
                                                   QString::fromLatin1(keys)});
    QVERIFY(typing->waitForStarted());
    // A quarter of the letters typed before the work starts.
    QVERIFY2(waitOnProgress([&] { return gotSoFar().size() >= kTypedBefore.size() + typed / 4; },
                            [&] { return gotSoFar().size(); }, kProgressStallMs * testTimeScale()),
             gotSoFar().constData());
    RemoteCommand remote;
    std::vector<std::unique_ptr<RemoteCommand>> loads;
    QList<QByteArray> words;
    QString name = command;
    if (command == "LoadSetting") {
        words = {third.toUtf8()};
    } else if (command == "LoadSetting again") {
        name = QStringLiteral("LoadSetting");
        words = {other.toUtf8()};
    } else if (command == "SendFiles") {
        words = {text.toUtf8(), "1"};  // XMODEM: the peer never asks, the transfer waits
    } else if (command == "ReceiveFiles") {
        words = {dir.filePath(QStringLiteral("received.bin")).toUtf8(), "1"};
    } else if (command == "SendTextFile" || command == "capture question during a send") {
        name = QStringLiteral("SendTextFile");
        words = {text.toUtf8()};
    }
    int shown = 1;
    if (command == "lost connection") {
        otherPeer->closeConnection();
    } else if (command == "refused five") {
        shown = kRefusedFiles;
        // One after the other: the packet socket takes one client at a time.
        for (const QString& file : refused) {
            loads.push_back(std::make_unique<RemoteCommand>());
            QVERIFY(loads.back()->start(QStringLiteral("packet"), QStringLiteral("LoadSetting"), 0, {file.toUtf8()}, m_ports));
            bool isWindow = false;
            const QByteArray id = loads.back()->answer();
            QVERIFY2((void(id.toInt(&isWindow)), isWindow), id.constData());
            QTest::qWait(kRefusedApartMs);
        }
    } else if (command == "capture question") {
        otherPeer->send("GO");
    } else {
        QVERIFY(remote.start(channel, name, otherId, words, m_ports));
    }
    const auto showing = [&] { return showingNamed(shows); };
    if (command == "capture question during a send") {
        QVERIFY2(app.waitWhileWorking([&] { return showingNamed(QStringLiteral("^Send Progress")) > 0; },
                                      QStringLiteral("the send's progress window")),
                 qPrintable(shownWindows()));
        otherPeer->send("GO");
    }
    const auto loadsAnswered = [&] {
        QStringList answers;
        for (const auto& load : loads)
            answers << (load->finished() ? QString::fromUtf8(load->answer()) : QStringLiteral("(waiting)"));
        return answers.join(QStringLiteral(", "));
    };
    if (!shows.isEmpty()) {
        QVERIFY2(app.waitWhileWorking([&] { return showing() >= shown; },
                                      QStringLiteral("the windows other work shows")),
                 qPrintable(QStringLiteral("no window %1 showed, but %2; the loads answered %3; the program said: %4")
                                .arg(shows, shownWindows(), loadsAnswered(), QString::fromUtf8(app.output()))));
    }
    // Where the keyboard went, in order, for a failure's message.
    QList<QByteArray> trail;
    const auto focusTrail = [&] {
        for (const QByteArray& line : focusWatch->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty() && (trail.isEmpty() || trail.constLast() != line.trimmed()))
                trail << line.trimmed();
        QStringList named;
        for (const QByteArray& id : std::as_const(trail))
            named << QString::fromLatin1(id) + QStringLiteral(" \"")
                         + QString::fromUtf8(m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(id)}).trimmed())
                         + QLatin1Char('"');
        return named.join(QStringLiteral(", "));
    };
    // The typing ends; what it typed arrives (the full stop last).
    const QByteArray all = kTypedBefore + keys;
    QVERIFY2(waitOnProgress([&] { return typing->state() == QProcess::NotRunning && (pointerRules || gotSoFar().endsWith('.')); },
                            [&] { return std::make_pair(gotSoFar().size(), int(typing->state())); },
                            kProgressStallMs * testTimeScale())
                 || (typing->state() == QProcess::NotRunning && pointerRules),
             qPrintable(QStringLiteral("%1 of %2 letters lost: the window typed in got \"%3\"; the keyboard was with %4; shown: %5")
                            .arg(all.size() - gotSoFar().size())
                            .arg(all.size())
                            .arg(QString::fromLatin1(gotSoFar()), focusTrail(), shownWindows())));
    focusWatch->kill();
    focusWatch->waitForFinished();
    (void)focusTrail();
    if (command == "LoadSetting again")
        QCOMPARE(remote.answer(), QByteArray::number(otherId));

    // The keyboard was never on none (0, PointerRoot 1, the root: the window under the
    // pointer), nor on a window the user did not choose.
    static const QRegularExpression rootId(QStringLiteral("Window id: (0x[0-9a-f]+)"));
    const quint32 root =
        rootId.match(QString::fromLatin1(m_x->run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}))).captured(1).toUInt(nullptr, 16);
    // Under twm the keys follow the pointer through none for a moment, into the window under it.
    for (qsizetype i = 0; i < trail.size(); ++i) {
        const quint32 id = trail[i].toUInt();
        const bool none = id <= 1 || id == root;
        const bool passing = pointerRules && i + 1 < trail.size() && trail[i + 1].toUInt() > 1 && trail[i + 1].toUInt() != root;
        QVERIFY2(!none || passing,
                 qPrintable(QStringLiteral("the keyboard was on none: %1; shown: %2").arg(focusTrail(), shownWindows())));
    }
    for (const QByteArray& id : QSet<QByteArray>(trail.cbegin(), trail.cend())) {
        if (!pointerRules)
            QVERIFY2(typedTree.contains(id.toUInt()),
                     qPrintable(QStringLiteral("the keyboard was on window %1, not the one typed in: %2")
                                    .arg(QString::fromLatin1(id), focusTrail())));
    }

    const QByteArray got = gotSoFar();
    const qsizetype lost = lostFrom(all, got);
    qInfo("%s: %lld of %d letters lost", qPrintable(desktop), qlonglong(lost), typed);
    if (pointerRules) {
        // What went to the window typed in went in order, none twice; the rest to the window
        // under the pointer, which a Return then closes.
        QVERIFY2(lost >= 0, got.constData());
        const QByteArray focused = focusedName();
        QVERIFY2(QRegularExpression(shows).match(QString::fromUtf8(focused)).hasMatch() || focused.endsWith(".QuillmarSettings"),
                 qPrintable(focusTrail()));
        if (focused.startsWith("Quillmar - ")) {
            const qsizetype before = showing();
            m_x->run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            QVERIFY2(app.waitWhileWorking([&] { return showing() < before; }, QStringLiteral("the window to close")),
                     qPrintable(QStringLiteral("it stayed; the window typed in got \"%1\"; the keyboard was with %2")
                                    .arg(QString::fromLatin1(got), focusTrail())));
        }
    } else {
        QVERIFY2(lost >= 0 && lost <= typed / 80,
                 qPrintable(QStringLiteral("the window typed in got \"%1\"; the keyboard is with \"%2\"; shown: %3")
                                .arg(QString::fromLatin1(got), QString::fromUtf8(focusedName()), shownWindows())));
        QCOMPARE(m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toUInt(), typedIn);
        if (xterm)
            QCOMPARE(typedPeer->received(), QByteArray());
    }

    // Meanwhile the reader was told of each window, by name.
    if (reader) {
        QStringList told;
        if (command == "LoadSetting again")
            told << QStringLiteral("Window asks for attention: ") + kOtherFile;
        else if (command == "refused five")
            for (const QString& file : refused)
                told << QStringLiteral("Window opened: ") + QFileInfo(file).fileName() << QStringLiteral("Window opened: ") + shows.mid(1);
        else if (capture)
            told << QStringLiteral("Window opened: ") + kCaptureQuestion;
        else
            told << QStringLiteral("Window opened: ") + shows.mid(1);
        QStringList notices;
        qsizetype looked = 0;
        const auto heardAll = [&] {
            const QList<AtspiReader::StateChange> changes = listening->stateChanges(QStringLiteral("showing"));
            for (; looked < changes.size(); ++looked)
                if (changes[looked].value == 1 && listening->roleName(changes[looked].node) == QLatin1String("notification"))
                    notices << listening->name(changes[looked].node);
            QStringList left = told;
            for (const QString& n : std::as_const(notices))
                for (qsizetype i = 0; i < left.size(); ++i)
                    if (n.startsWith(left[i])) {
                        left.removeAt(i);
                        break;
                    }
            return left.isEmpty();
        };
        QVERIFY2(app.waitWhileWorking(heardAll, QStringLiteral("the reader told of each window")),
                 qPrintable(QStringLiteral("the reader was to be told \"%1\", and was told: \"%2\"")
                                .arg(told.join(QStringLiteral("\", \"")), notices.join(QStringLiteral("\", \"")))));
    }

    // The transfer goes on (cancelled, its status would be -10).
    if (command == "SendFiles" || command == "ReceiveFiles") {
        QCOMPARE(remote.answer(), QByteArray("True"));
        RemoteCommand status;
        QVERIFY(status.start(QStringLiteral("packet"), QStringLiteral("FileTransferStatus"), otherId, {}, m_ports));
        const QByteArray code = status.answer();
        QVERIFY2(code != "-10", code.constData());
    }

    if (xterm) {
        xterm->terminate();
        xterm->waitForFinished();
    }
    app.process().terminate();
    QVERIFY(app.waitForExit());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_KeyboardStaysWithUser)
#include "tst_KeyboardStaysWithUser.moc"
