// A terminal window's connection road with real peers: a socat pty pair (bytes both ways,
// the rate in force, the device lost and found again), TCP client and server on 127.0.0.1,
// NULL; the failures users meet and their messages; error processing, line states, LEDs
// and status-bar clicks through the fake serial port; Disconnect while a dropped connection
// still shows ending the reconnection.
#include "FakeSerialBackend.h"
#include "PtyPair.h"
#include "SilentPort.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/frame/TerminalCommands.h"
#include "controls/BetterToolbarButton.h"
#include "TestWidgets.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

// Drives a complete terminal window through connecting, losing and closing its port, and reads the
// outcome from the connection's state, the status labels and the messages the test prompter
// recorded. Each test writes the settings first and connects afterwards. A TCP client's result
// arrives through the event loop, so those tests wait for it, while serial, server and NULL ports
// are checked straight after connectPort. With the fake serial backend the tests mostly call
// connectionTick themselves, which fixes the moment at which an error is processed. Every test
// gets a fresh window from init and gives it up in cleanup.
class tst_ConnectionControl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void serialPtyBothWaysLostAndFound();
    void tcpClientBothWaysAndSilentReconnect();
    void tcpClientPeerLeavesWithoutAutoReconnect();
    void disconnectWhileTheDropIsShownEndsTheReconnect_data();
    void disconnectWhileTheDropIsShownEndsTheReconnect();
    void connectFailuresAreReported_data();
    void connectFailuresAreReported();
    void failureUnderAutomationIsOnlyRecorded();
    void openFailureWithoutANumberIsQuiet();
    void hugeConnectionTimeoutStillWaits();
    void tcpConnectRunsWhileTheWindowWorks();
    void closeDuringConnect_data();
    void closeDuringConnect();
    void tcpServerListensAgainWhenTheClientLeaves();
    void listeningServerTakesNoKeysUntilItsClientComes();
    void nullDeviceConnects();
    void elapsedTimeCarriesOnAcrossReconnects();
    void statusTextFollowsEveryChange();
    void reconnectTimerLeavesAManualConnectionAlone();
    void serialErrorsAreProcessedByCode_data();
    void serialErrorsAreProcessedByCode();
    void driverErrorCountsRaiseErrors();
    void deviceGoneUnderASendClosesThePort();
    void portWithoutCountersIsAskedOnce();
    void lineStatesLedsAndClicks();
    void portOptionsReachThePort();

private:
    FakeSerialBackend* fakeSerial(const QString& portName);
    bool connectWindow();
    // Gives the received text as the window holds it, or an empty string once the window or its
    // buffer is gone, so a polling check can call it at any time.
    QString log() const
    {
        return m_window && m_w->receiveBuffer() ? QString::fromUtf8(m_w->receiveBuffer()->data()) : QString();
    }
    TerminalConnection& conn() const { return TestTerminal::connection(m_w); }
    TerminalControl* m_w = nullptr;  // valid while m_window is
    // The QPointer turns null by itself when the widget is destroyed. m_w does not, so m_window is
    // the one to test before m_w is used after a step that may have deleted the window.
    QPointer<QWidget> m_window;
    // Held by the fixture and not by the test body, so that the pty outlives the window that has
    // it open.
    std::unique_ptr<PtyPair> m_pair;
};

void tst_ConnectionControl::init()
{
    // The seams are reset before the window is built, so the message and command counts compared
    // later belong to this window alone.
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->settings<ConnectionSettings>().ErrorsLogToWindow = true;
}

void tst_ConnectionControl::cleanup()
{
    // The window goes first, while the pty it may still have open exists. If a test has already
    // deleted the window, the pointer is null and the delete does nothing.
    delete m_window.data();
    m_pair.reset();
}

// Puts a fake backend into the window's connection and sets the port name; call it before
// connecting. The connection takes ownership, so the returned pointer is only for steering and
// inspecting the fake and must not be deleted.
FakeSerialBackend* tst_ConnectionControl::fakeSerial(const QString& portName)
{
    auto fake = std::make_unique<FakeSerialBackend>();
    // Taken before the move below, which leaves the unique_ptr empty.
    FakeSerialBackend* raw = fake.get();
    m_w->connection()->setSerialBackend(std::move(fake));
    m_w->settings<ConnectionSettings>().PortName = portName;
    return raw;
}

// Connect and wait for the outcome: a TCP client's comes from the event loop.
bool tst_ConnectionControl::connectWindow()
{
    m_w->connectPort();
    // True means that the attempt is over and the window still exists, not that the port opened;
    // callers check portOpen themselves. The lambda looks at m_window first because m_w dangles
    // once the window is deleted.
    return QTest::qWaitFor([&] { return !m_window || !m_w->connectPending(); }, 10000) && m_window;
}

// Label 0 shows the port and its rate or peer, label 1 the state of the connection.
static QString statusText(TerminalControl* w, int i)
{
    return TestTerminal::statusLabel(w, i)->text();
}

// ---- serial on a pty pair ----

void tst_ConnectionControl::serialPtyBothWaysLostAndFound()
{
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = 57600;
    m_w->connectPort();
    QVERIFY2(m_w->portOpen(), qPrintable(conn().LastConnectionErrorMessage));

    QProcess stty;
    // stty asks the device itself, from another process, so the check does not depend on what the
    // window believes it has set.
    stty.start("stty", {"-F", m_pair->pathA()});
    QVERIFY(stty.waitForFinished(5000));
    QVERIFY(stty.readAllStandardOutput().contains("speed 57600 baud"));

    QSerialPort peer(m_pair->pathB());
    QVERIFY(peer.open(QIODevice::ReadWrite));
    peer.write("from peer");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("from peer"), 5000);
    // The text is put straight into the transmit buffer. The window's own timers have to send it,
    // which they can do because the waiting check below runs the event loop.
    TestTerminal::transmitQueue(m_w)->state().TxBuffer = "to peer";
    QByteArray got;
    // The bytes may arrive in several pieces and readAll empties the port at each poll, so they
    // are gathered in got before the search.
    QTRY_VERIFY_WITH_TIMEOUT((got += peer.readAll()).contains("to peer"), 5000);
    QVERIFY(statusText(m_w, 0).endsWith(" / 57600 8-N-1"));
    QVERIFY(statusText(m_w, 1).startsWith("Connected"));
    // This port object belongs to the old pty; after the restart a new one is opened on the same
    // path.
    peer.close();

    m_pair->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->portOpen(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Lost serial port " + m_pair->pathA()), 5000);
    // The log line and the status text are each waited for separately, since the port may be seen
    // closed before they are written.
    QTRY_COMPARE_WITH_TIMEOUT(statusText(m_w, 1), QString("Disconnected (Lost serial port)"), 5000);

    QVERIFY(m_pair->restart());
    // Nobody calls connectPort here: the window has to notice the returned device and open it by
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 5000);
    QVERIFY(log().contains("Discovered serial port " + m_pair->pathA()));
    // Neither the loss nor the return may put a message in front of the user; the log and the
    // status bar carry the news.
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    QSerialPort again(m_pair->pathB());
    QVERIFY(again.open(QIODevice::ReadWrite));
    // Data must flow again through the new pty, which shows that the window holds the new device
    // and not just an open flag.
    again.write("back");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("back"), 5000);
}

// ---- TCP client ----

void tst_ConnectionControl::tcpClientBothWaysAndSilentReconnect()
{
    auto peer = TcpPeer::listen();
    // Kept because the second listener further down must use the same number: the window retries
    // the name in its settings.
    const quint16 port = peer->port();
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(port);
    m_w->settings<ConnectionSettings>().AutoReconnect = true;
    // A tenth of a second between attempts lets several of them run within the time-outs used
    // below.
    m_w->settings<ConnectionSettings>().AutoReconnectDelay = 100;
    QVERIFY(connectWindow());
    QVERIFY(m_w->portOpen());
    QVERIFY(peer->waitForConnection());
    // A tick by hand refreshes the labels now, so the comparisons need not wait for the timer.
    TestTerminal::connectionTick(m_w);
    QCOMPARE(statusText(m_w, 0), QString("TCP:127.0.0.1:%1").arg(port));
    QCOMPARE(TestTerminal::statusLabel(m_w, 0)->toolTip(), QString("TCP Connection (CLIENT)"));
    peer->send("hello window");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("hello window"), 5000);
    TestTerminal::transmitQueue(m_w)->state().TxBuffer = "hello peer";
    QVERIFY(peer->waitForBytes(10));

    // The peer goes away: the window closes and retries quietly until it is back.
    peer->stopListening();
    // The listener is closed before the connection. The other way round, a quick retry could still
    // reach the old listener and connect, and the refusal awaited below might not come.
    peer->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->portOpen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(conn().LastConnectionErrorMessage, QString("Connection Refused"), 5000);
    // A refused attempt leaves the flag set, so the retries go on; it is cleared only after the
    // connection is made, as checked further down.
    QVERIFY(conn().IsReconnect);

    QTcpServer back;
    // Listening is enough to let the retry succeed, because the client needs only a completed
    // handshake and no data.
    QVERIFY(back.listen(QHostAddress::LocalHost, port));
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 5000);
    QVERIFY(!conn().IsReconnect);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ConnectionControl::tcpClientPeerLeavesWithoutAutoReconnect()
{
    auto peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(peer->port());
    // Without automatic reconnection the same loss is the user's business: it gives one message
    // and no retry is left pending.
    m_w->settings<ConnectionSettings>().AutoReconnect = false;
    QVERIFY(connectWindow());
    QVERIFY(m_w->portOpen());
    QVERIFY(peer->waitForConnection());
    peer->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->portOpen(), 5000);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QString("A TCP Connection Error Occured"));
    // The explanation is built as the error number, a colon and the text for it.
    QCOMPARE(m.explanation, QString("102: Connection closed remotely"));
    QVERIFY(!conn().IsReconnect);
}

// For a second after a dropped connection the toolbar still shows it (Disconnect offered).
// Disconnect chosen then, at once, 50 or 250 ms after the drop, or after a context menu ran,
// is taken: the automatic reconnection ends, and the window stays closed.
void tst_ConnectionControl::disconnectWhileTheDropIsShownEndsTheReconnect_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("waitMs");
    // Two ways of getting there times three waits gives six rows, each with its own name in the
    // test output.
    for (bool menu : {false, true})
        for (int ms : {0, 50, 250})
            QTest::addRow("%s, %d ms", menu ? "the drop, then the view's context menu" : "the drop", ms) << menu << ms;
}

void tst_ConnectionControl::disconnectWhileTheDropIsShownEndsTheReconnect()
{
    QFETCH(bool, menu);
    QFETCH(int, waitMs);
    auto peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->settings<ConnectionSettings>().AutoReconnect = true;
    // Far longer than the steps below take on any machine: the attempt would come after them.
    m_w->settings<ConnectionSettings>().AutoReconnectDelay = 10000;
    QVERIFY(connectWindow());
    QVERIFY(m_w->portOpen());
    QVERIFY(peer->waitForConnection());

    peer->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_w->portOpen(), 5000);
    // The reconnection must be pending at this point; otherwise the Disconnect below would have
    // nothing to end and the test would pass without showing anything.
    QVERIFY(conn().IsReconnect);
    if (menu)
        QVERIFY2(TestWidgets::runContextMenu(TestTerminal::textField(m_w)->viewport()), "the view showed no context menu");
    if (waitMs > 0)
        QTest::qWait(waitMs);
    TerminalCommands& commands = TestTerminal::commands(m_w);
    // The command goes in through the toolbar button that is still offered, as a user's click
    // would, and not through disconnectPort. The port is already closed by now, so the handler
    // cannot decide from portOpen alone.
    commands.toolbarAction(commands.toolButton(QStringLiteral("Disconnect")));

    // Past the reconnect's delay: no attempt ran.
    QVERIFY(QTest::qWaitFor([&] { return !conn().reconnectTimer()->isActive() && !m_w->connectPending(); }, 60000));
    // The peer's count is checked besides the window's state, because an attempt that connected
    // and dropped again during the wait would leave the window closed but the count at 2.
    QVERIFY2(!m_w->portOpen() && peer->clientsTaken() == 1,
             qPrintable(QStringLiteral("Disconnect after the drop: the window is %1, the peer took %2 clients")
                            .arg(m_w->portOpen() ? QStringLiteral("connected again") : QStringLiteral("closed"))
                            .arg(peer->clientsTaken())));
    QVERIFY(!conn().IsReconnect);
}

void tst_ConnectionControl::connectFailuresAreReported_data()
{
    // A kind is either a plain word that the test turns into a setup of its own, such as refused
    // or busy, or the port name itself. In such a name %1 stands for the port of a listening peer
    // and %2 for a free port.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<int>("code");  // what a script reads afterwards (LastSerialError); -1: not asked
    const QString invalidTcp = "Invalid TCP configuration.";
    const QString invalidSerial = "The current serial port selection is not valid.";
    const QString fix = " Please specify a valid configuration via the Connection Settings.";
    const QString range = "The TCP port must be a whole number from 1 to 65535." + fix;
    const QString control = "The port name holds a control character." + fix;
    QTest::newRow("refused") << "refused" << "A TCP Connection error occured." << "22: Connection Refused" << 22;
    // A time-out has no error number: the explanation comes without the usual prefix and a script
    // reads 0.
    QTest::newRow("never answers") << "silent" << "A TCP Connection error occured." << "Connection timed out" << 0;
    QTest::newRow("no port") << "TCP:host" << invalidTcp
                             << "A TCP connection is named TCP:host:port, or TCPSERVER:port for a server." + fix << 107;
    QTest::newRow("no host") << "TCP::23" << invalidTcp << "The TCP connection names no host." + fix << 107;
    QTest::newRow("server port out of range") << "TCPSERVER:70000" << invalidTcp << range << 107;
    // Names that once read as a nearby valid one: the port of a listening peer ("%1").
    QTest::newRow("negative port") << "TCP:127.0.0.1:-%1" << invalidTcp << range << 107;
    QTest::newRow("trailing text") << "TCP:127.0.0.1:%1x" << invalidTcp << range << 107;
    // The length is passed because the conversion would otherwise end at the NUL in the middle of
    // the literal, and the name would be an ordinary valid one.
    QTest::newRow("NUL after the port") << QString::fromUtf8("TCP:127.0.0.1:%1\0x", 19) << invalidTcp << control << 107;
    QTest::newRow("negative server port") << "TCPSERVER:-%2" << invalidTcp << range << 107;
    // The same rule on control characters applies to serial names, but with a message and a code
    // of their own: 102 here against 107 for a TCP name.
    QTest::newRow("serial name with a NUL") << "pty+NUL" << invalidSerial << control << 102;
    // This name has the right form, so it passes the checks on the name and fails later, when the
    // host is looked up.
    QTest::newRow("host is an option") << "TCP:-x:23" << "A TCP Connection error occured."
                                       << "103: Domain of Address not found" << 103;
    QTest::newRow("server port in use") << "inuse" << "A TCP Connection error occured." << "105: Port already in use"
                                        << 105;
    // /dev/null under a name of this test's own: a port is locked machine-wide by its name
    // while open, and /dev/null itself may be held by another test running at the same time.
    QTest::newRow("not a serial device") << "null" << "An Error Occured while attempting to open the port %1."
                                         << "25: Inappropriate ioctl for device" << -1;
    // In this row and the one before, %1 is in the message and stands for the device path, which
    // is known only when the test runs.
    QTest::newRow("opened by another program") << "busy" << "An Error Occured while attempting to open the port %1."
                                               << "100: Access Denied" << -1;
}

void tst_ConnectionControl::connectFailuresAreReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, explanation);
    QFETCH(int, code);
    // The helpers are made for every row, needed or not, and stay alive to the end. The listening
    // peer in particular must still be there for the final check that no client reached it.
    SilentPort silent;
    auto taken = TcpPeer::listen();
    DataConnection holder;
    QTemporaryDir dir;
    QString name = kind;
    if (kind == "refused") {
        name = QString("TCP:127.0.0.1:%1").arg(freeLocalPort());
    } else if (kind == "silent") {
        name = QString("TCP:127.0.0.1:%1").arg(silent.port());
        // Counted in seconds, so this row waits about one second for its time-out.
        m_w->settings<ConnectionSettings>().ConnectionTimeout = 1;
    } else if (kind == "inuse") {
        // The peer already listens on this port, so the window's own attempt to listen there must
        // fail.
        name = QString("TCPSERVER:%1").arg(taken->port());
    } else if (kind == "null") {
        name = dir.filePath("null");
        QVERIFY(QFile::link("/dev/null", name));
        message = message.arg(name);
    } else if (kind == "busy") {
        m_pair = std::make_unique<PtyPair>();
        holder.Device = m_pair->pathA();
        // A second connection opens the pty first and keeps it, so the window finds the port
        // taken.
        holder.Connect();
        name = m_pair->pathA();
        message = message.arg(name);
    } else if (kind == "pty+NUL") {
        m_pair = std::make_unique<PtyPair>();
        // The part before the NUL is the path of a real pty. Were the name cut off there, the open
        // would succeed and the test would fail.
        name = m_pair->pathA() + QChar(0) + "x";
    } else if (kind.contains("%2")) {
        // QString::arg replaces the lowest numbered marker in the string, so a lone %2 is filled
        // by the first call. With port 40000, TCPSERVER:-%2 becomes TCPSERVER:-40000.
        name = kind.arg(freeLocalPort());
    } else if (kind.contains("%1")) {
        name = kind.arg(taken->port());
    }
    m_w->settings<ConnectionSettings>().PortName = name;
    QVERIFY(connectWindow());
    QVERIFY(!m_w->portOpen());
    // One failure gives exactly one message, even where both the connect and the error processing
    // could report it.
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, message);
    QCOMPARE(m.explanation, explanation);
    QVERIFY(m.title.startsWith("Quillmar - Warning ("));
    if (kind == "null" || kind == "busy")  // an open that failed keeps its reason too
        QVERIFY(!conn().LastConnectionErrorMessage.isEmpty());
    // Rows with -1 skip this, as their code is not part of what is being tested.
    if (code >= 0) {
        TestTerminal::connectionTick(m_w);  // a tick of the closed window keeps the code
        QCOMPARE(m_w->lastSerialError(), code);
    }
    QVERIFY(statusText(m_w, 1).startsWith("Disconnected"));
    QVERIFY(taken->markerIsTheFirstClient());  // nothing connected to the listening peer
}

void tst_ConnectionControl::failureUnderAutomationIsOnlyRecorded()
{
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(freeLocalPort());
    // Set before connecting, since the failure must find the window already under a script's
    // control. A message box would hold the script up, so the reason is kept only in
    // LastConnectionErrorMessage.
    m_w->setScripted(true);
    QVERIFY(connectWindow());
    QVERIFY(!m_w->portOpen());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QCOMPARE(conn().LastConnectionErrorMessage, QString("Connection Refused"));
}

void tst_ConnectionControl::openFailureWithoutANumberIsQuiet()
{
    auto fake = std::make_unique<FakeSerialBackend>();
    FakeSerialBackend* serial = fake.get();
    m_w->connection()->setSerialBackend(std::move(fake));
    m_w->settings<ConnectionSettings>().PortName = "/dev/ttyS0";
    serial->openFails = true;
    // Zero means that the open failed without saying why. The window must then stay closed with no
    // message and an empty error text, because there is nothing to tell.
    serial->openErrorCode = 0;
    QVERIFY(connectWindow());
    QVERIFY(!m_w->portOpen());
    QCOMPARE(conn().LastConnectionErrorMessage, QString());
    QVERIFY(statusText(m_w, 1).startsWith("Disconnected"));

    // The same port failing with a number is reported: the first attempt said nothing.
    serial->openErrorCode = 101;
    QVERIFY(connectWindow());
    QVERIFY(!m_w->portOpen());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QVERIFY(TestSeams::prompter()->messages().first().explanation.startsWith("101: "));
}

void tst_ConnectionControl::tcpConnectRunsWhileTheWindowWorks()
{
    // A listener that takes its time: DoConnect returns at once and the window goes on
    // working; Connect is refused and disabled until the connection is made.
    SilentPort slow;
    QVERIFY(slow.isValid());
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(slow.port());
    // Ten seconds leave room for the refused attempts and the three ticks below before the connect
    // could time out by itself.
    m_w->settings<ConnectionSettings>().ConnectionTimeout = 10;
    m_w->connectPort();
    QVERIFY(m_w->connectPending());
    QVERIFY(!m_w->portOpen());
    QVERIFY(!TestTerminal::menuItem(m_w, "ConnectionConnect")->isEnabled());
    QCOMPARE(TestSeams::commandRunner()->commands.size(), 1);  // the ping

    // A second connect, by call, menu command or shortcut, is refused.
    m_w->connectPort();
    QVERIFY(TestTerminal::commands(m_w).handleMenuCommand("ConnectionConnect"));
    TestTerminal::menuItem(m_w, "ConnectionConnect")->trigger();
    // This works out the enabled state of the menu items anew, and it must not bring Connect back
    // while an attempt is running.
    TestTerminal::commands(m_w).enableMenuItems();
    QVERIFY(!TestTerminal::menuItem(m_w, "ConnectionConnect")->isEnabled());
    // Each attempt starts with a ping, so a count still at 1 shows that none of the three calls
    // began a second attempt.
    QCOMPARE(TestSeams::commandRunner()->commands.size(), 1);

    // Other commands and the window's timers run meanwhile.
    const bool stamps = m_w->settings<ReceiveSettings>().RXDataTimeStamp;
    QVERIFY(TestTerminal::commands(m_w).handleMenuCommand("ViewTimeStamps"));
    QCOMPARE(m_w->settings<ReceiveSettings>().RXDataTimeStamp, !stamps);
    QSignalSpy ticks(TestTerminal::connectionTimer(m_w), &QTimer::timeout);
    // Three ticks while the attempt is pending show that the event loop is not blocked. The check
    // after it makes sure the attempt had not simply ended in the meantime.
    QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 5000));
    QVERIFY(m_w->connectPending());

    // From here the handshake can finish; until now the client's attempt was left hanging.
    QVERIFY(slow.acceptWaiting());
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 10000);
    QVERIFY(!m_w->connectPending());
    // One menu item serves both commands and changes its text with the state of the port.
    QCOMPARE(TestTerminal::menuItem(m_w, "ConnectionConnect")->text(), QString("&Disconnect"));
    QVERIFY(TestTerminal::menuItem(m_w, "ConnectionConnect")->isEnabled());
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
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(silent.port());
    // Far beyond the length of the test, so the attempt can end only by the step under test and
    // not by its own time-out.
    m_w->settings<ConnectionSettings>().ConnectionTimeout = 30;
    // With the delay the ping is still running when the window closes, and its answer comes back
    // to a window that no longer wants it.
    if (how == "close in ping")
        TestSeams::commandRunner()->delayMs = 200;
    m_w->connectPort();
    QVERIFY(m_w->connectPending());
    if (how == "disconnect") {
        m_w->disconnectPort();
        // Checked without running the event loop: a disconnect ends the attempt at once, in the
        // window as well as in the connection below it, and Connect is offered again.
        QVERIFY(!m_w->connectPending());
        QVERIFY(!m_w->connection()->IsConnecting());
        QVERIFY(TestTerminal::menuItem(m_w, "ConnectionConnect")->isEnabled());
        QCOMPARE(TestTerminal::menuItem(m_w, "ConnectionConnect")->text(), QString("&Connect"));
    } else if (how == "delete") {
        // From here on m_w dangles and m_window is null, so the checks at the end are made only if
        // the window still exists.
        delete m_window.data();
    } else {
        QVERIFY(m_w->widget()->close());
    }
    // Whatever was waiting wakes and stands down: no message, no connection.
    if (how == "close in ping")
        QVERIFY(QTest::qWaitFor([] { return *TestSeams::commandRunner()->answered == 1; }, 5000));
    // A zero timer fires only when the event loop comes round, so anything already queued for the
    // abandoned attempt gets its turn before the checks.
    bool drained = false;
    QTimer::singleShot(0, [&] { drained = true; });
    QVERIFY(QTest::qWaitFor([&] { return drained; }, 5000));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    if (m_window) {
        QVERIFY(!m_w->portOpen());
        QVERIFY(!m_w->connectPending());
    }
}

// ---- TCP server ----

void tst_ConnectionControl::tcpServerListensAgainWhenTheClientLeaves()
{
    const quint16 port = freeLocalPort();
    m_w->settings<ConnectionSettings>().PortName = QString("TCPSERVER:%1").arg(port);
    m_w->connectPort();
    // A server's port counts as open as soon as it listens, with or without a client; the status
    // text tells the two apart.
    QVERIFY(m_w->portOpen());
    TestTerminal::connectionTick(m_w);
    QVERIFY(statusText(m_w, 1).startsWith("Listening"));
    QCOMPARE(TestTerminal::statusLabel(m_w, 0)->toolTip(), QString("TCP Connection (SERVER)"));

    auto client = TcpPeer::connectTo(port);
    QVERIFY(client->waitForConnection());
    QTRY_VERIFY_WITH_TIMEOUT(statusText(m_w, 1).startsWith("Connected"), 5000);
    // While a client is there, its address is added to the port name after an arrow.
    QCOMPARE(statusText(m_w, 0), QString("TCPSERVER:%1 \u2190 127.0.0.1").arg(port));
    client->send("up");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("up"), 5000);
    TestTerminal::transmitQueue(m_w)->state().TxBuffer = "down";
    QVERIFY(client->waitForBytes(4));

    client->closeConnection();
    // For a server the loss of its client is ordinary: the port stays open, goes back to listening
    // and reports nothing, unlike a client connection without automatic reconnection.
    QTRY_VERIFY_WITH_TIMEOUT(statusText(m_w, 1).startsWith("Listening"), 5000);
    QVERIFY(m_w->portOpen());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    // A second client gets in on the same port, so the listener is really working and not only
    // shown as such.
    auto next = TcpPeer::connectTo(port);
    QVERIFY(next->waitForConnection());
}

// While the server waits for its client nothing can be sent: a key only beeps and the
// activity lights are off. Once the client is there the lights are live and keys reach it;
// a TCP connection has no modem lines and no break.
void tst_ConnectionControl::listeningServerTakesNoKeysUntilItsClientComes()
{
    const quint16 port = freeLocalPort();
    m_w->settings<ConnectionSettings>().PortName = QString("TCPSERVER:%1").arg(port);
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    TestTerminal::connectionTick(m_w);
    // -1 is the state of a light that has nothing to show. Any other value, as checked once the
    // client is there, means that the light is live.
    QCOMPARE(TestTerminal::rxLight(m_w)->State(), qint64(-1));
    QCOMPARE(TestTerminal::txLight(m_w)->State(), qint64(-1));
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_A);
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 1);
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty());
    m_w->sendData("early");  // no peer to take it: nothing goes, nothing is counted
    // The send runs in its own thread. Waiting for its end matters, because a count of 0 read
    // earlier might only mean that it had not started.
    QTRY_VERIFY_WITH_TIMEOUT(!TestTerminal::sendThread(m_w)->isRunning(), 5000);
    QCOMPARE(conn().ByteCountTX, quint64(0));

    auto client = TcpPeer::connectTo(port);
    QVERIFY(client->waitForConnection());
    QTRY_VERIFY_WITH_TIMEOUT(statusText(m_w, 1).startsWith("Connected"), 5000);
    TestTerminal::connectionTick(m_w);
    QVERIFY(TestTerminal::rxLight(m_w)->State() != -1);
    QVERIFY(TestTerminal::txLight(m_w)->State() != -1);
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_B);
    QVERIFY(client->waitForBytes(1));
    // Only the b arrives. The a was refused with a beep and the early text was dropped, so neither
    // was kept back for the first client.
    QCOMPARE(client->take(), QByteArray("b"));
    QCOMPARE(TestSeams::desktop()->calls.count("beep"), 1);

    TestTerminal::indicators(m_w).checkLineStates(true);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(TestTerminal::lineLED(m_w, i)->State(), qint64(-1));
    QVERIFY(!TestTerminal::txLabel(m_w)->font().bold());
    // On an open serial port this press and release would set a break; here it must change nothing
    // and ask nothing.
    TestWidgets::mouse(TestTerminal::txLabel(m_w), QEvent::MouseButtonPress, QPoint(1, 1));
    TestWidgets::mouse(TestTerminal::txLabel(m_w), QEvent::MouseButtonRelease, QPoint(1, 1));
    QVERIFY(!m_w->breakSet());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

// ---- NULL and the bookkeeping ----

void tst_ConnectionControl::nullDeviceConnects()
{
    // Written in small letters on purpose: other tests use NULL, and both must reach the null
    // device. The status bar keeps the spelling from the settings.
    m_w->settings<ConnectionSettings>().PortName = "null";
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    QVERIFY(m_w->connection()->NULLconnected);
    QVERIFY(statusText(m_w, 1).startsWith("Connected"));
    QCOMPARE(statusText(m_w, 0), QString("null"));
    QCOMPARE(TestTerminal::statusLabel(m_w, 0)->toolTip(), QString("TCP Connection"));
    // The null device is open but has no lines to show, so all six lights stay at -1.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(TestTerminal::lineLED(m_w, i)->State(), -1);
    QCOMPARE(TestTerminal::menuItem(m_w, "ConnectionConnect")->text(), QString("&Disconnect"));
    m_w->disconnectPort();
    QVERIFY(!m_w->portOpen());
    QVERIFY(!m_w->connection()->NULLconnected);
    QCOMPARE(TestTerminal::menuItem(m_w, "ConnectionConnect")->text(), QString("&Connect"));
}

void tst_ConnectionControl::elapsedTimeCarriesOnAcrossReconnects()
{
    FakeClock* clock = TestSeams::clock();
    m_w->settings<ConnectionSettings>().PortName = "NULL";
    m_w->settings<ConnectionSettings>().ShowConnectionTimer = true;
    m_w->settings<ConnectionSettings>().ShowRxTxByteCounts = false;
    m_w->settings<ConnectionSettings>().ResetStatisticsWhenPortOpens = false;
    m_w->connectPort();
    // The fake clock stands still unless moved: ten seconds connected, then five closed. The time
    // in the status goes on from 10, not 15, as closed time does not count.
    clock->advanceMicroseconds(10'000'000);
    m_w->disconnectPort();
    clock->advanceMicroseconds(5'000'000);
    m_w->connectPort();
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:10"));

    m_w->disconnectPort();
    m_w->settings<ConnectionSettings>().ResetStatisticsWhenPortOpens = true;
    // A count left over from before, so that the reset has something to clear. With the option on,
    // opening the port sets both the time and the bytes back to zero.
    conn().ByteCountRX = 5;
    m_w->connectPort();
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:00"));
    QCOMPARE(conn().ByteCountRX, quint64(0));
}

void tst_ConnectionControl::statusTextFollowsEveryChange()
{
    FakeClock* clock = TestSeams::clock();
    m_w->settings<ConnectionSettings>().PortName = "NULL";
    m_w->settings<ConnectionSettings>().ShowConnectionTimer = true;
    m_w->settings<ConnectionSettings>().ShowRxTxByteCounts = true;
    m_w->connectPort();
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:00, 0 / 0 bytes"));

    // The time is cut to whole seconds, not rounded: 0.6 s still shows 00:00:00, and after the
    // next step 1.2 s shows 00:00:01.
    clock->advanceMicroseconds(600'000);
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:00, 0 / 0 bytes"));
    clock->advanceMicroseconds(600'000);
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:01, 0 / 0 bytes"));

    // Changed without moving the clock, so the text has to follow the byte count by itself and not
    // only a new second.
    conn().ByteCountRX = 7;
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected 00:00:01, 7 / 0 bytes"));
    // Turning the timer off takes the time out of the text on the next call, with no reconnect
    // needed.
    m_w->settings<ConnectionSettings>().ShowConnectionTimer = false;
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Connected, 7 / 0 bytes"));

    TestTerminal::statusLabel(m_w, 1)->clear();  // written over elsewhere: the next change writes it again
    m_w->disconnectPort();
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(statusText(m_w, 1), QString("Disconnected"));
}

void tst_ConnectionControl::reconnectTimerLeavesAManualConnectionAlone()
{
    FakeClock* clock = TestSeams::clock();
    m_w->settings<ConnectionSettings>().PortName = "NULL";
    // Sets by hand the state a dropped connection leaves behind, without needing a peer to drop.
    conn().IsReconnect = true;
    conn().scheduleReconnect(50);
    conn().scheduleReconnect(50);  // restarts the one timer, adds no second attempt
    m_w->connectPort();            // by hand, before the timer fires
    QVERIFY(m_w->portOpen());
    const QDateTime opened = conn().ConnectionTime;
    // The connection time comes from this clock. Moving it on by a second means that a second
    // connect would leave a different ConnectionTime and be noticed in the last check.
    clock->advanceMicroseconds(1'000'000);
    // The one timer is stopped by the connection: no attempt is left to run over it.
    QVERIFY(!conn().reconnectTimer()->isActive());
    bool drained = false;
    QTimer::singleShot(0, [&] { drained = true; });
    QVERIFY(QTest::qWaitFor([&] { return drained; }, 5000));
    QCOMPARE(conn().ConnectionTime, opened);  // no second connect ran over the open one
}

// ---- error processing through the fake serial port ----

void tst_ConnectionControl::serialErrorsAreProcessedByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ignoreFraming");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("explanation");  // empty: no message
    // The framing switch matters only to code 104. The other rows leave it on, which also shows
    // that ignoring framing errors hides nothing else.
    QTest::newRow("framing ignored") << 104 << true << true << "";
    QTest::newRow("framing reported") << 104 << false << false << "104: Framing Error";
    QTest::newRow("control request refused") << 25 << true << true << "";
    // A vanished device closes the port without a message, since the device monitor is to reopen
    // it when it comes back.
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
    m_w->settings<ConnectionSettings>().IgnoreFramingErrors = ignoreFraming;
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    serial->raiseError(code);
    // Raising the error only records it; the tick is what looks at the code and decides whether to
    // close, report or go on.
    TestTerminal::connectionTick(m_w);
    QCOMPARE(m_w->portOpen(), staysOpen);
    // The stored code is cleared in every row, closed or not, so the next tick does not process
    // the same error twice.
    QCOMPARE(conn().LastSerialConnectionError, 0);
    const auto& messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), explanation.isEmpty() ? 0 : 1);
    if (!explanation.isEmpty()) {
        QCOMPARE(messages.first().text, QString("A Serial Port Error Occured"));
        QCOMPARE(messages.first().explanation, explanation);
    }
    if (code == 25) {
        QVERIFY(conn().ioctlErrorOccured);
        // After a refused control request the rate in force is not known, so the status shows a
        // question mark in its place.
        QVERIFY(statusText(m_w, 0).endsWith(" / ?"));
    }
    if (code == 22)
        QVERIFY(conn().LostPort);
    // An ignored framing error leaves the port open but is still recorded as the last error.
    if (code == 104 && staysOpen)
        QCOMPARE(conn().LastConnectionErrorMessage, QString("Framing Error"));
}

// The device goes away under a write: the send ends and the port closes at once (no timer
// tick), the port marked lost for the device monitor and nothing asked.
void tst_ConnectionControl::deviceGoneUnderASendClosesThePort()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    m_w->stopPolling();  // no tick: only the send path sees the error
    // The monitor is stopped as well, so the lost mark checked below can come only from the send.
    TestTerminal::deviceMonitor(m_w)->stop();
    serial->writeErrorCode = 22;
    m_w->sendData("abc");
    QVERIFY(QTest::qWaitFor([&] { return !m_w->portOpen(); }, 5000));
    // The fake keeps the bytes although it reports the error, which shows that the write was tried
    // and that the error came from it.
    QCOMPARE(serial->written, QByteArray("abc"));
    QVERIFY(conn().LostPort);
    QVERIFY(!TestTerminal::sendThread(m_w)->isRunning());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ConnectionControl::driverErrorCountsRaiseErrors()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    m_w->settings<ConnectionSettings>().IgnoreFramingErrors = true;
    // Breaks are to be reported while framing errors are not, so the two can be told apart when
    // both come in one tick.
    m_w->settings<ConnectionSettings>().IgnoreBreakCondition = false;
    TestSeams::clock()->micros = 5'000'000;
    serial->counters.frame = 7;  // counted before the port opened: not reported
    serial->counters.brk = 2;
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    // Only what is added after the open counts: 7 framing errors and 2 breaks were there at the
    // start, so this tick finds nothing new.
    TestTerminal::connectionTick(m_w);
    QVERIFY(m_w->portOpen());
    QVERIFY(conn().LastConnectionErrorMessage.isEmpty());

    // A parity error counts as a framing error: ignored, but the RX LED shows it.
    serial->counters.parity += 1;
    TestTerminal::connectionTick(m_w);
    QVERIFY(m_w->portOpen());
    QCOMPARE(conn().LastConnectionErrorMessage, QString("Framing Error"));
    QCOMPARE(TestTerminal::rxLight(m_w)->State(), qint64(20));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    TestTerminal::connectionTick(m_w);  // nothing new: the same counts raise nothing again
    QVERIFY(m_w->portOpen());

    // A break in the same tick as an ignored framing error is not ignored: it closes.
    serial->counters.frame += 3;
    // Breaks go from 2 to 3 and framing errors from 7 to 10 before a single tick, so both are new
    // at once. Handling the ignored one must not use up the other.
    serial->counters.brk += 1;
    TestTerminal::connectionTick(m_w);
    QVERIFY(!m_w->portOpen());
    // This is a reference to the prompter's own list, so it also shows the message added after the
    // second open below.
    const auto& messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().explanation, QString("103: Break Condition"));

    // Counted from the new open on; framing errors reported when not ignored.
    m_w->settings<ConnectionSettings>().IgnoreFramingErrors = false;
    // Raised from 10 to 14 while the port is closed, so 14 becomes the new starting point and the
    // first tick after the open stays quiet.
    serial->counters.frame += 4;
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    TestTerminal::connectionTick(m_w);
    QVERIFY(m_w->portOpen());
    // From 14 down to 1. A test for a larger count would miss this, so any difference from the
    // last reading has to count as new errors.
    serial->counters.frame = 1;  // the counter wrapped past its top
    TestTerminal::connectionTick(m_w);
    QVERIFY(!m_w->portOpen());
    QCOMPARE(messages.last().explanation, QString("104: Framing Error"));
}

void tst_ConnectionControl::portWithoutCountersIsAskedOnce()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    serial->hasCounters = false;
    // Framing errors are reported here, so a failed reading mistaken for an error would close the
    // port and show up in the checks below.
    m_w->settings<ConnectionSettings>().IgnoreFramingErrors = false;
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    for (int i = 0; i < 3; ++i)
        TestTerminal::connectionTick(m_w);
    QVERIFY(m_w->portOpen());
    // Three ticks but one reading: after the first refusal the port is not asked again while it
    // stays open.
    QCOMPARE(serial->counterReads, 1);
    // Opened anew, the port is asked again.
    m_w->disconnectPort();
    m_w->connectPort();
    TestTerminal::connectionTick(m_w);
    // One reading from the first open and one from the second makes 2, so the note that a port has
    // no counters lasts only until it is closed.
    QCOMPARE(serial->counterReads, 2);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ConnectionControl::hugeConnectionTimeoutStillWaits()
{
    // In milliseconds this time-out is beyond an int; the connect must still wait for the
    // peer, which answers the client's second handshake only.
    SilentPort peer;
    QVERIFY(peer.isValid());
    m_w->settings<ConnectionSettings>().PortName = QString("TCP:127.0.0.1:%1").arg(peer.port());
    // 3,000,000 seconds are 3,000,000,000 ms, above the int limit of 2,147,483,647. Wrapped round
    // it would be a negative time, and the connect could give up at once.
    m_w->settings<ConnectionSettings>().ConnectionTimeout = 3000000;
    // The window's widget is the timer's context, so the call is dropped if the window is gone by
    // then. The captured peer lives to the end of the test.
    QTimer::singleShot(200, m_w->widget(), [&peer] { peer.acceptWaiting(); });
    m_w->connectPort();
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 10000);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    m_w->disconnectPort();
}

// ---- line states, LEDs and clicks ----

namespace {

// A left click on a status-bar light or label: a press, then a release at p.
void click(QWidget* control, QPoint p)
{
    TestWidgets::mouse(control, QEvent::MouseButtonPress, p);
    TestWidgets::mouse(control, QEvent::MouseButtonRelease, p);
}

}  // namespace

void tst_ConnectionControl::lineStatesLedsAndClicks()
{
    m_pair = std::make_unique<PtyPair>();
    FakeSerialBackend* serial = fakeSerial(m_pair->pathA());
    // Labels and lights share their numbering: 0 is RTS and 2 is DTR, with CTS, DSR and DCD at 1,
    // 3 and 4.
    QLabel* rts = TestTerminal::lineStateLabel(m_w, 0);
    QLabel* dtr = TestTerminal::lineStateLabel(m_w, 2);
    TestTerminal::indicators(m_w).checkLineStates(true);
    QCOMPARE(TestTerminal::lineLED(m_w, 1)->State(), -1);
    // Bold marks a label that can be clicked, and with no port open nothing can be.
    QVERIFY(!rts->font().bold() && !TestTerminal::txLabel(m_w)->font().bold());

    m_w->connectPort();
    serial->setInputLines(true, false, true, false);  // CTS, DSR, DCD, RI
    // 0 is a line that is on, 1 one that is off and -1 no line at all. CTS and DCD were raised
    // above, so lights 1 and 4 show 0, while DSR at 3 shows 1.
    QCOMPARE(TestTerminal::lineLED(m_w, 1)->State(), 0);
    QCOMPARE(TestTerminal::lineLED(m_w, 3)->State(), 1);
    QCOMPARE(TestTerminal::lineLED(m_w, 4)->State(), 0);
    QCOMPARE(TestTerminal::lineLED(m_w, 0)->State(), 0);  // RTS at its default level
    QVERIFY(rts->font().bold() && dtr->font().bold() && TestTerminal::txLabel(m_w)->font().bold());

    // A click inside "RTS" toggles it; a release outside does nothing.
    QVERIFY(TestTerminal::indicators(m_w).pressTaken());
    click(rts, QPoint(1, 1));
    QVERIFY(!serial->rts);
    // One pixel left of the label. RTS is low from the click before, so a toggle by mistake would
    // raise it again.
    click(rts, QPoint(-1, 1));
    QVERIFY(!serial->rts);
    // The light works like the label beside it: this click toggles RTS back on.
    click(TestTerminal::lineLED(m_w, 0), QPoint(0, 0));
    QVERIFY(serial->rts);

    // The transmit label sets and clears a break.
    click(TestTerminal::txLabel(m_w), QPoint(1, 1));
    QVERIFY(serial->breakOn && m_w->breakSet());
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(TestTerminal::txLabel(m_w)->text(), QString("BRK"));
    // The light and the label act on the same break: one has set it and the other clears it.
    click(TestTerminal::txLight(m_w), QPoint(0, 0));
    QVERIFY(!serial->breakOn && !m_w->breakSet());

    // Under DTR flow control "DTR" is plain and its click changes nothing.
    m_w->settings<ConnectionSettings>().FlowControlDTR = true;
    // RTS is handed to flow control too, so both labels lose their bold type below.
    m_w->settings<ConnectionSettings>().FlowControlCTS = true;
    // The port is already open, so the changed settings reach it only through this call.
    m_w->applyPortOptions();
    TestTerminal::indicators(m_w).checkLineStates(false);
    QVERIFY(!dtr->font().bold() && !rts->font().bold());
    const bool dtrBefore = serial->dtr;
    click(dtr, QPoint(1, 1));
    // Compared with the level read just before, since what counts is that the click does nothing,
    // whichever level flow control has chosen.
    QCOMPARE(serial->dtr, dtrBefore);

    // CTS flow control: a falling CTS holds sending, a rising one lights the transmit LED.
    serial->setInputLines(false, false, false, false);
    QVERIFY(conn().TxFlowHaltedCTS);
    QCOMPARE(conn().mLEDTX, 21);
    // Set by hand as if a send were waiting for CTS. The rising line must clear both this and the
    // hold, or sending would stay stuck.
    TestTerminal::transmitQueue(m_w)->state().TxDataWaiting = true;
    serial->setInputLines(true, false, false, false);
    QVERIFY(!conn().TxFlowHaltedCTS);
    QVERIFY(!TestTerminal::transmitQueue(m_w)->state().TxDataWaiting);
    QCOMPARE(TestTerminal::txLight(m_w)->State(), 0);

    m_w->disconnectPort();
    TestTerminal::indicators(m_w).checkLineStates(false);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(TestTerminal::lineLED(m_w, i)->State(), -1);
    // A closed port has no line to toggle, so the press is turned down before any click can come
    // of it.
    QVERIFY(!TestTerminal::indicators(m_w).pressTaken());  // no press taken while closed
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
    // Opened once; each case is then applied to the open port, as when the settings are changed
    // during a connection.
    m_w->connectPort();
    for (const Case& c : cases) {
        m_w->settings<ConnectionSettings>().BaudRate = c.rate;
        m_w->applyPortOptions();
        QCOMPARE(serial->applied.baud, c.expected);
    }
    // The rate that just fell back to 9600 is now on the list of known rates, so the same number
    // is taken as it stands.
    conn().BaudRates = {250000};
    m_w->settings<ConnectionSettings>().BaudRate = 250000;
    m_w->settings<ConnectionSettings>().DataBits = 2;
    m_w->settings<ConnectionSettings>().Parity = 2;
    m_w->settings<ConnectionSettings>().StopBits = 2;
    m_w->settings<ConnectionSettings>().DTRDefaultState = true;
    m_w->settings<ConnectionSettings>().FlowControlDTR = true;  // holds DTR low whatever its default
    m_w->applyPortOptions();
    QCOMPARE(serial->applied.baud, 250000);
    // Data bits, parity and stop bits arrive as the numbers held in the settings, with no
    // conversion on the way to the backend.
    QCOMPARE(serial->applied.dataBits, 2);
    QCOMPARE(serial->applied.parity, 2);
    QCOMPARE(serial->applied.stopBits, 2);
    QVERIFY(!serial->dtr);
}

QUILLMAR_TEST_MAIN(tst_ConnectionControl)
#include "tst_connectioncontrol.moc"
