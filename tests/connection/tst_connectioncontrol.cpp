// A terminal window's connection road with real peers: a socat pty pair (bytes both ways,
// the rate in force, the device lost and found again), TCP client and server on 127.0.0.1,
// NULL; the failures users meet and their messages; error processing, line states, LEDs
// and status-bar clicks through the fake serial port.
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "SilentPort.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/window/winTerm.h"

#include <QLabel>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

class tst_ConnectionControl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void serialPtyBothWaysLostAndFound();
    void tcpClientBothWaysAndSilentReconnect();
    void tcpClientPeerLeavesWithoutAutoReconnect();
    void connectFailuresAreReported_data();
    void connectFailuresAreReported();
    void failureUnderAutomationIsOnlyRecorded();
    void hugeConnectionTimeoutStillWaits();
    void tcpConnectRunsWhileTheWindowWorks();
    void closeDuringConnect_data();
    void closeDuringConnect();
    void tcpServerListensAgainWhenTheClientLeaves();
    void nullDeviceConnects();
    void elapsedTimeCarriesOnAcrossReconnects();
    void statusTextFollowsEveryChange();
    void reconnectTimerLeavesAManualConnectionAlone();
    void serialErrorsAreProcessedByCode_data();
    void serialErrorsAreProcessedByCode();
    void driverErrorCountsRaiseErrors();
    void portWithoutCountersIsAskedOnce();
    void lineStatesLedsAndClicks();
    void portOptionsReachThePort();

private:
    FakeSerialBackend* fakeSerial(const QString& portName);
    bool connectWindow();
    QString log() const { return m_w && m_w->RXBuffer ? QString::fromUtf8(m_w->RXBuffer->data()) : QString(); }
    QPointer<winTerm> m_w;
    std::unique_ptr<PtyPair> m_pair;
};

void tst_ConnectionControl::init()
{
    TestSeams::reset();
    m_w = new winTerm;
    m_w->settings().ErrorsLogToWindow = true;
}

void tst_ConnectionControl::cleanup()
{
    delete m_w;
    m_pair.reset();
}

FakeSerialBackend* tst_ConnectionControl::fakeSerial(const QString& portName)
{
    auto fake = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* raw = fake.get();
    m_w->tPort()->setSerialBackend(std::move(fake));
    m_w->settings().PortName = portName;
    return raw;
}

// DoConnect and wait for the outcome: a TCP client's comes from the event loop.
bool tst_ConnectionControl::connectWindow()
{
    m_w->DoConnect();
    return QTest::qWaitFor([&] { return !m_w || !m_w->ConnectPending(); }, 10000) && m_w;
}

static QString statusText(winTerm* w, int i)
{
    return w->labStatus(i)->text();
}

// ---- serial on a pty pair ----

void tst_ConnectionControl::serialPtyBothWaysLostAndFound()
{
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_w->settings().PortName = m_pair->pathA();
    m_w->settings().BaudRate = 57600;
    m_w->DoConnect();
    QVERIFY2(m_w->PortOpen, qPrintable(m_w->LastConnectionErrorMessage));

    QProcess stty;
    stty.start("stty", {"-F", m_pair->pathA()});
    QVERIFY(stty.waitForFinished(5000));
    QVERIFY(stty.readAllStandardOutput().contains("speed 57600 baud"));

    QSerialPort peer(m_pair->pathB());
    QVERIFY(peer.open(QIODevice::ReadWrite));
    peer.write("from peer");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("from peer"), 5000);
    m_w->transmitState().TxBuffer = "to peer";
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += peer.readAll()).contains("to peer"), 5000);
    QVERIFY(statusText(m_w, 0).endsWith(" / 57600 8-N-1"));
    QVERIFY(statusText(m_w, 1).startsWith("Connected"));
    peer.close();

    m_pair->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->PortOpen, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Lost serial port " + m_pair->pathA()), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(statusText(m_w, 1), QString("Disconnected (Lost serial port)"), 5000);

    QVERIFY(m_pair->restart());
    QTRY_VERIFY_WITH_TIMEOUT(m_w->PortOpen, 5000);
    QVERIFY(log().contains("Discovered serial port " + m_pair->pathA()));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    QSerialPort again(m_pair->pathB());
    QVERIFY(again.open(QIODevice::ReadWrite));
    again.write("back");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("back"), 5000);
}

// ---- TCP client ----

void tst_ConnectionControl::tcpClientBothWaysAndSilentReconnect()
{
    auto peer = TcpPeer::listen();
    const quint16 port = peer->port();
    m_w->settings().PortName = QString("TCP:127.0.0.1:%1").arg(port);
    m_w->settings().AutoReconnect = true;
    m_w->settings().AutoReconnectDelay = 100;
    QVERIFY(connectWindow());
    QVERIFY(m_w->PortOpen);
    QVERIFY(peer->waitForConnection());
    peer->send("hello window");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("hello window"), 5000);
    m_w->transmitState().TxBuffer = "hello peer";
    QVERIFY(peer->waitForBytes(10));

    // The peer goes away: the window closes and retries quietly until it is back.
    peer->stopListening();
    peer->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->PortOpen, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_w->LastConnectionErrorMessage, QString("Connection Refused"), 5000);
    QVERIFY(m_w->IsReconnect);

    QTcpServer back;
    QVERIFY(back.listen(QHostAddress::LocalHost, port));
    QTRY_VERIFY_WITH_TIMEOUT(m_w->PortOpen, 5000);
    QVERIFY(!m_w->IsReconnect);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ConnectionControl::tcpClientPeerLeavesWithoutAutoReconnect()
{
    auto peer = TcpPeer::listen();
    m_w->settings().PortName = QString("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->settings().AutoReconnect = false;
    QVERIFY(connectWindow());
    QVERIFY(m_w->PortOpen);
    QVERIFY(peer->waitForConnection());
    peer->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->PortOpen, 5000);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QString("A TCP Connection Error Occured"));
    QCOMPARE(m.explanation, QString("102: Connection closed remotely"));
    QVERIFY(!m_w->IsReconnect);
}

void tst_ConnectionControl::connectFailuresAreReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("refused") << "refused" << "A TCP Connection error occured." << "22: Connection Refused";
    QTest::newRow("never answers") << "silent" << "A TCP Connection error occured." << "Connection timed out";
    QTest::newRow("no port") << "TCP:host" << "Invalid TCP configuration."
                             << "Please specify a valid configuration via the Connection Settings.";
    QTest::newRow("server port out of range") << "TCPSERVER:70000" << "A TCP Connection error occured."
                                              << "107: Invalid Port";
    QTest::newRow("host is an option") << "TCP:-x:23" << "A TCP Connection error occured."
                                       << "103: Domain of Address not found";
    QTest::newRow("server port in use") << "inuse" << "A TCP Connection error occured." << "105: Port already in use";
    QTest::newRow("not a serial device") << "/dev/null" << "An Error Occured while attempting to open the port /dev/null."
                                         << "25: Inappropriate ioctl for device";
    QTest::newRow("opened by another program") << "busy" << "An Error Occured while attempting to open the port %1."
                                               << "100: Access Denied";
}

void tst_ConnectionControl::connectFailuresAreReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, explanation);
    SilentPort silent;
    auto taken = TcpPeer::listen();
    DataConnection holder;
    QString name = kind;
    if (kind == "refused") {
        name = QString("TCP:127.0.0.1:%1").arg(freeLocalPort());
    } else if (kind == "silent") {
        name = QString("TCP:127.0.0.1:%1").arg(silent.port());
        m_w->settings().ConnectionTimeout = 1;
    } else if (kind == "inuse") {
        name = QString("TCPSERVER:%1").arg(taken->port());
    } else if (kind == "busy") {
        m_pair = std::make_unique<PtyPair>();
        holder.Device = m_pair->pathA();
        holder.Connect();
        name = m_pair->pathA();
        message = message.arg(name);
    }
    m_w->settings().PortName = name;
    QVERIFY(connectWindow());
    QVERIFY(!m_w->PortOpen);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, message);
    QCOMPARE(m.explanation, explanation);
    QVERIFY(m.title.startsWith("Quillmar - Warning ("));
    if (!kind.startsWith("TCP"))
        QVERIFY(!m_w->LastConnectionErrorMessage.isEmpty());
    QVERIFY(statusText(m_w, 1).startsWith("Disconnected"));
}

void tst_ConnectionControl::failureUnderAutomationIsOnlyRecorded()
{
    m_w->settings().PortName = QString("TCP:127.0.0.1:%1").arg(freeLocalPort());
    m_w->ScriptIsRunning = true;
    QVERIFY(connectWindow());
    QVERIFY(!m_w->PortOpen);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QCOMPARE(m_w->LastConnectionErrorMessage, QString("Connection Refused"));
}

void tst_ConnectionControl::tcpConnectRunsWhileTheWindowWorks()
{
    // A listener that takes its time: DoConnect returns at once and the window goes on
    // working; Connect is refused and disabled until the connection is made.
    SilentPort slow;
    QVERIFY(slow.isValid());
    m_w->settings().PortName = QString("TCP:127.0.0.1:%1").arg(slow.port());
    m_w->settings().ConnectionTimeout = 10;
    m_w->DoConnect();
    QVERIFY(m_w->ConnectPending());
    QVERIFY(!m_w->PortOpen);
    QVERIFY(!m_w->ConnectionConnect()->isEnabled());
    QCOMPARE(TestSeams::commandRunner()->commands.size(), 1);  // the ping

    // A second connect, by call, menu command or shortcut, is refused.
    m_w->DoConnect();
    QVERIFY(m_w->HandleMenuCommand("ConnectionConnect"));
    m_w->ConnectionConnect()->trigger();
    m_w->Event_EnableMenuItems();
    QVERIFY(!m_w->ConnectionConnect()->isEnabled());
    QCOMPARE(TestSeams::commandRunner()->commands.size(), 1);

    // Other commands and the window's timers run meanwhile.
    const bool stamps = m_w->settings().RXDataTimeStamp;
    QVERIFY(m_w->HandleMenuCommand("ViewTimeStamps"));
    QCOMPARE(m_w->settings().RXDataTimeStamp, !stamps);
    QSignalSpy ticks(m_w->ConnectionTimer(), &QTimer::timeout);
    QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 5000));
    QVERIFY(m_w->ConnectPending());

    QVERIFY(slow.acceptWaiting());
    QTRY_VERIFY_WITH_TIMEOUT(m_w->PortOpen, 10000);
    QVERIFY(!m_w->ConnectPending());
    QCOMPARE(m_w->ConnectionConnect()->text(), QString("&Disconnect"));
    QVERIFY(m_w->ConnectionConnect()->isEnabled());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ConnectionControl::closeDuringConnect_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("window closed") << "close";
    QTest::newRow("window deleted") << "delete";
    QTest::newRow("window closed during the ping") << "close in ping";
}

void tst_ConnectionControl::closeDuringConnect()
{
    QFETCH(QString, how);
    SilentPort silent;
    QVERIFY(silent.isValid());
    m_w->settings().PortName = QString("TCP:127.0.0.1:%1").arg(silent.port());
    m_w->settings().ConnectionTimeout = 30;
    if (how == "close in ping")
        TestSeams::commandRunner()->delayMs = 200;
    m_w->DoConnect();
    QVERIFY(m_w->ConnectPending());
    if (how == "disconnect") {
        m_w->DoDisconnect();
        QVERIFY(!m_w->ConnectPending());
        QVERIFY(!m_w->tPort()->IsConnecting());
        QVERIFY(m_w->ConnectionConnect()->isEnabled());
        QCOMPARE(m_w->ConnectionConnect()->text(), QString("&Connect"));
    } else if (how == "delete") {
        delete m_w;
    } else {
        QVERIFY(m_w->close());
    }
    // Whatever was waiting wakes and stands down: no message, no connection.
    if (how == "close in ping")
        QVERIFY(QTest::qWaitFor([] { return *TestSeams::commandRunner()->answered == 1; }, 5000));
    bool drained = false;
    QTimer::singleShot(0, [&] { drained = true; });
    QVERIFY(QTest::qWaitFor([&] { return drained; }, 5000));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    if (m_w) {
        QVERIFY(!m_w->PortOpen);
        QVERIFY(!m_w->ConnectPending());
    }
}

// ---- TCP server ----

void tst_ConnectionControl::tcpServerListensAgainWhenTheClientLeaves()
{
    const quint16 port = freeLocalPort();
    m_w->settings().PortName = QString("TCPSERVER:%1").arg(port);
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);
    m_w->ConnectionTimerAction();
    QVERIFY(statusText(m_w, 1).startsWith("Listening"));
    QCOMPARE(m_w->labStatus(0)->toolTip(), QString("TCP Connection (SERVER)"));

    auto client = TcpPeer::connectTo(port);
    QVERIFY(client->waitForConnection());
    QTRY_VERIFY_WITH_TIMEOUT(statusText(m_w, 1).startsWith("Connected"), 5000);
    QCOMPARE(statusText(m_w, 0), QString("TCPSERVER:%1 \u2190 127.0.0.1").arg(port));
    client->send("up");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("up"), 5000);
    m_w->transmitState().TxBuffer = "down";
    QVERIFY(client->waitForBytes(4));

    client->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(statusText(m_w, 1).startsWith("Listening"), 5000);
    QVERIFY(m_w->PortOpen);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    auto next = TcpPeer::connectTo(port);
    QVERIFY(next->waitForConnection());
}

// ---- NULL and the bookkeeping ----

void tst_ConnectionControl::nullDeviceConnects()
{
    m_w->settings().PortName = "null";
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);
    QVERIFY(m_w->tPort()->NULLconnected);
    QVERIFY(statusText(m_w, 1).startsWith("Connected"));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(m_w->LEDStat(i)->State(), -1);
    QCOMPARE(m_w->ConnectionConnect()->text(), QString("&Disconnect"));
    m_w->DoDisconnect();
    QVERIFY(!m_w->PortOpen);
    QVERIFY(!m_w->tPort()->NULLconnected);
    QCOMPARE(m_w->ConnectionConnect()->text(), QString("&Connect"));
}

void tst_ConnectionControl::elapsedTimeCarriesOnAcrossReconnects()
{
    FakeClock* clock = TestSeams::clock();
    m_w->settings().PortName = "NULL";
    m_w->settings().ShowConnectionTimer = true;
    m_w->settings().ShowRxTxByteCounts = false;
    m_w->settings().ResetStatisticsWhenPortOpens = false;
    m_w->DoConnect();
    clock->advanceMicroseconds(10'000'000);
    m_w->DoDisconnect();
    clock->advanceMicroseconds(5'000'000);
    m_w->DoConnect();
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:10"));

    m_w->DoDisconnect();
    m_w->settings().ResetStatisticsWhenPortOpens = true;
    m_w->ByteCountRX = 5;
    m_w->DoConnect();
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:00"));
    QCOMPARE(m_w->ByteCountRX, quint64(0));
}

void tst_ConnectionControl::statusTextFollowsEveryChange()
{
    FakeClock* clock = TestSeams::clock();
    m_w->settings().PortName = "NULL";
    m_w->settings().ShowConnectionTimer = true;
    m_w->settings().ShowRxTxByteCounts = true;
    m_w->DoConnect();
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:00, 0 / 0 bytes"));

    clock->advanceMicroseconds(600'000);
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:00, 0 / 0 bytes"));
    clock->advanceMicroseconds(600'000);
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:01, 0 / 0 bytes"));

    m_w->ByteCountRX = 7;
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:01, 7 / 0 bytes"));
    m_w->settings().ShowConnectionTimer = false;
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Connected, 7 / 0 bytes"));

    m_w->labStatus(1)->clear();  // written over elsewhere: the next change writes it again
    m_w->DoDisconnect();
    m_w->SetStatusLabels();
    QCOMPARE(statusText(m_w, 1), QString("Disconnected"));
}

void tst_ConnectionControl::reconnectTimerLeavesAManualConnectionAlone()
{
    FakeClock* clock = TestSeams::clock();
    m_w->settings().PortName = "NULL";
    m_w->IsReconnect = true;
    m_w->scheduleReconnect(50);
    m_w->scheduleReconnect(50);  // restarts the one timer, adds no second attempt
    m_w->DoConnect();            // by hand, before the timer fires
    QVERIFY(m_w->PortOpen);
    const QDateTime opened = m_w->ConnectionTime;
    clock->advanceMicroseconds(1'000'000);
    // The one timer is stopped by the connection: no attempt is left to run over it.
    QVERIFY(!m_w->mReconnectTimer->isActive());
    bool drained = false;
    QTimer::singleShot(0, [&] { drained = true; });
    QVERIFY(QTest::qWaitFor([&] { return drained; }, 5000));
    QCOMPARE(m_w->ConnectionTime, opened);  // no second connect ran over the open one
}

// ---- error processing through the fake serial port ----

void tst_ConnectionControl::serialErrorsAreProcessedByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ignoreFraming");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("explanation");  // empty: no message
    QTest::newRow("framing ignored") << 104 << true << true << "";
    QTest::newRow("framing reported") << 104 << false << false << "104: Framing Error";
    QTest::newRow("control request refused") << 25 << true << true << "";
    QTest::newRow("device gone") << 22 << true << false << "";
    QTest::newRow("other") << 55 << true << false << "55: Device no longer exists";
}

void tst_ConnectionControl::serialErrorsAreProcessedByCode()
{
    QFETCH(int, code);
    QFETCH(bool, ignoreFraming);
    QFETCH(bool, staysOpen);
    QFETCH(QString, explanation);
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    m_w->settings().IgnoreFramingErrors = ignoreFraming;
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);
    serial->raiseError(code);
    m_w->ConnectionTimerAction();
    QCOMPARE(m_w->PortOpen, staysOpen);
    QCOMPARE(m_w->LastSerialConnectionError, 0);
    const auto& messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), explanation.isEmpty() ? 0 : 1);
    if (!explanation.isEmpty()) {
        QCOMPARE(messages.first().text, QString("A Serial Port Error Occured"));
        QCOMPARE(messages.first().explanation, explanation);
    }
    if (code == 25) {
        QVERIFY(m_w->ioctlErrorOccured);
        QVERIFY(statusText(m_w, 0).endsWith(" / ?"));
    }
    if (code == 22)
        QVERIFY(m_w->LostPort);
    if (code == 104 && staysOpen)
        QCOMPARE(m_w->LastConnectionErrorMessage, QString("Framing Error"));
}

void tst_ConnectionControl::driverErrorCountsRaiseErrors()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    m_w->settings().IgnoreFramingErrors = true;
    m_w->settings().IgnoreBreakCondition = false;
    TestSeams::clock()->micros = 5'000'000;
    serial->counters.frame = 7;  // counted before the port opened: not reported
    serial->counters.brk = 2;
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);
    m_w->ConnectionTimerAction();
    QVERIFY(m_w->PortOpen);
    QVERIFY(m_w->LastConnectionErrorMessage.isEmpty());

    // A parity error counts as a framing error: ignored, but the RX LED shows it.
    serial->counters.parity += 1;
    m_w->ConnectionTimerAction();
    QVERIFY(m_w->PortOpen);
    QCOMPARE(m_w->LastConnectionErrorMessage, QString("Framing Error"));
    QCOMPARE(m_w->LEDRX()->State(), qint64(20));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    m_w->ConnectionTimerAction();  // nothing new: the same counts raise nothing again
    QVERIFY(m_w->PortOpen);

    // A break in the same tick as an ignored framing error is not ignored: it closes.
    serial->counters.frame += 3;
    serial->counters.brk += 1;
    m_w->ConnectionTimerAction();
    QVERIFY(!m_w->PortOpen);
    const auto& messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().explanation, QString("103: Break Condition"));

    // Counted from the new open on; framing errors reported when not ignored.
    m_w->settings().IgnoreFramingErrors = false;
    serial->counters.frame += 4;
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);
    m_w->ConnectionTimerAction();
    QVERIFY(m_w->PortOpen);
    serial->counters.frame = 1;  // the counter wrapped past its top
    m_w->ConnectionTimerAction();
    QVERIFY(!m_w->PortOpen);
    QCOMPARE(messages.last().explanation, QString("104: Framing Error"));
}

void tst_ConnectionControl::portWithoutCountersIsAskedOnce()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    serial->hasCounters = false;
    m_w->settings().IgnoreFramingErrors = false;
    m_w->DoConnect();
    QVERIFY(m_w->PortOpen);
    for (int i = 0; i < 3; ++i)
        m_w->ConnectionTimerAction();
    QVERIFY(m_w->PortOpen);
    QCOMPARE(serial->counterReads, 1);
    // Opened anew, the port is asked again.
    m_w->DoDisconnect();
    m_w->DoConnect();
    m_w->ConnectionTimerAction();
    QCOMPARE(serial->counterReads, 2);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ConnectionControl::hugeConnectionTimeoutStillWaits()
{
    // In milliseconds this time-out is beyond an int; the connect must still wait for the
    // peer, which answers the client's second handshake only.
    SilentPort peer;
    QVERIFY(peer.isValid());
    m_w->settings().PortName = QString("TCP:127.0.0.1:%1").arg(peer.port());
    m_w->settings().ConnectionTimeout = 3000000;
    QTimer::singleShot(200, m_w, [&peer] { peer.acceptWaiting(); });
    m_w->DoConnect();
    QTRY_VERIFY_WITH_TIMEOUT(m_w->PortOpen, 10000);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    m_w->DoDisconnect();
}

// ---- line states, LEDs and clicks ----

void tst_ConnectionControl::lineStatesLedsAndClicks()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    QLabel* rts = m_w->labLineStat(0);
    QLabel* dtr = m_w->labLineStat(2);
    m_w->CheckLineStates(true);
    QCOMPARE(m_w->LEDStat(1)->State(), -1);
    QVERIFY(!rts->font().bold() && !m_w->labTX()->font().bold());

    m_w->DoConnect();
    serial->setInputLines(true, false, true, false);  // CTS, DSR, DCD, RI
    QCOMPARE(m_w->LEDStat(1)->State(), 0);
    QCOMPARE(m_w->LEDStat(3)->State(), 1);
    QCOMPARE(m_w->LEDStat(4)->State(), 0);
    QCOMPARE(m_w->LEDStat(0)->State(), 0);  // RTS at its default level
    QVERIFY(rts->font().bold() && dtr->font().bold() && m_w->labTX()->font().bold());

    // A click inside "RTS" toggles it; a release outside does nothing.
    QVERIFY(m_w->labLineStat_MouseDown(rts, 1, 1));
    m_w->labLineStat_MouseUp(rts, 1, 1);
    QVERIFY(!serial->rts);
    m_w->labLineStat_MouseUp(rts, -1, 1);
    QVERIFY(!serial->rts);
    m_w->LEDStat_MouseUp(m_w->LEDStat(0), 0, 0);
    QVERIFY(serial->rts);

    // The transmit label sets and clears a break.
    m_w->labTX_MouseUp(m_w->labTX(), 1, 1);
    QVERIFY(serial->breakOn && m_w->BreakIsSet);
    m_w->SetStatusLabels();
    QCOMPARE(m_w->labTX()->text(), QString("BRK"));
    m_w->LEDTX_MouseUp(m_w->LEDTX(), 0, 0);
    QVERIFY(!serial->breakOn && !m_w->BreakIsSet);

    // Under DTR flow control "DTR" is plain and its click changes nothing.
    m_w->settings().FlowControlDTR = true;
    m_w->settings().FlowControlCTS = true;
    m_w->SetPortOptions();
    m_w->CheckLineStates(false);
    QVERIFY(!dtr->font().bold() && !rts->font().bold());
    const bool dtrBefore = serial->dtr;
    m_w->labLineStat_MouseUp(dtr, 1, 1);
    QCOMPARE(serial->dtr, dtrBefore);

    // CTS flow control: a falling CTS holds sending, a rising one lights the transmit LED.
    serial->setInputLines(false, false, false, false);
    QVERIFY(m_w->TxFlowHaltedCTS);
    QCOMPARE(m_w->mLEDTX, 21);
    m_w->transmitState().TxDataWaiting = true;
    serial->setInputLines(true, false, false, false);
    QVERIFY(!m_w->TxFlowHaltedCTS);
    QVERIFY(!m_w->transmitState().TxDataWaiting);
    QCOMPARE(m_w->LEDTX()->State(), 0);

    m_w->DoDisconnect();
    m_w->CheckLineStates(false);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(m_w->LEDStat(i)->State(), -1);
    QVERIFY(!m_w->labLineStat_MouseDown(rts, 1, 1));  // no press taken while closed
}

void tst_ConnectionControl::portOptionsReachThePort()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    struct Case {
        int rate;
        int expected;
    };
    // A small custom number is a rate, never a rate code; an unlisted rate runs at 9600.
    const Case cases[] = {{115200, 115200}, {7, 9600}, {250000, 9600}};
    m_w->DoConnect();
    for (const Case& c : cases) {
        m_w->settings().BaudRate = c.rate;
        m_w->SetPortOptions();
        QCOMPARE(serial->applied.baud, c.expected);
    }
    m_w->BaudRates = {250000};
    m_w->settings().BaudRate = 250000;
    m_w->settings().DataBits = 2;
    m_w->settings().Parity = 2;
    m_w->settings().StopBits = 2;
    m_w->settings().DTRDefaultState = true;
    m_w->settings().FlowControlDTR = true;  // holds DTR low whatever its default
    m_w->SetPortOptions();
    QCOMPARE(serial->applied.baud, 250000);
    QCOMPARE(serial->applied.dataBits, 2);
    QCOMPARE(serial->applied.parity, 2);
    QCOMPARE(serial->applied.stopBits, 2);
    QVERIFY(!serial->dtr);
}

QUILLMAR_TEST_MAIN(tst_ConnectionControl)
#include "tst_connectioncontrol.moc"
