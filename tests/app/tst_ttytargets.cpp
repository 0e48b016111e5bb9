// A terminal device (a pty's slave) named by the automation commands as a capture file and
// as a settings file, sent by a client of the packet server to the program running as a
// desktop starts it: in a session of its own without a controlling terminal. A capture
// (CaptureStart, CaptureAppend) reaches the device's peer, and the device never becomes
// the program's controlling terminal nor changes its line settings; a FIFO is refused as a
// capture file without being opened; SaveSetting answers False and never opens the device.
// A capture opens the device write-only, which on Linux never makes it a controlling
// terminal whatever the flags: the session checks here hold for the whole run (no other open
// of the device by any path takes it), and tests/files/tst_NamedFile checks that the open
// path's O_NOCTTY keeps a read-capable open from taking it.
#include "PtyPair.h"
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TempPrefs.h"
#include "TestFiles.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "automation/ScriptCommands.h"
#include "prefs/PreferencesNew.h"
#include "remote/Remote_Packet.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_TtyTargets : public QObject {
    Q_OBJECT
private slots:
    void init() { m_prefs = std::make_unique<TempPrefs>(); }
    void cleanup() { m_prefs.reset(); }
    void automationTargetsOnATty();

private:
    std::unique_ptr<TempPrefs> m_prefs;
};

namespace {

// The packet client of the program's remote-control server.
class PacketClient {
public:
    explicit PacketClient(std::unique_ptr<TcpPeer> peer) : m_peer(std::move(peer)) {}

    // The reply's data to the named command; "<no reply>" when none came.
    QByteArray ask(const char16_t* command, qint64 window, const QByteArray& data = {})
    {
        Remote_Packet p(++m_id);
        p.OPCode = ScriptCommands::byName(command)->opCode;
        p.TerminalID = quint8(window);
        p.Data = data;
        m_peer->take();
        m_peer->send(p.toWire());
        // One answer; the commands asked here do their work before they answer.
        if (!QTest::qWaitFor([&] { return replyLength() >= 0; }, kProgressStallMs))
            return "<no reply>";
        return m_peer->received().mid(Remote_Packet::HeaderSize, replyLength());
    }

private:
    qsizetype replyLength() const
    {
        const QByteArray in = m_peer->received();
        if (in.size() < Remote_Packet::HeaderSize)
            return -1;
        const qsizetype length = quint8(in[1]) | (quint8(in[2]) << 8);
        return in.size() >= Remote_Packet::HeaderSize + length ? length : -1;
    }

    std::unique_ptr<TcpPeer> m_peer;
    quint8 m_id = 0;
};

// The data of SetParameter.
QByteArray parameter(const QByteArray& name, const QByteArray& value)
{
    return name + '\0' + value;
}

// The session whose controlling terminal the pty is, or "none".
QByteArray sessionOf(int master)
{
    pid_t sid = 0;
    if (::ioctl(master, TIOCGSID, &sid) != 0)
        return errno == ENOTTY ? QByteArray("none") : "error " + QByteArray::number(errno);
    return "session " + QByteArray::number(sid);
}

}  // namespace

void tst_TtyTargets::automationTargetsOnATty()
{
    PtyPair tty(PtyPair::Direct);
    QVERIFY(tty.isValid());
    const int master = tty.masterFd();
    const QByteArray line = tty.lineSettings();
    QCOMPARE(sessionOf(master), QByteArray("none"));

    const quint16 port = freeLocalPort();
    {
        PreferencesNew pref(QStringLiteral("Quillmar"));
        pref.Put(QStringLiteral("Pref_AllowNotifications"), false);
        pref.Put(QStringLiteral("Pref_RemoteSocketEnable"), true);
        pref.Put(QStringLiteral("Pref_RemoteAllInterfaces"), false);
        pref.Put(QStringLiteral("Pref_RemoteSocketPort"), qint64(port));
        QVERIFY(pref.WriteFile());
    }
    QuillmarProcess program;
    program.runInOwnSession();
    QVERIFY(program.start());
    std::unique_ptr<TcpPeer> connection;
    QVERIFY2(program.waitWhileWorking(
                 [&] {
                     connection = TcpPeer::connectTo(port);
                     return connection->waitForConnection(500);
                 },
                 QStringLiteral("the packet server")),
             program.output().constData());
    PacketClient client(std::move(connection));

    auto peer = TcpPeer::listen();
    bool numbered = false;
    const qint64 id = client.ask(u"NewWindow", 0).toLongLong(&numbered);
    QVERIFY(numbered);
    QCOMPARE(client.ask(u"SetParameter", id, parameter("Port", "TCP:127.0.0.1:" + QByteArray::number(peer->port()))),
             QByteArray("True"));
    QCOMPARE(client.ask(u"SetParameter", id, parameter("CaptureFormat", "Raw")), QByteArray("True"));
    QCOMPARE(client.ask(u"Connect", id), QByteArray("True"));
    QVERIFY(peer->waitForConnection());

    // A capture to the device: the device's peer reads what the window receives.
    QCOMPARE(client.ask(u"CaptureStart", id, QFile::encodeName(tty.pathA())), QByteArray("True"));
    QCOMPARE(sessionOf(master), QByteArray("none"));
    peer->send("first line\r\n");
    QCOMPARE(tty.readAtMaster(12), QByteArray("first line\r\n"));
    client.ask(u"CaptureStop", id);
    QCOMPARE(client.ask(u"CaptureAppend", id, QFile::encodeName(tty.pathA())), QByteArray("True"));
    QCOMPARE(sessionOf(master), QByteArray("none"));
    peer->send("appended");
    QCOMPARE(tty.readAtMaster(8), QByteArray("appended"));
    client.ask(u"CaptureStop", id);

    // A FIFO with a reader is no capture file: refused without being opened, so its reader
    // never sees a writer come and go.
    const QByteArray fifo = QFile::encodeName(m_prefs->root() + QStringLiteral("/capture.fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    TestFiles::OpenWatch fifoWatch(QFile::decodeName(fifo));
    QVERIFY(fifoWatch.isValid());
    QCOMPARE(client.ask(u"CaptureStart", id, fifo), QByteArray("False"));
    QCOMPARE(client.ask(u"CaptureAppend", id, fifo), QByteArray("False"));
    QCOMPARE(fifoWatch.opens(), 0);
    ::close(reader);

    // A settings file: refused, the device never opened.
    TestFiles::OpenWatch watch(tty.pathA());
    QVERIFY(watch.isValid());
    QCOMPARE(client.ask(u"SaveSetting", id, QFile::encodeName(tty.pathA())), QByteArray("False"));
    QCOMPARE(watch.opens(), 0);
    // Nothing reached the peer: the next capture's bytes are the first it reads.
    QCOMPARE(client.ask(u"CaptureAppend", id, QFile::encodeName(tty.pathA())), QByteArray("True"));
    peer->send("marker");
    QCOMPARE(tty.readAtMaster(6), QByteArray("marker"));
    client.ask(u"CaptureStop", id);

    QCOMPARE(tty.lineSettings(), line);
    QVERIFY2(!program.output().contains("asking:"), program.output().constData());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TtyTargets)
#include "tst_ttytargets.moc"
