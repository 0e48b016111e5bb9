// Both servers against another account on this machine (its python3 clients run as
// "nobody" through setpriv, so these tests need root and skip elsewhere): the listener's own
// thread resets that account's connections even while the event loop is busy, never hands
// one to the event loop, and a flood of them does not keep this account's requests out.
#include "ClientProcess.h"
#include "OtherUser.h"
#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestRegistry.h"
#include "remote/OPCodes.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteListener.h"
#include "remote/Remote_Socket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Requests as the servers' clients make them: a GET, or one packet and its reply, each on a
// connection of its own.
const char* const kListenerClients = R"PY(
import errno, os, socket, sys, time
kind, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
def connect(timeout):
    s = socket.socket(socket.AF_INET6 if ':' in host else socket.AF_INET)
    s.settimeout(timeout)
    try:
        s.connect((host, port))
    except BaseException:
        s.close()
        raise
    return s
def exchange(s):
    if kind == 'http':
        s.sendall(b'GET / HTTP/1.1\r\nHost: localhost\r\n\r\n')
        want = b'HTTP/1.1 200'
    else:
        s.sendall(bytes([0x1F, 0, 0, 7, 50, 0]))
        want = bytes([0x1F, 0, 0, 7])
    out = b''
    while len(out) < len(want):
        c = s.recv(64)
        if not c:
            break
        out += c
    return out[:len(want)] == want
def request(timeout):
    s = connect(timeout)
    try:
        return exchange(s)
    finally:
        s.close()
)PY";

struct ServerUnderTest {
    std::unique_ptr<QObject> server;
    const RemoteListener* listener = nullptr;
    bool listening = false;
    int port = 0;
};

template <class Server>
ServerUnderTest listening(std::unique_ptr<Server> server, const QHostAddress& address, int port)
{
    server->setAddress(address);
    server->setPort(port);
    server->Listen();
    ServerUnderTest s;
    s.port = port;
    s.listening = server->IsListening();
    s.listener = &server->listener();
    s.server = std::move(server);
    return s;
}

ServerUnderTest listenerServer(bool http, const QHostAddress& address, int port)
{
    if (http) {
        auto server = std::make_unique<QMHTTPServerSocket>();
        server->PlatformText = [] { return QByteArray("test"); };
        return listening(std::move(server), address, port);
    }
    auto server = std::make_unique<Remote_Socket>();
    Remote_Socket* raw = server.get();
    QObject::connect(raw, &Remote_Socket::PacketAvailable, raw, [raw](const Remote_Packet& p) {
        Remote_Packet reply(p.PacketID);
        reply.OPCode = OPCodes::ACK_SUCCESS;
        raw->Write(reply);
    });
    return listening(std::move(server), address, port);
}

} // namespace

class tst_RemoteListener : public QObject {
    Q_OBJECT
private slots:
    void init();
    void otherAccountIsResetWithoutTheEventLoop_data();
    void otherAccountIsResetWithoutTheEventLoop();
    void floodIsDrainedWithoutTheEventLoop_data();
    void floodIsDrainedWithoutTheEventLoop();
    void floodDoesNotShutTheOwnerOut_data();
    void floodDoesNotShutTheOwnerOut();
};

void tst_RemoteListener::init()
{
    SKIP_UNLESS_OTHER_USER();
}

void tst_RemoteListener::otherAccountIsResetWithoutTheEventLoop_data()
{
    QTest::addColumn<bool>("http");
    QTest::newRow("HTTP") << true;
    QTest::newRow("packet") << false;
}

void tst_RemoteListener::otherAccountIsResetWithoutTheEventLoop()
{
    // The event loop does not run while the other account's client tries: its connection is
    // reset all the same, and nothing reaches the event loop once it runs again.
    QFETCH(bool, http);
    const int port = freeLocalPort();
    ServerUnderTest s = listenerServer(http, QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(s.listening);
    QProcess other;
    other.start(OtherUser::program(), OtherUser::pythonArguments(QString::fromUtf8(kListenerClients) + QStringLiteral(R"PY(
try:
    print('ANSWERED' if request(5) else 'CLOSED')
except (ConnectionResetError, BrokenPipeError):
    print('CLOSED')
except socket.timeout:
    print('OPEN')
)PY"),
                                                                 {http ? "http" : "packet", "127.0.0.1", QString::number(port)}));
    QVERIFY(other.waitForFinished(30000));  // blocks: no event is handled meanwhile
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("CLOSED"));
    QCOMPARE(s.listener->resetAtOnce(), 1);
    QVERIFY(drainEventLoop());
    QCOMPARE(s.listener->handedOver(), 0);
}

void tst_RemoteListener::floodIsDrainedWithoutTheEventLoop_data()
{
    otherAccountIsResetWithoutTheEventLoop_data();
}

void tst_RemoteListener::floodIsDrainedWithoutTheEventLoop()
{
    // While the event loop does not run, another account makes twice as many connections as
    // the listen queue holds: each is taken and reset, none waits for a time-out, and this
    // account then still connects and is answered once the event loop runs again.
    QFETCH(bool, http);
    const int port = freeLocalPort();
    ServerUnderTest s = listenerServer(http, QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(s.listening);
    const int flood = 2 * RemoteListener::ListenBacklog;
    const QStringList target{http ? "http" : "packet", "127.0.0.1", QString::number(port)};
    QProcess other;
    other.start(OtherUser::program(), OtherUser::pythonArguments(QString::fromUtf8(kListenerClients) + QStringLiteral(R"PY(
made = 0
for i in range(int(sys.argv[4])):
    try:
        connect(10).close()
    except socket.timeout:  # a full queue that nobody takes from
        break
    except OSError:  # reset before the connect had returned
        pass
    made += 1
print('MADE', made, flush=True)
)PY"),
                                                                 target + QStringList{QString::number(flood)}));
    QVERIFY(other.waitForFinished(60000));  // blocks: no event is handled meanwhile
    QCOMPARE(other.readAllStandardOutput().trimmed(), "MADE " + QByteArray::number(flood));
    QProcess owner;
    const QString ownerScript = QString::fromUtf8(kListenerClients) + QStringLiteral(R"PY(
try:
    s = connect(10)
except socket.timeout:
    print('NOT CONNECTED', flush=True)
    sys.exit()
print('CONNECTED', flush=True)
s.settimeout(60)
print('ANSWERED' if exchange(s) else 'CLOSED', flush=True)
)PY");
    owner.start(OtherUser::python(), QStringList{QStringLiteral("-u"), QStringLiteral("-c"), ownerScript} + target);
    QVERIFY(owner.waitForReadyRead(30000));  // blocks as well
    QCOMPARE(owner.readLine().trimmed(), QByteArray("CONNECTED"));
    QVERIFY(QTest::qWaitFor([&] { return owner.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(owner.readAllStandardOutput().trimmed(), QByteArray("ANSWERED"));
    QTRY_COMPARE_WITH_TIMEOUT(s.listener->resetAtOnce(), qint64(flood), 30000);
    QCOMPARE(s.listener->handedOver(), 1);
}

void tst_RemoteListener::floodDoesNotShutTheOwnerOut_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<QString>("host");
    QTest::newRow("HTTP, 127.0.0.1") << true << "127.0.0.1";
    QTest::newRow("packet, 127.0.0.1") << false << "127.0.0.1";
    QTest::newRow("HTTP, ::1") << true << "::1";
    QTest::newRow("packet, ::1") << false << "::1";
}

void tst_RemoteListener::floodDoesNotShutTheOwnerOut()
{
    // Another account floods the server with non-blocking connects while this account asks,
    // one request at a time every 0.25 s, each on a new connection: every request is
    // answered, and only this account's connections reach the event loop.
    QFETCH(bool, http);
    QFETCH(QString, host);
    const bool v6 = host.contains(u':');
    ServerUnderTest s = listenerServer(http, QHostAddress(v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost),
                                       freeLocalPort());
    if (!s.listening && v6)
        QSKIP("no IPv6 loopback here");
    QVERIFY(s.listening);
    const QStringList target{http ? "http" : "packet", host, QString::number(s.port)};
    QTemporaryDir dir;  // the other account looks in it for the file that stops its flood
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
    const QString stop = dir.filePath(QStringLiteral("stop"));
    ClientProcess flood;
    QVERIFY(flood.start(OtherUser::program(), OtherUser::pythonArguments(QString::fromUtf8(kListenerClients) + QStringLiteral(R"PY(
import collections
stop = sys.argv[4]
family = socket.AF_INET6 if ':' in host else socket.AF_INET
# 12,000 connections a second: well within what the listener's thread resets on a small
# machine.
kept, made, start, told = collections.deque(), 0, time.time(), False
while not os.path.exists(stop) and time.time() < start + 120:
    time.sleep(max(0, start + made / 12000 - time.time()))
    for i in range(200):
        s = socket.socket(family, socket.SOCK_STREAM | socket.SOCK_NONBLOCK)
        if s.connect_ex((host, port)) in (0, errno.EINPROGRESS):
            made += 1
        kept.append(s)
        if len(kept) > 256:
            kept.popleft().close()
    if made >= 2000 and not told:
        print('FLOODING', flush=True)
        told = True
print('MADE', made, flush=True)
)PY"),
                                                                        target + QStringList{stop})));
    QVERIFY2(QTest::qWaitFor([&] { return flood.output().contains("FLOODING"); }, 30000), flood.errors().constData());
    ClientProcess owner;
    QVERIFY(owner.python(QString::fromUtf8(kListenerClients) + QStringLiteral(R"PY(
answered = failed = 0
start = time.time()
for i in range(12):
    time.sleep(max(0, start + i * 0.25 - time.time()))
    try:
        ok = request(10)
    except OSError:
        ok = False
    answered += ok
    failed += not ok
print('ANSWERED', answered, 'FAILED', failed, flush=True)
)PY"),
                         target));
    QVERIFY(owner.waitFinished());
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(flood.waitFinished());
    QCOMPARE(owner.lines(), QList<QByteArray>{"ANSWERED 12 FAILED 0"});
    QVERIFY2(flood.lines().value(1).startsWith("MADE "), flood.output().constData());
    QCOMPARE(s.listener->handedOver(), 12);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_RemoteListener)
#include "tst_RemoteListener.moc"
