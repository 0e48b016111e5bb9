// TCP port names: which names give a record, and what the record holds.
#include "TestRegistry.h"
#include "connection/TCPconfig.h"

#include <QTest>

// Feeds port names to parseTCPconfig and compares the optional record it returns with the expected
// fields. The two table tests work in pairs: the _data slot lays out the rows and Qt Test runs the
// slot of the same name once per row. The last pair goes the other way round, building names with
// tcpClientPortName and tcpServerPortName and parsing them back, so writer and reader cannot drift
// apart unnoticed.
class tst_TCPconfig : public QObject {
    Q_OBJECT
private slots:
    void newRecordIsEmpty();
    void parse_data();
    void parse();
    void writtenNamesReadBack_data();
    void writtenNamesReadBack();
};

void tst_TCPconfig::newRecordIsEmpty()
{
    const TCPconfig c;
    QCOMPARE(c.Address(), QString());
    QCOMPARE(c.Port(), 0);
    QCOMPARE(c.isServer(), false);
}

void tst_TCPconfig::parse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("port");
    QTest::addColumn<bool>("server");

    // In the accepted rows the type word matches in either case, and a bad port does not make the
    // name invalid: it turns into a number, with 0 when nothing can be read.
    QTest::newRow("client") << "TCP:192.168.1.20:23" << true << "192.168.1.20" << 23LL << false;
    QTest::newRow("client host") << "TCP:host:23" << true << "host" << 23LL << false;
    QTest::newRow("server") << "TCPSERVER:2000" << true << "" << 2000LL << true;
    QTest::newRow("server lower case") << "tcpserver:2000" << true << "" << 2000LL << true;
    QTest::newRow("client mixed case") << "tcp:host:80" << true << "host" << 80LL << false;
    QTest::newRow("server mixed case") << "TcpServer:80" << true << "" << 80LL << true;
    QTest::newRow("blanks around host and port") << "TCP: host : 80" << true << "host" << 80LL << false;
    QTest::newRow("negative port") << "TCP:host:-80" << true << "host" << 80LL << false;
    QTest::newRow("fraction dropped") << "TCP:host:80.9" << true << "host" << 80LL << false;
    // Sign and fraction both go: -23.5 becomes 23.
    QTest::newRow("negative fraction") << "TCPSERVER:-23.5" << true << "" << 23LL << true;
    QTest::newRow("empty port") << "TCP:host:" << true << "host" << 0LL << false;
    QTest::newRow("server alone") << "TCPSERVER:" << true << "" << 0LL << true;
    QTest::newRow("port not a number") << "TCP:host:abc" << true << "host" << 0LL << false;
    QTest::newRow("trailing text after port") << "TCP:host:23abc" << true << "host" << 23LL << false;
    QTest::newRow("empty host") << "TCP::80" << true << "" << 80LL << false;
    QTest::newRow("both empty") << "TCP::" << true << "" << 0LL << false;
    QTest::newRow("port above range kept") << "TCP:host:70000" << true << "host" << 70000LL << false;
    // 1e300 does not fit a qint64, so the port stops at the largest value instead of wrapping
    // round.
    QTest::newRow("huge port saturates") << "TCPSERVER:1e300" << true << "" << std::numeric_limits<qint64>::max() << true;

    // From here on no record is made. The type word fixes the number of fields: TCP takes three,
    // TCPSERVER two, so the extra colons of an IPv6 literal already rule it out.
    QTest::newRow("client without port") << "TCP:host" << false << "" << 0LL << false;
    QTest::newRow("client word, two fields") << "TCP:8080" << false << "" << 0LL << false;
    QTest::newRow("server with host") << "TCPSERVER:host:80" << false << "" << 0LL << false;
    QTest::newRow("four fields") << "TCP:host:80:1" << false << "" << 0LL << false;
    QTest::newRow("IPv6 literal") << "TCP:fe80::1:23" << false << "" << 0LL << false;
    QTest::newRow("blank before type word") << " TCP:host:80" << false << "" << 0LL << false;
    QTest::newRow("other word") << "UDP:host:80" << false << "" << 0LL << false;
    QTest::newRow("empty") << "" << false << "" << 0LL << false;
    QTest::newRow("serial port") << "/dev/ttyUSB0" << false << "" << 0LL << false;
    QTest::newRow("NULL") << "NULL" << false << "" << 0LL << false;
}

void tst_TCPconfig::parse()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    const std::optional<TCPconfig> c = parseTCPconfig(name);
    QCOMPARE(c.has_value(), valid);
    // A rejected name leaves the optional empty, and reading through it would be undefined
    // behaviour.
    if (!valid)
        return;
    QFETCH(QString, address);
    QFETCH(qint64, port);
    QFETCH(bool, server);
    QCOMPARE(c->Address(), address);
    QCOMPARE(c->Port(), port);
    QCOMPARE(c->isServer(), server);
}

void tst_TCPconfig::writtenNamesReadBack_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("server");
    // The blanks around the host are trimmed by the writer, before any parsing.
    QTest::newRow("client") << tcpClientPortName(QStringLiteral("  example.test "), 23) << "TCP:example.test:23" << false;
    QTest::newRow("server") << tcpServerPortName(5000) << "TCPSERVER:5000" << true;
}

void tst_TCPconfig::writtenNamesReadBack()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    QFETCH(bool, server);
    QCOMPARE(written, expected);
    const auto c = parseTCPconfig(written);
    QVERIFY(c);
    QCOMPARE(c->isServer(), server);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output is included below it; without that
// the meta-object code would be missing at link time.
QUILLMAR_TEST_GUILESS_MAIN(tst_TCPconfig)
#include "tst_TCPconfig.moc"
