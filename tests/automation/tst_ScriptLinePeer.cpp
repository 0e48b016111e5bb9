// The data, text-file and capture commands on a terminal window connected to one end of a
// pty pair, with the test on the other end: the line end WriteLine adds, a text file sent
// byte for byte (files under /proc and /sys also to a TCP peer; megabytes under /proc read
// while the event loop goes on), and captures started, appended to, paused and stopped on
// real files.
#include "PseudoFiles.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "filetransfer/FileTransfer.h"
#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "ui/WindowRegistry.h"
#include "filetransfer/XferTestSupport.h"
#include "terminal/control/TerminalControl.h"

using namespace XferTest;

class tst_ScriptLinePeer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writeLinePerEnterSetting_data();
    void writeLinePerEnterSetting();
    void sendTextFileArrivesByteExact();
    void sendTextFileRefusesAFileOverTheLimit();
    void sendTextFileOfAFileWithoutASize();
    void sendTextFileOfAFileThatDoesNotHoldItsSize_data();
    void sendTextFileOfAFileThatDoesNotHoldItsSize();
    void sendTextFileReadsALargeFileWithoutASizeBetweenEvents();
    void captureStartAppendPauseStop_data();
    void captureStartAppendPauseStop();

private:
    static ScriptEngine& engine() { return *TestApp::scriptEngine(); }
    TerminalControl* window() const { return TestTerminal::withId(m_id); }
    // Sends from the far end and waits until the window's receive buffer holds it.
    bool arrive(const QByteArray& bytes);
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<ScriptedPeer> m_peer;
    std::unique_ptr<QTemporaryDir> m_dir;
    qint64 m_id = -1;
};

void tst_ScriptLinePeer::initTestCase()
{
    TestApp::eventOpen();
    QVERIFY(TestApp::scriptEngine());
}

void tst_ScriptLinePeer::init()
{
    TestSeams::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_peer = std::make_unique<ScriptedPeer>();
    QVERIFY(m_peer->open(m_pair->pathB()));
    m_id = engine().NewWindow();
    QVERIFY(m_id >= 0);
    QVERIFY(engine().SetParameter(m_id, "Port", m_pair->pathA()));
    QVERIFY(QCoro::waitFor(engine().Connect(m_id)));
}

void tst_ScriptLinePeer::cleanup()
{
    AppPrefs::current()->SuppressDialogs = true;
    if (TerminalControl* t = window())
        delete t->widget();
    AppPrefs::current()->SuppressDialogs = false;
    m_peer.reset();
    m_pair.reset();
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);
}

bool tst_ScriptLinePeer::arrive(const QByteArray& bytes)
{
    engine().ClearBuffer(m_id);
    m_peer->send(bytes);
    return QTest::qWaitFor([&] { return engine().LookAhead(m_id) == bytes; }, 5000);
}

void tst_ScriptLinePeer::writeLinePerEnterSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CRLF") << "CRLF" << false << false << QByteArray("\r\n");
    QTest::newRow("CR") << "cr" << false << false << QByteArray("\r");
    QTest::newRow("LF") << "LF" << false << false << QByteArray("\n");
    QTest::newRow("Custom") << "Custom" << false << false << QByteArray("\x03\x04");
    QTest::newRow("None") << "None" << false << false << QByteArray();
    QTest::newRow("Shift held") << "None" << true << false << QByteArray("\r");
    QTest::newRow("Alt held") << "CR" << false << true << QByteArray("\n");
    QTest::newRow("Shift and Alt held") << "LF" << true << true << QByteArray("\r\n");
}

void tst_ScriptLinePeer::writeLinePerEnterSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, shift);
    QFETCH(bool, alt);
    QFETCH(QByteArray, lineEnd);
    QVERIFY(engine().SetParameter(m_id, "EnterKeyEmulation", setting));
    QVERIFY(engine().SetParameter(m_id, "EnterKeyEmulationCustomSequence", "0304"));
    TestSeams::keyboard()->shiftDown = shift;
    TestSeams::keyboard()->altDown = alt;
    // Line ends inside the data are the client's own and go out as they are.
    const QByteArray data("AT\r\nI\n");
    engine().WriteLine(m_id, data);
    QVERIFY(m_peer->expect(data + lineEnd));
    engine().Write(m_id, "!");
    QVERIFY(m_peer->expect("!"));
    QVERIFY(!window()->scripted());
}

void tst_ScriptLinePeer::sendTextFileArrivesByteExact()
{
    // Every byte value, line ends of each kind among them, and more than one packet.
    QVERIFY(engine().SetParameter(m_id, "BaudRate", "115200"));  // the send keeps the line's pace
    QByteArray bytes = randomBytes(20000, 21);
    bytes += "\r\n\r\n\n\r";
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    const QString file = writeFile(m_dir->filePath("text.txt"), bytes);
    QVERIFY(QCoro::waitFor(engine().SendTextFile(m_id, file)));
    QCOMPARE(TestTerminal::fileTransfer(window())->state().files, QStringList{file});
    QCOMPARE(engine().GetParameter(m_id, "FileXferMode"), QString("Raw"));
    QVERIFY2(waitOnProgress([&] { return m_peer->received.size() >= bytes.size(); }, [&] { return m_peer->received.size(); }),
             qPrintable(QStringLiteral("%1 of %2 bytes arrived").arg(m_peer->received.size()).arg(bytes.size())));
    QVERIFY(m_peer->received == bytes);
    QTRY_COMPARE(engine().BytesLeftToSend(m_id), qint64(0));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptLinePeer::sendTextFileRefusesAFileOverTheLimit()
{
    // 300 MB without taking the disk space: the window refuses it, so the command fails.
    const QString big = m_dir->filePath("big.txt");
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(300) * 1024 * 1024));
    }
    QVERIFY(!QCoro::waitFor(engine().SendTextFile(m_id, big)));
    QVERIFY(TestTerminal::fileTransfer(window())->state().files.isEmpty());
    QCOMPARE(engine().BytesLeftToSend(m_id), qint64(0));

    // The next file goes out alone: nothing of the big one went before it.
    const QString small = writeFile(m_dir->filePath("small.txt"), "small");
    QVERIFY(QCoro::waitFor(engine().SendTextFile(m_id, small)));
    QVERIFY(QTest::qWaitFor([&] { return m_peer->received.size() >= 5; }, 10000));
    QCOMPARE(m_peer->received, QByteArray("small"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptLinePeer::sendTextFileOfAFileWithoutASize()
{
    // Files under /proc report no size but have bytes: they are read to their end and sent.
    QVERIFY(engine().SetParameter(m_id, "BaudRate", "115200"));
    QFile proc(QStringLiteral("/proc/version"));
    QVERIFY(proc.open(QIODevice::ReadOnly));
    QCOMPARE(proc.size(), qint64(0));
    const QByteArray bytes = proc.readAll();
    QVERIFY(!bytes.isEmpty());
    QVERIFY(QCoro::waitFor(engine().SendTextFile(m_id, proc.fileName())));
    QVERIFY(QTest::qWaitFor([&] { return m_peer->received.size() >= bytes.size(); }, 10000));
    QCOMPARE(m_peer->received, bytes);
    QTRY_COMPARE(engine().BytesLeftToSend(m_id), qint64(0));
    // One whose bytes go on past the limit is refused, and nothing of it is sent.
    m_peer->received.clear();
    QVERIFY(!QCoro::waitFor(engine().SendTextFile(m_id, QStringLiteral("/proc/self/pagemap"))));
    QCOMPARE(engine().BytesLeftToSend(m_id), qint64(0));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptLinePeer::sendTextFileOfAFileThatDoesNotHoldItsSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("/proc: size 0, more bytes than one read takes") << "proc";
    QTest::newRow("/sys: size 4096, a few bytes") << "sys";
}

void tst_ScriptLinePeer::sendTextFileOfAFileThatDoesNotHoldItsSize()
{
    QFETCH(QString, file);
    PseudoFiles::ProcEnviron env(150 * 1024);
    QVERIFY(file != "proc" || !env.path().isEmpty());
    const QString path = file == "proc" ? env.path() : PseudoFiles::shortSysfsFile();
    if (path.isEmpty())
        QSKIP("no file under /sys reports more bytes than it holds here");
    const QByteArray bytes = file == "proc" ? env.content() : readFile(path);
    QVERIFY(!bytes.isEmpty());

    engine().Disconnect(m_id);
    std::unique_ptr<TcpPeer> tcp = TcpPeer::listen();
    QVERIFY(engine().SetParameter(m_id, "Port", QStringLiteral("TCP:127.0.0.1:%1").arg(tcp->port())));
    QVERIFY(QCoro::waitFor(engine().Connect(m_id)));
    QVERIFY(tcp->waitForConnection());

    QVERIFY(QCoro::waitFor(engine().SendTextFile(m_id, path)));
    QVERIFY2(tcp->waitForBytes(bytes.size(), 10000), qPrintable(QString::number(tcp->received().size())));
    QTRY_COMPARE(engine().BytesLeftToSend(m_id), qint64(0));
    // Nothing more follows: a marker written now comes right behind the file.
    engine().Write(m_id, "!");
    QVERIFY(tcp->waitForBytes(bytes.size() + 1));
    QCOMPARE(tcp->received(), bytes + "!");
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptLinePeer::sendTextFileReadsALargeFileWithoutASizeBetweenEvents()
{
    // 16 MB under /proc that report size 0, through the command as a client's request
    // reaches it: read to its end before the answer while the event loop goes on (a timer
    // keeps ticking), then sent whole.
    PseudoFiles::ProcMaps maps(16 * 1024 * 1024);
    QVERIFY(!maps.path().isEmpty());
    const QByteArray bytes = maps.content();
    engine().Disconnect(m_id);
    std::unique_ptr<TcpPeer> tcp = TcpPeer::listen();
    QVERIFY(engine().SetParameter(m_id, "Port", QStringLiteral("TCP:127.0.0.1:%1").arg(tcp->port())));
    QVERIFY(QCoro::waitFor(engine().Connect(m_id)));
    QVERIFY(tcp->waitForConnection());

    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start();
    const ScriptCommand* command = ScriptCommands::byName(u"SendTextFile");
    QVERIFY(command);
    const ScriptValue answer = QCoro::waitFor(command->handler(engine(), {qint64(m_id), maps.path().toUtf8()}));
    const int ticksWhileRead = ticks;
    ticker.stop();
    QVERIFY(std::get_if<bool>(&answer) && std::get<bool>(answer));
    QVERIFY2(ticksWhileRead >= 8, qPrintable(QString::number(ticksWhileRead)));

    QVERIFY2(tcp->waitForBytes(bytes.size(), 60000), qPrintable(QString::number(tcp->received().size())));
    QTRY_COMPARE(engine().BytesLeftToSend(m_id), qint64(0));
    QVERIFY(tcp->received() == bytes);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptLinePeer::captureStartAppendPauseStop_data()
{
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("file stays open") << true;
    QTest::newRow("file reopened per write") << false;
}

void tst_ScriptLinePeer::captureStartAppendPauseStop()
{
    QFETCH(bool, staysOpen);
    QVERIFY(engine().SetParameter(m_id, "CaptureFileStaysOpen", staysOpen ? "True" : "False"));
    const QString file = m_dir->filePath("capture.txt");
    QVERIFY(writeFile(file, "earlier\n") == file);

    // Append keeps what the file held; Pause writes nothing until Resume.
    QVERIFY(engine().CaptureAppend(m_id, file));
    QVERIFY(arrive("one "));
    engine().CapturePause(m_id);
    QVERIFY(arrive("lost "));
    engine().CaptureResume(m_id);
    QVERIFY(arrive("two"));
    engine().CaptureStop(m_id);
    QCOMPARE(readFile(file), QByteArray("earlier\none two"));
    QVERIFY(arrive("after the stop"));
    QCOMPARE(readFile(file), QByteArray("earlier\none two"));

    // Start empties an existing file; Append makes a missing one.
    QVERIFY(engine().CaptureStart(m_id, file));
    QVERIFY(arrive("three"));
    engine().CaptureStop(m_id);
    QCOMPARE(readFile(file), QByteArray("three"));
    const QString fresh = m_dir->filePath("fresh.txt");
    QVERIFY(engine().CaptureAppend(m_id, fresh));
    QVERIFY(arrive("four"));
    engine().CaptureStop(m_id);
    QCOMPARE(readFile(fresh), QByteArray("four"));

    // Without a capture file, Resume and Stop write nothing anywhere.
    engine().CaptureResume(m_id);
    QVERIFY(arrive("five"));
    engine().CaptureStop(m_id);
    QCOMPARE(readFile(file), QByteArray("three"));
    QCOMPARE(readFile(fresh), QByteArray("four"));

    // A file that cannot be made: False, and no message.
    QVERIFY(!engine().CaptureStart(m_id, m_dir->filePath("no-such-folder/c.txt")));
    QVERIFY(!engine().CaptureAppend(m_id, "relative.txt"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QVERIFY(!window()->scripted());
}

QUILLMAR_TEST_MAIN(tst_ScriptLinePeer)
#include "tst_ScriptLinePeer.moc"
