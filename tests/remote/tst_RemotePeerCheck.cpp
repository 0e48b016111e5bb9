// Whether a client of the servers may drive the program: a live connection of this account
// may, one that ended while it waited to be taken may not (it no longer names its owner).
#include "TestRegistry.h"
#include "remote/RemotePeerCheck.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

class tst_RemotePeerCheck : public QObject {
    Q_OBJECT
private slots:
    void liveAndEndedConnections();
};

void tst_RemotePeerCheck::liveAndEndedConnections()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    const auto allowed = [&] {
        return remotePeerAllowed(accepted->localAddress(), accepted->localPort(), client.localAddress(), client.localPort());
    };
    QVERIFY(allowed());
    client.abort();
    QVERIFY(QTest::qWaitFor([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(!allowed());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_RemotePeerCheck)
#include "tst_RemotePeerCheck.moc"
