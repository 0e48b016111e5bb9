// A window that a script, a peer or a timer opens leaves the keyboard where the user is
// typing: the program under twm on an X server of the test's own, two terminals connected to
// TCP peers, keys typed with xdotool into the first while a script client (curl over HTTP,
// or python on the packet socket) asks a command of the second or the second's peer goes
// away, the window mapping while the keys are typed. Every key typed reaches the first
// terminal, in order, the window the user typed in keeps the keyboard, and a transfer the
// command started is not cancelled by what was typed (a space on its Cancel button would).
// So does a user typing in another program (xev). A user whose pointer rests where the
// warning shows has the keyboard go there, as focus follows the pointer: Return closes it.
// With a screen reader listening (AT-SPI on a session bus of the test's own), the reader is
// told of the window meanwhile: a node of the notification role shows, named for it, as a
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
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

const QSize kRoomyScreen(1600, 1000);
// Where the pointer rests: off every window, so that twm gives the keyboard to none of them
// and only the program can move it.
const QPoint kPointerOffWindows(1590, 990);
const QString kTypedInFile = QStringLiteral("typed.QuillmarSettings");
const QString kOtherFile = QStringLiteral("other.QuillmarSettings");
const QByteArray kTypedBefore = "the quick brown fox jumps over ";
// Typed while the window maps, at a quick typist's pace.
const QStringList kTypedWhileShown = [] {
    QStringList keys;
    for (char c = 'a'; c <= 'z'; ++c)
        keys << QString(QLatin1Char(c));
    return keys;
}();
const QByteArray kSentWhileShown = "abcdefghijklmnopqrstuvwxyz";

}  // namespace

class tst_KeyboardStaysWithUser : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase();
    void typedLettersReachTheTerminal_data();
    void typedLettersReachTheTerminal();

private:
    QByteArray focusedWindow() const;
    QString shownWindows() const;
    void type(const QByteArray& letters) const;
    // Starts typing the keys; the process ends when all are typed.
    std::unique_ptr<QProcess> startTyping(const QStringList& keys) const;

    TempPrefs m_prefs;
    std::unique_ptr<XvfbDisplay> m_x;
    SessionBus m_session;
    std::unique_ptr<AtspiBus> m_atspi;
    RemoteCommand::Ports m_ports;
};

void tst_KeyboardStaysWithUser::initTestCase()
{
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    m_x = std::make_unique<XvfbDisplay>(kRoomyScreen);
    QVERIFY2(m_x->start(), m_x->error().constData());
    QVERIFY2(m_x->startWindowManager(), m_x->error().constData());
    QVERIFY2(m_session.start(), m_session.error().constData());
    m_atspi = std::make_unique<AtspiBus>();
    QVERIFY2(m_atspi->start(m_session.address(), m_x->display()), m_atspi->error().constData());
    QVERIFY(RemoteCommand::writeProgramPreferences(m_ports));
}

QByteArray tst_KeyboardStaysWithUser::focusedWindow() const
{
    return m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed();
}

QString tst_KeyboardStaysWithUser::shownWindows() const
{
    QStringList names;
    const QByteArray ids = m_x->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--name"), QStringLiteral(".")});
    for (const QByteArray& id : ids.split('\n'))
        if (!id.trimmed().isEmpty())
            names << QString::fromUtf8(
                m_x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(id.trimmed())}).trimmed());
    return names.join(QStringLiteral(", "));
}

void tst_KeyboardStaysWithUser::type(const QByteArray& letters) const
{
    // About 30 letters a second, as a person types.
    m_x->run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("33"),
                                         QString::fromLatin1(letters)});
}

std::unique_ptr<QProcess> tst_KeyboardStaysWithUser::startTyping(const QStringList& keys) const
{
    auto typing = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    typing->setProcessEnvironment(env);
    typing->start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15")} + keys);
    return typing;
}

void tst_KeyboardStaysWithUser::typedLettersReachTheTerminal_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("shows");  // the X title of the window it opens, as a pattern
    QTest::addColumn<QString>("user");  // where the user types: "terminal", "pointer", "other program"
    QTest::addColumn<bool>("reader");
    const auto row = [](const char* name, const char* command, const char* channel, const char* shows) {
        for (bool reader : {false, true})
            QTest::newRow(qPrintable(QString::fromLatin1(name) + (reader ? QStringLiteral(", a reader listening") : QString())))
                << command << channel << shows << QStringLiteral("terminal") << reader;
    };
    row("NewWindow, http", "NewWindow", "http", "^Untitled");
    row("NewWindow, packet", "NewWindow", "packet", "^Untitled");
    row("LoadSetting of a new file, http", "LoadSetting", "http", "^third");
    row("LoadSetting of the other window's file, packet", "LoadSetting again", "packet", "");
    row("SendFiles, packet", "SendFiles", "packet", "^File Transfer Progress");
    row("SendFiles, http", "SendFiles", "http", "^File Transfer Progress");
    row("ReceiveFiles, http", "ReceiveFiles", "http", "^File Transfer Progress");
    row("SendTextFile, packet", "SendTextFile", "packet", "^Send Progress");
    row("the other terminal's peer goes away", "lost connection", "", "^Quillmar - Warning");
    QTest::newRow("the other terminal's peer goes away, the user typing in another program")
        << "lost connection" << "" << "^Quillmar - Warning" << "other program" << false;
    QTest::newRow("the other terminal's peer goes away, the pointer resting where the warning shows")
        << "lost connection" << "" << "^Quillmar - Warning" << "pointer" << false;
}

void tst_KeyboardStaysWithUser::typedLettersReachTheTerminal()
{
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QString, shows);
    QFETCH(QString, user);
    QFETCH(bool, reader);

    // Two terminals, each connected to a peer of its own; the second sends slowly, so that a
    // text file's send goes on while the test types, and tells when its peer has gone.
    QTemporaryDir dir;
    const std::unique_ptr<TcpPeer> typedPeer = TcpPeer::listen();
    const std::unique_ptr<TcpPeer> otherPeer = TcpPeer::listen();
    const QString typed = dir.filePath(kTypedInFile);
    const QString other = dir.filePath(kOtherFile);
    const QString third = dir.filePath(QStringLiteral("third.QuillmarSettings"));
    TestFiles::writeBytes(typed, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n").arg(typedPeer->port()).toUtf8());
    TestFiles::writeBytes(other, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nAutoReconnect = false\n"
                                                "TXCharDelayEnabled = true\nTXCharDelay = 100000\n")
                                     .arg(otherPeer->port())
                                     .toUtf8());
    TestFiles::writeBytes(third, "BaudRate = 9600\n");
    const QString text = dir.filePath(QStringLiteral("text.txt"));
    TestFiles::writeBytes(text, QByteArray(2000, '7'));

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
    QVERIFY(app.start({typed, other}));
    QVERIFY2(app.waitWhileWorking([&] { return typedPeer->isConnected() && otherPeer->isConnected(); },
                                  QStringLiteral("the terminals connecting to their peers")),
             app.output().constData());
    quint32 typedWindow = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (typedWindow = m_x->windowNamed(kTypedInFile)) && m_x->windowNamed(kOtherFile); }, 30000),
             app.output().constData());

    // The other terminal's window ID, asked as a script asks it.
    RemoteCommand ask;
    QVERIFY(ask.start(QStringLiteral("packet"), QStringLiteral("WindowIDfromName"), 0, {kOtherFile.toUtf8()}, m_ports));
    bool isNumber = false;
    const QByteArray answer = ask.answer();
    const qint64 otherId = answer.toLongLong(&isNumber);
    QVERIFY2(isNumber && otherId >= 0, answer.constData());

    // The user types into the first terminal, the pointer at rest off the windows (or where
    // the other terminal's warning will show, over its middle), or into another program.
    QPoint rest = kPointerOffWindows;
    if (user == u"pointer")
        rest = m_x->clientOf(m_x->windowNamed(kOtherFile)).center();
    m_x->run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(rest.x()), QString::number(rest.y())});
    QProcess otherProgram;
    quint32 typedIn = typedWindow;
    if (user == u"other program") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_x->display());
        otherProgram.setProcessEnvironment(env);
        otherProgram.start(QStringLiteral("xev"), {QStringLiteral("-event"), QStringLiteral("keyboard")});
        QVERIFY(QTest::qWaitFor([&] { return (typedIn = m_x->windowNamed(QStringLiteral("Event Tester"))) != 0; }, 30000));
    }
    m_x->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(typedIn)});
    type(kTypedBefore);
    // What the other program was given: the letters its key presses make.
    QString otherProgramOutput;
    const auto otherProgramGot = [&] {
        static const QRegularExpression pressed(QStringLiteral("KeyPress event.*?XLookupString gives 1 bytes: \\(\\w+\\) \"(.)\""),
                                                QRegularExpression::DotMatchesEverythingOption);
        QByteArray letters;
        otherProgramOutput += QString::fromLocal8Bit(otherProgram.readAllStandardOutput());
        for (const QString& event : otherProgramOutput.split(QStringLiteral("\n\n"))) {
            const QRegularExpressionMatch m = pressed.match(event);
            if (m.hasMatch())
                letters += m.captured(1).toLatin1();
        }
        return letters;
    };
    if (user == u"other program")
        QVERIFY2(QTest::qWaitFor([&] { return otherProgramGot() == kTypedBefore; }, 30000), otherProgramGot().constData());
    else
        QVERIFY2(typedPeer->waitForBytes(kTypedBefore.size()), typedPeer->received().constData());

    // Other work shows a window meanwhile.
    RemoteCommand remote;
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
    } else if (command == "SendTextFile") {
        words = {text.toUtf8()};
    }
    // The user types on, the window mapping meanwhile.
    const std::unique_ptr<QProcess> typing = startTyping(kTypedWhileShown);
    QVERIFY(typing->waitForStarted());
    if (command == "lost connection")
        otherPeer->closeConnection();
    else
        QVERIFY(remote.start(channel, name, otherId, words, m_ports));
    if (!shows.isEmpty()) {
        const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), shows};
        QVERIFY2(QTest::qWaitFor([&] { return !m_x->run(QStringLiteral("xdotool"), search).isEmpty(); }, 60000),
                 qPrintable(QStringLiteral("no window %1 showed, but %2; the program said: %3")
                                .arg(shows, shownWindows(), QString::fromUtf8(app.output()))));
    }
    QVERIFY(typing->waitForFinished(60000));
    if (command == "LoadSetting again")
        QCOMPARE(remote.answer(), QByteArray::number(otherId));

    const QByteArray all = kTypedBefore + kSentWhileShown;
    if (user == u"other program") {
        QVERIFY2(QTest::qWaitFor([&] { return otherProgramGot() == all; }, 30000),
                 qPrintable(QStringLiteral("the other program got \"%1\"; the keyboard is with \"%2\"")
                                .arg(QString::fromLatin1(otherProgramGot()), QString::fromUtf8(focusedWindow()))));
        QCOMPARE(focusedWindow(), QByteArray("Event Tester"));
        QCOMPARE(typedPeer->received(), QByteArray());
        otherProgram.kill();
        otherProgram.waitForFinished();
    } else if (user == u"pointer") {
        // What went to the terminal went in order, none twice; the rest to the warning, under
        // the pointer, which a Return then closes.
        QVERIFY2(all.startsWith(typedPeer->received()), typedPeer->received().constData());
        m_x->run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), shows};
        QVERIFY2(QTest::qWaitFor([&] { return m_x->run(QStringLiteral("xdotool"), search).isEmpty(); }, 30000),
                 qPrintable(QStringLiteral("the warning stayed; the terminal typed in got \"%1\"")
                                .arg(QString::fromLatin1(typedPeer->received()))));
    } else {
        const bool arrived = typedPeer->waitForBytes(all.size());
        QVERIFY2(arrived && typedPeer->received() == all,
                 qPrintable(QStringLiteral("the peer of the terminal typed in got \"%1\"; the keyboard is with \"%2\"; shown: %3")
                                .arg(QString::fromLatin1(typedPeer->received()), QString::fromUtf8(focusedWindow()), shownWindows())));
        QCOMPARE(focusedWindow(), kTypedInFile.toUtf8());
    }

    // Meanwhile the reader was told of the window, by name.
    if (reader) {
        const QString told = shows.isEmpty() ? QStringLiteral("Window asks for attention: ") + kOtherFile
                                             : QStringLiteral("Window opened: ") + shows.mid(1);
        QStringList notices;
        qsizetype looked = 0;
        const bool heard = QTest::qWaitFor([&] {
            const QList<AtspiReader::StateChange> shown = listening->stateChanges(QStringLiteral("showing"));
            for (; looked < shown.size(); ++looked)
                if (shown[looked].value == 1 && listening->roleName(shown[looked].node) == QLatin1String("notification"))
                    notices << listening->name(shown[looked].node);
            return std::any_of(notices.cbegin(), notices.cend(), [&](const QString& n) { return n.startsWith(told); });
        }, 30000);
        QVERIFY2(heard, qPrintable(QStringLiteral("the reader was told no \"%1...\", only: \"%2\"")
                                       .arg(told, notices.join(QStringLiteral("\", \"")))));
    }

    // The transfer goes on (cancelled, its status would be -10).
    if (command == "SendFiles" || command == "ReceiveFiles") {
        QCOMPARE(remote.answer(), QByteArray("True"));
        RemoteCommand status;
        QVERIFY(status.start(QStringLiteral("packet"), QStringLiteral("FileTransferStatus"), otherId, {}, m_ports));
        const QByteArray code = status.answer();
        QVERIFY2(code != "-10", code.constData());
    }

    app.process().terminate();
    QVERIFY(app.waitForExit());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_KeyboardStaysWithUser)
#include "tst_KeyboardStaysWithUser.moc"
