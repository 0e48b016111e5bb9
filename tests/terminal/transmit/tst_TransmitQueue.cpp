// The send path's part without a window: a TransmitQueue and a MacroRunner over a real
// serial line (a socat pty pair), with a host that records what the queue asks of the
// window. A key's worth with nothing queued is on the line before the event loop runs again;
// paced and packet runs arrive whole and in order with their echo and capture; a text file
// goes whole and a FIFO is refused; the automatic macros frame data and run in turn; a
// break holds a paced run, which goes on once it ends.
#include "PtyPair.h"
#include "TestRegistry.h"
#include "connection/DataConnection.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/KeyInput.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settings groups the send path reads.
struct SendSettings : TransmitSettings, KeyboardSettings, ViewSettings, CaptureSettings, ConnectionSettings {};

struct Recorded {
    SendSettings settings;
    TransmitThread* sender = nullptr;
    TransmitThread* macroThread = nullptr;
    QByteArray captured;
    QByteArray echoed;          // what reached the display, in order
    int echoCalls = 0;
    QByteArray forwarded;
    QStringList errors;
    QStringList lines;          // RTS/DTR changes
};

class RecordingTransmitHost final : public TransmitHost {
public:
    explicit RecordingTransmitHost(Recorded& r) : m_r(r) {}
    const TransmitSettings& transmitSettings() const override { return m_r.settings; }
    const KeyboardSettings& keyboardSettings() const override { return m_r.settings; }
    const CaptureSettings& captureSettings() const override { return m_r.settings; }
    const ConnectionSettings& connectionSettings() const override { return m_r.settings; }
    void resumeDisplayForSend() override {}
    void reportSendFileError(const QString& explanation) override { m_r.errors << explanation; }
    QWidget* openProgressWindow(std::shared_ptr<SendProgress>) override { return nullptr; }

private:
    Recorded& m_r;
};

// What the queue hands on: local echo as the receive pipeline would take it, the capture,
// forwarding, and the lines a macro sets.
class RecordingParts final : public EchoStage, public CaptureSink, public ForwardSink, public ModemLines {
public:
    explicit RecordingParts(Recorded& r) : m_r(r) {}
    void localEcho(const QByteArray& sent) override
    {
        m_r.echoed += sent;
        ++m_r.echoCalls;
    }
    bool write(const QByteArray& data, const QString&, bool) override
    {
        m_r.captured += data;
        return true;
    }
    void forward(const QByteArray& data, const QString&) override { m_r.forwarded += data; }
    void setRTS(bool on) override { m_r.lines << QStringLiteral("RTS %1").arg(on); }
    void setDTR(bool on) override { m_r.lines << QStringLiteral("DTR %1").arg(on); }

private:
    Recorded& m_r;
};

class RecordingKeyboardHost final : public KeyboardHost {
public:
    explicit RecordingKeyboardHost(Recorded& r) : m_r(r) {}
    const KeyboardSettings& keyboardSettings() const override { return m_r.settings; }
    const ViewSettings& viewSettings() const override { return m_r.settings; }
    QStringList& history() override { return m_r.settings.TXHistory; }
    void historyChanged() override {}
    void historyCleared() override {}
    bool scrollView(int) override { return false; }
    void beep() override { ++beeps; }
    QString lineText() const override { return line; }
    void setLineText(const QString& text) override { line = text; }
    void clearLine() override { line.clear(); }
    void focusLine() override {}
    void typeIntoLine(const QKeyEvent& key) override { typed += key.text(); }
    void message(const QString& text) override { messages << text; }
    void sendDroppedFile(const QString& file) override { droppedFiles << file; }

    int beeps = 0;
    QString line;
    QString typed;
    QStringList messages;
    QStringList droppedFiles;

private:
    Recorded& m_r;
};

// The queue, its macro runner and their two tasks on the A end of a pty pair; the test
// reads the B end. The connection part holds the line's state (open, break, counters).
struct Rig {
    Recorded r;
    RecordingParts parts{r};
    QObject owner;
    DataConnection port;
    TerminalConnection line{nullptr};
    TransmitQueue* queue = nullptr;
    MacroRunner* macros = nullptr;
    int macroChanges = 0;
    int peer = -1;

    Rig()
    {
        line.setPort(&port);
        line.PortOpen = true;
        // A line as fast as the pty: no time on the line is waited for.
        r.settings.BaudRate = 1'000'000'000;
        line.BaudRates = {r.settings.BaudRate};
        r.sender = new TransmitThread(&owner, 5);
        r.macroThread = new TransmitThread(&owner, 1);
        queue = new TransmitQueue(std::make_unique<RecordingTransmitHost>(r),
                                  {line, *r.sender, parts, parts, parts, nullptr}, &owner);
        macros = new MacroRunner(*queue, *r.macroThread, parts, &owner);
        queue->setMacroRunner(macros);
        QObject::connect(macros, &MacroRunner::stateChanged, &owner, [this] { ++macroChanges; });
        r.sender->setRunHandler([this](TransmitThread* t, CoopToken token) { return queue->run(t, std::move(token)); });
        r.macroThread->setRunHandler([this](TransmitThread* t, CoopToken token) { return macros->run(t, std::move(token)); });
        r.settings.TXPacketSize = 256;
    }
    ~Rig()
    {
        if (peer >= 0)
            ::close(peer);
    }

    bool open(const PtyPair& pair)
    {
        port.usePortName(pair.pathA());
        port.Device = pair.pathA();
        port.Settings.baud = 115200;
        try {
            port.Connect();
        } catch (...) {
            return false;
        }
        peer = ::open(QFile::encodeName(pair.pathB()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return port.IsSerialOpen() && peer >= 0;
    }

    QByteArray readPeer()
    {
        QByteArray got;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(peer, buf, sizeof buf);
            if (n <= 0)
                return got;
            got.append(buf, n);
        }
    }

    // Reads the peer until it holds `n` bytes (or the time is up).
    QByteArray readPeer(qsizetype n, int timeoutMs)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                got += readPeer();
                return got.size() >= n;
            },
            timeoutMs);
        return got;
    }

    bool idle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return !r.sender->isRunning() && queue->state().TxBuffer.isEmpty(); }, timeoutMs);
    }
};

QByteArray pattern(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

}  // namespace

class tst_TransmitQueue : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aKeyWithNothingQueuedIsOnTheLineAtOnce();
    void queuedRunsArriveWholeWithEchoAndCapture_data();
    void queuedRunsArriveWholeWithEchoAndCapture();
    void textFileGoesWholeAndAFifoIsRefused();
    void automaticMacrosFrameDataInTurn();
    void aBreakHoldsAPacedRun();
    void keysInRawAndLineMode();
    void pasteAndDropsGoAsTyped();

private:
    std::unique_ptr<PtyPair> m_pair;
};

void tst_TransmitQueue::init()
{
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
}

void tst_TransmitQueue::cleanup()
{
    m_pair.reset();
}

void tst_TransmitQueue::aKeyWithNothingQueuedIsOnTheLineAtOnce()
{
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    rig.r.settings.LocalEcho = true;
    rig.queue->submit("k", true, false, false, false);
    // Written in the call: no task ran, nothing waits in the queue or in the port.
    QVERIFY(!rig.r.sender->isRunning());
    QVERIFY(rig.queue->state().TxBuffer.isEmpty());
    QCOMPARE(rig.port.TXBytesLeftToSend(), 0);
    QCOMPARE(rig.readPeer(1, 2000), QByteArray("k"));
    QCOMPARE(rig.r.echoed, QByteArray("k"));
    QCOMPARE(rig.r.forwarded, QByteArray("k"));
    QCOMPARE(rig.line.ByteCountTX, quint64(1));

    // With a send running, a key waits its turn behind it.
    rig.r.settings.TXCharDelayEnabled = true;
    rig.r.settings.TXCharDelay = 2000;
    rig.queue->submit("abcdefghij", true, false, false, false);
    rig.queue->submit("Z", true, false, false, false);
    QCOMPARE(rig.queue->state().TxBuffer.readAll().right(1), QByteArray("Z"));
    QVERIFY(rig.idle());
    QCOMPARE(rig.readPeer(11, 5000), QByteArray("abcdefghijZ"));
}

void tst_TransmitQueue::queuedRunsArriveWholeWithEchoAndCapture_data()
{
    QTest::addColumn<bool>("charDelay");
    QTest::addColumn<bool>("packetDelay");
    QTest::addColumn<int>("bytes");
    QTest::newRow("paced 1 ms") << true << false << 200;
    QTest::newRow("packets with delay") << false << true << 5000;
    QTest::newRow("unpaced large") << false << false << 300000;
}

void tst_TransmitQueue::queuedRunsArriveWholeWithEchoAndCapture()
{
    QFETCH(bool, charDelay);
    QFETCH(bool, packetDelay);
    QFETCH(int, bytes);
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    SendSettings& s = rig.r.settings;
    s.LocalEcho = true;
    s.CaptureLocalEcho = true;
    s.TXCharDelayEnabled = charDelay;
    s.TXCharDelay = 1000;
    s.TXPacketDelayEnabled = packetDelay;
    s.TXPacketDelay = 1000;
    const QByteArray data = pattern(bytes);
    rig.queue->submit(data, true, false, true, false);
    const QByteArray got = rig.readPeer(bytes, 30000);
    QVERIFY(rig.idle());
    QCOMPARE(got.size(), data.size());
    QVERIFY(got == data);
    QVERIFY(rig.r.echoed == data);
    QVERIFY(rig.r.captured == data);
    QCOMPARE(rig.line.ByteCountTX, quint64(bytes));
    QCOMPARE(rig.queue->state().BytesLeftToSend, 0);
    // A paced run echoes each byte as it goes out; the display batches them (see the window).
    if (charDelay)
        QCOMPARE(rig.r.echoCalls, bytes);
}

void tst_TransmitQueue::textFileGoesWholeAndAFifoIsRefused()
{
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray content = pattern(70000);
    content.replace(1000, 4, "\r\n\r\x00", 4);  // sent as stored
    QFile f(dir.filePath("send.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    f.close();
    rig.queue->sendTextFile(f.fileName());
    QCOMPARE(rig.queue->state().LastSendTextFolder, dir.path());
    const QByteArray got = rig.readPeer(content.size(), 20000);
    QVERIFY(rig.idle());
    QVERIFY(got == content);
    QVERIFY(rig.queue->state().CurrentSendFile.isEmpty());
    QVERIFY(rig.r.errors.isEmpty());

    // A FIFO with no writer would block a plain open; a missing file cannot be read.
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    rig.queue->sendTextFile(fifo);
    rig.queue->sendTextFile(dir.filePath("missing"));
    QCOMPARE(rig.r.errors.size(), 2);
    QVERIFY(rig.queue->state().TxBuffer.isEmpty());
    QVERIFY(!rig.r.sender->isRunning());
}

void tst_TransmitQueue::automaticMacrosFrameDataInTurn()
{
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    SendSettings& s = rig.r.settings;
    s.TxMacros = {QStringLiteral("<rts on>[\tpre"), QStringLiteral("]<dtr off>\tpost")};
    s.AutoPrefixMacro = QStringLiteral("pre");
    s.AutoPostfixMacro = QStringLiteral("post");
    // Handed in while the first runs: each waits its turn, none is dropped.
    rig.queue->submit("one", true, false, false, false);
    rig.queue->submit("two", true, false, false, false);
    rig.queue->submit("raw", true, false, false, true);
    const QByteArray got = rig.readPeer(13, 10000);
    QVERIFY(QTest::qWaitFor([&] { return !rig.r.macroThread->isRunning() && rig.r.macroThread->Queued.isEmpty(); }, 10000));
    QVERIFY(rig.idle());
    // The raw text is not wrapped and goes at once; the macros go in the order handed in.
    QCOMPARE(got, QByteArray("raw[one][two]"));
    QCOMPARE(rig.r.lines, QStringList({"RTS 1", "DTR 0", "RTS 1", "DTR 0"}));
    QCOMPARE(rig.r.forwarded, QByteArray("raw[one][two]"));
}

void tst_TransmitQueue::aBreakHoldsAPacedRun()
{
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    rig.r.settings.TXCharDelayEnabled = true;
    rig.r.settings.TXCharDelay = 5000;
    const QByteArray data = pattern(40);
    rig.queue->submit(data, true, false, true, false);
    QByteArray got = rig.readPeer(5, 5000);
    QVERIFY(got.size() >= 5);
    rig.queue->setBreak();
    QVERIFY(rig.line.BreakIsSet);
    QVERIFY(rig.r.sender->isPaused());
    // Once the run is held at a wait, what it had written arrives ahead of a marker written
    // now; then nothing while it is held: a second marker, written after many of its
    // character delays, arrives right behind the first.
    const quint64 holds = rig.r.sender->holds();
    QVERIFY(QTest::qWaitFor([&] { return rig.r.sender->holds() > holds; }, 5000));
    rig.port.Write("!");
    QVERIFY(QTest::qWaitFor([&] { got += rig.readPeer(); return got.contains('!'); }, 5000));
    const qsizetype held = got.indexOf('!');
    QCOMPARE(got.size(), held + 1);
    QElapsedTimer since;
    since.start();
    QVERIFY(QTest::qWaitFor([&] { return since.elapsed() >= 100; }, 5000));
    rig.port.Write("?");
    QVERIFY(QTest::qWaitFor([&] { got += rig.readPeer(); return got.contains('?'); }, 5000));
    QCOMPARE(got.mid(held), QByteArray("!?"));
    QVERIFY(held < data.size());
    rig.queue->clearBreak();
    QVERIFY(!rig.line.BreakIsSet);
    got += rig.readPeer(data.size() + 2 - got.size(), 5000);
    QVERIFY(rig.idle());
    QCOMPARE(got.remove(held, 2), data);

    // The menu's toggle sets and clears the same break.
    rig.queue->toggleBreak();
    QVERIFY(rig.line.BreakIsSet);
    rig.queue->toggleBreak();
    QVERIFY(!rig.line.BreakIsSet);
}

void tst_TransmitQueue::keysInRawAndLineMode()
{
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    auto* host = new RecordingKeyboardHost(rig.r);
    TerminalKeyboard keys{std::unique_ptr<KeyboardHost>(host), *rig.queue, *rig.macros, nullptr};
    auto press = [](const QString& key, bool ctrl = false) {
        KeyPress k;
        k.key = TerminalKey::typed(key);
        k.ctrl = ctrl;
        return k;
    };
    SendSettings& s = rig.r.settings;
    s.EnterKeyEmulation = 1;  // CR
    s.EmulateSpecialKeys = true;

    // Raw mode: each key on the line at once, Return as its emulation, Up as its sequence.
    QCOMPARE(keys.dataViewKey(press("a")), TerminalKeyboard::Verdict::Handled);
    QCOMPARE(keys.dataViewKey(press(QString(QChar(KeyCode::Return)))), TerminalKeyboard::Verdict::Handled);
    QCOMPARE(keys.dataViewKey(press(QString(QChar(KeyCode::Up)))), TerminalKeyboard::Verdict::Handled);
    QCOMPARE(rig.readPeer(5, 3000), QByteArray("a\r\x1B[A"));

    // Line mode: printable keys go to the field; Enter sends the line and keeps it.
    s.TerminalMode = 1;
    QCOMPARE(keys.dataViewKey(press("x")), TerminalKeyboard::Verdict::TypeIntoLine);
    host->line = QStringLiteral("ATZ");
    keys.lineEdited(host->line);
    QVERIFY(keys.lineKey(press(QString(QChar(KeyCode::Return)))));
    QCOMPARE(rig.readPeer(4, 3000), QByteArray("ATZ\r"));
    QVERIFY(host->line.isEmpty());
    QCOMPARE(s.TXHistory, QStringList{"ATZ"});
    keys.lineEdited(QStringLiteral("typed"));
    QVERIFY(keys.lineKey(press(QString(QChar(KeyCode::Up)))));
    QCOMPARE(host->line, QStringLiteral("ATZ"));
    QVERIFY(keys.lineKey(press(QString(QChar(KeyCode::Down)))));
    QCOMPARE(host->line, QStringLiteral("typed"));

    // Nothing can be sent: a beep, nothing on the line.
    rig.line.PortOpen = false;
    QCOMPARE(keys.dataViewKey(press("q")), TerminalKeyboard::Verdict::Handled);
    QCOMPARE(host->beeps, 1);
    rig.line.PortOpen = true;
    QVERIFY(keys.lineKey(press(QStringLiteral("\x03"), true)));  // Ctrl+C goes as it is
    QCOMPARE(rig.readPeer(1, 3000), QByteArray("\x03"));
}

void tst_TransmitQueue::pasteAndDropsGoAsTyped()
{
    Rig rig;
    QVERIFY(rig.open(*m_pair));
    auto* host = new RecordingKeyboardHost(rig.r);
    TerminalKeyboard keys{std::unique_ptr<KeyboardHost>(host), *rig.queue, *rig.macros, nullptr};
    auto text = [](const QString& t) {
        auto* m = new QMimeData;
        m->setText(t);
        return std::unique_ptr<QMimeData>(m);
    };

    // Hex pairs are bytes in the hex view only; other text goes as it is.
    keys.paste(text("41 42").get());
    QCOMPARE(rig.readPeer(5, 3000), QByteArray("41 42"));
    rig.r.settings.ViewerMode = 1;
    keys.paste(text("41 42").get());
    keys.paste(text("4x").get());
    QCOMPARE(rig.readPeer(4, 3000), QByteArray("AB4x"));

    // A dropped file becomes the sent file; two files are refused; dropped text is sent.
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile("/tmp/one.txt")});
    keys.drop(files.get());
    QCOMPARE(host->droppedFiles, QStringList{"/tmp/one.txt"});
    files->setUrls({QUrl::fromLocalFile("/tmp/one.txt"), QUrl::fromLocalFile("/tmp/two.txt")});
    keys.drop(files.get());
    QCOMPARE(host->droppedFiles.size(), 1);
    QCOMPARE(host->messages.size(), 1);
    keys.drop(text("dropped").get());
    QCOMPARE(rig.readPeer(7, 3000), QByteArray("dropped"));

    // Closed, or a macro running: a beep each, nothing sent or taken.
    rig.line.PortOpen = false;
    keys.paste(text("no").get());
    keys.drop(files.get());
    rig.line.PortOpen = true;
    rig.macros->start("<delay 0.5>", QStringLiteral("wait"));
    QVERIFY(QTest::qWaitFor([&] { return rig.r.macroThread->isRunning(); }, 5000));
    keys.paste(text("no").get());
    QCOMPARE(host->beeps, 3);
    QCOMPARE(host->messages.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !rig.r.macroThread->isRunning(); }, 5000));  // the macro ends
    keys.paste(text("!").get());
    QCOMPARE(rig.readPeer(1, 3000), QByteArray("!"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TransmitQueue)
#include "tst_TransmitQueue.moc"
