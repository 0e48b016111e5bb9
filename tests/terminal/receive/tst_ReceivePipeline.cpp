// The receive pipeline without a window: recording ports show the stages of one chunk in
// their order, what each stage hands on (clear codes cut the chunk, XON/XOFF verdicts,
// time stamps that span chunks and the unstamped copy forwarded), a pipeline deleted in the
// middle of a chunk, a claim on the line, pieces read from a flood, the budget the reads of
// windows share per pass of the event loop and the turns they take, and the display batching (direct append, a
// paused display, one redraw for many chunks, one for a whole reading).
#include "FakeReceivePorts.h"
#include "FakeSeams.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "platform/Seams.h"
#include "platform/SoundPlayer.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CaptureLabel.h"
#include "terminal/receive/DisplayTurns.h"
#include "terminal/receive/PassBudget.h"
#include "terminal/receive/ReceivePipeline.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <array>

class tst_ReceivePipeline : public QObject {
    Q_OBJECT
private slots:
    void stagesRunInOrder();
    void pipelineGoneStopsTheChunk();
    void aClaimedLineIsLeftAlone();
    void localEchoTakesTheShortRoad();
    void clearCodesCutTheChunk_data();
    void clearCodesCutTheChunk();
    void xonXoffVerdicts_data();
    void xonXoffVerdicts();
    void timeStampsSpanChunks();
    void floodIsReadInPieces();
    void readsShareOneBudgetPerPass();
    void floodedWindowsReadInTurn();
    void aCloseTakesInAllThatIsHeld();
    void displayBatching();
    void aReadingIsDrawnOnce_data();
    void aReadingIsDrawnOnce();
    void soundIsThrottled();
    void dataEventsPlayTheSoundForNewBytes();
    void millisecondStampsReadAtEachEvent_data();
    void millisecondStampsReadAtEachEvent();
};

namespace {

// The sounds the pipeline plays, noted in the ports' log: "bell" or "sound".
class LoggedSounds final : public SoundPlayer {
public:
    explicit LoggedSounds(QStringList& log) : m_log(log) {}
    void play(const QString& wavPath) override
    {
        m_log << (wavPath.endsWith(QLatin1String("telemetry.wav")) ? QStringLiteral("sound") : QStringLiteral("bell"));
    }

private:
    QStringList& m_log;
};

struct Rig {
    FakeReceivePorts ports;
    AppPrefs app;
    DisplayTurns turns;  // of its own: no other window's update holds this one back
    ReceivePipeline pipeline{ports.settings, &app, ports, ports, ports};
    std::unique_ptr<SoundPlayer> oldSounds;
    std::unique_ptr<Clock> oldClock;
    FakeClock* clock = nullptr;
    Rig()
    {
        ports.settings.RefreshInterval = 60000;  // no timed redraw during a test unless asked
        ports.settings.RXDataTimeStampFormat = 1;  // the time, "hh:mm:ss"
        ports.wire(pipeline);
        pipeline.setDisplayTurns(turns);
        oldSounds = seams().setSoundPlayer(std::make_unique<LoggedSounds>(ports.log));
        auto fake = std::make_unique<FakeClock>();
        clock = fake.get();
        oldClock = seams().setClock(std::move(fake));
    }
    ~Rig()
    {
        seams().setSoundPlayer(std::move(oldSounds));
        seams().setClock(std::move(oldClock));
    }
    QByteArray held() const { return pipeline.buffer() ? pipeline.buffer()->data() : QByteArray(); }
};

} // namespace

void tst_ReceivePipeline::stagesRunInOrder()
{
    Rig r;
    ReceivePathSettings& s = r.ports.settings;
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
    r.pipeline.setLocalEchoColoured(true);
    r.ports.pending = "x\x07\x13y\x0cz";
    r.pipeline.receive("in:");

    const QStringList expected{"received 9",
                               "halt",
                               "bell",
                               QStringLiteral("loopback in:x\x07\x13y\x0cz"),
                               QStringLiteral("capture in:x\x07\x13y\x0cz [Received 9 Bytes:]"),
                               "clearViews",
                               "forward R z"};  // without ForwardTimestamps: as received, after the clear
    QCOMPARE(r.ports.log, expected);
    // Stamped into the buffer and drawn; the clear code ended local echo's colour.
    QCOMPARE(r.held(), QByteArray("03:04:05|z\r\n"));
    QVERIFY(!r.pipeline.localEchoColoured());
    QCOMPARE(r.ports.redraws, 1);

    // With ForwardTimestamps the stamped text goes on; after local echo the received text
    // starts with a colour reset.
    r.ports.log.clear();
    r.pipeline.setLocalEchoColoured(true);
    s.ForwardTimestamps = true;
    r.clock->advanceMicroseconds(1'000'000);
    r.pipeline.receive("w");
    QCOMPARE(r.ports.log.last(), QStringLiteral("forward R 03:04:06|w\r\n"));
    QCOMPARE(r.held(), QByteArray("03:04:05|z\r\n\x1b[0m03:04:06|w\r\n"));
    QVERIFY(!r.pipeline.localEchoColoured());
}

void tst_ReceivePipeline::pipelineGoneStopsTheChunk()
{
    // A capture or a forward that runs a nested event loop may delete the window, and the
    // pipeline with it: nothing after that stage touches it.
    for (const bool inForward : {false, true}) {
        FakeReceivePorts ports;
        ports.settings.ForwardTerminals = {"other"};
        auto pipeline = std::make_unique<ReceivePipeline>(ports.settings, nullptr, ports, ports, ports);
        ports.wire(*pipeline);
        (inForward ? ports.duringForward : ports.duringCapture) = [&] { pipeline.reset(); };
        pipeline->receive("abc");
        QVERIFY(!pipeline);
        QCOMPARE(ports.log.last(), inForward ? QStringLiteral("forward R abc") : QStringLiteral("capture abc"));
        QVERIFY(ports.drawn.isEmpty() && ports.redraws == 0);
    }
}

void tst_ReceivePipeline::aClaimedLineIsLeftAlone()
{
    // While another reader holds the line (a transfer, the send path awaiting its echo) the
    // pipeline reads nothing, and an arrival queues no read; released, it reads again.
    Rig r;
    r.ports.pending = "mine";
    r.ports.claimed = true;
    r.pipeline.dataReceived(ReceivePipeline::kReadAheadBytes, false);
    QVERIFY(!r.pipeline.readQueued());
    r.pipeline.intake();
    QCOMPARE(r.ports.pending, QByteArray("mine"));
    QVERIFY(!r.pipeline.buffer());
    QVERIFY(r.pipeline.dataAvailable());
    r.ports.claimed = false;
    r.pipeline.intake();
    QVERIFY(r.ports.pending.isEmpty());
    QCOMPARE(r.held(), QByteArray("mine"));
    // A closed connection is not read either.
    r.ports.open = false;
    r.ports.pending = "later";
    r.pipeline.receive(QByteArray());
    QCOMPARE(r.ports.pending, QByteArray("later"));
}

void tst_ReceivePipeline::localEchoTakesTheShortRoad()
{
    // What the window sends goes through bell, clear codes and stamps into the display in
    // the echo colour; it is not counted, captured, forwarded or looped back. The next
    // received text ends the colour.
    Rig r;
    ReceivePathSettings& s = r.ports.settings;
    s.EnableBell = true;
    s.EnableFormFeed = true;
    s.LoopbackRXData = true;
    s.ForwardTerminals = {"other"};
    s.ColorizeLocalEcho = true;
    s.HandleANSIFormatting = true;
    r.pipeline.localEcho("old\x07\x0cnew");
    QCOMPARE(r.ports.log, QStringList{"bell"});
    QCOMPARE(r.held(), QByteArray("\x1b[99mnew"));
    QVERIFY(r.pipeline.localEchoColoured());
    r.pipeline.localEcho("er");
    QCOMPARE(r.held(), QByteArray("\x1b[99mnewer"));
    r.pipeline.receive("in");
    QCOMPARE(r.held(), QByteArray("\x1b[99mnewer\x1b[0min"));
    QVERIFY(!r.pipeline.localEchoColoured());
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
    r.ports.settings.EnableFormFeed = formFeed;
    r.ports.settings.HandleEscClear = escClear;
    r.ports.settings.EnableEOT = endCode;
    r.pipeline.receive("prev ");
    r.pipeline.receive(chunk);
    QCOMPARE(r.held(), buffer);
    QCOMPARE(r.ports.log.contains("clearViews"), viewsCleared);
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
    r.ports.settings.FlowControlXON = enabled;
    r.pipeline.receive(chunk);
    const QStringList verdicts = r.ports.log.filter(QRegularExpression("^(halt|resume|none)$"));
    QCOMPARE(verdicts, verdict.isEmpty() ? QStringList() : QStringList{verdict});
    // The flow bytes stay in the data.
    QCOMPARE(r.held(), chunk);
}

void tst_ReceivePipeline::timeStampsSpanChunks()
{
    // A stamp goes in front of each line, however the chunks cut it, with the time of the
    // chunk the line begins in; with a termination string the unterminated rest waits for
    // the next chunk. The clock moves a second between chunks.
    Rig r;
    r.ports.settings.RXDataTimeStamp = true;
    r.ports.settings.RXDataTimeStampSeparator = " ";
    r.ports.settings.RXDataTimeStampWaitForEOL = true;
    for (const QByteArray& chunk : {QByteArray("ab"), QByteArray("c\nde"), QByteArray("f\r\n")}) {
        r.pipeline.receive(chunk);
        r.clock->advanceMicroseconds(1'000'000);
    }
    QCOMPARE(r.held(), QByteArray("03:04:05 abc\r\n03:04:06 def\r\n"));

    Rig t;
    t.ports.settings.RXDataTimeStamp = true;
    t.ports.settings.RXDataTimeStampSeparator = " ";
    t.ports.settings.RXDataTimeStampWaitForTerminationString = true;
    t.ports.settings.RXDataTimeStampTerminationString = ";";
    t.pipeline.receive("p1;p");
    QCOMPARE(t.held(), QByteArray("03:04:05 p1\r\n"));
    QCOMPARE(t.pipeline.stampRemainder(), QByteArray("p"));
    t.clock->advanceMicroseconds(1'000'000);
    t.pipeline.receive("2;");
    QCOMPARE(t.held(), QByteArray("03:04:05 p1\r\n03:04:06 p2\r\n"));
}

void tst_ReceivePipeline::floodIsReadInPieces()
{
    Rig r;
    r.ports.settings.RXBufferSize = 4 << 20;
    QByteArray flood(3 * ReceivePipeline::kSliceBytes + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < flood.size(); ++i)
        flood[i] = char('a' + i % 26);
    r.ports.pending = flood;
    r.ports.settings.CaptureLabelRXTX = true;
    r.pipeline.receive(QByteArray());
    // A read takes a piece (the first one small), counted and run through the stages; the
    // rest waits in the connection and is read from the event loop.
    QCOMPARE(r.ports.log.filter("received"), QStringList{QStringLiteral("received %1").arg(ReceivePipeline::kFirstPiece)});
    QCOMPARE(r.pipeline.buffer()->length(), ReceivePipeline::kFirstPiece);
    QCOMPARE(r.ports.pending.size(), flood.size() - ReceivePipeline::kFirstPiece);
    QVERIFY(r.pipeline.dataAvailable() && r.pipeline.readQueued() && !r.pipeline.idle());
    qsizetype reached = 0;
    QVERIFY2(waitOnProgress(
                 [&] {
                     return r.ports.pending.isEmpty() && !r.pipeline.readQueued()
                            && r.pipeline.buffer()->length() == flood.size();
                 },
                 [&] { return r.pipeline.buffer()->length(); }, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 of %2 bytes taken in").arg(reached).arg(flood.size())));
    QCOMPARE(r.held(), flood);
    // Each read is counted once, no more than a slice, and its label goes with its first piece.
    qint64 counted = 0;
    QString labels;
    for (const QString& read : r.ports.log.filter(QRegularExpression("^received "))) {
        const qint64 n = read.mid(9).toLongLong();
        QVERIFY(n > 0 && n <= ReceivePipeline::kSliceBytes);
        counted += n;
        labels += "[" + CaptureWriter::label("Received", n) + "]";
    }
    QCOMPARE(counted, flood.size());
    QString captured;
    for (const QString& c : r.ports.log.filter(QRegularExpression("^capture ")))
        if (c.endsWith(']'))
            captured += c.mid(c.lastIndexOf('['));
    QCOMPARE(captured, labels);

    // A connection that cannot tell what it holds is read a slice at a time, run through the
    // stages a piece at a time; a change of the capture first takes the rest of what was read
    // through the stages.
    Rig u;
    u.ports.settings.RXBufferSize = 4 << 20;
    u.ports.sizeUnknown = true;
    u.ports.pending = flood;
    u.pipeline.receive(QByteArray());
    QCOMPARE(u.ports.log.filter("received"), QStringList{QStringLiteral("received %1").arg(ReceivePipeline::kSliceBytes)});
    QCOMPARE(u.pipeline.buffer()->length(), ReceivePipeline::kFirstPiece);
    u.pipeline.finishRead();
    QCOMPARE(u.pipeline.buffer()->length(), ReceivePipeline::kSliceBytes);
    QCOMPARE(u.ports.log.filter("received").size(), 1);

    // An arrival reads at once only when the connection's read buffer is filling.
    r.pipeline.arrived(100);
    QVERIFY(!r.pipeline.readQueued());
    r.pipeline.arrived(ReceivePipeline::kReadAheadBytes / 2);
    QVERIFY(r.pipeline.readQueued());
}

void tst_ReceivePipeline::readsShareOneBudgetPerPass()
{
    // Two windows' pipelines and the budget their reads share, renewed at each pass. A read
    // is charged what it cost, its stages with it: here the first window's capture takes a
    // pass's budget.
    PassBudget budget(ReceivePipeline::kPassUs);
    Rig a;
    Rig b;
    a.pipeline.setPassBudget(budget);
    b.pipeline.setPassBudget(budget);
    a.ports.duringCapture = [] {
        QElapsedTimer held;
        held.start();
        while (held.nsecsElapsed() < ReceivePipeline::kPassUs * 1000) {
        }
    };
    a.ports.pending = "first window";
    b.ports.pending = "second window";
    a.pipeline.dataReceived(a.ports.pending.size(), false);
    b.pipeline.dataReceived(b.ports.pending.size(), false);
    QCoreApplication::processEvents();
    QVERIFY(budget.free());
    // The first window's read from the event loop took this pass's budget; the second's tick
    // then reads in a later pass.
    a.pipeline.readInTurn();
    QCOMPARE(a.held(), QByteArray("first window"));
    QVERIFY(budget.spent());
    b.pipeline.readInTurn();
    QCOMPARE(b.ports.pending, QByteArray("second window"));
    QVERIFY(b.pipeline.readQueued());
    QVERIFY(!budget.free());
    QVERIFY(QTest::qWaitFor([&] { return !b.pipeline.readQueued(); }, 60000));  // one pass of the event loop
    QCOMPARE(b.held(), QByteArray("second window"));

    // A read asked for at once (a script's Poll) does not wait, and is charged too.
    budget.renew();  // a pass begins
    a.ports.pending = "more";
    a.pipeline.dataReceived(a.ports.pending.size(), false);
    a.pipeline.intake();
    QCOMPARE(a.held(), QByteArray("first windowmore"));
    QVERIFY(budget.spent());
    b.ports.pending = " again";
    b.pipeline.dataReceived(b.ports.pending.size(), false);
    b.pipeline.readInTurn();
    QVERIFY(b.pipeline.readQueued());
    QVERIFY(QTest::qWaitFor([&] { return !b.pipeline.readQueued(); }, 60000));
    QCOMPARE(b.held(), QByteArray("second window again"));
}

void tst_ReceivePipeline::floodedWindowsReadInTurn()
{
    // Four windows flooded at once, each read taking a whole pass's budget (charged while its
    // piece is captured): every window reads once before any reads again, in the order they
    // first asked, whichever read first in the pass before.
    PassBudget budget(ReceivePipeline::kPassUs);
    std::array<Rig, 4> rigs;
    QString order;
    for (int i = 0; i < int(rigs.size()); ++i) {
        Rig& r = rigs[size_t(i)];
        r.ports.settings.RXBufferSize = 1 << 20;
        r.pipeline.setPassBudget(budget);
        r.ports.pending = QByteArray(7 * ReceivePipeline::kFirstPiece, char('a' + i));
        r.ports.duringCapture = [&budget, &order, i] {
            order += QChar('a' + i);
            budget.charge(ReceivePipeline::kPassUs);
        };
    }
    for (Rig& r : rigs)
        r.pipeline.dataReceived(-1, false);  // a full read buffer: read from the event loop
    QVERIFY(QTest::qWaitFor([&] { return order.size() >= 12; }, 60000));
    QCOMPARE(order.left(12), QStringLiteral("abcdabcdabcd"));
    QVERIFY(QTest::qWaitFor([&] {
        return std::all_of(rigs.begin(), rigs.end(),
                           [](const Rig& r) { return r.ports.pending.isEmpty() && !r.pipeline.readQueued(); });
    }, 60000));
    for (int i = 0; i < int(rigs.size()); ++i)
        QCOMPARE(rigs[size_t(i)].held(), QByteArray(7 * ReceivePipeline::kFirstPiece, char('a' + i)));
}

// A line lost with the reader's buffer full: everything it held reaches the buffer before
// the close, in order.
void tst_ReceivePipeline::aCloseTakesInAllThatIsHeld()
{
    Rig r;
    r.ports.settings.RXBufferSize = 16 << 20;
    QByteArray held(ReceivePipeline::kMostHeldBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < held.size(); ++i)
        held[i] = char('a' + i % 23);
    r.ports.pending = held;
    r.pipeline.drain();
    QVERIFY(r.ports.pending.isEmpty());
    QCOMPARE(r.pipeline.buffer()->length(), held.size());
    QVERIFY(r.held() == held);
}

void tst_ReceivePipeline::displayBatching()
{
    // Direct append: the first chunk is drawn at once; the pieces of the next chunks wait
    // for the refresh interval and are drawn together, a backspace alone; a paused display
    // holds the text instead.
    Rig r;
    r.app.Pref_AvoidUIFlicker = true;
    r.ports.settings.EnableBackspace = true;
    r.pipeline.receive("zero ");
    QCOMPARE(r.ports.drawn, QByteArrayList{"zero "});
    r.ports.drawn.clear();
    r.pipeline.receive("one ");
    r.pipeline.receive("two");
    r.pipeline.receive("\x08");
    r.pipeline.receive("!");
    QVERIFY(r.ports.drawn.isEmpty());
    QVERIFY(r.pipeline.displayQueued());
    r.pipeline.flushDisplay();
    QCOMPARE(r.ports.drawn, (QByteArrayList{"one two", "\x08", "!"}));
    QCOMPARE(r.ports.redraws, 0);

    r.ports.drawn.clear();
    r.ports.paused = true;
    r.pipeline.receive("held");
    r.pipeline.flushDisplay();
    QVERIFY(r.ports.drawn.isEmpty());
    QCOMPARE(r.pipeline.heldWhilePaused(), QByteArray("held"));

    // Otherwise one redraw from the buffer covers the chunks collected; local echo's home
    // flag scrolls after it.
    Rig b;
    b.pipeline.receive("a");
    QCOMPARE(b.ports.redraws, 1);
    b.pipeline.receive("b");
    b.pipeline.appendToDisplay("echo", true);
    QVERIFY(b.pipeline.displayQueued());
    QCOMPARE(b.ports.redraws, 1);
    b.pipeline.flushDisplay();
    QCOMPARE(b.ports.redraws, 2);
    QCOMPARE(b.ports.homes, 1);
    QCOMPARE(b.held(), QByteArray("abecho"));
}

void tst_ReceivePipeline::aReadingIsDrawnOnce_data()
{
    QTest::addColumn<int>("held");      // what the connection holds as it is read
    QTest::addColumn<int>("arriving");  // what the system hands it after the first read
    QTest::addColumn<bool>("sizeUnknown");
    QTest::addColumn<bool>("claimed");  // another reader takes the line during the reading
    QTest::addColumn<int>("draws");     // -1: also before the end
    const int k = 1024;
    QTest::newRow("a burst held whole") << 300 * k << 0 << false << false << 1;
    QTest::newRow("a burst handed over in pieces") << 50 * k << 250 * k << false << false << 1;
    QTest::newRow("a connection that cannot tell what it holds") << 300 * k << 0 << true << false << 1;
    QTest::newRow("another reader takes the line") << 200 * k << 0 << false << true << 1;
    QTest::newRow("a flood past the read-ahead") << int(6 * ReceivePipeline::kReadAheadBytes + 5 * k) << 0 << false
                                                 << false << -1;
}

// A reading is read in pieces over several passes of the event loop, and goes on while more
// came meanwhile: its update comes once, at its end, however soon the display may draw. A
// flood is drawn once a read-ahead's worth ran (at the next pass after the piece that took
// it past: a piece is a slice at most); a reading another reader stops is drawn as far as
// it went.
void tst_ReceivePipeline::aReadingIsDrawnOnce()
{
    QFETCH(int, held);
    QFETCH(int, arriving);
    QFETCH(bool, sizeUnknown);
    QFETCH(bool, claimed);
    QFETCH(int, draws);
    Rig r;
    r.ports.settings.RefreshInterval = 10;  // the pace leaves the display free at once
    r.ports.settings.RXBufferSize = 10000;
    QByteArray all(held + arriving, Qt::Uninitialized);
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = char('a' + i % 26);
    r.ports.pending = all.left(held);
    r.ports.arriving = all.mid(held);
    r.ports.sizeUnknown = sizeUnknown;
    qint64 firstDrawAt = -1;  // bytes taken in before the first update
    r.ports.duringCapture = [&] {
        if (r.ports.redraws > 0 && firstDrawAt < 0)
            firstDrawAt = r.pipeline.buffer()->endPosition();
    };
    // Work of the next pass, before the reads, takes its budget and the line: the update
    // queued by the first read comes before the second, which finds the line taken.
    PassBudget budget(ReceivePipeline::kPassUs);
    r.pipeline.setPassBudget(budget);
    QObject neighbour;
    if (claimed)
        QMetaObject::invokeMethod(&neighbour, [&] {
            budget.charge(ReceivePipeline::kPassUs);
            r.ports.claimed = true;
        }, Qt::QueuedConnection);
    r.pipeline.dataReceived(sizeUnknown ? -1 : held, false);
    r.pipeline.readInTurn();
    qint64 reached = 0;
    const auto taken = [&] { return r.pipeline.buffer() ? r.pipeline.buffer()->endPosition() : 0; };
    QVERIFY2(waitOnProgress(
                 [&] {
                     // What reaches the connection once nothing reads is read at the next tick.
                     if (r.pipeline.idle() && !r.ports.pending.isEmpty() && !claimed) {
                         r.pipeline.dataReceived(r.ports.pending.size(), false);
                         r.pipeline.readInTurn();
                     }
                     return r.pipeline.idle() && (claimed || (r.ports.pending.isEmpty() && r.ports.arriving.isEmpty()));
                 },
                 taken, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 of %2 bytes taken in").arg(reached).arg(all.size())));
    if (claimed) {
        QVERIFY(!r.ports.pending.isEmpty());
        QCOMPARE(r.ports.redraws, 1);
        return;
    }
    QCOMPARE(r.held(), all.right(10000));
    if (draws > 0) {
        QCOMPARE(r.ports.redraws, draws);
    } else {
        QVERIFY2(firstDrawAt > 0 && firstDrawAt <= ReceivePipeline::kReadAheadBytes + 2 * ReceivePipeline::kSliceBytes,
                 qPrintable(QStringLiteral("first drawn after %1 bytes").arg(firstDrawAt)));
    }
}

void tst_ReceivePipeline::soundIsThrottled()
{
    Rig r;
    r.ports.settings.PlayRXsound = true;
    r.pipeline.receive("a");
    r.clock->advanceMicroseconds(30'000);
    r.pipeline.receive("b");  // still playing
    r.clock->advanceMicroseconds(50'000);
    r.pipeline.receive("c");
    QCOMPARE(r.ports.log.filter("sound").size(), 2);
}

void tst_ReceivePipeline::dataEventsPlayTheSoundForNewBytes()
{
    Rig r;
    r.ports.settings.PlayRXsound = true;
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
        r.clock->advanceMicroseconds(100'000);  // past the sound's throttle
        if (e.readBefore)
            r.pipeline.intake();  // the connection holds nothing here: only the mark goes
        QCOMPARE(r.pipeline.dataAvailable(), !e.readBefore && e.held != 0);
        r.pipeline.dataReceived(e.held, false);
        sounds += e.sound;
        QCOMPARE(r.ports.log.count("sound"), sounds);
        QVERIFY(r.pipeline.dataAvailable());
    }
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
    ReceivePathSettings s;
    s.RXDataTimeStamp = rxStamps;
    s.RXDataTimeStampFormat = rxFormat;
    s.CaptureTimeStamp = captureStamps;
    s.CaptureTimeStampFormat = captureFormat;
    QCOMPARE(ReceivePipeline::millisecondStamps(s, capturing), milliseconds);
    if (!milliseconds)
        return;

    // Such stamps must not wait for the timer's tick: the event itself has the bytes read.
    Rig r;
    r.ports.pending = "abc";
    r.pipeline.dataReceived(3, true);
    QVERIFY(QTest::qWaitFor([&] { return r.held() == "abc"; }, 5000));
    QVERIFY(r.ports.pending.isEmpty());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ReceivePipeline)
#include "tst_ReceivePipeline.moc"
