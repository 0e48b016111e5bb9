// The receive road of a window with real peers: bytes written by a python peer into a socat
// pty and by a TCP peer arrive byte-exact in the buffer and in Raw, Plain and Hex capture
// files; the steps of one chunk (count, clear codes, bell, labels, time stamps, triggers,
// forwarding and its cycles); capture failures (/dev/full, a file that cannot be made);
// the automatic start from a settings file given on the command line.
#include "PtyPair.h"
#include "QuillmarProcess.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/window/winTerm.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

class tst_ReceiveIntake : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ptyCapturesByteExact_data();
    void ptyCapturesByteExact();
    void tcpFloodIsDrainedWhole();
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
    winTerm* newWindow(const QString& title = QString());
    void openNull(winTerm* w);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QList<QPointer<winTerm>> m_windows;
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
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, device, dataFile});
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
    for (const QPointer<winTerm>& w : std::as_const(m_windows))
        delete w.data();
    m_windows.clear();
}

winTerm* tst_ReceiveIntake::newWindow(const QString& title)
{
    auto* w = new winTerm;
    if (!title.isEmpty())
        w->setWindowTitle(title);
    m_windows << w;
    return w;
}

void tst_ReceiveIntake::openNull(winTerm* w)
{
    w->settings().PortName = QStringLiteral("null");
    w->DoConnect();
    QVERIFY(w->PortOpen);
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
    winTerm* w = newWindow();
    w->settings().PortName = pair.pathA();
    w->settings().BaudRate = 115200;
    w->settings().RXBufferSize = 100000;
    w->ApplySettings(QStringLiteral("RXBufferSize = 100000"));
    w->settings().CaptureFormat = format;
    w->settings().CaptureFormatHexData = hexLines;
    w->DoConnect();
    QVERIFY(w->PortOpen);
    QVERIFY(w->StartCapture(path("cap.txt"), false));

    const QByteArray data = intakeSample(150'000);
    TestFiles::writeBytes(path("data.bin"), data);
    QProcess writer;
    QVERIFY(intakePythonWriter(writer, pair.pathB(), path("data.bin")));
    // The event loop runs while the peer writes: the window reads as it goes.
    QTRY_VERIFY_WITH_TIMEOUT(writer.state() == QProcess::NotRunning, 30000);
    QCOMPARE(writer.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w->ByteCountRX, quint64(data.size()), 20000);
    w->StopCapture();

    QByteArray expected;
    if (format == 0) {
        expected = data;
    } else if (format == 2) {
        expected = w->SpecialCharacterHandling(data, true);  // every step on by default works byte by byte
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
    QCOMPARE(w->RXBuffer->data(), data.right(100000));
}

void tst_ReceiveIntake::tcpFloodIsDrainedWhole()
{
    auto peer = TcpPeer::listen();
    winTerm* w = newWindow();
    w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    w->DoConnect();
    QTRY_VERIFY(w->PortOpen);
    QVERIFY(peer->waitForConnection());
    QVERIFY(w->StartCapture(path("flood.txt"), false));
    // More than the connection holds at once: the window reads it in slices between ticks.
    const QByteArray data = intakeSample(6 * 1024 * 1024);
    peer->send(data);
    QTRY_COMPARE_WITH_TIMEOUT(w->ByteCountRX, quint64(data.size()), 30000);
    w->StopCapture();
    QVERIFY(TestFiles::readBytes(path("flood.txt")) == data);
    QCOMPARE(w->RXBuffer->data(), data.right(w->settings().RXBufferSize));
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
    winTerm* w = newWindow();
    openNull(w);
    w->settings().EnableFormFeed = true;
    w->settings().EnableEOT = eotMode;
    w->Receive("before\x04");
    QTRY_VERIFY(w->txtData->toPlainText().startsWith("before"));
    QVERIFY(w->StartCapture(path("ff.txt"), false));
    const quint64 counted = w->ByteCountRX;
    w->Receive("AB\x0c" "CD\x0c" "EF");
    QCOMPARE(w->ByteCountRX, counted + 8);
    QCOMPARE(w->RXBuffer->data(), QByteArray("EF"));
    w->StopCapture();
    QCOMPARE(TestFiles::readBytes(path("ff.txt")), QByteArray("AB\x0c" "CD\x0c" "EF"));
    // Without an EOT in the chunk nothing new is shown in EOT mode, and the view keeps what it had.
    QTRY_COMPARE(w->txtData->toPlainText(), eotMode ? QString("before") : QString("EF"));
}

void tst_ReceiveIntake::guardsDropInjectedText()
{
    winTerm* w = newWindow();
    w->settings().PlayRXsound = true;
    w->Receive("lost");
    QCOMPARE(w->RXBuffer->length(), qsizetype(0));
    QVERIFY(w->RXDataAvailable);
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    QVERIFY(TestSeams::soundPlayer()->played[0].endsWith("telemetry.wav"));
    // Within 66 ms a second sound leaves the first playing; later it starts again.
    w->Receive("again");
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    TestSeams::clock()->advanceMicroseconds(67'000);
    w->Receive("later");
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 2);
}

void tst_ReceiveIntake::injectedTextComesFirst()
{
    auto peer = TcpPeer::listen();
    winTerm* w = newWindow();
    w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    w->DoConnect();
    QTRY_VERIFY(w->PortOpen);
    QVERIFY(peer->waitForConnection());
    w->ConnectionTimer()->stop();
    peer->send("cd");
    QTRY_VERIFY(w->tPort()->RXBytesAvailable() == 2);
    w->Receive("ab");
    QCOMPARE(w->RXBuffer->data(), QByteArray("abcd"));
    QCOMPARE(w->ByteCountRX, quint64(4));
}

void tst_ReceiveIntake::bellRingsOncePerChunk()
{
    winTerm* w = newWindow();
    openNull(w);
    w->settings().EnableBell = true;
    w->Receive("a\x07" "b\x07");
    QCOMPARE(TestSeams::soundPlayer()->played.size(), 1);
    QVERIFY(TestSeams::soundPlayer()->played[0].endsWith("TerminalBeep.wav"));
    QTRY_COMPARE(w->txtData->toPlainText(), QString("ab"));  // the bell option also takes BEL out of the view
}

void tst_ReceiveIntake::labelsStampsAndHeldText()
{
    winTerm* w = newWindow();
    openNull(w);
    w->settings().CaptureLabelRXTX = true;
    w->settings().CaptureTimeStamp = true;
    w->settings().CaptureTimeStampFormat = 1;
    w->settings().CaptureWaitForTerminationString = true;
    w->settings().CaptureTerminationString = "\r\n";
    QVERIFY(w->StartCapture(path("labels.txt"), false));
    w->Receive("A");          // 1 byte: held, label singular
    w->Receive("\r\nBC");     // 4 bytes: A written, BC held
    w->StopCapture();         // BC written as a stamped line
    const QByteArray stamp = "03:04:05";
    QCOMPARE(TestFiles::readBytes(path("labels.txt")),
             "\r\n-----> Received 1 Byte:\r\n"
             "\r\n-----> Received 4 Bytes:\r\n" + stamp + "\tA\r\n" + stamp + "\tBC\r\n");
}

void tst_ReceiveIntake::triggersStartAndStop()
{
    winTerm* w = newWindow();
    openNull(w);
    w->settings().CapturePath = m_dir.path();
    w->settings().CaptureAutoFilename = QStringLiteral("trig.txt");
    w->settings().CaptureAutoAppend = true;
    w->settings().CaptureStartTriggerEnable = true;
    w->settings().CaptureStartTrigger = "GO";
    w->settings().CaptureStopTriggerEnable = true;
    w->settings().CaptureStopTrigger = "END";
    w->Receive("xG");
    QVERIFY(!w->CaptureEnabled);
    w->Receive("Oyy");  // the start trigger split between two reads
    QVERIFY(w->CaptureEnabled);
    w->Receive("12E");
    w->Receive("NEN");  // "EN" may begin the trigger: held back
    w->Receive("D34");
    QVERIFY(!w->CaptureEnabled);
    QCOMPARE(TestFiles::readBytes(path("trig.txt")), QByteArray("yy12EN"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    // With direction labels, held bytes stay under the label of the read they came in.
    w->settings().CaptureAutoFilename = QStringLiteral("trig-labels.txt");
    w->settings().CaptureLabelRXTX = true;
    for (const QByteArray read : {"zGO", "abE", "xy", "12EN", "D", "more"})
        w->Receive(read);
    QVERIFY(!w->CaptureEnabled);
    QCOMPARE(TestFiles::readBytes(path("trig-labels.txt")),
             QByteArray("\r\n-----> Received 3 Bytes:\r\nabE"
                        "\r\n-----> Received 2 Bytes:\r\nxy"
                        "\r\n-----> Received 4 Bytes:\r\n12"
                        "\r\n-----> Received 1 Byte:\r\n"));
}

// ---- capture failures ----

void tst_ReceiveIntake::captureToFullDiskStopsWithMessage()
{
    winTerm* w = newWindow();
    openNull(w);
    QVERIFY(w->StartCapture(QStringLiteral("/dev/full"), false));
    w->Receive("data");
    QVERIFY(!w->CaptureEnabled);
    QVERIFY(!w->CaptureStream);
    QCOMPARE(w->RXBuffer->data(), QByteArray("data"));  // the rest of the road goes on
    QTRY_COMPARE(TestSeams::prompter()->messages().size(), 1);
    const auto m = TestSeams::prompter()->messages().first();
    QVERIFY(m.title.startsWith("Capture to Text File ("));
    QCOMPARE(m.explanation, QString("The capture data could not be written. Capturing will be stopped."));
}

void tst_ReceiveIntake::failedStartKeepsTheRunningCapture()
{
    winTerm* w = newWindow();
    openNull(w);
    QVERIFY(w->StartCapture(path("first.txt"), false));
    w->settings().CaptureWaitForTerminationString = true;
    w->settings().CaptureTerminationString = ";";
    w->Receive("one;tw");
    QVERIFY(!w->StartCapture(path("missing/folder/x.txt"), false));
    QCOMPARE(TestSeams::prompter()->messages().value(0).explanation, QString("The capture file could not be created."));
    QVERIFY(!w->StartCapture(path("missing/folder/y.txt"), true));
    QCOMPARE(TestSeams::prompter()->messages().value(1).title, "Append to Text File (" + w->WindowTitle() + ")");
    QVERIFY(w->CaptureEnabled);
    w->Receive("o;");
    // A successful start over it writes what the first one held back before switching.
    w->Receive("three");
    QVERIFY(w->StartCapture(path("second.txt"), false));
    QCOMPARE(TestFiles::readBytes(path("first.txt")), QByteArray("onetwothree"));
    // A file that would block (a FIFO nobody reads) is refused, not waited for.
    QVERIFY(QProcess::execute("mkfifo", {path("fifo")}) == 0);
    w->ScriptIsRunning = true;
    QVERIFY(!w->StartCapture(path("fifo"), false));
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
    winTerm* w = newWindow();
    w->settings().CapturePath = m_dir.path();
    w->settings().CaptureAutoFilename = autoName;
    w->settings().CaptureAutoAppend = append;
    w->Document = document;
    w->ScriptIsRunning = true;
    TestSeams::clock()->micros = 5'000'000;
    w->StartAutoCapture(false);
    QVERIFY(w->CaptureEnabled);
    QCOMPARE(w->CaptureFile, path(file));
    w->StopCapture();
    QVERIFY(QFileInfo::exists(path(file)));
}

void tst_ReceiveIntake::autoCaptureRefusesPaths()
{
    winTerm* w = newWindow();
    w->settings().CapturePath = m_dir.path();
    for (const QString& name : {QStringLiteral("../escape.txt"), QStringLiteral("sub/x.txt"), QStringLiteral("..")}) {
        w->settings().CaptureAutoFilename = name;
        w->settings().CaptureAutoAppend = true;
        w->StartAutoCapture(false);
        QVERIFY(!w->CaptureEnabled);
    }
    QCOMPARE(TestSeams::prompter()->messages().size(), 3);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QString("File Capture could not be auto started."));
    QVERIFY(!QFileInfo::exists(QFileInfo(m_dir.path()).dir().filePath("escape.txt")));
}

void tst_ReceiveIntake::autoCaptureAsksForTheName()
{
    winTerm* w = newWindow(QStringLiteral("Bench *"));
    openNull(w);
    w->settings().CapturePath = m_dir.path();
    w->settings().CaptureAskForFilename = true;
    w->settings().CaptureStartTriggerEnable = true;
    w->settings().CaptureStartTrigger = "GO";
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
    w->Receive("xxGOdata");
    QCOMPARE(title, QString("Autocapture Filename (Bench)"));
    QCOMPARE(proposed, QString("Quillmar Capture (Default) 2026-01-02 03-04-05-000.txt"));
    QVERIFY(w->CaptureEnabled);
    QCOMPARE(w->CaptureFile, path("typed.log"));
    w->Receive("+more");
    w->StopCapture();
    QCOMPARE(TestFiles::readBytes(path("typed.log")), QByteArray("data+more"));
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
    QVERIFY(!w->CurrentModalWindow);
}

// ---- forwarding ----

void tst_ReceiveIntake::forwardingAndItsCycle()
{
    winTerm* a = newWindow(QStringLiteral("Source"));
    winTerm* b = newWindow(QStringLiteral("Target *"));
    openNull(a);
    openNull(b);
    a->settings().RXDataTimeStamp = true;
    a->settings().ForwardTerminals = {QStringLiteral("target")};
    a->settings().ForwardSources = {QStringLiteral("R")};
    a->settings().ForwardDestinations = {QStringLiteral("R")};
    a->Receive("x\n");
    QVERIFY(a->RXBuffer->data().contains("-->"));
    QCOMPARE(b->RXBuffer->data(), QByteArray("x\n"));  // without ForwardTimestamps: as received

    // B forwards back to A: the chain stops at A, nothing comes round again.
    b->settings().ForwardTerminals = {QStringLiteral("Source")};
    b->settings().ForwardSources = {QStringLiteral("r")};
    b->settings().ForwardDestinations = {QStringLiteral("rt")};
    a->settings().RXDataTimeStamp = false;
    a->RXBuffer->clear();
    b->RXBuffer->clear();
    a->Receive("ping");
    QCOMPARE(a->RXBuffer->data(), QByteArray("ping"));
    QCOMPARE(b->RXBuffer->data(), QByteArray("ping"));
    b->Receive("pong");
    QCOMPARE(a->RXBuffer->data(), QByteArray("pingpong"));
    QCOMPARE(b->RXBuffer->data(), QByteArray("pingpong"));
    // A target listed for sent data only gets nothing received.
    a->settings().ForwardSources = {QStringLiteral("T")};
    a->Receive("!");
    QCOMPARE(b->RXBuffer->data(), QByteArray("pingpong"));
}

void tst_ReceiveIntake::forwardingWaitsForTheTargetToConnect()
{
    auto peerA = TcpPeer::listen();
    auto peerB = TcpPeer::listen();
    winTerm* a = newWindow(QStringLiteral("Source"));
    winTerm* b = newWindow(QStringLiteral("Target"));
    a->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peerA->port());
    a->DoConnect();
    QTRY_VERIFY(a->PortOpen);
    QVERIFY(peerA->waitForConnection());
    b->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peerB->port());
    a->settings().OpenForwardPorts = true;
    a->settings().ForwardTerminals = {QStringLiteral("Target")};
    a->settings().ForwardSources = {QStringLiteral("T")};
    a->settings().ForwardDestinations = {QStringLiteral("RT")};

    // B's connect runs on in the background: both blocks wait for it, in order.
    a->Send("hello", true, true, false, true);
    QVERIFY(b->ConnectPending());
    a->Send(" world", true, true, false, true);
    QTRY_VERIFY(b->PortOpen);
    QVERIFY(peerB->waitForConnection());
    QVERIFY(peerB->waitForBytes(11));
    QCOMPARE(peerB->received(), QByteArray("hello world"));
    QCOMPARE(b->RXBuffer->data(), QByteArray("hello world"));
    QVERIFY(peerA->waitForBytes(11));
    QCOMPARE(peerA->received(), QByteArray("hello world"));
    a->Send("!", true, true, false, true);  // open now: delivered at once
    QCOMPARE(b->RXBuffer->data(), QByteArray("hello world!"));

    // A target that cannot connect drops what waited, with an error in its log and no dialog.
    winTerm* c = newWindow(QStringLiteral("Nobody"));
    c->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(freeLocalPort());
    c->settings().ErrorsLogToWindow = true;
    a->settings().ForwardTerminals = {QStringLiteral("Nobody")};
    a->Send("lost", true, true, false, true);
    QVERIFY(c->ConnectPending());
    QTRY_VERIFY(!c->ConnectPending());
    QVERIFY(!c->PortOpen);
    QVERIFY(c->RXBuffer);
    QVERIFY2(c->RXBuffer->data().contains("4 byte(s) forwarded to this window were dropped"), c->RXBuffer->data());
    QVERIFY(!c->RXBuffer->data().contains("lost"));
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
    QVERIFY(peer->waitForConnection(15000));
    peer->send("captured from the start");
    QTRY_COMPARE_WITH_TIMEOUT(TestFiles::readBytes(path("started.txt")), QByteArray("captured from the start"), 15000);
}

QUILLMAR_TEST_MAIN(tst_ReceiveIntake)
#include "tst_ReceiveIntake.moc"
