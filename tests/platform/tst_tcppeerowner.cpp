// The owner of a TCP connection's other end on this machine, asked of the kernel and read
// from the tables alike: this process's own connections over IPv4, IPv6, a dual-stack
// listener and an IPv6 socket on an IPv4 address, a client run as another account, and a
// peer that has already closed its socket.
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
    void otherAccount_data();
    void otherAccount();
    void closedPeerHasNoOwner_data();
    void closedPeerHasNoOwner();
};

namespace {

// Each way of looking the owner up, and the one the servers use.
void addLookupColumn()
{
    QTest::addColumn<int>("lookup");  // -1: tcpPeerOwner's own choice
}

std::optional<uint> ownerOf(int lookup, const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                            quint16 peerPort)
{
    if (lookup < 0)
        return tcpPeerOwner(local, localPort, peer, peerPort);
    return tcpPeerOwner(TcpPeerLookup(lookup), local, localPort, peer, peerPort);
}

std::optional<uint> peerOwnerOf(int lookup, const QTcpSocket& s)
{
    return ownerOf(lookup, s.localAddress(), s.localPort(), s.peerAddress(), s.peerPort());
}

const char* lookupName(int lookup)
{
    return lookup < 0 ? "chosen" : lookup == int(TcpPeerLookup::Kernel) ? "kernel" : "tables";
}

constexpr int kLookups[] = {-1, int(TcpPeerLookup::Kernel), int(TcpPeerLookup::Tables)};

// The kernel's rows need a kernel that answers; the chosen way then is the kernel's.
bool lookupUsable(int lookup)
{
    return lookup != int(TcpPeerLookup::Kernel) || tcpPeerKernelAnswers();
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
    addLookupColumn();
    QTest::addColumn<QHostAddress>("listenOn");
    QTest::addColumn<QHostAddress>("connectTo");
    const QHostAddress v4(QHostAddress::LocalHost), v6(QHostAddress::LocalHostIPv6), any(QHostAddress::Any);
    for (const int lookup : kLookups) {
        QTest::addRow("%s, IPv4", lookupName(lookup)) << lookup << v4 << v4;
        QTest::addRow("%s, IPv6", lookupName(lookup)) << lookup << v6 << v6;
        QTest::addRow("%s, dual stack, IPv4 client", lookupName(lookup)) << lookup << any << v4;
        QTest::addRow("%s, IPv6 client on an IPv4 address", lookupName(lookup))
            << lookup << v4 << QHostAddress(QStringLiteral("::ffff:127.0.0.1"));
    }
}

void tst_TcpPeerOwner::ownConnections()
{
    QFETCH(int, lookup);
    QFETCH(QHostAddress, listenOn);
    QFETCH(QHostAddress, connectTo);
    if (!lookupUsable(lookup))
        QSKIP("the kernel does not answer socket lookups here");
    OwnConnection c;
    if (!c.open(listenOn, connectTo))
        QSKIP("no such loopback connection here");
    QCOMPARE(peerOwnerOf(lookup, *c.accepted), std::optional<uint>(::geteuid()));
    QCOMPARE(peerOwnerOf(lookup, c.client), std::optional<uint>(::geteuid()));
    // Ends that are not a connection's: nobody, not even the listening socket they reach.
    const QTcpSocket& a = *c.accepted;
    QCOMPARE(ownerOf(lookup, a.localAddress(), a.localPort(), a.peerAddress(), quint16(a.peerPort() ^ 1)), std::nullopt);
    QCOMPARE(ownerOf(lookup, a.peerAddress(), quint16(a.peerPort() ^ 1), a.localAddress(), a.localPort()), std::nullopt);
}

void tst_TcpPeerOwner::otherAccount_data()
{
    addLookupColumn();
    for (const int lookup : kLookups)
        QTest::addRow("%s", lookupName(lookup)) << lookup;
}

void tst_TcpPeerOwner::otherAccount()
{
    QFETCH(int, lookup);
    SKIP_UNLESS_OTHER_USER();
    if (!lookupUsable(lookup))
        QSKIP("the kernel does not answer socket lookups here");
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
    QCOMPARE(peerOwnerOf(lookup, *accepted), std::optional<uint>(OtherUser::kUid));
    accepted->write("x");
    accepted->flush();
    QVERIFY(client.waitFinished());
}

void tst_TcpPeerOwner::closedPeerHasNoOwner_data()
{
    otherAccount_data();
}

void tst_TcpPeerOwner::closedPeerHasNoOwner()
{
    QFETCH(int, lookup);
    if (!lookupUsable(lookup))
        QSKIP("the kernel does not answer socket lookups here");
    OwnConnection c;
    QVERIFY(c.open(QHostAddress::LocalHost, QHostAddress::LocalHost));
    const QHostAddress local = c.accepted->localAddress(), peer = c.accepted->peerAddress();
    const quint16 localPort = c.accepted->localPort(), peerPort = c.accepted->peerPort();
    c.client.disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return c.accepted->state() == QAbstractSocket::UnconnectedState; }, 5000));
    QCOMPARE(ownerOf(lookup, local, localPort, peer, peerPort), std::nullopt);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TcpPeerOwner)
#include "tst_tcppeerowner.moc"
