// The remote-control packet socket against real python3 clients on 127.0.0.1: framing as
// bytes arrive, the packet time-out, other protocols and other accounts turned away, idle
// clients, clients that do not read their replies, one client at a time, listening on after
// a client leaves, listen failures, held packets, and the socket's own client side.
#include "ClientProcess.h"
#include "FakeSeams.h"
#include "OtherUser.h"
#include "RemoteClientScript.h"
#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestRegistry.h"
#include "remote/OPCodes.h"
#include "remote/RemoteListener.h"
#include "remote/Remote_Socket.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <poll.h>

class tst_RemoteSocket : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void framing();
    void partialPacketTimesOut();
    void otherBytesCloseTheConnection_data();
    void otherBytesCloseTheConnection();
    void otherAccountIsRefused();
    void idleClientIsClosed();
    void startBytesAloneDoNotHoldTheServer();
    void unreadRepliesStopTheReading();
    void clientLeavesAndTheNextIsServed();
    void clientReconnectingAtOnceIsServed();
    void refusedFloodPausesAccepting();
    void listenFailures_data();
    void listenFailures();
    void heldPacketsWaitTheirTurn();
    void replyLeavesWhileThePassGoesOn();
    void clientSideWriteAndWait();

private:
    // Echoes each request's data back under ACK_SUCCESS.
    void echo(const Remote_Packet& request);
    // Echoes as before, but answers OPCode 40 after 1.5 s, holding the packets meanwhile.
    void answerOpcode40Late();
    QList<QByteArray> runClient(const char* body, const QStringList& more = {});

    std::unique_ptr<Remote_Socket> server;
    int port = 0;
};

void tst_RemoteSocket::answerOpcode40Late()
{
    disconnect(server.get(), &Remote_Socket::PacketAvailable, this, &tst_RemoteSocket::echo);
    connect(server.get(), &Remote_Socket::PacketAvailable, this, [this](const Remote_Packet& p) {
        if (p.OPCode != 40) {
            echo(p);
            return;
        }
        server->holdPackets(true);
        QTimer::singleShot(1500, this, [this, p] {
            echo(p);
            server->holdPackets(false);
        });
    });
}

void tst_RemoteSocket::init()
{
    server = std::make_unique<Remote_Socket>();
    port = freeLocalPort();
    server->setPort(port);
    connect(server.get(), &Remote_Socket::PacketAvailable, this, &tst_RemoteSocket::echo);
    server->Listen();
    QVERIFY(server->IsListening());
    QCOMPARE(server->Address(), QHostAddress(QHostAddress::LocalHost));
}

void tst_RemoteSocket::cleanup()
{
    server.reset();
}

void tst_RemoteSocket::echo(const Remote_Packet& request)
{
    Remote_Packet reply(request.PacketID);
    reply.OPCode = OPCodes::ACK_SUCCESS;
    reply.Data = request.Data;
    server->Write(reply);
}

QList<QByteArray> tst_RemoteSocket::runClient(const char* body, const QStringList& more)
{
    ClientProcess client;
    if (!client.python(remoteClientScript(body), QStringList{QString::number(port)} + more) || !client.waitFinished())
        qWarning() << "client did not finish";
    if (client.exitCode() != 0)
        qWarning().noquote() << client.errors();
    return client.lines();
}

void tst_RemoteSocket::framing()
{
    const QList<QByteArray> lines = runClient(R"PY(
s = conn()
p = pkt(5, 50, 3, b'AT\r')
for piece in (p[:2], p[2:6], p[6:]):   # one request in three pieces
    s.sendall(piece); time.sleep(0.05)
show(reply(s))
s.sendall(pkt(1, 0, 0) + pkt(2, 0, 0, b'two'))   # two requests in one segment
show(reply(s)); show(reply(s))
big = bytes(range(256)) * 255 + b'\x1f' * 255   # 65535 bytes, start bytes inside
r = ask(s, 9, 50, 0, big)
print('BIG', r[3] == big, flush=True)
)PY");
    QCOMPARE(lines.value(0), QByteArray("REPLY 5 255 255 41540d"));
    QCOMPARE(lines.value(1), QByteArray("REPLY 1 255 255 "));
    QCOMPARE(lines.value(2), QByteArray("REPLY 2 255 255 74776f"));
    QCOMPARE(lines.value(4), QByteArray("BIG True"));
}

void tst_RemoteSocket::partialPacketTimesOut()
{
    const QList<QByteArray> lines = runClient(R"PY(
s = conn()
start = time.time()
s.sendall(pkt(7, 50, 0, b'abcdef')[:4])
r = reply(s)
print('AFTER', round(time.time() - start, 1), flush=True)
print('TIMEOUT', r[1], r[2], r[0] != 255, r[3] == b'', flush=True)
ask(s, 8, 0, 0)   # the next request is assembled afresh
)PY");
    QCOMPARE(lines.size(), 3);
    const double after = lines[0].mid(6).toDouble();
    QVERIFY2(after >= 0.9 && after <= 2.5, lines[0]);
    QCOMPARE(lines[1], QByteArray("TIMEOUT 252 255 True True"));
    QCOMPARE(lines[2], QByteArray("REPLY 8 255 255 "));
}

namespace {

// Client helpers: whether the server has closed the connection, and a send that does not
// mind a connection the server has already reset.
const char* const kClosedHelpers = R"PY(
def closed(s, seconds=5):
    s.settimeout(seconds)
    try:
        d = s.recv(100)
        print('CLOSED' if d == b'' else 'DATA ' + d.hex(), flush=True)
    except (ConnectionResetError, BrokenPipeError):
        print('CLOSED', flush=True)
    except socket.timeout:
        print('OPEN', flush=True)
def send(s, data):
    try:
        s.sendall(data)
    except (ConnectionResetError, BrokenPipeError):
        pass
)PY";

} // namespace

void tst_RemoteSocket::otherBytesCloseTheConnection_data()
{
    QTest::addColumn<QByteArray>("client");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("packets");
    QTest::newRow("wrong start byte") << QByteArray("send(s, b'\\x20\\x00\\x00\\x01\\x00\\x00')\n")
                                      << QList<QByteArray>{"CLOSED"} << 0;
    // A web page's POST: the header lines, then the body of packets in a later segment.
    QTest::newRow("HTTP head, packets after it")
        << QByteArray("body = pkt(1, 0, 0) + pkt(2, 50, 0, b'AT')\n"
                      "send(s, b'POST / HTTP/1.1\\r\\nHost: 127.0.0.1:%d\\r\\nContent-Type: text/plain\\r\\n'\n"
                      "        b'Content-Length: %d\\r\\n\\r\\n' % (port, len(body)))\n"
                      "time.sleep(0.05)\n"
                      "send(s, body)\n")
        << QList<QByteArray>{"CLOSED"} << 0;
    QTest::newRow("bytes after a packet") << QByteArray("send(s, pkt(4, 0, 0) + b'junk')\nshow(reply(s))\n")
                                          << QList<QByteArray>{"REPLY 4 255 255 ", "CLOSED"} << 1;
}

void tst_RemoteSocket::otherBytesCloseTheConnection()
{
    // Real clients never send such bytes; the connection ends at once, without a packet
    // read from them, and the next client is served.
    QFETCH(QByteArray, client);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, packets);
    QSignalSpy raised(server.get(), &Remote_Socket::PacketAvailable);
    const QByteArray script = QByteArray(kClosedHelpers) + "s = conn()\n" + client + "closed(s)\nask(conn(), 9, 0, 0)\n";
    QCOMPARE(runClient(script.constData()), lines + QList<QByteArray>{"REPLY 9 255 255 "});
    QCOMPARE(raised.size(), packets + 1);
    QCOMPARE(raised.last().value(0).value<Remote_Packet>().PacketID, quint8(9));
}

void tst_RemoteSocket::otherAccountIsRefused()
{
    SKIP_UNLESS_OTHER_USER();
    QSignalSpy raised(server.get(), &Remote_Socket::PacketAvailable);
    ClientProcess other;
    // Reset at once, maybe before the client has finished connecting.
    const QByteArray script = QByteArray(kClosedHelpers) + R"PY(
try:
    s = conn()
except OSError as e:
    print('TIMEOUT' if isinstance(e, socket.timeout) else 'CLOSED', flush=True)
else:
    send(s, pkt(1, 0, 0))
    closed(s)
)PY";
    QVERIFY(other.start(OtherUser::program(), OtherUser::pythonArguments(remoteClientScript(script.constData()),
                                                                         {QString::number(port)})));
    QVERIFY(other.waitFinished());
    QCOMPARE(other.lines(), QList<QByteArray>{"CLOSED"});
    QCOMPARE(raised.size(), 0);
    // This account's own client is served.
    QCOMPARE(runClient("ask(conn(), 2, 0, 0)\n"), QList<QByteArray>{"REPLY 2 255 255 "});
}

void tst_RemoteSocket::idleClientIsClosed()
{
    // A client that goes silent gives its place up; a command that holds the packets longer
    // than that is not the client's silence.
    server->IdleTimeout = 600;
    answerOpcode40Late();
    const QByteArray script = QByteArray(kClosedHelpers) + R"PY(
s = conn()
ask(s, 1, 40, 0)
start = time.time()
closed(s)
print('AFTER', time.time() - start >= 0.5, flush=True)
ask(conn(), 2, 0, 0)
)PY";
    QCOMPARE(runClient(script.constData()),
             (QList<QByteArray>{"REPLY 1 255 255 ", "CLOSED", "AFTER True", "REPLY 2 255 255 "}));
}

void tst_RemoteSocket::startBytesAloneDoNotHoldTheServer()
{
    // A client that sends a lone start byte whenever the last one was answered with a
    // time-out never completes a request: it is closed as idle however many time-out
    // replies it takes, and the next client is served.
    server->IdleTimeout = 600;
    server->PacketTimeout = 100;
    const QByteArray script = QByteArray(kClosedHelpers) + R"PY(
s = conn()
for rounds in range(100):
    send(s, b'\x1f')
    try:
        r = reply(s)
    except (EOFError, ConnectionResetError):
        print('CLOSED', rounds > 0, flush=True)
        break
    if r[1] != 252:
        print('UNEXPECTED', r, flush=True)
        break
else:
    print('HELD', flush=True)
ask(conn(), 2, 0, 0)
)PY";
    QCOMPARE(runClient(script.constData()), (QList<QByteArray>{"CLOSED True", "REPLY 2 255 255 "}));
}

void tst_RemoteSocket::unreadRepliesStopTheReading()
{
    // A client sends large requests and reads nothing: the server stops reading once its
    // unsent replies pass the limit, so the client's sending stalls, and goes on when the
    // client reads. Every request begun is answered. Neither the unsent replies nor the
    // requests read ahead grow past their bounds meanwhile.
    // The client offers twice what every buffer on the way can hold, as far as this system
    // lets each grow (its own socket's, the server's as tcp_rmem and tcp_wmem allow, the
    // requests the server reads ahead and the replies it keeps): all of it can go only if
    // the server reads on.
    disconnect(server.get(), &Remote_Socket::PacketAvailable, this, &tst_RemoteSocket::echo);
    connect(server.get(), &Remote_Socket::PacketAvailable, this, [this](const Remote_Packet& p) {
        Remote_Packet reply(p.PacketID);
        reply.Data = p.Data;
        server->Write(reply);
    });
    qint64 mostUnsent = 0;
    qint64 mostRead = 0;
    QTimer sample;
    connect(&sample, &QTimer::timeout, this, [&] {
        for (const QTcpSocket* s : server->findChildren<QTcpSocket*>()) {
            mostUnsent = qMax(mostUnsent, s->bytesToWrite());
            mostRead = qMax(mostRead, s->bytesAvailable());
        }
    });
    sample.start(2);
    const qint64 readAhead = 256 * 1024;
    const QList<QByteArray> lines = runClient(R"PY(
import select
def most(name):
    with open('/proc/sys/net/ipv4/' + name) as f:
        return int(f.read().split()[2])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 65536)
s.connect(('127.0.0.1', port))
s.setblocking(False)
req = pkt(1, 50, 0, b'x' * 60000)
held = (s.getsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF) + s.getsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF)
        + most('tcp_rmem') + most('tcp_wmem') + int(sys.argv[2]) + int(sys.argv[3]) + 2 * len(req))
stream = req * (2 * held // len(req) + 1)
sent, last = 0, time.time()
while sent < len(stream) and time.time() - last < 1.0:
    try:
        n = s.send(stream[sent:sent + 65536])
        if n > 0:
            sent, last = sent + n, time.time()
    except BlockingIOError:
        time.sleep(0.005)
print('STALLED', sent < len(stream), flush=True)
begun = -(-sent // len(req))
end = begun * len(req)
got, buf = 0, bytearray()
while got < begun:
    r, w, _ = select.select([s], [s] if sent < end else [], [], 10)
    if not r and not w:
        break
    if w:
        try:
            sent += s.send(stream[sent:min(end, sent + 65536)])
        except BlockingIOError:
            pass
    if r:
        d = s.recv(1 << 20)
        if not d:
            break
        buf += d
        while len(buf) >= 6 and len(buf) >= 6 + (buf[1] | (buf[2] << 8)):
            del buf[:6 + (buf[1] | (buf[2] << 8))]
            got += 1
print('ANSWERED', got == begun, begun > 10, flush=True)
)PY",
                                              {QString::number(Remote_Socket::MaxPendingReplyBytes), QString::number(readAhead)});
    QCOMPARE(lines, (QList<QByteArray>{"STALLED True", "ANSWERED True True"}));
    QVERIFY2(mostUnsent <= Remote_Socket::MaxPendingReplyBytes + 60006, QByteArray::number(mostUnsent));
    QVERIFY2(mostRead <= readAhead + 60006, QByteArray::number(mostRead));
}

void tst_RemoteSocket::clientLeavesAndTheNextIsServed()
{
    QSignalSpy errors(server.get(), &Remote_Socket::Error);
    QSignalSpy connections(server.get(), &Remote_Socket::connectionChanged);
    const QList<QByteArray> lines = runClient(R"PY(
a = conn()
ask(a, 1, 0, 0)
b = conn()                          # a second client while the first is there
b.settimeout(5)
print('SECOND', b.recv(1) == b'', flush=True)
a.close()
time.sleep(0.3)
c = conn()
ask(c, 2, 0, 0)
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"REPLY 1 255 255 ", "SECOND True", "REPLY 2 255 255 "}));
    QVERIFY(server->IsListening());
    QVERIFY(QTest::qWaitFor([&] { return errors.size() >= 2; }, 5000));
    // A client leaving is no failure: the event carries 0, which nobody reports.
    for (const QList<QVariant>& e : errors) {
        QCOMPARE(e.value(0).toInt(), 0);
        QCOMPARE(e.value(1).toString(), QStringLiteral("No Error"));
    }
    QCOMPARE(server->LastErrorCode(), 0);
    QCOMPARE(connections.first().value(0).toBool(), true);
}

void tst_RemoteSocket::clientReconnectingAtOnceIsServed()
{
    // A client that closes and connects again at once is served: its closed connection is
    // not held as the one client while the news of its end is on its way to the server.
    const QList<QByteArray> lines = runClient(R"PY(
served = 0
for i in range(100):
    s = conn()
    try:
        s.sendall(pkt(i, 0, 0))
        served += reply(s)[0] == i
    except (EOFError, ConnectionResetError):
        pass
    s.close()
print('SERVED', served, flush=True)
)PY");
    QCOMPARE(lines, QList<QByteArray>{"SERVED 100"});
}

void tst_RemoteSocket::refusedFloodPausesAccepting()
{
    // While a client holds the server, a flood of connections is refused; past the limit the
    // server stops accepting for a while rather than spend its event loop on them. Every
    // one is refused in the end, and the client is served all along.
    // The clock stands still: every refusal falls within one window however the system
    // paces the connections.
    const ScopedFakeClock stillClock;
    const QByteArray script = QByteArray(kRefusedFloodFunction) + R"PY(
a = conn()
ask(a, 1, 0, 0)
refused = refused_flood(int(sys.argv[2]))
print('REFUSED', refused, flush=True)
ask(a, 2, 0, 0)
)PY";
    const QList<QByteArray> lines = runClient(script.constData(),
                                              {QString::number(RefusalLimiter::MaxPerWindow + 50)});
    QCOMPARE(lines, (QList<QByteArray>{"REPLY 1 255 255 ", "REFUSED " + QByteArray::number(RefusalLimiter::MaxPerWindow + 50),
                                       "REPLY 2 255 255 "}));
    QVERIFY(server->listener().refusals().pauses() >= 1);
    QVERIFY(!server->listener().refusals().paused() || QTest::qWaitFor([&] { return !server->listener().refusals().paused(); }, 5000));
}

void tst_RemoteSocket::listenFailures_data()
{
    QTest::addColumn<int>("portToUse");  // -1: a port another socket holds
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("in use") << -1 << 105 << "Port already in use";
    QTest::newRow("zero") << 0 << 107 << "Invalid Port";
    QTest::newRow("too big") << 65536 << 107 << "Invalid Port";
}

void tst_RemoteSocket::listenFailures()
{
    QFETCH(int, portToUse);
    QFETCH(int, code);
    QFETCH(QString, text);
    QTcpServer other;
    if (portToUse < 0) {
        QVERIFY(other.listen(QHostAddress::LocalHost));
        portToUse = other.serverPort();
    }
    Remote_Socket s;
    QSignalSpy errors(&s, &Remote_Socket::Error);
    s.setPort(portToUse);
    s.Listen();
    QCOMPARE(errors.size(), 0);  // told from the event loop
    QVERIFY(errors.wait(2000));
    QCOMPARE(errors.first().value(0).toInt(), code);
    QCOMPARE(errors.first().value(1).toString(), text);
    QVERIFY(!s.IsListening());
    QCOMPARE(s.LastErrorCode(), code);
    // Not tried again: once what the failure queued has run, it is still the one error.
    QVERIFY(drainEventLoop());
    QCOMPARE(errors.size(), 1);
}

void tst_RemoteSocket::heldPacketsWaitTheirTurn()
{
    // A handler that answers later holds the next packets; they are answered in order once
    // it lets go, and the held time does not count as a packet time-out.
    answerOpcode40Late();
    const QList<QByteArray> lines = runClient(R"PY(
s = conn()
s.sendall(pkt(1, 40, 0) + pkt(2, 0, 0) + pkt(3, 50, 0, b'abc')[:7])
time.sleep(0.2)
s.sendall(pkt(3, 50, 0, b'abc')[7:])
show(reply(s)); show(reply(s)); show(reply(s))
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"REPLY 1 255 255 ", "REPLY 2 255 255 ", "REPLY 3 255 255 616263"}));
}

void tst_RemoteSocket::replyLeavesWhileThePassGoesOn()
{
    // The pass that answers a request may go on long after (other servers' commands): the
    // client has its reply meanwhile, and asks again before the handler returns.
    bool askedAgainMeanwhile = false;
    disconnect(server.get(), &Remote_Socket::PacketAvailable, this, &tst_RemoteSocket::echo);
    connect(server.get(), &Remote_Socket::PacketAvailable, this, [&](const Remote_Packet& p) {
        echo(p);
        if (p.PacketID != 1)
            return;
        const QTcpSocket* client = server->findChild<QTcpSocket*>();
        pollfd next{client ? int(client->socketDescriptor()) : -1, POLLIN, 0};
        askedAgainMeanwhile = ::poll(&next, 1, 10000) == 1;  // the event loop does not run
    });
    const QList<QByteArray> lines = runClient(R"PY(
s = conn()
ask(s, 1, 0, 0)
ask(s, 2, 0, 0, b'again')
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"REPLY 1 255 255 ", "REPLY 2 255 255 " + QByteArray("again").toHex()}));
    QVERIFY(askedAgainMeanwhile);
}

void tst_RemoteSocket::clientSideWriteAndWait()
{
    Remote_Socket client;
    client.setPort(port);
    client.Connect();
    QVERIFY(QTest::qWaitFor([&] { return client.IsConnected(); }, 5000));
    QVERIFY(!client.IsServer());
    QCOMPARE(client.LastRemotePort(), port);

    std::optional<std::optional<Remote_Packet>> answer;
    Remote_Packet request(77);
    request.Data = "hello";
    QCoro::connect(client.Write(request, 2000), this, [&](std::optional<Remote_Packet> a) { answer = a; });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    QVERIFY(answer->has_value());
    QCOMPARE((*answer)->PacketID, quint8(77));
    QCOMPARE((*answer)->Data, QByteArray("hello"));

    // No answer: none after the time-out.
    disconnect(server.get(), &Remote_Socket::PacketAvailable, this, &tst_RemoteSocket::echo);
    answer.reset();
    QElapsedTimer t;
    t.start();
    QCoro::connect(client.Write(Remote_Packet(78), 500), this, [&](std::optional<Remote_Packet> a) { answer = a; });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    QVERIFY(!answer->has_value());
    QVERIFY(t.elapsed() >= 450);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_RemoteSocket)
#include "tst_RemoteSocket.moc"
