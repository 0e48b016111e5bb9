// ThrottledState: a change is passed on at once, then at most one an interval, which passes
// on the state then held unless it is the one passed last; nothing heard starts no interval.
#include "TestRegistry.h"
#include "controls/ThrottledState.h"

#include <QElapsedTimer>
#include <QTest>

// Checks when ThrottledState calls its callback by recording the calls in a list and comparing
// that list before and after the event loop has run. The first two tests use a callback that
// returns true, meaning the change was heard; the last one switches that answer partway. Each test
// waits for pending() to turn false before its final check, so a held-back change has had its
// chance to arrive.
class tst_ThrottledState : public QObject {
    Q_OBJECT
private slots:
    void passesOnBoundedly_data();
    void passesOnBoundedly();
    void flashingIsPassedOnOnceAnInterval();
    void unheardChangesStartNoInterval();
};

namespace {
constexpr int kIntervalMs = 100;
}

void tst_ThrottledState::passesOnBoundedly_data()
{
    QTest::addColumn<QList<bool>>("states");  // from false, one after another
    QTest::addColumn<QList<bool>>("atOnce");
    QTest::addColumn<QList<bool>>("afterTheInterval");

    QTest::newRow("on") << QList<bool>{true} << QList<bool>{true} << QList<bool>{};
    QTest::newRow("one flash") << QList<bool>{true, false} << QList<bool>{true} << QList<bool>{false};
    QTest::newRow("the same again is no change") << QList<bool>{false, false} << QList<bool>{} << QList<bool>{};
    QTest::newRow("back where it was told") << QList<bool>{true, false, true} << QList<bool>{true} << QList<bool>{};
    QList<bool> flashes;
    // Starts with true and, the count being even, ends with false at i = 4999; the held state thus
    // differs from the true told at once, and one false follows.
    for (int i = 0; i < 5000; ++i)
        flashes << (i % 2 == 0);
    QTest::newRow("5000 flashes") << flashes << QList<bool>{true} << QList<bool>{false};
}

void tst_ThrottledState::passesOnBoundedly()
{
    QFETCH(QList<bool>, states);
    QFETCH(QList<bool>, atOnce);
    QFETCH(QList<bool>, afterTheInterval);

    QList<bool> told;
    ThrottledState state(false, kIntervalMs, [&](bool on) {
        told << on;
        return true;
    });
    for (bool on : std::as_const(states))
        state.set(on);
    QCOMPARE(told, atOnce);
    // Runs the event loop until nothing is pending; the added 5000 ms is only an upper bound for
    // slow machines.
    QVERIFY(QTest::qWaitFor([&] { return !state.pending(); }, kIntervalMs + 5000));
    QCOMPARE(told, atOnce + afterTheInterval);
}

void tst_ThrottledState::flashingIsPassedOnOnceAnInterval()
{
    QList<qint64> toldAt;
    QElapsedTimer clock;
    clock.start();
    ThrottledState state(false, kIntervalMs, [&](bool) {
        toldAt << clock.elapsed();
        return true;
    });
    bool on = false;
    while (clock.elapsed() < 5 * kIntervalMs) {
        state.set(on = !on);
        // Lets events run between flips, so calls due at an interval's end can arrive during the
        // 500 ms of flashing.
        QTest::qWait(1);
    }
    QVERIFY(QTest::qWaitFor([&] { return !state.pending(); }, kIntervalMs + 5000));
    // With fewer than two calls the loop below would compare nothing and pass.
    QVERIFY2(toldAt.size() >= 2, qPrintable(QString::number(toldAt.size())));
    // Timestamps are whole milliseconds, so a gap of 98 ms still passes for an interval of 100.
    for (int i = 1; i < toldAt.size(); ++i)
        QVERIFY2(toldAt[i] - toldAt[i - 1] >= kIntervalMs - 2, qPrintable(QString::number(toldAt[i] - toldAt[i - 1])));
}

void tst_ThrottledState::unheardChangesStartNoInterval()
{
    bool heard = false;
    QList<bool> told;
    ThrottledState state(false, kIntervalMs, [&](bool on) {
        if (heard)
            told << on;
        return heard;
    });
    state.set(true);  // nobody listens: it counts as told
    heard = true;
    // Counts as a change only because the unheard true replaced the initial false as the state
    // last told.
    state.set(false);  // the first heard, at once
    state.set(true);   // then the interval runs
    QCOMPARE(told, QList<bool>{false});
    QVERIFY(state.pending());
    QVERIFY(QTest::qWaitFor([&] { return !state.pending(); }, kIntervalMs + 5000));
    QCOMPARE(told, (QList<bool>{false, true}));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ThrottledState)
#include "tst_throttledstate.moc"
