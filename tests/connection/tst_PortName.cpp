// Port names: what each name asks for, the names stored so far reading as they always did,
// the invalid ones refused with their code and reason, and the names written read back.
#include "TestRegistry.h"
#include "connection/PortName.h"

#include <QTest>

using Kind = PortName::Kind;

// Pins down how PortName::read sorts a name into a kind, host and port, and what it gives for a
// name it refuses. One table holds names that must be accepted, the other names that must fail
// with a given message. A name that matches no TCP form and isn't NULL counts as a serial device,
// so the near misses in the first table are valid serial names and not errors. The last test feeds
// the names built by the writing functions back into read.
class tst_PortName : public QObject {
    Q_OBJECT
private slots:
    void validNames_data();
    void validNames();
    void invalidNames_data();
    void invalidNames();
    void writtenNamesReadBack();
};

void tst_PortName::validNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // The kinds go through the table as int, which QTest can store and print as it is.
    const int client = int(Kind::TcpClient), server = int(Kind::TcpServer);
    QTest::newRow("client") << "TCP:192.168.1.20:23" << client << "192.168.1.20" << 23;
    QTest::newRow("client host") << "TCP:host:23" << client << "host" << 23;
    QTest::newRow("server") << "TCPSERVER:2000" << server << "" << 2000;
    QTest::newRow("server lower case") << "tcpserver:2000" << server << "" << 2000;
    QTest::newRow("client mixed case") << "tcp:host:80" << client << "host" << 80;
    // Blanks around the host and the port are dropped, but one before the type word, further down,
    // makes the whole name a serial one.
    QTest::newRow("blanks around host and port") << "TCP: host : 80" << client << "host" << 80;
    QTest::newRow("lowest and highest port") << "TCP:h:1" << client << "h" << 1;
    QTest::newRow("highest port") << "TCPSERVER:65535" << server << "" << 65535;
    // Leading zeros don't make the number octal: 0023 is 23, not 19.
    QTest::newRow("leading zeros") << "TCP:h:0023" << client << "h" << 23;
    QTest::newRow("host option-like (the client refuses it)") << "TCP:-x:23" << client << "-x" << 23;

    QTest::newRow("NULL") << "NULL" << int(Kind::Null) << "" << 0;
    QTest::newRow("null") << "null" << int(Kind::Null) << "" << 0;
    QTest::newRow("serial port") << "/dev/ttyUSB0" << int(Kind::Serial) << "" << 0;
    QTest::newRow("serial name with a blank") << "/dev/my port" << int(Kind::Serial) << "" << 0;
    // An empty name is valid and serial, so callers can't take valid() to mean that a port was
    // chosen.
    QTest::newRow("empty (no port chosen)") << "" << int(Kind::Serial) << "" << 0;
    // NULL must be the whole name, and TCP must be followed at once by its colon.
    QTest::newRow("NULL as a prefix") << "NULLX" << int(Kind::Serial) << "" << 0;
    QTest::newRow("TCP without its colon") << "TCPX:1:2" << int(Kind::Serial) << "" << 0;
    QTest::newRow("blank before the type word") << " TCP:host:80" << int(Kind::Serial) << "" << 0;
    QTest::newRow("other word") << "UDP:host:80" << int(Kind::Serial) << "" << 0;
}

void tst_PortName::validNames()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    const PortName::Reading r = PortName::read(name);
    // On failure this prints the reason read gave for refusing the name.
    QVERIFY2(r.valid(), qPrintable(r.problem));
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.host, host);
    QCOMPARE(r.port, port);
    QCOMPARE(r.error, 0);
    QCOMPARE(PortName::isTcp(name), r.isTcp());
}

void tst_PortName::invalidNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("problem");

    const int client = int(Kind::TcpClient), server = int(Kind::TcpServer);
    // The messages are compared whole, so a change of wording in PortName has to be made here too.
    const QString range = "The TCP port must be a whole number from 1 to 65535.";
    const QString form = "A TCP connection is named TCP:host:port, or TCPSERVER:port for a server.";
    const QString control = "The port name holds a control character.";
    QTest::newRow("negative port") << "TCP:127.0.0.1:-5" << client << range;
    QTest::newRow("negative server port") << "TCPSERVER:-23" << server << range;
    QTest::newRow("port 0") << "TCP:host:0" << client << range;
    QTest::newRow("port 65536") << "TCPSERVER:65536" << server << range;
    // Too large even for 64 bits: it must be refused, not wrapped into some port in range.
    QTest::newRow("huge port") << "TCP:host:99999999999999999999" << client << range;
    // Only plain digits count as a port, so 1e3 isn't taken as 1000, nor 80.9 or +80 as 80.
    QTest::newRow("exponent") << "TCPSERVER:1e3" << server << range;
    QTest::newRow("fraction") << "TCP:host:80.9" << client << range;
    QTest::newRow("plus sign") << "TCP:host:+80" << client << range;
    QTest::newRow("not a number") << "TCP:host:abc" << client << range;
    QTest::newRow("trailing text") << "TCP:host:23abc" << client << range;
    QTest::newRow("blank inside") << "TCP:host:2 3" << client << range;
    // The port field is there but empty, which is a range problem; without the second colon, as in
    // "TCP:host" below, the form itself is wrong.
    QTest::newRow("empty port") << "TCP:host:" << client << range;
    QTest::newRow("server alone") << "TCPSERVER:" << server << range;
    QTest::newRow("empty host") << "TCP::80" << client << "The TCP connection names no host.";
    QTest::newRow("blank host") << "TCP: :80" << client << "The TCP connection names no host.";
    QTest::newRow("client without port") << "TCP:host" << client << form;
    QTest::newRow("server with host") << "TCPSERVER:host:80" << server << form;
    QTest::newRow("four fields") << "TCP:host:80:1" << client << form;
    // Every colon parts fields, so this address splits into too many of them and the form is
    // refused.
    QTest::newRow("IPv6 literal") << "TCP:fe80::1:23" << client << form;
    // The length is passed because the NUL would otherwise end the string: 16 characters up to the
    // port, the NUL and 4 more make 21.
    QTest::newRow("NUL after the port") << QString::fromUtf8("TCP:127.0.0.1:23\0junk", 21) << client << control;
    QTest::newRow("NUL in the host") << QString::fromUtf8("TCP:127.0.0.1\0x:23", 18) << client << control;
    // A line end isn't trimmed like the blanks around a port; the control character is reported
    // instead.
    QTest::newRow("server, line end") << "TCPSERVER:23\n" << server << control;
    QTest::newRow("serial, NUL") << QString::fromUtf8("/dev/ttyS0\0junk", 15) << int(Kind::Serial) << control;
    QTest::newRow("serial, escape") << "/dev/tty\x1b[2J" << int(Kind::Serial) << control;
    QTest::newRow("serial, DEL") << "/dev/tty\x7f" << int(Kind::Serial) << control;
    // Built from a QChar because a lone 0x85 byte isn't valid UTF-8 and would not arrive as this
    // character.
    QTest::newRow("serial, C1 control") << QString("/dev/tty") + QChar(0x85) << int(Kind::Serial) << control;
    // With the NUL kept, the name is no longer exactly NULL, so its kind is Serial.
    QTest::newRow("NULL with a NUL") << QString::fromUtf8("NULL\0", 5) << int(Kind::Serial) << control;
}

void tst_PortName::invalidNames()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, problem);
    const PortName::Reading r = PortName::read(name);
    QVERIFY(!r.valid());
    // The kind is set even for a refused name, and the error code expected below depends on it.
    QCOMPARE(int(r.kind), kind);
    // The codes a script reads: the socket's "Invalid Port" for TCP names, the serial port's
    // "Invalid Options" for the others.
    QCOMPARE(r.error, r.isTcp() ? 107 : 102);
    QCOMPARE(r.problem, problem);
    // Nothing half read is handed out: "TCP:host:0" has a usable host, yet the host comes back
    // empty.
    QCOMPARE(r.host, QString());
    QCOMPARE(r.port, 0);
    // The static isTcp wants a valid name, so it says no even where r.isTcp() says yes, as for
    // "TCP:host:0".
    QVERIFY(!PortName::isTcp(name));
}

void tst_PortName::writtenNamesReadBack()
{
    // The writer drops the blanks around the host, so they never get into the name.
    QCOMPARE(PortName::tcpClient(QStringLiteral("  example.test "), 23), QString("TCP:example.test:23"));
    QCOMPARE(PortName::tcpServer(5000), QString("TCPSERVER:5000"));
    QCOMPARE(PortName::null(), QString("NULL"));
    const PortName::Reading client = PortName::read(PortName::tcpClient(QStringLiteral("example.test"), 23));
    QCOMPARE(int(client.kind), int(Kind::TcpClient));
    QCOMPARE(client.port, 23);
    QCOMPARE(int(PortName::read(PortName::tcpServer(5000)).kind), int(Kind::TcpServer));
    QCOMPARE(int(PortName::read(PortName::null()).kind), int(Kind::Null));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_PortName)
#include "tst_PortName.moc"
