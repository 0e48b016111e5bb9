// Every automation command that sends, from a python client of the packet socket and from
// curl over HTTP, on a window that cannot send (a TCP client or a serial port that is
// closed, a TCP client whose peer has gone while the window may still count itself
// connected, a TCP server still waiting for its client, the NULL device closed), on a window
// whose NULL device is open, and on one open to a real TCP peer on 127.0.0.1: what the
// command answers and what a peer receives once the window is connected later (the TCP
// peer, a pty at the serial port's other end). Every command says whether its data goes: a
// text file handed in while nothing can be sent is refused (False) and nothing of it is read,
// queued or sent later; the write commands answer nothing when their data goes and False
// when it goes nowhere (no window has the ID, too), also data the automatic macros wrap:
// nothing waits for a later connection. A transfer is answered by its files and fails at once on a line that cannot
// carry it (status -1), and nothing of it goes over a later connection. Data the automatic
// macros wrap that is on its way when the connection closes (the user's disconnect, or a
// server's client that leaves) goes with it too, and so does what waits its turn behind it.
// A TCP peer's end (its close or a reset) that has reached the system, before the window's
// socket has read it, counts as the peer gone for every command that sends.
#include "PseudoFiles.h"
#include "PtyPair.h"
#include "RemoteCommand.h"
#include "TcpPeer.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "remote/HTTPCommandDispatcher.h"
#include "remote/RemotePacketDispatcher.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class tst_ClosedLineCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answeredAsItGoes_data();
    void answeredAsItGoes();
    void writeToNoWindowGoesNowhere_data();
    void writeToNoWindowGoesNowhere();
    void wrappedDataGoesWithItsConnection_data();
    void wrappedDataGoesWithItsConnection();
    void peersEndUnreadByTheSocket_data();
    void peersEndUnreadByTheSocket();

private:
    static App* app() { return App::instance(); }
    static ScriptEngine& engine() { return *app()->mScriptEngine; }

    std::unique_ptr<PseudoFiles::ProcEnviron> m_environ;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ClosedLineCommands::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    TestApp::closeTerminals();  // the window opened at start-up
    TestTerminal::forgetFirstInstance();
    // Reports size 0 and holds more than one read: read in pieces between events.
    m_environ = std::make_unique<PseudoFiles::ProcEnviron>(200 * 1024);
    QVERIFY(!m_environ->path().isEmpty());
}

void tst_ClosedLineCommands::init()
{
    TestSeams::reset();
    app()->Pref_SkipSave = true;
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_ClosedLineCommands::cleanup()
{
    TestApp::closeTerminals();
    TestApp::stopRemoteServers();
    m_dir.reset();
    QVERIFY2(TestSeams::prompter()->messages().isEmpty(), "a scripted window shows no message");
}

namespace {

// What a window may reach: a listener it connects to as a TCP client, the client of its TCP
// server (made by connectClient), the other end of a pty at its serial port (made by makePty).
struct Peers {
    std::unique_ptr<TcpPeer> listener = TcpPeer::listen();
    std::unique_ptr<TcpPeer> client;
    std::optional<PtyPair> pty;
    QByteArray atPty;
    const quint16 serverPort = freeLocalPort();

    QString tcpPort() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(listener->port()); }
    QString serverPortName() const { return QStringLiteral("TCPSERVER:%1").arg(serverPort); }
    bool makePty()
    {
        pty.emplace(PtyPair::Direct);
        return pty->isValid() && ::fcntl(pty->masterFd(), F_SETFL, ::fcntl(pty->masterFd(), F_GETFL) | O_NONBLOCK) == 0;
    }
    // A client of the window's server, once the window has taken it.
    bool connectClient(TerminalControl* w)
    {
        client = TcpPeer::connectTo(serverPort);
        return client->waitForConnection()
               && QTest::qWaitFor([&] { return !TestTerminal::connection(w).port()->transport().awaitingPeer(); }, 10000);
    }
    TcpPeer& tcp() { return client ? *client : *listener; }
    // What has come so far (at a pty's master end: read without waiting).
    QByteArray received()
    {
        if (!pty)
            return tcp().received();
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(pty->masterFd(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return atPty;
            atPty.append(buffer, got);
        }
    }
};

}  // namespace

void tst_ClosedLineCommands::answeredAsItGoes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("line");
    for (const char* command : {"Write", "WriteLine", "WriteHex", "Write, macros", "WriteLine, macros", "WriteHex, macros",
                                "SendTextFile", "SendTextFile, empty", "SendTextFile, no true size", "SendTextFile, macros",
                                "SendFiles", "ReceiveFiles"})
        for (const char* channel : {"packet", "http"})
            for (const char* line : {"closed", "peer gone", "listening", "serial closed", "NULL closed", "NULL open", "open"}) {
                // A transfer over the NULL device waits for a receiver that never answers.
                if (QByteArray(command).endsWith("Files") && (QByteArray(line).startsWith("NULL") || QByteArray(line) == "peer gone"))
                    continue;
                QTest::addRow("%s, %s, %s", command, channel, line) << command << channel << line;
            }
}

void tst_ClosedLineCommands::answeredAsItGoes()
{
    QFETCH(QString, command);
    QFETCH(QString, channel);
    QFETCH(QString, line);
    const bool macros = command.endsWith(", macros");
    const bool transfer = command == "SendFiles" || command == "ReceiveFiles";
    const bool canSend = line == "open";
    const bool toNull = line.startsWith("NULL");

    const qint64 id = engine().NewWindow();
    TerminalControl* w = TestTerminal::withId(id);
    QVERIFY(w);
    QPointer<QWidget> window = w->widget();
    if (macros) {
        w->settings<TransmitSettings>().TxMacros = {QStringLiteral("[\tpre")};
        w->settings<TransmitSettings>().AutoPrefixMacro = QStringLiteral("pre");
    }
    Peers peers;
    if (line == "listening") {
        QVERIFY(engine().SetParameter(id, "Port", peers.serverPortName()));
        QVERIFY(QCoro::waitFor(engine().Connect(id)));
        QVERIFY(w->portOpen());
    } else if (line == "serial closed") {
        QVERIFY(peers.makePty());
        QVERIFY(engine().SetParameter(id, "Port", peers.pty->pathA()));
    } else if (toNull) {
        QVERIFY(engine().SetParameter(id, "Port", QStringLiteral("NULL")));
        if (line == "NULL open") {
            QVERIFY(QCoro::waitFor(engine().Connect(id)));
            QVERIFY(w->portOpen());
        }
    } else {
        QVERIFY(engine().SetParameter(id, "Port", peers.tcpPort()));
        if (line == "open" || line == "peer gone") {
            QVERIFY(QCoro::waitFor(engine().Connect(id)));
            QVERIFY(peers.listener->waitForConnection());
        }
        if (line == "peer gone") {
            // The window has seen its peer close; its periodic error handling may not have
            // closed the connection yet (nor tried in vain to connect again).
            peers.listener->closeConnection();
            peers.listener->stopListening();
            QVERIFY(QTest::qWaitFor([&] { return engine().LastSerialError(id) == 102 || !w->portOpen(); }, 10000));
        }
    }

    // The command and what it hands the window.
    const QString tenBytes = m_dir->filePath("ten.txt");
    TestFiles::writeBytes(tenBytes, "0123456789");
    QList<QByteArray> words;
    QByteArray data;  // what reaches the peer when it goes
    QByteArray name = command.section(',', 0, 0).toUtf8();
    if (name == "Write") {
        words = {"w1"};
        data = "w1";
    } else if (name == "WriteLine") {
        words = {"w2"};
        data = "w2" + w->enterKeyBytes("\n");
    } else if (name == "WriteHex") {
        words = {"77 33"};
        data = "w3";
    } else if (command == "SendTextFile, empty") {
        const QString empty = m_dir->filePath("empty.txt");
        TestFiles::writeBytes(empty, QByteArray());
        words = {empty.toUtf8()};
    } else if (command == "SendTextFile, no true size") {
        words = {m_environ->path().toUtf8()};
        data = m_environ->content();
    } else if (name == "SendTextFile") {
        words = {tenBytes.toUtf8()};
        data = "0123456789";
    } else if (name == "SendFiles") {
        words = {tenBytes.toUtf8(), "4"};  // YMODEM
    } else {
        words = {m_dir->path().toUtf8(), "4"};
    }
    if (macros)
        data.prepend('[');

    RemoteCommand remote;
    QVERIFY(remote.start(channel, name, id, words));
    const QByteArray answer = remote.answer();
    const bool goes = canSend || line == "NULL open";
    if (name == "SendTextFile")
        QCOMPARE(answer, QByteArray(goes ? "True" : "False"));
    else if (transfer)
        QCOMPARE(answer, QByteArray("True"));  // every path named a file (or a folder to receive into)
    else
        QCOMPARE(answer, QByteArray(goes ? "" : "False"));
    QVERIFY(window);

    if (transfer && canSend) {
        // The transfer runs over the open line: a receiver's "C" draws the file's header, or
        // the receiver asks for one.
        peers.tcp().send("C");
        const QByteArray first = name == "SendFiles" ? QByteArray("\x01\x00\xff", 3) : QByteArray("C");
        QVERIFY2(waitOnProgress([&] { return peers.received().startsWith(first); }, [&] { return peers.received().size(); }),
                 peers.received().toHex().constData());
        QCOMPARE(engine().FileTransferStatus(id) < 0, true);
        QCOMPARE(engine().FileTransferStatus(id) != -1, true);
        return;
    }
    // The transfer has failed and told its end (a scripted window's end shows nothing).
    if (transfer)
        QVERIFY(QTest::qWaitFor([&] { return engine().FileTransferStatus(id) == -1 && !w->scripted(); }, 10000));
    // Nothing waits for a later connection: nothing queued, no macro run waiting (the NULL
    // device's ends at once), nothing of a refused file being read, nothing left to send.
    if (!canSend) {
        QVERIFY2(QTest::qWaitFor([&] { return !TestTerminal::macroRunner(w)->running(); }, 10000),
                 "a macro run waits for a later connection");
        QCOMPARE(TestTerminal::transmitQueue(w)->state().TxBuffer.size(), qint64(0));
        QCOMPARE(engine().BytesLeftToSend(id), qint64(0));
    }
    QCOMPARE(TestFiles::readOffset(m_environ->path()), qint64(-1));

    // Connected later: the peer gets what went, and from then on only what is sent then.
    if (line == "peer gone") {
        engine().Disconnect(id);
        peers.listener = TcpPeer::listen();
        QVERIFY(engine().SetParameter(id, "Port", peers.tcpPort()));
    }
    if (line == "closed" || line == "serial closed" || line == "peer gone") {
        QVERIFY(QCoro::waitFor(engine().Connect(id)));
        if (!peers.pty)
            QVERIFY(peers.listener->waitForConnection());
    } else if (line == "listening") {
        QVERIFY(peers.connectClient(w));
    } else if (toNull) {
        engine().Disconnect(id);
        QVERIFY(engine().SetParameter(id, "Port", peers.tcpPort()));
        QVERIFY(QCoro::waitFor(engine().Connect(id)));
        QVERIFY(peers.listener->waitForConnection());
    }
    if (transfer)
        peers.tcp().send("C");  // as a receiver asks for the file: nothing of it may answer
    const QByteArray marker = macros ? "[!" : "!";
    engine().Write(id, "!");
    QVERIFY2(waitOnProgress([&] { return peers.received().endsWith(marker); }, [&] { return peers.received().size(); }),
             peers.received().right(40).constData());
    QCOMPARE(peers.received().chopped(marker.size()), canSend ? data : QByteArray());
}

void tst_ClosedLineCommands::writeToNoWindowGoesNowhere_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("id");
    for (const char* command : {"Write", "WriteLine", "WriteHex"})
        for (const qint64 id : {987654LL, -1LL, 1001LL})
            QTest::addRow("%s, %lld", command, id) << command << id;
}

void tst_ClosedLineCommands::writeToNoWindowGoesNowhere()
{
    // A write to a window ID no window has goes nowhere and says so, as one the window cannot
    // send; the window there is has nothing of it.
    QFETCH(QString, command);
    QFETCH(qint64, id);
    const qint64 open = engine().NewWindow();
    TerminalControl* w = TestTerminal::withId(open);
    Peers peers;
    QVERIFY(engine().SetParameter(open, "Port", peers.tcpPort()));
    QVERIFY(QCoro::waitFor(engine().Connect(open)));
    QVERIFY(peers.listener->waitForConnection());
    RemoteCommand remote;
    QVERIFY(remote.start("http", command, id, {command == "WriteHex" ? "77 33" : "w1"}));
    QCOMPARE(remote.answer(), QByteArray("False"));
    engine().Write(open, "!");
    QVERIFY2(waitOnProgress([&] { return peers.received().endsWith("!"); }, [&] { return peers.received().size(); }),
             peers.received().constData());
    QCOMPARE(peers.received(), QByteArray("!"));
    QVERIFY(!w->scripted());
}

void tst_ClosedLineCommands::wrappedDataGoesWithItsConnection_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("line");
    for (const char* channel : {"packet", "http"})
        for (const char* line : {"TCP client disconnected", "serial disconnected", "TCP server's client leaves"})
            QTest::addRow("%s, %s", channel, line) << channel << line;
}

void tst_ClosedLineCommands::wrappedDataGoesWithItsConnection()
{
    QFETCH(QString, channel);
    QFETCH(QString, line);
    const bool server = line.startsWith("TCP server");
    const qint64 id = engine().NewWindow();
    TerminalControl* w = TestTerminal::withId(id);
    QVERIFY(w);
    // The prefix holds the data back: the connection goes meanwhile.
    w->settings<TransmitSettings>().TxMacros = {QStringLiteral("<delay 600>[\tpre")};
    w->settings<TransmitSettings>().AutoPrefixMacro = QStringLiteral("pre");
    Peers peers;
    const auto connectPeer = [&] {
        if (server)
            return peers.connectClient(w);
        return QCoro::waitFor(engine().Connect(id)) && (peers.pty || peers.listener->waitForConnection());
    };
    if (server) {
        QVERIFY(engine().SetParameter(id, "Port", peers.serverPortName()));
        QVERIFY(QCoro::waitFor(engine().Connect(id)));
    } else if (line.startsWith("serial")) {
        QVERIFY(peers.makePty());
        QVERIFY(engine().SetParameter(id, "Port", peers.pty->pathA()));
    } else {
        QVERIFY(engine().SetParameter(id, "Port", peers.tcpPort()));
    }
    QVERIFY(connectPeer());

    RemoteCommand remote;
    QVERIFY(remote.start(channel, "Write", id, {"w1"}));
    QCOMPARE(remote.answer(), QByteArray());
    QVERIFY(TestTerminal::macroRunner(w)->running());  // in its delay
    engine().Write(id, "w2");  // waits its turn behind it
    if (server) {
        peers.client->closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return TestTerminal::connection(w).port()->transport().awaitingPeer(); }, 10000));
    } else {
        engine().Disconnect(id);
        // The listener takes one client at a time: the next connection waits for this end.
        QVERIFY(peers.pty || peers.listener->waitForDisconnect());
    }

    // The wrapped data that was on its way, and what waited behind it, ended with the
    // connection it was sent on: the next peer gets only what is sent from then on, and the
    // next wrapped data (a prefix without the delay now) starts at once.
    w->settings<TransmitSettings>().TxMacros = {QStringLiteral("[\tpre")};
    QVERIFY(connectPeer());
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::connection(w).PortOpen; }, 10000));
    QVERIFY2(QTest::qWaitFor([&] { return !TestTerminal::macroRunner(w)->running(); }, 10000), "the wrapped data still runs");
    engine().Write(id, "w3");
    QVERIFY2(TestTerminal::macroRunner(w)->running(), "the wrapped data waits behind data of the closed connection");
    QVERIFY2(waitOnProgress([&] { return peers.received().endsWith("w3"); }, [&] { return peers.received().size(); }),
             peers.received().constData());
    QVERIFY(QTest::qWaitFor([&] { return !TestTerminal::macroRunner(w)->running(); }, 10000));
    QCOMPARE(peers.received(), QByteArray("[w3"));
}

namespace {

// A TCP peer of plain descriptors, used without the event loop: the test decides when the
// window's socket may read what the peer did.
struct RawPeer {
    int listener = -1;
    int conn = -1;
    quint16 port = 0;

    RawPeer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~RawPeer()
    {
        for (int fd : {listener, conn})
            if (fd >= 0)
                ::close(fd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    // Takes the window's connection, and no other: the window's reconnects are refused.
    bool accept()
    {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return false;
        conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(std::exchange(listener, -1));
        return conn >= 0;
    }
    quint16 windowPort() const
    {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        return ::getpeername(conn, reinterpret_cast<sockaddr*>(&a), &size) == 0 ? ntohs(a.sin_port) : 0;
    }
    bool say(const QByteArray& bytes) const
    {
        return ::send(conn, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // A close of its sending side, after which it still reads what comes (the window's
    // socket reads it as a close), or a reset.
    void end(bool reset)
    {
        if (!reset) {
            ::shutdown(conn, SHUT_WR);
            return;
        }
        const linger now{1, 0};
        ::setsockopt(conn, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(std::exchange(conn, -1));
    }
    // What arrives until the window's end closes; "(open)" when it does not.
    QByteArray readToEnd() const
    {
        QByteArray got;
        for (;;) {
            pollfd p{conn, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1)
                return "(open)";
            char buffer[4096];
            const ssize_t n = ::read(conn, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return got;
            got.append(buffer, n);
        }
    }
};

// The system still counts the connection from localPort to remotePort on this machine as
// established (/proc/net/tcp, tcp6): no end of its peer has reached it.
bool establishedInSystem(quint16 localPort, quint16 remotePort)
{
    const QByteArray here = ':' + QByteArray::number(localPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray there = ':' + QByteArray::number(remotePort, 16).toUpper().rightJustified(4, '0');
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> field = line.simplified().split(' ');
            if (field.size() > 3 && field[1].endsWith(here) && field[2].endsWith(there))
                return field[3] == "01";
        }
    }
    return false;
}

}  // namespace

void tst_ClosedLineCommands::peersEndUnreadByTheSocket_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("lastWords");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("command");
    for (const char* end : {"close", "reset"})
        for (const bool lastWords : {false, true})
            for (const char* channel : {"packet", "http"})
                for (const char* command : {"Write", "Write, in packets", "WriteLine", "WriteHex", "SendTextFile"})
                    QTest::addRow("%s%s, %s, %s", end, lastWords ? " after its last words" : "", channel, command)
                        << end << lastWords << channel << command;
}

void tst_ClosedLineCommands::peersEndUnreadByTheSocket()
{
    // The peer ends the connection, and a command comes before the window's socket has read
    // that end: the event loop does not run in between, and the command goes straight to its
    // channel's dispatcher, as the server hands it on. Its data goes nowhere and it says so;
    // the window learns of the end as the socket's read would have told it (the last error
    // "closed remotely", the connection open until the periodic error handling takes it up),
    // except that bytes the peer sent before its end are read first, and the end after them.
    QFETCH(QString, end);
    QFETCH(bool, lastWords);
    QFETCH(QString, channel);
    QFETCH(QString, command);
    const qint64 id = engine().NewWindow();
    TerminalControl* w = TestTerminal::withId(id);
    QVERIFY(w);
    // Sent a block at a time (the send is not handed to the socket's queue whole).
    if (command.endsWith(", in packets")) {
        w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
        w->settings<TransmitSettings>().TXPacketDelay = 1000;
    }
    const QString name = command.section(',', 0, 0);
    RawPeer peer;
    QVERIFY(peer.port);
    QVERIFY(engine().SetParameter(id, "Port", QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port)));
    QVERIFY(QCoro::waitFor(engine().Connect(id)));
    QVERIFY(peer.accept());
    const quint16 windowPort = peer.windowPort();
    QVERIFY(establishedInSystem(windowPort, peer.port));
    const Transport& transport = TestTerminal::connection(w).port()->transport();
    const QString tenBytes = m_dir->filePath("ten.txt");
    TestFiles::writeBytes(tenBytes, "0123456789");

    if (lastWords)
        QVERIFY(peer.say("bye"));
    peer.end(end == "reset");
    // Waited for without the event loop, in which the window's socket would read it.
    const QDeadlineTimer limit(10000);
    while (establishedInSystem(windowPort, peer.port) && !limit.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY2(!establishedInSystem(windowPort, peer.port), "the peer's end has not reached the window's system");
    QVERIFY2(transport.isOpen(), "the window's socket has read the end");

    const auto ask = [&](const QString& name, const QList<QByteArray>& args) -> QByteArray {
        const ScriptCommand* c = ScriptCommands::byName(name);
        if (!c)
            return "(no command)";
        if (channel == "http") {
            HTTPCommandDispatcher dispatcher(engine());
            QCoro::Task<HTTPCommandReply> reply = dispatcher.HTTPSocketCommandReceived(QString::fromLatin1(c->httpName), id, args);
            return reply.isReady() ? QCoro::waitFor(std::move(reply)).text : QByteArray("(waits)");
        }
        RemotePacketDispatcher* dispatcher = app()->mRemoteServers->mRemoteSocket->findChild<RemotePacketDispatcher*>();
        if (!dispatcher)
            return "(no dispatcher)";
        Remote_Packet request(quint8(42));
        request.OPCode = c->opCode;
        request.TerminalID = quint8(id);
        request.Data = args.join(' ');
        QCoro::Task<Remote_Packet> reply = dispatcher->answer(request);
        return reply.isReady() ? QCoro::waitFor(std::move(reply)).Data : QByteArray("(waits)");
    };
    QList<QByteArray> words = {"w1"};
    if (name == "WriteHex")
        words = {"77", "33"};
    else if (name == "SendTextFile")
        words = {tenBytes.toUtf8()};
    QCOMPARE(ask(name, words), QByteArray("False"));
    QCOMPARE(ask("IsConnected", {}), QByteArray("True"));
    QCOMPARE(ask("LastSerialError", {}), QByteArray(lastWords ? "0" : "102"));
    QVERIFY2(transport.isOpen(), "the event loop ran during the commands");

    // Nothing of it went: a peer that closed its sending side still reads, until the window
    // ends the connection.
    QVERIFY(QTest::qWaitFor([&] { return !w->portOpen(); }, 10000));
    if (end == "close")
        QCOMPARE(peer.readToEnd(), QByteArray());
    QCOMPARE(engine().LookAhead(id), QByteArray(lastWords ? "bye" : ""));
}

QUILLMAR_TEST_MAIN(tst_ClosedLineCommands)
#include "tst_ClosedLineCommands.moc"
