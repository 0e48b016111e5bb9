// A script's Quit reaches the built program (from curl over HTTP or a python client of the
// packet socket) while a question or a window is up, as a person sees them: Qt's message
// box in its own event loop, the connection options opened by a key under twm.
// - The program sends a text file to a peer that takes nothing and whose text starts a
//   capture without a file name, so the program asks how to go on over the send's progress
//   window: the Quit is answered at once, the question as its Cancel (nothing captured), the
//   send let go within its bound, and the program ends.
// - The user has opened, by their key under twm, the connection options, the Open chooser or
//   a Save As chooser with a name half typed: the Quit says it waits for that window and the
//   program stays, still answering; once the user has closed it the program ends.
#include "QuillmarProcess.h"
#include "RemoteCommand.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A peer on 127.0.0.1 that takes nothing: its receive buffer is small and never read, so a
// sender fills the line and waits.
class PeerTakingNothing {
public:
    PeerTakingNothing() : m_listener(listenWithFixedReceiveBuffer(4 * 1024, m_port)) {}
    ~PeerTakingNothing()
    {
        for (int fd : {m_listener, m_client})
            if (fd >= 0)
                ::close(fd);
    }
    quint16 port() const { return m_port; }
    bool accepted()
    {
        if (m_client < 0)
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        return m_client >= 0;
    }
    void send(const QByteArray& bytes) { (void)!::send(m_client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }

private:
    quint16 m_port = 0;
    int m_listener = -1;
    int m_client = -1;
};

}  // namespace

class tst_ScriptedQuitProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void questionOverAStalledSend_data();
    void questionOverAStalledSend();
    void usersWindowKeepsTheQuit_data();
    void usersWindowKeepsTheQuit();

private:
    TempPrefs m_prefs;
    RemoteCommand::Ports m_ports;
};

void tst_ScriptedQuitProgram::initTestCase()
{
    QVERIFY(RemoteCommand::writeProgramPreferences(m_ports));
}

void tst_ScriptedQuitProgram::questionOverAStalledSend_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("packet") << "packet";
    QTest::newRow("http") << "http";
}

void tst_ScriptedQuitProgram::questionOverAStalledSend()
{
    QFETCH(QString, channel);
    QTemporaryDir dir;
    const QString captures = dir.filePath(QStringLiteral("captures"));
    QVERIFY(QDir().mkpath(captures));
    PeerTakingNothing peer;
    QVERIFY(peer.port());
    const QString settings = dir.filePath(QStringLiteral("stalled.QuillmarSettings"));
    TestFiles::writeBytes(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n"
                                                   "CaptureStartTriggerEnable = true\nCaptureStartTrigger = GO\n"
                                                   "CaptureAutoAppend = true\nCaptureAutoFilename = \nCapturePath = %2\n")
                                        .arg(peer.port())
                                        .arg(captures)
                                        .toUtf8());
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    TestFiles::writeBytes(large, QByteArray(8 * 1024 * 1024, 'x'));

    QuillmarProcess app;
    QVERIFY(app.start({settings}));
    QVERIFY2(app.waitWhileWorking([&] { return peer.accepted(); }, QStringLiteral("the terminal connecting to its peer")),
             app.output().constData());
    RemoteCommand ask;
    QVERIFY(ask.start(channel, QStringLiteral("WindowIDfromName"), 0, {"stalled.QuillmarSettings"}, m_ports));
    bool isNumber = false;
    const qint64 id = ask.answer().toLongLong(&isNumber);
    QVERIFY(isNumber && id >= 0);
    RemoteCommand send;
    QVERIFY(send.start(channel, QStringLiteral("SendTextFile"), id, {large.toUtf8()}, m_ports));
    QCOMPARE(send.answer(), QByteArray("True"));
    const auto held = [&] {
        RemoteCommand left;
        return left.start(channel, QStringLiteral("BytesLeftToSend"), id, {}, m_ports) && left.answer().toLongLong() > 0;
    };
    QVERIFY2(app.waitWhileWorking(held, QStringLiteral("the send waiting for its peer")), app.output().constData());
    peer.send("GO");
    QVERIFY2(app.waitForOutput("asking: \"No auto capture file name has been specified.\""), app.output().constData());

    RemoteCommand quit;
    QVERIFY(quit.start(channel, QStringLiteral("Quit"), 0, {}, m_ports));
    QCOMPARE(quit.answer(), QByteArray());
    QVERIFY2(app.waitForExit(), app.output().constData());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    QCOMPARE(QDir(captures).entryList(QDir::Files), QStringList());
}

void tst_ScriptedQuitProgram::usersWindowKeepsTheQuit_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("key");    // the user's key in the terminal
    QTest::addColumn<QString>("typed");  // then typed into the window
    QTest::addColumn<QString>("title");  // the window; %1: the settings file's name
    for (const char* channel : {"packet", "http"}) {
        QTest::addRow("the connection options, %s", channel) << channel << "ctrl+i" << "" << "Connection Options (%1)";
        QTest::addRow("the Open chooser, %s", channel) << channel << "ctrl+o" << "" << "Open Connection Options";
        QTest::addRow("Save As, a name half typed, %s", channel)
            << channel << "ctrl+shift+s" << "half" << "Save Connection Options";
    }
}

void tst_ScriptedQuitProgram::usersWindowKeepsTheQuit()
{
    QFETCH(QString, channel);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    const QStringList missing = XvfbDisplay::missingTools(true);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(": scripts/install-deps installs them")));
    XvfbDisplay x(QSize(1280, 900));
    QVERIFY2(x.start(), x.error().constData());
    QVERIFY2(x.startWindowManager(), x.error().constData());
    QTemporaryDir dir;
    const std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    const QString name = QStringLiteral("users.QuillmarSettings");
    const QString settings = dir.filePath(name);
    TestFiles::writeBytes(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n").arg(peer->port()).toUtf8());

    QuillmarProcess app;
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setEnv(QStringLiteral("DISPLAY"), x.display());
    QVERIFY(app.start({settings}));
    QVERIFY2(app.waitWhileWorking([&] { return peer->isConnected(); }, QStringLiteral("the terminal connecting to its peer")),
             app.output().constData());
    quint32 terminal = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (terminal = x.windowNamed(name)) != 0; }, 30000), app.output().constData());

    // The user opens the window by their key.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(terminal)});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    const QString window = title.contains(u'%') ? title.arg(name) : title;
    QVERIFY2(QTest::qWaitFor([&] { return x.windowNamed(window) != 0; }, 30000), app.output().constData());
    if (!typed.isEmpty())
        x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), typed});

    RemoteCommand quit;
    QVERIFY(quit.start(channel, QStringLiteral("Quit"), 0, {}, m_ports));
    QCOMPARE(QString::fromUtf8(quit.answer()), QStringLiteral("The quit waits for the user to close: ") + window);
    // Once the application has asked its windows to close, it is still there and answers.
    QVERIFY2(app.waitForOutput("the quit waits for the user to close:"), app.output().constData());
    RemoteCommand count;
    QVERIFY(count.start(channel, QStringLiteral("WindowCount"), 0, {}, m_ports));
    QCOMPARE(count.answer(), QByteArray("1"));
    QVERIFY(x.windowNamed(window));
    QCOMPARE(app.process().state(), QProcess::Running);

    // The user closes the window: the quit goes on.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(app.waitForExit(), app.output().constData());
    QCOMPARE(app.process().exitCode(), 0);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ScriptedQuitProgram)
#include "tst_ScriptedQuitProgram.moc"
