// The capture's start and stop triggers are found wherever the reads split the stream:
// every way of cutting a stream into two or three reads captures the same bytes, a held
// possible start of the stop trigger comes back when the trigger does not follow, and
// self-overlapping triggers are found at their first occurrence.
#include "TestRegistry.h"
#include "terminal/receive/CaptureTriggers.h"

#include <QTest>

class tst_CaptureTriggers : public QObject {
    Q_OBJECT
private slots:
    void sameCaptureForEverySplit_data();
    void sameCaptureForEverySplit();
    void heldBytesComeBackWhenTheTriggerChanges();
};

namespace {

struct TriggerRun {
    QByteArray captured;
    bool stopped = false;
};

// Drives the triggers as the capture writer does: what follows a start trigger goes on to
// the stop search; what is still held when the stream ends is given back.
TriggerRun runTriggers(const QByteArrayList& reads, const QByteArray& start, const QByteArray& stop)
{
    CaptureTriggers triggers;
    TriggerRun run;
    bool capturing = false;
    for (QByteArray read : reads) {
        if (!capturing) {
            const qsizetype from = triggers.findStart(start, read);
            if (from < 0)
                continue;
            capturing = true;
            triggers.reset();
            read = read.mid(from);
        }
        const CaptureTriggers::StopCut cut = triggers.cutAtStop(stop, read);
        run.captured += cut.write;
        if (cut.found) {
            run.stopped = true;
            break;
        }
    }
    if (capturing && !run.stopped)
        run.captured += triggers.takeHeld();
    return run;
}

} // namespace

void tst_CaptureTriggers::sameCaptureForEverySplit_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<QByteArray>("captured");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("near misses before both") << QByteArray("xxSTARSTARTdata STO STSTOPyy") << QByteArray("START")
                                             << QByteArray("STOP") << QByteArray("data STO ST") << true;
    QTest::newRow("self-overlapping") << QByteArray("aaaabxyabaababab tail") << QByteArray("aab")
                                      << QByteArray("abab") << QByteArray("xyaba") << true;
    QTest::newRow("stream ends inside a possible stop")
        << QByteArray("..GOtail S") << QByteArray("GO") << QByteArray("STOP") << QByteArray("tail S") << false;
    QTest::newRow("triggers at both ends") << QByteArray("STARTabcSTOP") << QByteArray("START")
                                           << QByteArray("STOP") << QByteArray("abc") << true;
    QTest::newRow("one-byte triggers") << QByteArray("a[bc]d") << QByteArray("[") << QByteArray("]")
                                       << QByteArray("bc") << true;
    QTest::newRow("no start") << QByteArray("STAR TSTOP") << QByteArray("START") << QByteArray("STOP")
                              << QByteArray() << false;
}

void tst_CaptureTriggers::sameCaptureForEverySplit()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, stop);
    QFETCH(QByteArray, captured);
    QFETCH(bool, stopped);
    const qsizetype n = stream.size();
    for (qsizetype i = 0; i <= n; ++i) {
        for (qsizetype j = i; j <= n; ++j) {
            const QByteArrayList reads{stream.left(i), stream.mid(i, j - i), stream.mid(j)};
            const TriggerRun run = runTriggers(reads, start, stop);
            const QByteArray where = "split at " + QByteArray::number(i) + " and " + QByteArray::number(j);
            QVERIFY2(run.captured == captured, where + ": " + run.captured);
            QVERIFY2(run.stopped == stopped, where);
        }
    }
    // One byte per read.
    QByteArrayList bytes;
    for (char c : stream)
        bytes << QByteArray(1, c);
    QCOMPARE(runTriggers(bytes, start, stop).captured, captured);
}

void tst_CaptureTriggers::heldBytesComeBackWhenTheTriggerChanges()
{
    CaptureTriggers triggers;
    CaptureTriggers::StopCut cut = triggers.cutAtStop("END", "abcEN");
    QCOMPARE(cut.write, QByteArray("abc"));
    QCOMPARE(triggers.held(), QByteArray("EN"));
    // The stop trigger switched off: the held bytes go out in front of the next read.
    cut = triggers.cutAtStop(QByteArray(), "x");
    QCOMPARE(cut.write, QByteArray("ENx"));
    QVERIFY(!cut.found);
    QVERIFY(triggers.held().isEmpty());
    // A start trigger that grew: what was carried for the shorter one still counts.
    QCOMPARE(triggers.findStart("GO", "..G"), qsizetype(-1));
    QCOMPARE(triggers.findStart("GO!", "O!rest"), qsizetype(2));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_CaptureTriggers)
#include "tst_CaptureTriggers.moc"
