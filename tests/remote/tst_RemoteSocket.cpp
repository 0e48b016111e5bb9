// The remote-control packet socket against real python3 clients on 127.0.0.1: framing as
// bytes arrive, the packet time-out, one client at a time, listening on after a client
// leaves, listen failures, held packets, and the socket's own client side.
#include "ClientProcess.h"
#include "RemoteClientScript.h"
#include "TcpPeer.h"
#include "TestEvents.h"
#include "TestRegistry.h"
#include "remote/OPCodes.h"
#include "remote/Remote_Socket.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

class tst_RemoteSocket : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void framing();
    void partialPacketTimesOut();
    void wrongStartByteIsDropped();
    void clientLeavesAndTheNextIsServed();
    void listenFailures_data();
    void listenFailures();
    void heldPacketsWaitTheirTurn();
    void clientSideWriteAndWait();

private:
    // Echoes each request's data back under ACK_SUCCESS.
    void echo(const Remote_Packet& request);
    QList<QByteArray> runClient(const char* body);

    std::unique_ptr<Remote_Socket> server;
    int port = 0;
};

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

QList<QByteArray> tst_RemoteSocket::runClient(const char* body)
{
    ClientProcess client;
    if (!client.python(remoteClientScript(body), {QString::number(port)}) || !client.waitFinished())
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

void tst_RemoteSocket::wrongStartByteIsDropped()
{
    const QList<QByteArray> lines = runClient(R"PY(
s = conn()
s.sendall(b'\x20\x00\x00\x01\x00\x00')
silent(s, 0.5)
ask(s, 3, 0, 0)
s.sendall(pkt(4, 0, 0) + b'junk')   # junk after a packet goes, the packet is answered
show(reply(s))
silent(s, 1.5)                       # and no time-out follows the junk
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"SILENT", "REPLY 3 255 255 ", "REPLY 4 255 255 ", "SILENT"}));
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
    const QList<QByteArray> lines = runClient(R"PY(
s = conn()
s.sendall(pkt(1, 40, 0) + pkt(2, 0, 0) + pkt(3, 50, 0, b'abc')[:7])
time.sleep(0.2)
s.sendall(pkt(3, 50, 0, b'abc')[7:])
show(reply(s)); show(reply(s)); show(reply(s))
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"REPLY 1 255 255 ", "REPLY 2 255 255 ", "REPLY 3 255 255 616263"}));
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
