// The connection part without a window: a TCP peer on 127.0.0.1 that leaves, with a host
// that records what the part asks of the window, in order; and the status bar's clicks on
// the transmit indicator.
#include "TcpPeer.h"
#include "TestMain.h"
#include "connection/DataConnection.h"
#include "connection/StatusLabelText.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QStringList>

namespace {

class RecordingHost final : public ConnectionHost {
public:
    RecordingHost(ConnectionSettings& settings, DataConnection& port, QStringList& calls)
        : m_settings(settings), m_port(port), m_calls(calls)
    {
    }

    const ConnectionSettings& connectionSettings() const override { return m_settings; }
    QWidget* window() override { return nullptr; }
    QString windowName() override { return QStringLiteral("Untitled_1"); }
    // Handed out by reference, so a write by the caller stays in the member and is seen by the
    // next call.
    bool& scriptRunning() override { return m_scripted; }
    void showError(const QString&, const QString& message, const QString& explanation, bool, bool, int) override
    {
        // The two-string form of arg() fills both places in one pass, so a percent sign followed
        // by a digit inside the message is not taken for a placeholder.
        m_calls << QStringLiteral("error %1 / %2").arg(message, explanation);
    }
    void logError(const QString&, const QString& message, const QString&) override { m_calls << "log " + message; }
    void openOptions() override { m_calls << QStringLiteral("options"); }
    // A bool goes through arg() as a number, so the texts end in 1 or 0, as in "pending 1".
    void connectPendingChanged(bool pending) override { m_calls << QStringLiteral("pending %1").arg(pending); }
    void clearFirstInstance() override {}
    bool& forwardConnectQuiet() override { return m_quiet; }
    void releaseForwardHold() override { m_calls << QStringLiteral("release"); }
    void opened() override { m_calls << QStringLiteral("opened"); }
    void drainReceived() override { m_calls << QStringLiteral("drain"); }
    void haltTransmit() override { m_calls << QStringLiteral("halt"); }
    void dropTransmit(bool closedByError) override { m_calls << QStringLiteral("drop %1").arg(closedByError); }
    void closed(bool closedByError) override { m_calls << QStringLiteral("closed %1").arg(closedByError); }
    void tick() override { m_calls << QStringLiteral("tick"); }
    void showActivity() override { m_calls << QStringLiteral("activity"); }
    bool millisecondTimeStamps() const override { return false; }
    void readReceived() override { m_calls << QStringLiteral("read"); }
    void showStatus() override { m_calls << QStringLiteral("status"); }
    void checkLineStates(bool force) override { m_calls << QStringLiteral("lines %1").arg(force); }

private:
    ConnectionSettings& m_settings;
    DataConnection& m_port;
    QStringList& m_calls;
    bool m_scripted = false;
    bool m_quiet = false;
};

class BreakCountingHost final : public IndicatorsHost {
public:
    BreakCountingHost(ConnectionSettings& settings, DataConnection& port, int& breaks)
        : m_settings(settings), m_port(port), m_breaks(breaks)
    {
    }

    const ConnectionSettings& connectionSettings() const override { return m_settings; }
    bool& txDataWaiting() override { return m_waiting; }
    qint64 bytesLeftToSend() const override { return 0; }
    bool dataAvailable() const override { return false; }
    void statusInputs(StatusLabelInputs&) override {}
    void toggleBreak() override { ++m_breaks; }

private:
    ConnectionSettings& m_settings;
    DataConnection& m_port;
    // Refers to the test's own counter, because the host itself is moved into the indicators and
    // is out of the test's reach afterwards.
    int& m_breaks;
    bool m_waiting = false;
};

}  // namespace

class tst_TerminalConnection : public QObject {
    Q_OBJECT
private slots:
    void peerLeavesAndTheCloseRunsInOrder();
    void transmitClickTogglesTheBreak_data();
    void transmitClickTogglesTheBreak();
};

void tst_TerminalConnection::peerLeavesAndTheCloseRunsInOrder()
{
    TestSeams::reset();
    auto peer = TcpPeer::listen();
    ConnectionSettings settings;
    // The number is the one the peer is listening on, so the name can only be built after
    // listen().
    settings.PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    // With reconnecting off, the checks at the end can expect no reconnect timer after the close.
    settings.AutoReconnect = false;
    DataConnection port;
    QStringList calls;
    TerminalConnection part(std::make_unique<RecordingHost>(settings, port, calls));
    part.setPort(&port);
    connect(&port, &DataConnection::ConnectFinished, &part, &TerminalConnection::connectFinished);
    connect(&port, &DataConnection::Error, &part, &TerminalConnection::errorRaised);

    // A TCP client's outcome comes from the event loop; a second connect meanwhile is refused.
    part.connect();
    QVERIFY(part.connectPending());
    part.connect();
    QVERIFY(QTest::qWaitFor([&] { return !part.connectPending(); }, 10000));
    QVERIFY(part.PortOpen);
    QVERIFY(part.ConnectionTime.isValid() && part.TerminalRunTime.isValid());
    // A single "pending 1" for two connect() calls is how the refused second one shows. The
    // pending state ends before "opened", and "release" comes last.
    QCOMPARE(calls, (QStringList{"pending 1", "pending 0", "opened", "tick", "release"}));
    QVERIFY(peer->waitForConnection());

    // The peer leaves: the error waits for the tick, which closes in order and then reports.
    calls.clear();
    peer->closeConnection();
    // Waits on the stored error code, because no host call is recorded until the tick handles the
    // error.
    QVERIFY(QTest::qWaitFor([&] { return part.LastSerialConnectionError != 0; }, 5000));
    QVERIFY(calls.isEmpty());
    QVERIFY(part.tick());
    QVERIFY(!part.PortOpen);
    QCOMPARE(part.LastSerialConnectionError, 0);
    // The 1 in "drop 1" and "closed 1" is closedByError. The error is shown after "closed" and
    // "release", so the port is already closed when the message appears, and the tick then still
    // goes on to activity, read, status and line states.
    QCOMPARE(calls, (QStringList{"drain", "halt", "drop 1", "closed 1", "tick", "release",
                                 "error A TCP Connection Error Occured / 102: Connection closed remotely", "activity",
                                 "read", "status", "lines 0"}));
    QVERIFY(!part.IsReconnect);
    QVERIFY(!part.reconnectTimer());
}

// Each row after the first changes one thing from "inside", which toggles: the release point, the
// open flag or the port name. A failing row therefore names the condition that broke.
void tst_TerminalConnection::transmitClickTogglesTheBreak_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("breaks");
    const QString serial = QStringLiteral("/dev/ttyS0");
    // The control is 40 x 20: a release counts on its last pixel, not one past it.
    QTest::newRow("inside") << true << serial << QPoint(5, 5) << true;
    QTest::newRow("last pixel") << true << serial << QPoint(39, 19) << true;
    // Valid x runs from 0 to 39, so 40 is the first one outside, while y = 5 stays inside and
    // leaves x as the sole reason to refuse.
    QTest::newRow("right of it") << true << serial << QPoint(40, 5) << false;
    QTest::newRow("below it") << true << serial << QPoint(5, 20) << false;
    QTest::newRow("left of it") << true << serial << QPoint(-1, 5) << false;
    QTest::newRow("closed") << false << serial << QPoint(5, 5) << false;
    QTest::newRow("TCP") << true << QStringLiteral("TCP:127.0.0.1:23") << QPoint(5, 5) << false;
    QTest::newRow("NULL") << true << QStringLiteral("NULL") << QPoint(5, 5) << false;
}

void tst_TerminalConnection::transmitClickTogglesTheBreak()
{
    QFETCH(bool, open);
    QFETCH(QString, portName);
    QFETCH(QPoint, release);
    QFETCH(bool, breaks);
    ConnectionSettings settings;
    DataConnection port;
    // The port is given a name but is not opened; the name tells its kind, and PortOpen is set by
    // hand below.
    port.usePortName(portName);
    QStringList calls;
    TerminalConnection connection(std::make_unique<RecordingHost>(settings, port, calls));
    connection.setPort(&port);
    connection.PortOpen = open;
    int toggled = 0;
    ConnectionIndicators indicators(std::make_unique<BreakCountingHost>(settings, port, toggled), connection);
    QWidget control;
    control.resize(40, 20);
    // The press follows the open flag alone: the TCP and NULL rows take it too, and are turned
    // down at the release.
    QCOMPARE(indicators.pressTaken(), open);
    indicators.transmitReleased(&control, release.x(), release.y());
    QCOMPARE(toggled, breaks ? 1 : 0);
}

QUILLMAR_TEST_MAIN(tst_TerminalConnection)
#include "tst_TerminalConnection.moc"
