// The owner of a TCP connection's other end on this machine: this process's own
// connections over IPv4, IPv6 and a dual-stack listener, a client run as another account,
// and a peer that has already closed its socket.
#include "ClientProcess.h"
#include "OtherUser.h"
#include "TestRegistry.h"
#include "platform/TcpPeerOwner.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <unistd.h>

class tst_TcpPeerOwner : public QObject {
    Q_OBJECT
private slots:
    void ownConnections_data();
    void ownConnections();
    void otherAccount();
    void closedPeerHasNoOwner();
};

namespace {

std::optional<uint> peerOwnerOf(const QTcpSocket& s)
{
    return tcpPeerOwner(s.localAddress(), s.localPort(), s.peerAddress(), s.peerPort());
}

// The server side of one connection from a client of this process.
struct OwnConnection {
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* accepted = nullptr;

    bool open(const QHostAddress& listenOn, const QHostAddress& connectTo)
    {
        if (!server.listen(listenOn))
            return false;
        client.connectToHost(connectTo, server.serverPort());
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections() && client.state() == QAbstractSocket::ConnectedState; }, 5000))
            return false;
        accepted = server.nextPendingConnection();
        return accepted;
    }
};

} // namespace

void tst_TcpPeerOwner::ownConnections_data()
{
    QTest::addColumn<QHostAddress>("listenOn");
    QTest::addColumn<QHostAddress>("connectTo");
    QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost) << QHostAddress(QHostAddress::LocalHost);
    QTest::newRow("IPv6") << QHostAddress(QHostAddress::LocalHostIPv6) << QHostAddress(QHostAddress::LocalHostIPv6);
    QTest::newRow("dual stack, IPv4 client") << QHostAddress(QHostAddress::Any) << QHostAddress(QHostAddress::LocalHost);
}

void tst_TcpPeerOwner::ownConnections()
{
    QFETCH(QHostAddress, listenOn);
    QFETCH(QHostAddress, connectTo);
    OwnConnection c;
    if (!c.open(listenOn, connectTo))
        QSKIP("no such loopback connection here");
    QCOMPARE(peerOwnerOf(*c.accepted), std::optional<uint>(::geteuid()));
    QCOMPARE(peerOwnerOf(c.client), std::optional<uint>(::geteuid()));
    // Ends that are not a connection's: nobody.
    QCOMPARE(tcpPeerOwner(c.accepted->localAddress(), c.accepted->localPort(), c.accepted->peerAddress(),
                          quint16(c.accepted->peerPort() ^ 1)),
             std::nullopt);
}

void tst_TcpPeerOwner::otherAccount()
{
    if (!OtherUser::available())
        QSKIP("only root can run a client as another account");
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ClientProcess client;
    QVERIFY(client.start(OtherUser::program(), OtherUser::pythonArguments(QStringLiteral(R"PY(
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=10)
s.recv(1)
)PY"),
                                                                           {QString::number(server.serverPort())})));
    QVERIFY(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 10000));
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    QCOMPARE(peerOwnerOf(*accepted), std::optional<uint>(OtherUser::kUid));
    accepted->write("x");
    accepted->flush();
    QVERIFY(client.waitFinished());
}

void tst_TcpPeerOwner::closedPeerHasNoOwner()
{
    OwnConnection c;
    QVERIFY(c.open(QHostAddress::LocalHost, QHostAddress::LocalHost));
    const QHostAddress local = c.accepted->localAddress(), peer = c.accepted->peerAddress();
    const quint16 localPort = c.accepted->localPort(), peerPort = c.accepted->peerPort();
    c.client.disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return c.accepted->state() == QAbstractSocket::UnconnectedState; }, 5000));
    QCOMPARE(tcpPeerOwner(local, localPort, peer, peerPort), std::nullopt);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TcpPeerOwner)
#include "tst_tcppeerowner.moc"
