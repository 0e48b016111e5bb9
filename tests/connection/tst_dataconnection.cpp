// DataConnection over its four transports with real peers: a socat pty pair, TCP on
// 127.0.0.1 (client and server) and the NULL device; the fake serial port covers what a
// pty lacks (modem lines, break, settings codes).
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "SilentPort.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "connection/DataConnection.h"
#include "connection/PortName.h"
#include "connection/transport/TcpClientTransport.h"
#include "connection/transport/Transport.h"
#include "connection/transport/IOException.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Runs a DataConnection against a live or faked far end and checks what a caller can observe:
// bytes, state flags, signals and error codes. A serial open reports failure by throwing from
// Connect, while a TCP client connect ends with ConnectFinished and leaves its result in the
// transport's isOpen and lastErrorCode, so those tests need a running event loop. Signal spies are
// created before the action they watch. The client tests share one fake command runner that
// answers for ping, and init resets the shared state between tests. Small static helpers set the
// endpoint, wait for an outcome and drain queued events.
class tst_DataConnection : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row. Tests look at the first
    // recorded command or expect the answered count to be exactly 1, so state left over from an
    // earlier row would break them.
    void init() { TestSeams::reset(); }

    void portNamesPickTheirTransport_data();
    void portNamesPickTheirTransport();

    void serialPassesBytesBothWaysAtTheSetRate();
    void serialOpenFailuresCarryTheirCode_data();
    void serialOpenFailuresCarryTheirCode();
    void serialLostDeviceRaisesError();
    void serialFlowControlReachesTheDriver_data();
    void serialFlowControlReachesTheDriver();

    void tcpClientPassesBytesAndReportsThePeerLeaving();
    void tcpClientRefused();
    void tcpClientTimesOutOnASilentPort();
    void tcpClientRefusesBadEndpoints_data();
    void tcpClientRefusesBadEndpoints();
    void tcpClientSkipsConnectWhenPingLosesAll();
    void tcpClientConnectEndsEarlyOnCloseOrDestruction_data();
    void tcpClientConnectEndsEarlyOnCloseOrDestruction();
    void tcpClientWaitsForASlowListener();
    void pingVerdict_data();
    void pingVerdict();

    void tcpServerTakesOneClientAndListensAgain();
    void tcpServerPortInUse();
    void pollRepeatsDataReceivedOnlyForUnreadBytes();

    void nullDeviceDoesNothing();
    void serialSettingsAndLinesThroughFake();
};

// ---- the transport a port name picks ----

void tst_DataConnection::portNamesPickTheirTransport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("usable");
    // What the transport answers: device, modem lines and baud rate, sends, queues writes,
    // opens in the background, bits per second at 9600 baud.
    QTest::addColumn<QString>("answers");
    // Seven space-separated fields in a fixed order, with a dash for "no"; the test function
    // builds its string in the same order. The last field is printed by QString::number for a
    // floating-point value, which keeps six significant digits: 9600 stays "9600" and a thousand
    // million becomes "1e+09".
    const QString serial = "device lines rate sends - - 9600";
    const QString client = "- - - sends queues background 1e+09";
    const QString server = "- - - sends queues - 1e+09";
    QTest::newRow("device path") << "/dev/ttyUSB0" << "Serial Port" << true << serial;
    QTest::newRow("no name") << "" << "Serial Port" << true << serial;
    QTest::newRow("NULL as a prefix") << "NULLX" << "Serial Port" << true << serial;
    QTest::newRow("TCP without a colon") << "TCPX:1:2" << "Serial Port" << true << serial;
    QTest::newRow("TCP client") << "TCP:127.0.0.1:23" << "TCP Connection" << true << client;
    QTest::newRow("TCP client, lower case") << "tcp:host:1" << "TCP Connection" << true << client;
    // A name with a bad endpoint still selects its transport: usePortName returns false, yet title
    // and answers are those of a TCP client.
    QTest::newRow("TCP client without a port") << "TCP:host" << "TCP Connection" << false << client;
    QTest::newRow("TCP server") << "TCPSERVER:5000" << "TCP Connection" << true << server;
    QTest::newRow("TCP server, lower case") << "tcpserver:1" << "TCP Connection" << true << server;
    QTest::newRow("TCP server with a host") << "TCPSERVER:h:1" << "TCP Connection" << false << server;
    QTest::newRow("TCP client, negative port") << "TCP:127.0.0.1:-5" << "TCP Connection" << false << client;
    QTest::newRow("TCP server, port 0") << "TCPSERVER:0" << "TCP Connection" << false << server;
    // The path is 10 characters, then the NUL and the x, hence 12. Without the explicit length the
    // conversion would stop at the NUL and the row would test plain /dev/ttyS0.
    QTest::newRow("device path with a NUL") << QString::fromUtf8("/dev/ttyS0\0x", 12) << "Serial Port" << false << serial;
    QTest::newRow("NULL") << "NULL" << "NULL Device" << true << "- - - - - - 0";
    QTest::newRow("null") << "null" << "NULL Device" << true << "- - - - - - 0";
}

void tst_DataConnection::portNamesPickTheirTransport()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(bool, usable);
    QFETCH(QString, answers);
    DataConnection c;
    QCOMPARE(c.transport().title(), QString("Serial Port"));  // until a name says otherwise
    QCOMPARE(c.usePortName(name), usable);
    const Transport& t = c.transport();
    QCOMPARE(t.title(), title);
    const QStringList said = {t.isDevice() ? "device" : "-", t.hasModemLines() ? "lines" : "-",
                              t.hasBaudRate() ? "rate" : "-", t.sends() ? "sends" : "-",
                              t.queuesWrites() ? "queues" : "-", t.opensInBackground() ? "background" : "-",
                              QString::number(t.bitsPerSecond(9600))};
    QCOMPARE(said.join(' '), answers);
    // Both conditions matter: the path with a NUL picks the serial transport but is not usable, so
    // namesDevice must be false, while the empty name is usable and serial, so it must be true.
    QCOMPARE(DataConnection::namesDevice(name), t.isDevice() && usable);  // an invalid name is not looked for

    // The quick menu's choices, whatever the name said.
    c.useSerialPort();
    QCOMPARE(c.transport().title(), QString("Serial Port"));
    c.useTcpConnection();
    // Client and server share the title "TCP Connection"; opening in the background is what tells
    // them apart, so this shows that the client was picked.
    QVERIFY(c.transport().opensInBackground());
}

// ---- serial on a pty pair ----

void tst_DataConnection::serialPassesBytesBothWaysAtTheSetRate()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    DataConnection a;
    a.Device = pair.pathA();
    a.Settings.baud = 57600;
    a.Connect();
    QVERIFY(a.IsSerialOpen());

    // A separate process asks the driver for the rate, so the check does not rest on what the
    // connection says about itself.
    QProcess stty;
    stty.start(QStringLiteral("stty"), {QStringLiteral("-F"), pair.pathA()});
    QVERIFY(stty.waitForFinished(5000));
    QVERIFY2(stty.readAllStandardOutput().contains("speed 57600 baud"), "rate not in force");

    // This end keeps its default settings. A pty passes bytes whatever rate either side has set,
    // so the two need not match.
    DataConnection b;
    b.Device = pair.pathB();
    b.Connect();
    QSignalSpy arrived(&b, &DataConnection::DataReceived);
    a.Write("hello\r\n");
    // Told first: bytes read before the signal's turn are no longer news, and it is not raised.
    QVERIFY(QTest::qWaitFor([&] { return arrived.count() > 0; }, 5000));
    // A read may return part of the text, so the pieces are added up until all 7 bytes are there.
    // Carriage return and line feed must both arrive unchanged, which they would not if the
    // terminal layer translated line ends.
    QByteArray got;
    QVERIFY(QTest::qWaitFor([&] { got += b.ReadAll(); return got.size() >= 7; }, 5000));
    QCOMPARE(got, QByteArray("hello\r\n"));

    // NUL, 0xff, a space and "back" make 7 bytes. The length is given because the NUL would
    // otherwise end the array at once, and the space stops the hex escape from taking in the "b"
    // that follows.
    b.Write(QByteArray("\x00\xff back", 7));
    got.clear();
    QVERIFY(QTest::qWaitFor([&] { got += a.ReadAll(); return got.size() >= 7; }, 5000));
    QCOMPARE(got, QByteArray("\x00\xff back", 7));

    // A pty has no modem lines: reading them is quiet and false.
    QSignalSpy errors(&a, &DataConnection::Error);
    QVERIFY(!a.ClearToSend());
    a.setRequestToSend(false);
    a.SetBreak();
    a.ClearBreak();
    QCOMPARE(errors.count(), 0);
    a.Close();
    QVERIFY(!a.IsSerialOpen());
}

void tst_DataConnection::serialOpenFailuresCarryTheirCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("missing device") << "missing" << 101;
    QTest::newRow("not a device") << "file" << 25;
    QTest::newRow("opened by another") << "busy" << 100;
    QTest::newRow("1.5 stop bits") << "stop bits" << 102;  // Linux has none; never one instead
}

void tst_DataConnection::serialOpenFailuresCarryTheirCode()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    PtyPair pair;
    QTemporaryFile file;
    // QTemporaryFile has no name until it is opened, and the "file" case needs the path of
    // something that exists.
    QVERIFY(file.open());
    // Declared outside the branches so that it still holds the port when c tries to open it;
    // inside the else block it would be destroyed first.
    DataConnection holder;
    DataConnection c;
    if (kind == "missing") {
        c.Device = pair.pathA() + "-none";
    } else if (kind == "file") {
        c.Device = file.fileName();
    } else if (kind == "stop bits") {
        c.Device = pair.pathA();
        // The value 1 selects one and a half stop bits here, not one.
        c.Settings.stopBits = 1;
    } else {
        holder.Device = pair.pathA();
        holder.Connect();
        c.Device = pair.pathA();
    }
    // Serial opening fails by exception. If nothing is thrown, QFAIL records the failure and
    // leaves the function.
    try {
        c.Connect();
        QFAIL("opened");
    } catch (const IOException& e) {
        QCOMPARE(e.ErrorNumber, code);
        QVERIFY(!e.Message.isEmpty());
    }
    QVERIFY(!c.IsSerialOpen());
}

void tst_DataConnection::serialFlowControlReachesTheDriver_data()
{
    QTest::addColumn<bool>("cts");
    QTest::addColumn<bool>("xon");
    QTest::newRow("none") << false << false;
    QTest::newRow("CTS") << true << false;
    QTest::newRow("XON") << false << true;
    QTest::newRow("CTS and XON") << true << true;  // both, not RTS/CTS alone
}

void tst_DataConnection::serialFlowControlReachesTheDriver()
{
    QFETCH(bool, cts);
    QFETCH(bool, xon);
    PtyPair pair;
    QVERIFY(pair.isValid());
    DataConnection c;
    c.Device = pair.pathA();
    c.Settings.flowCTS = cts;
    c.Settings.flowXON = xon;
    c.Connect();
    QVERIFY(c.IsSerialOpen());
    // The terminal's settings as the driver holds them, read through a second descriptor.
    const int fd = ::open(QFile::encodeName(pair.pathA()).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK keeps
    // the open from waiting for a carrier. Descriptor 0 would be valid too, hence the comparison
    // with zero.
    QVERIFY(fd >= 0);
    termios tio {};
    // The result is kept and compared after the close, because a failing QCOMPARE returns at once
    // and would leave the descriptor open.
    const int got = ::tcgetattr(fd, &tio);
    ::close(fd);
    QCOMPARE(got, 0);
    QCOMPARE((tio.c_cflag & CRTSCTS) != 0, cts);
    // The single XON setting covers both directions: IXON lets received stop characters pause our
    // output, and IXOFF sends them to pause the other side.
    QCOMPARE((tio.c_iflag & IXON) != 0, xon);
    QCOMPARE((tio.c_iflag & IXOFF) != 0, xon);
}

void tst_DataConnection::serialLostDeviceRaisesError()
{
    PtyPair pair;
    DataConnection a;
    a.Device = pair.pathA();
    a.Connect();
    QSignalSpy errors(&a, &DataConnection::Error);
    pair.stop();
    // wait counts signals raised after it is called, so this passes when the loss is noticed from
    // the event loop, not inside stop.
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().toInt(), 22);
}

// ---- TCP client ----

static void aimAt(DataConnection& c, const QString& host, int port, bool server = false)
{
    // The host is ignored for a server. A failing QVERIFY in this helper marks the test as failed
    // but returns only from the helper, so the caller's next lines still run.
    QVERIFY(c.usePortName(server ? PortName::tcpServer(port) : PortName::tcpClient(host, port)));
}

// Starts a client connect and waits for its outcome, which comes from the event loop.
static bool connectClient(DataConnection& c, int timeoutMs = 10000)
{
    // The spy has to exist before Connect, since an outcome known at once can be signalled before
    // the call returns. That is also why the size is looked at before waiting: wait would miss a
    // signal already raised.
    QSignalSpy finished(&c, &DataConnection::ConnectFinished);
    c.Connect();
    const bool ended = finished.size() == 1 || finished.wait(timeoutMs);
    // True means that the attempt ended exactly once, not that it succeeded. A refused connection
    // returns true as well, so callers check isOpen afterwards.
    return ended && finished.size() == 1 && !c.IsConnecting();
}

// Runs the event loop until everything already queued for the next round has run.
static bool drainQueuedEvents()
{
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    return QTest::qWaitFor([&] { return reached; }, 5000);
}

void tst_DataConnection::tcpClientPassesBytesAndReportsThePeerLeaving()
{
    auto peer = TcpPeer::listen();
    QVERIFY(peer);
    DataConnection c;
    QSignalSpy connected(&c, &DataConnection::Connected);
    aimAt(c, "127.0.0.1", peer->port());
    QVERIFY(connectClient(c));
    QVERIFY(c.transport().isOpen());
    QCOMPARE(c.transport().lastErrorCode(), 0);
    QVERIFY(c.transport().acceptedPeer().isEmpty());  // only a server shows its peer
    QCOMPARE(connected.count(), 1);
    // The system completes a TCP handshake before the listening program takes the connection, so
    // the client can be open while the peer has nothing to read from yet.
    QVERIFY(peer->waitForConnection());

    c.Write("ping?");
    QVERIFY(peer->waitForBytes(5));
    QCOMPARE(peer->take(), QByteArray("ping?"));
    QSignalSpy arrived(&c, &DataConnection::DataReceived);
    peer->send("pong!");
    QVERIFY(arrived.wait(5000));
    // LookAhead leaves the bytes in place: 5 are still available after it. Read(2) then removes
    // "po", ReadAll takes the remaining "ng!" and the buffer is empty.
    QCOMPARE(c.LookAhead(), QByteArray("pong!"));
    QCOMPARE(c.RXBytesAvailable(), 5);
    QCOMPARE(c.Read(2), QByteArray("po"));
    QCOMPARE(c.ReadAll(), QByteArray("ng!"));
    QVERIFY(c.EndOfFile());

    QSignalSpy errors(&c, &DataConnection::Error);
    peer->closeConnection();
    QVERIFY(errors.wait(5000));
    // The serial tests expect the same 102 for an unsupported stop bit setting, so a code can be
    // interpreted only together with the transport that gave it.
    QCOMPARE(errors.first().first().toInt(), 102);
    QVERIFY(!c.transport().isOpen());
}

void tst_DataConnection::tcpClientRefused()
{
    DataConnection c;
    aimAt(c, "127.0.0.1", freeLocalPort());
    QVERIFY(connectClient(c));
    QVERIFY(!c.transport().isOpen());
    // A refusal leaves a nonzero code, unlike a time-out or a lost ping, which both leave 0.
    QCOMPARE(c.transport().lastErrorCode(), 22);
}

void tst_DataConnection::tcpClientTimesOutOnASilentPort()
{
    SilentPort silent;
    QVERIFY(silent.isValid());
    DataConnection c;
    aimAt(c, "127.0.0.1", silent.port());
    // The unit is seconds: the attempt has to end within the 3000 ms checked below.
    c.ConnectionTimeout = 1;
    // Connect returns at once; other work goes on during the wait.
    bool ticked = false;
    QTimer::singleShot(100, &c, [&] { ticked = true; });
    QSignalSpy finished(&c, &DataConnection::ConnectFinished);
    QElapsedTimer t;
    t.start();
    c.Connect();
    QVERIFY(c.IsConnecting());
    QVERIFY(!ticked);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!c.IsConnecting());
    QVERIFY(!c.transport().isOpen());
    // A time-out leaves the code at 0, the same as a successful connect, so only isOpen separates
    // the two.
    QCOMPARE(c.transport().lastErrorCode(), 0);
    QVERIFY(ticked);
    QVERIFY2(t.elapsed() < 3000, "connect outlived its time-out");
}

void tst_DataConnection::tcpClientRefusesBadEndpoints_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("code");
    QTest::newRow("port 0") << "127.0.0.1" << 0 << 107;
    QTest::newRow("port 70000") << "127.0.0.1" << 70000 << 107;
    // The host is the last argument of the ping command line, where a leading dash would be taken
    // for an option.
    QTest::newRow("host is an option") << "-x" << 23 << 103;
    QTest::newRow("no host") << "" << 23 << 103;
}

void tst_DataConnection::tcpClientRefusesBadEndpoints()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, code);
    // No port name reads as these (PortName refuses them first): the transport's own guard.
    TcpClientTransport c;
    c.setHost(host);
    c.setPort(port);
    QSignalSpy finished(&c, &Transport::connectFinished);
    c.open();
    QCOMPARE(finished.size(), 1);  // told before open returns
    QVERIFY(!c.isConnecting());
    QVERIFY(!c.isOpen());
    QCOMPARE(c.lastErrorCode(), code);
    QVERIFY(TestSeams::commandRunner()->commands.isEmpty());  // ping never ran
}

void tst_DataConnection::tcpClientSkipsConnectWhenPingLosesAll()
{
    // The listener is real and would accept, so nothing but the ping's verdict can keep this
    // connection from opening.
    auto peer = TcpPeer::listen();
    CommandResult lost;
    lost.started = true;
    lost.exitCode = 1;
    // Capitals and the decimal in "100.0%" vary the usual wording, so the verdict must not depend
    // on exact spelling.
    lost.output = "--- 127.0.0.1 PING STATISTICS ---\n1 packets transmitted, 0 received, 100.0% packet loss\n";
    TestSeams::commandRunner()->results.push_back(lost);
    DataConnection c;
    aimAt(c, "127.0.0.1", peer->port());
    c.ConnectionTimeout = 2;
    QVERIFY(connectClient(c));
    QVERIFY(!c.transport().isOpen());
    QCOMPARE(c.transport().lastErrorCode(), 0);
    // The time-out of 2 seconds is handed to ping as "-W 2". If no command was recorded, value(0)
    // yields an empty list and the comparison fails instead of crashing.
    QCOMPARE(TestSeams::commandRunner()->commands.value(0),
             QStringList({"ping", "-c", "1", "-W", "2", "127.0.0.1"}));
    // A connection that was opened and dropped again would also leave isOpen false, so the
    // listener's side is checked as well.
    QVERIFY(peer->markerIsTheFirstClient());
}

void tst_DataConnection::tcpClientConnectEndsEarlyOnCloseOrDestruction_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("closed during the ping") << "close in ping";
    QTest::newRow("closed") << "close";
    QTest::newRow("connect again") << "again";
    QTest::newRow("destroyed") << "destroy";
}

void tst_DataConnection::tcpClientConnectEndsEarlyOnCloseOrDestruction()
{
    QFETCH(QString, how);
    SilentPort silent;
    QVERIFY(silent.isValid());
    // Allocated on the heap so that the "destroy" row can delete it in the middle of a connect.
    // The other rows delete it on their way out.
    auto* c = new DataConnection;
    aimAt(*c, "127.0.0.1", silent.port());
    // Far longer than the waits below, so a connect that ends during the test cannot have ended by
    // timing out.
    c->ConnectionTimeout = 30;
    QSignalSpy finished(c, &DataConnection::ConnectFinished);
    QSignalSpy errors(c, &DataConnection::Error);
    if (how == "close in ping") {
        // The ping still runs when the connect is closed; it must not connect afterwards.
        auto peer = TcpPeer::listen();
        // Aimed at a port that does accept, since a late connect to the silent one would go
        // unnoticed.
        aimAt(*c, "127.0.0.1", peer->port());
        TestSeams::commandRunner()->delayMs = 200;
        c->Connect();
        QVERIFY(c->IsConnecting());
        c->Close();
        QVERIFY(!c->IsConnecting());
        // The fake ping must have answered before the queue is drained. Draining earlier would
        // prove nothing, because the connect would not yet have had its cue to go on.
        QVERIFY(QTest::qWaitFor([] { return *TestSeams::commandRunner()->answered == 1; }, 5000));
        QVERIFY(drainQueuedEvents());  // the abandoned connect wakes and stands down
        QVERIFY(peer->markerIsTheFirstClient());
        QCOMPARE(finished.size(), 0);
        delete c;
        return;
    }
    c->Connect();
    QVERIFY(c->IsConnecting());
    if (how == "destroy") {
        delete c;
        QVERIFY(drainQueuedEvents());  // the abandoned connect wakes and stands down
        return;
    }
    if (how == "close") {
        c->Close();
        QVERIFY(!c->IsConnecting());
        QVERIFY(drainQueuedEvents());
        // Close ends a pending connect without ConnectFinished or Error, so code waiting for
        // either must not count on it after closing.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(errors.size(), 0);
    } else {
        // A second connect replaces the first, which ends quietly; only the second is told.
        auto peer = TcpPeer::listen();
        aimAt(*c, "127.0.0.1", peer->port());
        QVERIFY(connectClient(*c));
        QVERIFY(c->transport().isOpen());
        QVERIFY(drainQueuedEvents());
        // This spy has been watching since before the first Connect, while the one inside
        // connectClient saw only the second. A count of 1 therefore shows that the replaced
        // attempt raised nothing.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(errors.size(), 0);
    }
    delete c;
}

void tst_DataConnection::tcpClientWaitsForASlowListener()
{
    // The listener takes the connection only once the test lets it in, after the client's
    // first attempt went unanswered: the connect waits with the event loop running.
    SilentPort slow;
    QVERIFY(slow.isValid());
    DataConnection c;
    aimAt(c, "127.0.0.1", slow.port());
    c.ConnectionTimeout = 10;
    QSignalSpy finished(&c, &DataConnection::ConnectFinished);
    c.Connect();
    // Declared before the timer whose handler changes it, so the timer is destroyed first and
    // cannot fire into a dead variable.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // Five ticks of 20 ms keep the attempt pending for about 100 ms, and they can be counted only
    // if the event loop is running.
    QVERIFY(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    QVERIFY(c.IsConnecting());
    QVERIFY(slow.acceptWaiting());
    // Once there is room, the connection may have to wait for TCP's next retry, whose spacing
    // grows, so the wait is as long as the connect's own time-out.
    QVERIFY(finished.wait(10000));
    QVERIFY(c.transport().isOpen());
    QCOMPARE(c.transport().lastErrorCode(), 0);
}

void tst_DataConnection::pingVerdict_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("verdict");
    // The verdict has three values: 1 for an answer, 0 for total loss and -1 when the output holds
    // no statistics to judge by.
    QTest::newRow("not installed") << QByteArray() << -1;
    QTest::newRow("no statistics") << QByteArray("ping: unknown host") << -1;
    // "100% packet loss" ends in "0% packet loss", so a plain search for the latter would confuse
    // this row with the next.
    QTest::newRow("answered") << QByteArray("--- h ping statistics ---\n1 packets transmitted, 1 received, 0% packet loss") << 1;
    QTest::newRow("all lost") << QByteArray("--- h ping statistics ---\n1 packets transmitted, 0 received, 100% packet loss") << 0;
    QTest::newRow("all lost, decimal") << QByteArray("--- h Ping Statistics ---\n100.0% packet loss") << 0;
}

void tst_DataConnection::pingVerdict()
{
    QFETCH(QByteArray, output);
    QFETCH(int, verdict);
    QCOMPARE(DataConnection::PingVerdict(output), verdict);
}

// ---- TCP server ----

void tst_DataConnection::tcpServerTakesOneClientAndListensAgain()
{
    const quint16 port = freeLocalPort();
    DataConnection s;
    aimAt(s, "", port, true);
    QSignalSpy connected(&s, &DataConnection::Connected);
    s.Connect();
    // A server's Connect returns while it is still listening: awaitingPeer is true and isOpen
    // false. The two swap when a client is accepted.
    QVERIFY(s.transport().awaitingPeer());
    QVERIFY(!s.transport().isOpen());
    QVERIFY(s.transport().acceptedPeer().isEmpty());

    auto client = TcpPeer::connectTo(port);
    QVERIFY(connected.wait(5000));
    QVERIFY(s.transport().isOpen());
    QVERIFY(!s.transport().awaitingPeer());
    QCOMPARE(s.transport().acceptedPeer(), QString("127.0.0.1"));

    auto second = TcpPeer::connectTo(port);  // one client at a time
    QVERIFY(second->waitForClosed());  // refused, or taken and dropped

    // Traffic in both directions after the second client was turned away shows that the first
    // connection was not disturbed.
    QSignalSpy arrived(&s, &DataConnection::DataReceived);
    client->send("in");
    QVERIFY(arrived.wait(5000));
    QCOMPARE(s.ReadAll(), QByteArray("in"));
    s.Write("out");
    QVERIFY(client->waitForBytes(3));

    QSignalSpy errors(&s, &DataConnection::Error);
    client->closeConnection();
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().toInt(), 102);
    s.Connect();  // what error processing does for a server
    // The same object listens again on the same port without being given its name a second time.
    QVERIFY(s.transport().awaitingPeer());
    auto again = TcpPeer::connectTo(port);
    // The Connected signal from the first client does not satisfy this wait, which needs a new
    // one.
    QVERIFY(connected.wait(5000));

    s.Close();
    QVERIFY(!s.transport().awaitingPeer());
    // Close both stops listening and drops the client already accepted.
    QVERIFY(again->waitForDisconnect());
}

void tst_DataConnection::tcpServerPortInUse()
{
    auto taken = TcpPeer::listen();
    DataConnection s;
    aimAt(s, "", taken->port(), true);
    s.Connect();
    // A busy port does not make Connect throw, as a busy serial device does; the caller has to
    // look at awaitingPeer and the error code.
    QVERIFY(!s.transport().awaitingPeer());
    QCOMPARE(s.transport().lastErrorCode(), 105);
}

void tst_DataConnection::pollRepeatsDataReceivedOnlyForUnreadBytes()
{
    auto peer = TcpPeer::listen();
    DataConnection c;
    aimAt(c, "127.0.0.1", peer->port());
    QVERIFY(connectClient(c));
    QVERIFY(peer->waitForConnection());
    QSignalSpy arrived(&c, &DataConnection::DataReceived);
    c.Poll();
    // Poll raises its signal from the event loop, so a count of 0 means something only after the
    // queue has run.
    QVERIFY(drainQueuedEvents());
    QCOMPARE(arrived.count(), 0);

    peer->send("x");
    QVERIFY(arrived.wait(5000));
    // The byte is left unread on purpose: reading it would leave Poll nothing to repeat. Clearing
    // the spy makes the counts below belong to Poll alone.
    arrived.clear();
    c.Poll();
    QCOMPARE(arrived.count(), 0);  // raised later, from the event loop
    QVERIFY(arrived.wait(5000));
}

// ---- NULL ----

void tst_DataConnection::nullDeviceDoesNothing()
{
    auto fake = std::make_unique<FakeSerialBackend>();
    // The connection takes ownership of the fake, so this plain pointer is fetched before the move
    // and is valid only while c lives.
    FakeSerialBackend* serial = fake.get();
    DataConnection c(nullptr, std::move(fake));
    QVERIFY(c.usePortName("NULL"));
    c.Connect();
    QVERIFY(c.NULLconnected);
    QVERIFY(!serial->isOpen());
    c.Write("gone");
    c.Flush();
    c.Poll();
    c.SetBreak();
    c.XmitWait();
    c.LeaveDTROnClose();
    QCOMPARE(c.Read(10), QByteArray());
    QCOMPARE(c.ReadAll(), QByteArray());
    QCOMPARE(c.LookAhead(), QByteArray());
    QVERIFY(c.EndOfFile());
    QCOMPARE(c.RXBytesAvailable(), 0);
    QCOMPARE(c.TXBytesLeftToSend(), 0);
    // The calls above must be swallowed, not passed on to the serial port that the connection
    // still holds; the fake would have recorded them.
    QVERIFY(serial->written.isEmpty());
    QVERIFY(!serial->breakOn);
    c.Close();
    QVERIFY(!c.NULLconnected);
}

// ---- settings and lines through the fake ----

void tst_DataConnection::serialSettingsAndLinesThroughFake()
{
    auto fake = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* serial = fake.get();
    DataConnection c(nullptr, std::move(fake));
    c.Device = "/dev/ttyFAKE";
    c.Settings.baud = 115200;
    c.Settings.flowCTS = true;
    // The output lines are set while the port is still closed, and the levels must survive
    // Connect. One is off and the other on, so mixing them up would show.
    c.setRequestToSend(false);
    c.setDataTerminalReady(true);
    c.Connect();
    QCOMPARE(serial->openedDevice, QString("/dev/ttyFAKE"));
    QCOMPARE(serial->applied.baud, 115200);
    QVERIFY(serial->applied.flowCTS);
    QVERIFY(!c.RequestToSend());
    QVERIFY(c.DataTerminalReady());

    QSignalSpy lines(&c, &DataConnection::LineStateChanged);
    serial->setInputLines(true, false, true, false);
    // One change covering all four input lines raises a single signal, not one for each line.
    QCOMPARE(lines.count(), 1);
    QVERIFY(c.ClearToSend() && !c.DataSetReady() && c.DataCarrierDetect() && !c.RingIndicator());

    c.SetBreak();
    QVERIFY(serial->breakOn);
    c.ClearBreak();
    QVERIFY(!serial->breakOn);

    // Outputs toggled by hand return to the configured levels at a reset.
    serial->rts = true;
    c.Settings.baud = 300;
    c.Reset();
    QCOMPARE(serial->applied.baud, 300);
    QVERIFY(!serial->rts);

    QSignalSpy errors(&c, &DataConnection::Error);
    serial->raiseError(104);
    // The spy is read without running the event loop, so the backend's error must be passed on
    // within the call itself.
    QCOMPARE(errors.first().first().toInt(), 104);

    // Break and flow pins are serial only.
    c.usePortName("TCP:127.0.0.1:23");
    c.SetBreak();
    // The break was cleared above, so a true value here could come only from this SetBreak
    // reaching the serial port although TCP is selected.
    QVERIFY(!serial->breakOn);
    QVERIFY(c.IsSerialOpen());  // switching the transport leaves the port open
}

// The test class with Q_OBJECT is defined in this source file, so moc's output has to be included
// after it for the program to link.
QUILLMAR_TEST_MAIN(tst_DataConnection)
#include "tst_dataconnection.moc"
