// The receive road of a window with real peers: bytes written by a python peer into a socat
// pty and by a TCP peer arrive byte-exact in the buffer and in Raw, Plain and Hex capture
// files; every read of every kind of line, on every road, taken in and counted; the
// steps of one chunk (count, clear codes, bell, labels, time stamps, triggers, forwarding and
// its cycles); capture failures (/dev/full, a file that cannot be made);
// the automatic start from a settings file given on the command line.
#include "PtyPair.h"
#include "TestPython.h"
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "filetransfer/XferTestSupport.h"
#include "filetransfer/multiModem.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/receive/FilterOptions.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "terminal/receive/SpecialCharacters.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ForwardSettings.h"
#include "terminal/settings/ReceiveSettings.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

class tst_ReceiveIntake : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ptyCapturesByteExact_data();
    void ptyCapturesByteExact();
    void tcpFloodIsDrainedWhole();
    void everyReadIsTakenIn_data();
    void everyReadIsTakenIn();
    void aPeersChunkReachesTheConnectionsStages();
    void clearCodesCutTheChunk_data();
    void clearCodesCutTheChunk();
    void guardsDropInjectedText();
    void injectedTextComesFirst();
    void bellRingsOncePerChunk();
    void labelsStampsAndHeldText();
    void triggersStartAndStop();
    void captureToFullDiskStopsWithMessage();
    void failedStartKeepsTheRunningCapture();
    void autoCaptureNames_data();
    void autoCaptureNames();
    void autoCaptureRefusesPaths();
    void autoCaptureAsksForTheName();
    void forwardingAndItsCycle();
    void forwardingWaitsForTheTargetToConnect();
    void settingsFileStartsCaptureAtConnect();

private:
    TerminalControl* newWindow(const QString& title = QString());
    void openNull(TerminalControl* w);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QList<QPointer<QWidget>> m_windows;
    QTemporaryDir m_dir;
};

namespace {

// A stream with every byte value, line ends of all kinds and text, long enough to cross
// many reads.
QByteArray intakeSample(int size)
{
    QByteArray out;
    out.reserve(size);
    QRandomGenerator gen(7);
    while (out.size() < size) {
        out += "line " + QByteArray::number(out.size()) + (gen.bounded(3) == 0 ? "\r\n" : gen.bounded(2) ? "\n" : "\r");
        for (int i = 0; i < 8; ++i)
            out += char(gen.bounded(256));
    }
    out.truncate(size);
    return out;
}

// Writes data to a file path in odd chunk sizes with short pauses, from a python peer.
bool intakePythonWriter(QProcess& p, const QString& device, const QString& dataFile)
{
    const QString script = QStringLiteral(
        "import os, sys, time, random\n"
        "random.seed(3)\n"
        "data = open(sys.argv[2], 'rb').read()\n"
        "fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NOCTTY)\n"
        "i = 0\n"
        "while i < len(data):\n"
        "    n = random.choice([1, 7, 61, 500, 4093])\n"
        "    i += os.write(fd, data[i:i + n])\n"
        "    if random.random() < 0.1: time.sleep(0.003)\n"
        "os.close(fd)\n");
    p.start(testPython(), {QStringLiteral("-c"), script, device, dataFile});
    return p.waitForStarted(5000);
}

} // namespace

void tst_ReceiveIntake::init()
{
    TestSeams::reset();
    QVERIFY(m_dir.isValid());
}

void tst_ReceiveIntake::cleanup()
{
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        delete w.data();
    m_windows.clear();
}

TerminalControl* tst_ReceiveIntake::newWindow(const QString& title)
{
    TerminalControl* w = TestTerminal::create();
    if (!title.isEmpty())
        w->widget()->setWindowTitle(title);
    m_windows << w->widget();
    return w;
}

void tst_ReceiveIntake::openNull(TerminalControl* w)
{
    w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    w->connectPort();
    QVERIFY(w->portOpen());
}

// ---- real peers ----

void tst_ReceiveIntake::ptyCapturesByteExact_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("hexLines");
    QTest::newRow("raw") << 0 << false;
    QTest::newRow("plain") << 2 << false;
    QTest::newRow("hex lines") << 1 << true;
    QTest::newRow("hex running on") << 1 << false;
}

void tst_ReceiveIntake::ptyCapturesByteExact()
{
    QFETCH(int, format);
    QFETCH(bool, hexLines);
    PtyPair pair;
    QVERIFY(pair.isValid());
    TerminalControl* w = newWindow();
    w->settings<ConnectionSettings>().PortName = pair.pathA();
    w->settings<ConnectionSettings>().BaudRate = 115200;
    w->settings<ReceiveSettings>().RXBufferSize = 100000;
    w->applySettingsText(QStringLiteral("RXBufferSize = 100000"));
    w->settings<CaptureSettings>().CaptureFormat = format;
    w->settings<CaptureSettings>().CaptureFormatHexData = hexLines;
    w->connectPort();
    QVERIFY(w->portOpen());
    QVERIFY(w->startCapture(path("cap.txt"), false));

    const QByteArray data = intakeSample(150'000);
    TestFiles::writeBytes(path("data.bin"), data);
    QProcess writer;
    QVERIFY(intakePythonWriter(writer, pair.pathB(), path("data.bin")));
    // The event loop runs while the peer writes: the window reads as it goes.
    QVERIFY(WindowProgress::until(w, [&] { return writer.state() == QProcess::NotRunning; }, "the peer's writes"));
    QCOMPARE(writer.exitCode(), 0);
    QVERIFY(WindowProgress::tookIn(w, quint64(data.size())));
    w->stopCapture();

    QByteArray expected;
    if (format == 0) {
        expected = data;
    } else if (format == 2) {
        expected = SpecialCharacters::handle(data, filterOptions(w->settings<ReceiveSettings>(), AppPrefs::current()), true);  // every step on by default works byte by byte
    } else if (hexLines) {
        for (qsizetype i = 0; i < data.size(); i += 16)
            expected += data.mid(i, 16).toHex(' ').toUpper() + (i + 16 <= data.size() ? "\r\n" : " ");
    }
    const QByteArray file = TestFiles::readBytes(path("cap.txt"));
    if (format == 1 && !hexLines) {
        // Chunks run on, each followed by a blank: the pairs are the stream's bytes in order.
        QCOMPARE(QByteArray::fromHex(file), data);
        QVERIFY(file.endsWith(' '));
    } else {
        QCOMPARE(file.size(), expected.size());
        QVERIFY(file == expected);
    }
    QCOMPARE(w->receiveBuffer()->data(), data.right(100000));
}

void tst_ReceiveIntake::tcpFloodIsDrainedWhole()
{
    auto peer = TcpPeer::listen();
    TerminalControl* w = newWindow();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    w->connectPort();
    QTRY_VERIFY(w->portOpen());
    QVERIFY(peer->waitForConnection());
    QVERIFY(w->startCapture(path("flood.txt"), false));
    // More than the connection holds at once: the window reads it in slices between ticks.
    const QByteArray data = intakeSample(6 * 1024 * 1024);
    peer->send(data);
    QVERIFY(WindowProgress::tookIn(w, quint64(data.size())));
    w->stopCapture();
    QVERIFY(TestFiles::readBytes(path("flood.txt")) == data);
    QCOMPARE(w->receiveBuffer()->data(), data.right(w->settings<ReceiveSettings>().RXBufferSize));
}

void tst_ReceiveIntake::everyReadIsTakenIn_data()
{
    QTest::addColumn<QStringList>("lines");  // a window on each
    QTest::addColumn<QString>("how");        // how the bytes are read
    const QStringList each{"pty", "tcp client", "tcp server"};
    for (const QString& line : each)
        QTest::newRow(qPrintable(line)) << QStringList{line} << "flood";
    QTest::newRow("null") << QStringList{"null"} << "flood";
    QTest::newRow("all at once") << each + each + QStringList{"null"} << "flood";
    QTest::newRow("peers leave: the close takes in the rest") << each << "close";
    QTest::newRow("reads asked for at once") << each << "poll";
    QTest::newRow("file transfer") << QStringList{"pty"} << "transfer";
}

// Windows on real lines, flooded at once (more than a pass's budget takes): every byte any of
// them reads from its connection, on every road a read takes (the serial reader's hand-over,
// a TCP client's socket and a server's accepted one; from the event loop in turn, asked for at
// once, taken in at a close, by a file transfer), is taken in and counted. Each goes through
// the pipeline's intake, which charges the read to the one budget they share
// (tst_ReceivePipeline::readsShareOneBudgetPerPass), or through a transfer's link, which
// charges it too (tst_TransportLink::readsAreChargedToThePassBudget).
void tst_ReceiveIntake::everyReadIsTakenIn()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, how);
    const QByteArray data = intakeSample(how == "transfer" ? 5000 : 3 << 20);
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::unique_ptr<TcpPeer>> peers;
    QList<TerminalControl*> windows;
    std::vector<std::function<void()>> sends;
    for (const QString& line : lines) {
        TerminalControl* w = newWindow();
        windows << w;
        w->settings<ConnectionSettings>().ResetStatisticsWhenPortOpens = false;  // counts go on across a reconnect
        QString& port = w->settings<ConnectionSettings>().PortName;
        if (line == "pty") {
            ptys.push_back(std::make_unique<PtyPair>(how == "transfer" ? PtyPair::Socat : PtyPair::Direct));
            QVERIFY(ptys.back()->isValid());
            port = ptys.back()->pathA();
            PtyPair* pair = ptys.back().get();
            sends.push_back([pair, data, how, w] {
                // The window's reader thread takes the line in, whatever the event loop does.
                for (qsizetype at = 0; at < data.size();) {
                    const ssize_t n = ::write(pair->masterFd(), data.constData() + at, size_t(data.size() - at));
                    if (n <= 0)
                        return;
                    at += n;
                }
                // A hang-up drops what the line still holds: it goes once the window holds all.
                TerminalConnection& c = TestTerminal::connection(w);
                if (how == "close" && waitOnProgress([&] { return qint64(c.ByteCountRX) + c.bytesWaiting() == data.size(); },
                                                     [&] { return c.ByteCountRX; }))
                    pair->stop();
            });
        } else if (line == "tcp client") {
            peers.push_back(TcpPeer::listen());
            port = QStringLiteral("TCP:127.0.0.1:%1").arg(peers.back()->port());
        } else if (line == "tcp server") {
            port = QStringLiteral("TCPSERVER:%1").arg(freeLocalPort());
        } else {
            port = QStringLiteral("null");
        }
        w->connectPort();
        if (line == "tcp server")
            peers.push_back(TcpPeer::connectTo(quint16(port.section(':', 1).toUInt())));
        if (line.startsWith("tcp")) {
            TcpPeer* peer = peers.back().get();
            QVERIFY(WindowProgress::until(w, [&] { return w->portOpen() && peer->isConnected(); }, "the connection"));
            sends.push_back([peer, data, how] {
                peer->send(data);
                if (how == "close")
                    peer->closeConnection();
            });
        }
        QVERIFY(w->portOpen());
    }
    const auto counted = [&] {
        qint64 sum = 0;
        for (TerminalControl* w : std::as_const(windows))
            sum += qint64(TestTerminal::connection(w).ByteCountRX);
        return sum;
    };
    qint64 expected = 0;
    for (const QString& line : lines)
        expected += line == "null" ? 0 : data.size();
    QCOMPARE(counted(), 0);

    if (how == "transfer") {
        // XMODEM-CRC from lrzsz's sx: the transfer reads the line, the window's reads wait.
        TerminalControl* w = windows.first();
        TestFiles::writeBytes(path("sent.bin"), data);
        XferTest::Lrzsz sx;
        sx.start("sx", {"-q", "-b", path("sent.bin")}, ptys.front()->pathB(), m_dir.path());
        w->receiveFiles(path("got.bin"), multiModem::XMODEMCRC);
        QVERIFY(WindowProgress::transferUntil(w, [&] { return TestTerminal::fileTransfer(w)->state().xm->isDone; }));
        QVERIFY(XferTest::isPaddedCopy(TestFiles::readBytes(path("got.bin")), data, 128));
    } else {
        for (const auto& send : sends)
            send();
    }
    // Until what the windows counted is all that came (the transfer's blocks: more).
    const auto done = [&] {
        if (how == "poll")
            for (TerminalControl* w : std::as_const(windows))
                w->readReceived();
        return how == "transfer" ? counted() >= data.size() : counted() == expected;
    };
    qint64 reached = 0;
    QVERIFY2(waitOnProgress(done, counted, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 bytes counted of %2").arg(reached).arg(expected)));
    QVERIFY(counted() >= data.size() || lines == QStringList{"null"});
}

// The stages the pipeline hands back to the connection and the send path: the count and
// the receive light, the bell, the loopback to the peer, and XOFF and XON from the peer
// holding and releasing what the window sends.
void tst_ReceiveIntake::aPeersChunkReachesTheConnectionsStages()
{
    auto peer = TcpPeer::listen();
    TerminalControl* w = newWindow();
    ConnectionSettings& conn = w->settings<ConnectionSettings>();
    ReceiveSettings& rs = w->settings<ReceiveSettings>();
    conn.PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    w->connectPort();
    QTRY_VERIFY(w->portOpen());
    QVERIFY(peer->waitForConnection());
    rs.LoopbackRXData = true;
    conn.FlowControlXON = true;
    rs.EnableBell = true;
    TestTerminal::connectionTimer(w)->stop();  // the test reads as the timer's tick would
    auto readAll = [w](qint64 bytes) {
        return QTest::qWaitFor([&] { return w->connection()->RXBytesAvailable() >= bytes; }, 5000)
               && (w->readReceived(), w->connection()->RXBytesAvailable() == 0);
    };

    const quint64 before = TestTerminal::connection(w).ByteCountRX;
    peer->send("hi\x07");
    QVERIFY(readAll(3));
    QCOMPARE(TestTerminal::connection(w).ByteCountRX, before + 3);
    QCOMPARE(TestTerminal::rxLight(w)->State(), 0);
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    QVERIFY(TestSeams::soundPlayer()->played[0].endsWith("TerminalBeep.wav"));
    QVERIFY(peer->waitForBytes(3));
    QCOMPARE(peer->take(), QByteArray("hi\x07"));

    rs.LoopbackRXData = false;
    peer->send("\x13");
    QVERIFY(readAll(1));
    QVERIFY(TestTerminal::connection(w).TxFlowHaltedXOFF);
    w->sendData("held");
    peer->send("\x11");
    QVERIFY(readAll(1));
    QVERIFY(!TestTerminal::connection(w).TxFlowHaltedXOFF);
    QVERIFY(peer->waitForBytes(4));
    QCOMPARE(peer->take(), QByteArray("held"));
}

// ---- one chunk's steps ----

void tst_ReceiveIntake::clearCodesCutTheChunk_data()
{
    QTest::addColumn<bool>("eotMode");
    QTest::newRow("views cleared") << false;
    QTest::newRow("EOT mode: buffer only") << true;
}

void tst_ReceiveIntake::clearCodesCutTheChunk()
{
    QFETCH(bool, eotMode);
    TerminalControl* w = newWindow();
    openNull(w);
    w->settings<ReceiveSettings>().EnableFormFeed = true;
    w->settings<ReceiveSettings>().EnableEOT = eotMode;
    w->injectReceived("before\x04");
    QTRY_VERIFY(TestTerminal::textField(w)->toPlainText().startsWith("before"));
    QVERIFY(w->startCapture(path("ff.txt"), false));
    const quint64 counted = TestTerminal::connection(w).ByteCountRX;
    w->injectReceived("AB\x0c" "CD\x0c" "EF");
    QCOMPARE(TestTerminal::connection(w).ByteCountRX, counted + 8);
    QCOMPARE(w->receiveBuffer()->data(), QByteArray("EF"));
    w->stopCapture();
    QCOMPARE(TestFiles::readBytes(path("ff.txt")), QByteArray("AB\x0c" "CD\x0c" "EF"));
    // Without an EOT in the chunk nothing new is shown in EOT mode, and the view keeps what it had.
    QTRY_COMPARE(TestTerminal::textField(w)->toPlainText(), eotMode ? QString("before") : QString("EF"));
}

void tst_ReceiveIntake::guardsDropInjectedText()
{
    TerminalControl* w = newWindow();
    w->settings<ReceiveSettings>().PlayRXsound = true;
    w->injectReceived("lost");
    QCOMPARE(w->receiveBuffer()->length(), qsizetype(0));
    QVERIFY(TestTerminal::receivePipeline(w).dataAvailable());
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    QVERIFY(TestSeams::soundPlayer()->played[0].endsWith("telemetry.wav"));
    // Within 66 ms a second sound leaves the first playing; later it starts again.
    w->injectReceived("again");
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    TestSeams::clock()->advanceMicroseconds(67'000);
    w->injectReceived("later");
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 2);
}

void tst_ReceiveIntake::injectedTextComesFirst()
{
    auto peer = TcpPeer::listen();
    TerminalControl* w = newWindow();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    w->connectPort();
    QTRY_VERIFY(w->portOpen());
    QVERIFY(peer->waitForConnection());
    TestTerminal::connectionTimer(w)->stop();
    peer->send("cd");
    QTRY_VERIFY(w->connection()->RXBytesAvailable() == 2);
    w->injectReceived("ab");
    QCOMPARE(w->receiveBuffer()->data(), QByteArray("abcd"));
    QCOMPARE(TestTerminal::connection(w).ByteCountRX, quint64(4));
}

void tst_ReceiveIntake::bellRingsOncePerChunk()
{
    TerminalControl* w = newWindow();
    openNull(w);
    w->settings<ReceiveSettings>().EnableBell = true;
    w->injectReceived("a\x07" "b\x07");
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    QVERIFY(TestSeams::soundPlayer()->played[0].endsWith("TerminalBeep.wav"));
    QTRY_COMPARE(TestTerminal::textField(w)->toPlainText(), QString("ab"));  // the bell option also takes BEL out of the view
}

void tst_ReceiveIntake::labelsStampsAndHeldText()
{
    TerminalControl* w = newWindow();
    openNull(w);
    w->settings<CaptureSettings>().CaptureLabelRXTX = true;
    w->settings<CaptureSettings>().CaptureTimeStamp = true;
    w->settings<CaptureSettings>().CaptureTimeStampFormat = 1;
    w->settings<CaptureSettings>().CaptureWaitForTerminationString = true;
    w->settings<CaptureSettings>().CaptureTerminationString = "\r\n";
    QVERIFY(w->startCapture(path("labels.txt"), false));
    w->injectReceived("A");          // 1 byte: held, label singular
    w->injectReceived("\r\nBC");     // 4 bytes: A written, BC held
    w->stopCapture();         // BC written as a stamped line
    const QByteArray stamp = "03:04:05";
    QCOMPARE(TestFiles::readBytes(path("labels.txt")),
             "\r\n-----> Received 1 Byte:\r\n"
             "\r\n-----> Received 4 Bytes:\r\n" + stamp + "\tA\r\n" + stamp + "\tBC\r\n");
}

void tst_ReceiveIntake::triggersStartAndStop()
{
    TerminalControl* w = newWindow();
    openNull(w);
    w->settings<CaptureSettings>().CapturePath = m_dir.path();
    w->settings<CaptureSettings>().CaptureAutoFilename = QStringLiteral("trig.txt");
    w->settings<CaptureSettings>().CaptureAutoAppend = true;
    w->settings<CaptureSettings>().CaptureStartTriggerEnable = true;
    w->settings<CaptureSettings>().CaptureStartTrigger = "GO";
    w->settings<CaptureSettings>().CaptureStopTriggerEnable = true;
    w->settings<CaptureSettings>().CaptureStopTrigger = "END";
    w->injectReceived("xG");
    QVERIFY(!TestTerminal::capture(w).file().CaptureEnabled);
    w->injectReceived("Oyy");  // the start trigger split between two reads
    QVERIFY(TestTerminal::capture(w).file().CaptureEnabled);
    w->injectReceived("12E");
    w->injectReceived("NEN");  // "EN" may begin the trigger: held back
    w->injectReceived("D34");
    QVERIFY(!TestTerminal::capture(w).file().CaptureEnabled);
    QCOMPARE(TestFiles::readBytes(path("trig.txt")), QByteArray("yy12EN"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    // With direction labels, held bytes stay under the label of the read they came in.
    w->settings<CaptureSettings>().CaptureAutoFilename = QStringLiteral("trig-labels.txt");
    w->settings<CaptureSettings>().CaptureLabelRXTX = true;
    for (const QByteArray read : {"zGO", "abE", "xy", "12EN", "D", "more"})
        w->injectReceived(read);
    QVERIFY(!TestTerminal::capture(w).file().CaptureEnabled);
    QCOMPARE(TestFiles::readBytes(path("trig-labels.txt")),
             QByteArray("\r\n-----> Received 3 Bytes:\r\nabE"
                        "\r\n-----> Received 2 Bytes:\r\nxy"
                        "\r\n-----> Received 4 Bytes:\r\n12"
                        "\r\n-----> Received 1 Byte:\r\n"));
}

// ---- capture failures ----

void tst_ReceiveIntake::captureToFullDiskStopsWithMessage()
{
    TerminalControl* w = newWindow();
    openNull(w);
    QVERIFY(w->startCapture(QStringLiteral("/dev/full"), false));
    w->injectReceived("data");
    QVERIFY(!TestTerminal::capture(w).file().CaptureEnabled);
    QVERIFY(!TestTerminal::capture(w).file().CaptureStream);
    QCOMPARE(w->receiveBuffer()->data(), QByteArray("data"));  // the rest of the road goes on
    QTRY_COMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QVERIFY(m.title.startsWith("Capture to Text File ("));
    QCOMPARE(m.explanation, QString("The capture data could not be written. Capturing will be stopped.\nNo space left on device"));
}

void tst_ReceiveIntake::failedStartKeepsTheRunningCapture()
{
    TerminalControl* w = newWindow();
    openNull(w);
    QVERIFY(w->startCapture(path("first.txt"), false));
    w->settings<CaptureSettings>().CaptureWaitForTerminationString = true;
    w->settings<CaptureSettings>().CaptureTerminationString = ";";
    w->injectReceived("one;tw");
    QVERIFY(!w->startCapture(path("missing/folder/x.txt"), false));
    QCOMPARE(TestSeams::prompter()->messages().value(0).explanation,
             QString("The capture file could not be created.\nNo such file or directory"));
    QVERIFY(!w->startCapture(path("missing/folder/y.txt"), true));
    QCOMPARE(TestSeams::prompter()->messages().value(1).title, "Append to Text File (" + w->windowName() + ")");
    QVERIFY(TestTerminal::capture(w).file().CaptureEnabled);
    w->injectReceived("o;");
    // A successful start over it writes what the first one held back before switching.
    w->injectReceived("three");
    QVERIFY(w->startCapture(path("second.txt"), false));
    QCOMPARE(TestFiles::readBytes(path("first.txt")), QByteArray("onetwothree"));
    // A file that would block (a FIFO nobody reads) is refused, not waited for.
    QVERIFY(QProcess::execute("mkfifo", {path("fifo")}) == 0);
    w->setScripted(true);
    QVERIFY(!w->startCapture(path("fifo"), false));
}

void tst_ReceiveIntake::autoCaptureNames_data()
{
    QTest::addColumn<QString>("autoName");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("file");
    const QString s = "2026-01-02 03-04-05-000";
    QTest::newRow("default") << "" << false << "" << "Quillmar Capture (Default) " + s + ".txt";
    QTest::newRow("document") << "" << false << "/x/Lab.QuillmarSettings"
                              << "Quillmar Capture (Lab.QuillmarSettings) " + s + ".txt";
    QTest::newRow("with extension") << "log.csv" << false << "" << "log " + s + ".csv";
    QTest::newRow("two dots") << "data.raw.log" << false << "" << "data.raw " + s + ".log";
    QTest::newRow("no extension") << "run" << false << "" << "run " + s + ".txt";
    QTest::newRow("ends in dot") << "log." << false << "" << "log " + s + ".";
    QTest::newRow("append named") << "log.csv" << true << "" << "log.csv";
    QTest::newRow("append bare") << "run" << true << "" << "run";
    QTest::newRow("append default, scripted") << "" << true << "" << "Quillmar Capture (Default).txt";
}

void tst_ReceiveIntake::autoCaptureNames()
{
    QFETCH(QString, autoName);
    QFETCH(bool, append);
    QFETCH(QString, document);
    QFETCH(QString, file);
    TerminalControl* w = newWindow();
    w->settings<CaptureSettings>().CapturePath = m_dir.path();
    w->settings<CaptureSettings>().CaptureAutoFilename = autoName;
    w->settings<CaptureSettings>().CaptureAutoAppend = append;
    w->setDocument(document);
    w->setScripted(true);
    TestSeams::clock()->micros = 5'000'000;
    TestTerminal::capture(w).startAuto(false);
    QVERIFY(TestTerminal::capture(w).file().CaptureEnabled);
    QCOMPARE(TestTerminal::capture(w).file().path, path(file));
    w->stopCapture();
    QVERIFY(QFileInfo::exists(path(file)));
}

void tst_ReceiveIntake::autoCaptureRefusesPaths()
{
    TerminalControl* w = newWindow();
    w->settings<CaptureSettings>().CapturePath = m_dir.path();
    for (const QString& name : {QStringLiteral("../escape.txt"), QStringLiteral("sub/x.txt"), QStringLiteral("..")}) {
        w->settings<CaptureSettings>().CaptureAutoFilename = name;
        w->settings<CaptureSettings>().CaptureAutoAppend = true;
        TestTerminal::capture(w).startAuto(false);
        QVERIFY(!TestTerminal::capture(w).file().CaptureEnabled);
    }
    QCOMPARE(TestSeams::prompter()->messages().size(), 3);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QString("File Capture could not be auto started."));
    QVERIFY(!QFileInfo::exists(QFileInfo(m_dir.path()).dir().filePath("escape.txt")));
}

void tst_ReceiveIntake::autoCaptureAsksForTheName()
{
    TerminalControl* w = newWindow(QStringLiteral("Bench *"));
    openNull(w);
    w->settings<CaptureSettings>().CapturePath = m_dir.path();
    w->settings<CaptureSettings>().CaptureAskForFilename = true;
    w->settings<CaptureSettings>().CaptureStartTriggerEnable = true;
    w->settings<CaptureSettings>().CaptureStartTrigger = "GO";
    TestSeams::clock()->micros = 5'000'000;
    QString title, proposed;
    TestSeams::prompter()->answerModal([&](QDialog& dialog) {
        title = dialog.windowTitle();
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("txtFilename"));
        proposed = field->text();
        field->setText(QStringLiteral("typed.log"));
        dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return int(QDialog::Accepted);
    });
    w->injectReceived("xxGOdata");
    QCOMPARE(title, QString("Autocapture Filename (Bench)"));
    QCOMPARE(proposed, QString("Quillmar Capture (Default) 2026-01-02 03-04-05-000.txt"));
    QVERIFY(TestTerminal::capture(w).file().CaptureEnabled);
    QCOMPARE(TestTerminal::capture(w).file().path, path("typed.log"));
    w->injectReceived("+more");
    w->stopCapture();
    QCOMPARE(TestFiles::readBytes(path("typed.log")), QByteArray("data+more"));
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
    QVERIFY(!TestTerminal::dialogTerminal(w)->boundDialog());
}

// ---- forwarding ----

void tst_ReceiveIntake::forwardingAndItsCycle()
{
    TerminalControl* a = newWindow(QStringLiteral("Source"));
    TerminalControl* b = newWindow(QStringLiteral("Target *"));
    openNull(a);
    openNull(b);
    a->settings<ReceiveSettings>().RXDataTimeStamp = true;
    a->settings<ForwardSettings>().ForwardTerminals = {QStringLiteral("target")};
    a->settings<ForwardSettings>().ForwardSources = {QStringLiteral("R")};
    a->settings<ForwardSettings>().ForwardDestinations = {QStringLiteral("R")};
    a->injectReceived("x\n");
    QVERIFY(a->receiveBuffer()->data().contains("-->"));
    QCOMPARE(b->receiveBuffer()->data(), QByteArray("x\n"));  // without ForwardTimestamps: as received

    // B forwards back to A: the chain stops at A, nothing comes round again.
    b->settings<ForwardSettings>().ForwardTerminals = {QStringLiteral("Source")};
    b->settings<ForwardSettings>().ForwardSources = {QStringLiteral("r")};
    b->settings<ForwardSettings>().ForwardDestinations = {QStringLiteral("rt")};
    a->settings<ReceiveSettings>().RXDataTimeStamp = false;
    a->receiveBuffer()->clear();
    b->receiveBuffer()->clear();
    a->injectReceived("ping");
    QCOMPARE(a->receiveBuffer()->data(), QByteArray("ping"));
    QCOMPARE(b->receiveBuffer()->data(), QByteArray("ping"));
    b->injectReceived("pong");
    QCOMPARE(a->receiveBuffer()->data(), QByteArray("pingpong"));
    QCOMPARE(b->receiveBuffer()->data(), QByteArray("pingpong"));
    // A target listed for sent data only gets nothing received.
    a->settings<ForwardSettings>().ForwardSources = {QStringLiteral("T")};
    a->injectReceived("!");
    QCOMPARE(b->receiveBuffer()->data(), QByteArray("pingpong"));
}

void tst_ReceiveIntake::forwardingWaitsForTheTargetToConnect()
{
    auto peerA = TcpPeer::listen();
    auto peerB = TcpPeer::listen();
    TerminalControl* a = newWindow(QStringLiteral("Source"));
    TerminalControl* b = newWindow(QStringLiteral("Target"));
    a->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peerA->port());
    a->connectPort();
    QTRY_VERIFY(a->portOpen());
    QVERIFY(peerA->waitForConnection());
    b->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peerB->port());
    a->settings<ForwardSettings>().OpenForwardPorts = true;
    a->settings<ForwardSettings>().ForwardTerminals = {QStringLiteral("Target")};
    a->settings<ForwardSettings>().ForwardSources = {QStringLiteral("T")};
    a->settings<ForwardSettings>().ForwardDestinations = {QStringLiteral("RT")};

    // B's connect runs on in the background: both blocks wait for it, in order.
    TestTerminal::dialogTerminal(a)->send("hello", true, true, false, true);
    QVERIFY(b->connectPending());
    TestTerminal::dialogTerminal(a)->send(" world", true, true, false, true);
    QTRY_VERIFY(b->portOpen());
    QVERIFY(peerB->waitForConnection());
    QVERIFY(peerB->waitForBytes(11));
    QCOMPARE(peerB->received(), QByteArray("hello world"));
    QCOMPARE(b->receiveBuffer()->data(), QByteArray("hello world"));
    QVERIFY(peerA->waitForBytes(11));
    QCOMPARE(peerA->received(), QByteArray("hello world"));
    TestTerminal::dialogTerminal(a)->send("!", true, true, false, true);  // open now: delivered at once
    QCOMPARE(b->receiveBuffer()->data(), QByteArray("hello world!"));

    // A target that cannot connect drops what waited, with an error in its log and no dialog.
    TerminalControl* c = newWindow(QStringLiteral("Nobody"));
    c->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(freeLocalPort());
    c->settings<ConnectionSettings>().ErrorsLogToWindow = true;
    a->settings<ForwardSettings>().ForwardTerminals = {QStringLiteral("Nobody")};
    TestTerminal::dialogTerminal(a)->send("lost", true, true, false, true);
    QVERIFY(c->connectPending());
    QTRY_VERIFY(!c->connectPending());
    QVERIFY(!c->portOpen());
    QVERIFY(c->receiveBuffer());
    QVERIFY2(c->receiveBuffer()->data().contains("4 byte(s) forwarded to this window were dropped"), c->receiveBuffer()->data());
    QVERIFY(!c->receiveBuffer()->data().contains("lost"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

// ---- automatic start from a settings file ----

void tst_ReceiveIntake::settingsFileStartsCaptureAtConnect()
{
    auto peer = TcpPeer::listen();
    const QString settings = path("auto.QuillmarSettings");
    TestFiles::writeBytes(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\n"
                                                   "AutoConnect = true\n"
                                                   "CaptureAutostart = true\n"
                                                   "CaptureAutoAppend = true\n"
                                                   "CaptureAutoFilename = started.txt\n"
                                                   "CapturePath = %2\n")
                                        .arg(peer->port())
                                        .arg(m_dir.path())
                                        .toUtf8());
    QuillmarProcess program;
    QVERIFY(program.start({settings}));
    QVERIFY2(program.waitWhileWorking([&] { return peer->isConnected(); }), program.output().constData());
    peer->send("captured from the start");
    QVERIFY2(program.waitWhileWorking([&] { return TestFiles::readBytes(path("started.txt")) == "captured from the start"; }),
             TestFiles::readBytes(path("started.txt")).constData());
}

QUILLMAR_TEST_MAIN(tst_ReceiveIntake)
#include "tst_ReceiveIntake.moc"
