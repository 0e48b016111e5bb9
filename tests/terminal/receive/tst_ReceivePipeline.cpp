// The receive pipeline without a window: a recording host shows the stages of one chunk in
// their order, what each stage hands on (clear codes cut the chunk, XON/XOFF verdicts,
// time stamps that span chunks and the unstamped copy forwarded), a host that goes away in
// the middle of a chunk, slices read from a flood, and the display batching (direct
// append, a paused display, one redraw for many chunks).
#include "FakeSeams.h"
#include "TestRegistry.h"
#include "platform/Seams.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/TerminalSettings.h"

#include <QRegularExpression>
#include <QTest>

class tst_ReceivePipeline : public QObject {
    Q_OBJECT
private slots:
    void stagesRunInOrder();
    void hostGoneStopsTheChunk();
    void clearCodesCutTheChunk_data();
    void clearCodesCutTheChunk();
    void xonXoffVerdicts_data();
    void xonXoffVerdicts();
    void timeStampsSpanChunks();
    void floodIsReadInSlices();
    void aCloseTakesInAllThatIsHeld();
    void displayBatching();
    void soundIsThrottled();
    void dataEventsPlayTheSoundForNewBytes();
    void millisecondStampsReadAtEachEvent_data();
    void millisecondStampsReadAtEachEvent();
};

namespace {

class RecordingHost final : public ReceiveHost {
public:
    TerminalSettings s;
    QStringList log;
    QByteArray pending;         // what the connection holds
    bool open = true;
    bool echoWait = false;
    bool aliveAfterCapture = true;
    bool echoActive = false;
    bool paused = false;
    bool avoid = false;
    QByteArrayList drawn;
    int redraws = 0;
    int homes = 0;
    int stamps = 0;
    int refreshMs = 60000;      // no timed redraw during a test unless asked

    const TerminalSettings& settings() const override { return s; }
    bool mayRead() const override { return open; }
    bool waitingForEcho() const override { return echoWait; }
    qint64 bytesWaiting() const override { return pending.size(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray out = pending.left(maxBytes);
        pending.remove(0, out.size());
        return out;
    }
    void showActivity() override { log << "activity"; }
    void counted(qint64 bytes) override { log << QStringLiteral("count %1").arg(bytes); }
    void flowControl(XonXoffVerdict v) override
    {
        log << (v == XonXoffVerdict::Halt ? "halt" : v == XonXoffVerdict::Resume ? "resume" : "none");
    }
    void ringBell() override { log << "bell"; }
    void playReceiveSound() override { log << "sound"; }
    void loopback(const QByteArray& chunk) override { log << "loopback " + QString::fromLatin1(chunk); }
    bool capture(const QByteArray& chunk, const QString& label) override
    {
        log << "capture " + QString::fromLatin1(chunk) + (label.isEmpty() ? QString() : " [" + label + "]");
        return aliveAfterCapture;
    }
    bool forward(const QByteArray& chunk) override
    {
        log << "forward " + QString::fromLatin1(chunk);
        return true;
    }
    void clearViews() override { log << "clearViews"; }
    bool& localEchoActive() override { return echoActive; }
    QByteArray timeStamp() override { return "T" + QByteArray::number(++stamps); }
    bool avoidFlicker() const override { return avoid; }
    bool displayPaused() const override { return paused; }
    bool displayOn() const override { return true; }
    int refreshIntervalMs() const override { return refreshMs; }
    void drawAppend(const QByteArray& text) override { drawn << text; }
    void drawFromBuffer() override { ++redraws; }
    void drawHome() override { ++homes; }
};

struct Rig {
    RecordingHost* host;
    ReceivePipeline pipeline;
    Rig() : host(new RecordingHost), pipeline(std::unique_ptr<ReceiveHost>(host)) {}
};

} // namespace

void tst_ReceivePipeline::stagesRunInOrder()
{
    Rig r;
    TerminalSettings& s = r.host->s;
    s.FlowControlXON = true;
    s.EnableBell = true;
    s.LoopbackRXData = true;
    s.CaptureLabelRXTX = true;
    s.EnableFormFeed = true;
    s.RXDataTimeStamp = true;
    s.RXDataTimeStampSeparator = "|";
    s.ForwardTerminals = {"other"};
    s.ColorizeLocalEcho = true;
    s.HandleANSIFormatting = true;
    r.host->echoActive = true;
    r.host->pending = "x\x07\x13y\x0cz";
    r.pipeline.RXDataAvailable = true;
    r.pipeline.intake("in:");

    const QStringList expected{"activity",
                               "count 9",
                               "halt",
                               "bell",
                               QStringLiteral("loopback in:x\x07\x13y\x0cz"),
                               QStringLiteral("capture in:x\x07\x13y\x0cz [Received 9 Bytes:]"),
                               "clearViews",
                               "forward z"};  // without ForwardTimestamps: as received, after the clear
    QCOMPARE(r.host->log, expected);
    // Stamped into the buffer and drawn; the clear code ended local echo's colour.
    QCOMPARE(r.pipeline.RXBuffer->data(), QByteArray("T1|z\r\n"));
    QVERIFY(!r.host->echoActive);
    QCOMPARE(r.host->redraws, 1);

    // With ForwardTimestamps the stamped text goes on; after local echo the received text
    // starts with a colour reset.
    r.host->log.clear();
    r.host->echoActive = true;
    s.ForwardTimestamps = true;
    r.pipeline.receive("w");
    QCOMPARE(r.host->log.last(), QStringLiteral("forward T2|w\r\n"));
    QCOMPARE(r.pipeline.RXBuffer->data(), QByteArray("T1|z\r\n\x1b[0mT2|w\r\n"));
    QVERIFY(!r.host->echoActive);
}

void tst_ReceivePipeline::hostGoneStopsTheChunk()
{
    Rig r;
    r.host->s.ForwardTerminals = {"other"};
    r.host->aliveAfterCapture = false;
    r.pipeline.receive("abc");
    QCOMPARE(r.host->log.last(), QStringLiteral("capture abc"));
    QVERIFY(!r.pipeline.RXBuffer);
    QVERIFY(!r.pipeline.intakeRunning);
    // The next chunk runs again.
    r.host->aliveAfterCapture = true;
    r.pipeline.receive("def");
    QCOMPARE(r.pipeline.RXBuffer->data(), QByteArray("def"));
}

void tst_ReceivePipeline::clearCodesCutTheChunk_data()
{
    QTest::addColumn<bool>("formFeed");
    QTest::addColumn<bool>("escClear");
    QTest::addColumn<bool>("endCode");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("viewsCleared");

    QTest::newRow("form feed: after the last") << true << false << false << QByteArray("ab\x0c" "cd\x0c" "ef")
                                               << QByteArray("ef") << true;
    QTest::newRow("ESC[2J") << false << true << false << QByteArray("old\x1b[2Jnew") << QByteArray("new") << true;
    QTest::newRow("both, ESC last") << true << true << false << QByteArray("a\x0c" "b\x1b[2Jc") << QByteArray("c")
                                    << true;
    QTest::newRow("off: kept") << false << false << false << QByteArray("a\x0c" "b") << QByteArray("prev a\x0c" "b")
                               << false;
    QTest::newRow("end code decides: views kept") << true << false << true << QByteArray("a\x0c" "b\x04")
                                                  << QByteArray("b\x04") << false;
}

void tst_ReceivePipeline::clearCodesCutTheChunk()
{
    QFETCH(bool, formFeed);
    QFETCH(bool, escClear);
    QFETCH(bool, endCode);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, buffer);
    QFETCH(bool, viewsCleared);

    Rig r;
    r.host->s.EnableFormFeed = formFeed;
    r.host->s.HandleEscClear = escClear;
    r.host->s.EnableEOT = endCode;
    r.pipeline.receive("prev ");
    r.pipeline.receive(chunk);
    QCOMPARE(r.pipeline.RXBuffer->data(), buffer);
    QCOMPARE(r.host->log.contains("clearViews"), viewsCleared);
}

void tst_ReceivePipeline::xonXoffVerdicts_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("verdict");

    QTest::newRow("XOFF halts") << true << QByteArray("ab\x13") << "halt";
    QTest::newRow("XON resumes") << true << QByteArray("\x11" "cd") << "resume";
    QTest::newRow("the last one counts") << true << QByteArray("\x13x\x11") << "resume";
    QTest::newRow("neither") << true << QByteArray("plain") << "none";
    QTest::newRow("off: not asked") << false << QByteArray("\x13") << "";
}

void tst_ReceivePipeline::xonXoffVerdicts()
{
    QFETCH(bool, enabled);
    QFETCH(QByteArray, chunk);
    QFETCH(QString, verdict);

    Rig r;
    r.host->s.FlowControlXON = enabled;
    r.pipeline.receive(chunk);
    const QStringList verdicts = r.host->log.filter(QRegularExpression("^(halt|resume|none)$"));
    QCOMPARE(verdicts, verdict.isEmpty() ? QStringList() : QStringList{verdict});
    // The flow bytes stay in the data.
    QCOMPARE(r.pipeline.RXBuffer->data(), chunk);
}

void tst_ReceivePipeline::timeStampsSpanChunks()
{
    // A stamp goes in front of each line, however the chunks cut it; with a termination
    // string the unterminated rest waits for the next chunk.
    Rig r;
    r.host->s.RXDataTimeStamp = true;
    r.host->s.RXDataTimeStampSeparator = " ";
    r.host->s.RXDataTimeStampWaitForEOL = true;
    for (const QByteArray& chunk : {QByteArray("ab"), QByteArray("c\nde"), QByteArray("f\r\n")})
        r.pipeline.receive(chunk);
    QCOMPARE(r.pipeline.RXBuffer->data(), QByteArray("T1 abc\r\nT2 def\r\n"));

    Rig t;
    t.host->s.RXDataTimeStamp = true;
    t.host->s.RXDataTimeStampSeparator = " ";
    t.host->s.RXDataTimeStampWaitForTerminationString = true;
    t.host->s.RXDataTimeStampTerminationString = ";";
    t.pipeline.receive("p1;p");
    QCOMPARE(t.pipeline.RXBuffer->data(), QByteArray("T1 p1\r\n"));
    QCOMPARE(t.pipeline.RXDataRemainder, QByteArray("p"));
    t.pipeline.receive("2;");
    QCOMPARE(t.pipeline.RXBuffer->data(), QByteArray("T1 p1\r\nT2 p2\r\n"));
}

void tst_ReceivePipeline::floodIsReadInSlices()
{
    Rig r;
    r.host->s.RXBufferSize = 4 << 20;
    QByteArray flood(3 * ReceivePipeline::kSliceBytes + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < flood.size(); ++i)
        flood[i] = char('a' + i % 26);
    r.host->pending = flood;
    r.pipeline.RXDataAvailable = true;
    r.pipeline.intake();
    // One slice per call; the rest is read from the event loop.
    QCOMPARE(r.pipeline.RXBuffer->length(), ReceivePipeline::kSliceBytes);
    QVERIFY(r.pipeline.RXDataAvailable && r.pipeline.intakeQueued);
    QVERIFY(QTest::qWaitFor([&] { return r.host->pending.isEmpty() && !r.pipeline.intakeQueued; }, 5000));
    QCOMPARE(r.pipeline.RXBuffer->data(), flood);
    QCOMPARE(r.host->log.filter("count").size(), 4);

    // An arrival reads at once only when the connection's read buffer is filling.
    r.pipeline.arrived(100);
    QVERIFY(!r.pipeline.intakeQueued);
    r.pipeline.arrived(ReceivePipeline::kReadAheadBytes / 2);
    QVERIFY(r.pipeline.intakeQueued);
}

// A line lost with the reader's buffer full: everything it held reaches the buffer before
// the close, in order.
void tst_ReceivePipeline::aCloseTakesInAllThatIsHeld()
{
    Rig r;
    r.host->s.RXBufferSize = 16 << 20;
    QByteArray held(ReceivePipeline::kMostHeldBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < held.size(); ++i)
        held[i] = char('a' + i % 23);
    r.host->pending = held;
    r.pipeline.drain();
    QVERIFY(r.host->pending.isEmpty());
    QCOMPARE(r.pipeline.RXBuffer->length(), held.size());
    QVERIFY(r.pipeline.RXBuffer->data() == held);
}

void tst_ReceivePipeline::displayBatching()
{
    // Direct append: the first chunk is drawn at once; the pieces of the next chunks wait
    // for the refresh interval and are drawn together, a backspace alone; a paused display
    // holds the text instead.
    Rig r;
    r.host->avoid = true;
    r.host->s.EnableBackspace = true;
    r.pipeline.receive("zero ");
    QCOMPARE(r.host->drawn, QByteArrayList{"zero "});
    r.host->drawn.clear();
    r.pipeline.receive("one ");
    r.pipeline.receive("two");
    r.pipeline.receive("\x08");
    r.pipeline.receive("!");
    QVERIFY(r.host->drawn.isEmpty());
    QVERIFY(r.pipeline.displayQueued);
    r.pipeline.flushDisplay();
    QCOMPARE(r.host->drawn, (QByteArrayList{"one two", "\x08", "!"}));
    QCOMPARE(r.host->redraws, 0);

    r.host->drawn.clear();
    r.host->paused = true;
    r.pipeline.receive("held");
    r.pipeline.flushDisplay();
    QVERIFY(r.host->drawn.isEmpty());
    QCOMPARE(r.pipeline.tempRXdataStorage, QByteArray("held"));

    // Otherwise one redraw from the buffer covers the chunks collected; local echo's home
    // flag scrolls after it.
    Rig b;
    b.pipeline.receive("a");
    QCOMPARE(b.host->redraws, 1);
    b.pipeline.receive("b");
    b.pipeline.appendToDisplay("echo", true);
    QVERIFY(b.pipeline.displayQueued);
    QCOMPARE(b.host->redraws, 1);
    b.pipeline.flushDisplay();
    QCOMPARE(b.host->redraws, 2);
    QCOMPARE(b.host->homes, 1);
    QCOMPARE(b.pipeline.RXBuffer->data(), QByteArray("abecho"));
}

void tst_ReceivePipeline::soundIsThrottled()
{
    auto clock = std::make_unique<FakeClock>();
    FakeClock* c = clock.get();
    auto old = seams().setClock(std::move(clock));
    Rig r;
    r.host->s.PlayRXsound = true;
    r.pipeline.receive("a");
    c->advanceMicroseconds(30'000);
    r.pipeline.receive("b");  // still playing
    c->advanceMicroseconds(50'000);
    r.pipeline.receive("c");
    QCOMPARE(r.host->log.filter("sound").size(), 2);
    seams().setClock(std::move(old));
}

void tst_ReceivePipeline::dataEventsPlayTheSoundForNewBytes()
{
    auto clock = std::make_unique<FakeClock>();
    FakeClock* c = clock.get();
    auto old = seams().setClock(std::move(clock));
    Rig r;
    r.host->s.PlayRXsound = true;
    struct Event {
        qint64 held;      // what the connection holds at the event (< 0: unknown)
        bool readBefore;  // the intake took everything in since the last event
        bool sound;
    };
    const Event events[] = {
        {0, true, false},    // nothing came
        {3, false, true},    // the first bytes
        {3, false, false},   // no more than last time
        {5, false, true},    // more
        {2, true, true},     // fewer, but after the intake read the rest
        {-1, false, false},  // no count
    };
    int sounds = 0;
    for (const Event& e : events) {
        c->advanceMicroseconds(100'000);  // past the sound's throttle
        if (e.readBefore)
            r.pipeline.RXDataAvailable = false;
        r.pipeline.dataReceived(e.held, false);
        sounds += e.sound;
        QCOMPARE(r.host->log.count("sound"), sounds);
        QVERIFY(r.pipeline.RXDataAvailable);
    }
    seams().setClock(std::move(old));
}

void tst_ReceivePipeline::millisecondStampsReadAtEachEvent_data()
{
    QTest::addColumn<bool>("rxStamps");
    QTest::addColumn<int>("rxFormat");
    QTest::addColumn<bool>("captureStamps");
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<int>("captureFormat");
    QTest::addColumn<bool>("milliseconds");
    QTest::newRow("received, ms") << true << 2 << false << false << 0 << true;
    QTest::newRow("received, seconds") << true << 1 << false << false << 2 << false;
    QTest::newRow("ms format, stamps off") << false << 2 << false << true << 2 << false;
    QTest::newRow("capture, ms") << false << 0 << true << true << 2 << true;
    QTest::newRow("capture not running") << false << 0 << true << false << 2 << false;
}

void tst_ReceivePipeline::millisecondStampsReadAtEachEvent()
{
    QFETCH(bool, rxStamps);
    QFETCH(int, rxFormat);
    QFETCH(bool, captureStamps);
    QFETCH(bool, capturing);
    QFETCH(int, captureFormat);
    QFETCH(bool, milliseconds);
    TerminalSettings s;
    s.RXDataTimeStamp = rxStamps;
    s.RXDataTimeStampFormat = rxFormat;
    s.CaptureTimeStamp = captureStamps;
    s.CaptureTimeStampFormat = captureFormat;
    QCOMPARE(ReceivePipeline::millisecondStamps(s, capturing), milliseconds);
    if (!milliseconds)
        return;

    // Such stamps must not wait for the timer's tick: the event itself has the bytes read.
    Rig r;
    r.host->pending = "abc";
    r.pipeline.dataReceived(3, true);
    QVERIFY(QTest::qWaitFor([&] { return r.pipeline.RXBuffer && r.pipeline.RXBuffer->data() == "abc"; }, 5000));
    QVERIFY(r.host->pending.isEmpty());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ReceivePipeline)
#include "tst_ReceivePipeline.moc"
