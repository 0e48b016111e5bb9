// Cooperative tasks: they interleave only at awaits, stop at the next step once cancelled or
// once their window is gone, and never wake earlier than a sleep asks.
#include "TestRegistry.h"
#include "platform/CoopTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Runs small coroutine bodies under the event loop and checks when they start, give up control and
// end. A body goes to CoopTask::start and may use its CoopToken, whose awaits yield a bool: true
// to go on, false once the run is over or a timed wait got nothing. Bodies report through test
// locals captured by reference, so a body must have ended before those locals go out of scope. The
// tests therefore spin the event loop with QSignalSpy::wait or qWaitFor, with limits that turn a
// stuck task into a failure, not a hang.
class tst_Coop : public QObject {
    Q_OBJECT
private slots:
    void startsFromTheEventLoop();
    void interleavesOnlyAtAwaits();
    void cancelStopsAtNextStep();
    void destroyedOwnerStopsTask();
    void sleepNeverWakesEarly_data();
    void sleepNeverWakesEarly();
    void waitForSignalAndTimeout();
    void anAnsweredWaitLeavesNoTimer();
    void waitUntilCondition();
    void waitOutsideATask();
    void restartDropsTheOldRun();
};

void tst_Coop::startsFromTheEventLoop()
{
    CoopTask task;
    bool ran = false;
    task.start([&](CoopToken) -> QCoro::Task<> {
        ran = true;
        co_return;
    });
    QVERIFY(!ran);  // the caller's code finishes first
    QVERIFY(task.isRunning());
    // Connecting the spy after start() loses nothing: the body needs the event loop, which has not
    // run since.
    QSignalSpy finished(&task, &CoopTask::finished);
    QVERIFY(finished.wait(2000));
    QVERIFY(ran);
    QVERIFY(!task.isRunning());
}

void tst_Coop::interleavesOnlyAtAwaits()
{
    QStringList log;
    auto body = [&log](QString name) {
        return [&log, name](CoopToken t) -> QCoro::Task<> {
            for (int round = 0; round < 3; ++round) {
                log << name + "a" << name + "b";  // one step: no await in between
                if (!co_await t.yield())
                    co_return;
            }
        };
    };
    CoopTask one, two;
    QSignalSpy oneDone(&one, &CoopTask::finished), twoDone(&two, &CoopTask::finished);
    one.start(body("1"));
    two.start(body("2"));
    // Tests the two counts, not one spy's wait(), because either task may finish first and wait()
    // reports only a new emission.
    QVERIFY(QTest::qWaitFor([&] { return oneDone.size() == 1 && twoDone.size() == 1; }, 2000));

    // 2 tasks x 3 rounds x 2 entries = 12. Step i takes one round's pair; a switch inside a step
    // would give a pair such as "1a", "2a" and fail on the first character or the ending.
    QCOMPARE(log.size(), 12);
    for (int i = 0; i < log.size(); i += 2) {
        QCOMPARE(log[i].left(1), log[i + 1].left(1));
        QVERIFY(log[i].endsWith('a') && log[i + 1].endsWith('b'));
    }
    // Both ran before either finished: they took turns.
    QVERIFY(log.indexOf("2a") < log.lastIndexOf("1a"));
}

void tst_Coop::cancelStopsAtNextStep()
{
    CoopTask task;
    int steps = 0;
    task.start([&](CoopToken t) -> QCoro::Task<> {
        for (;;) {
            ++steps;
            if (!co_await t.sleepMicroseconds(1000))
                co_return;
        }
    });
    QVERIFY(QTest::qWaitFor([&] { return steps >= 3; }, 2000));
    QSignalSpy finished(&task, &CoopTask::finished);
    task.cancel();
    // No event is processed between cancel() and this read, so the body is still suspended in its
    // sleep. That sleep must then yield false, which leaves the loop before ++steps runs again.
    const int atCancel = steps;
    QVERIFY(finished.wait(2000));
    QCOMPARE(steps, atCancel);
    QVERIFY(task.isCancelled());
}

void tst_Coop::destroyedOwnerStopsTask()
{
    auto* window = new QObject;
    int steps = 0;
    bool touchedDeadWindow = false;
    bool stopped = false;
    QPointer<QObject> guard(window);
    {
        auto* task = new CoopTask(window);
        task->setParent(window);  // the window owns its task, as a terminal window does
        // The raw window pointer is copied into the closure and dangles after the delete, so the
        // body may use it only after a sleep that yielded true; guard turns null by itself and
        // exposes a wrong resume. The task dies with its parent, so the end is seen through
        // stopped and not through a signal of the task.
        task->start([&, window](CoopToken t) -> QCoro::Task<> {
            for (;;) {
                if (!co_await t.sleepMicroseconds(2000)) {
                    stopped = true;
                    co_return;
                }
                if (!guard)
                    touchedDeadWindow = true;
                window->setObjectName(QString::number(++steps));
            }
        });
    }
    QVERIFY(QTest::qWaitFor([&] { return steps >= 2; }, 2000));
    delete window;
    const int atDeath = steps;
    QVERIFY(QTest::qWaitFor([&] { return stopped; }, 2000));  // its next wake-up ends it
    QCOMPARE(steps, atDeath);
    QVERIFY(!touchedDeadWindow);
}

void tst_Coop::sleepNeverWakesEarly_data()
{
    QTest::addColumn<qint64>("us");
    // The values include fractions of a millisecond and both sides of one half (499 and 501),
    // where rounding a delay down would show. The longest row sleeps 5 x 33.333 ms, about 167 ms,
    // far below the 5 s limit.
    for (qint64 us : {0, 50, 400, 499, 501, 900, 1000, 1500, 2500, 10000, 33333})
        QTest::newRow(qPrintable(QString::number(us) + " us")) << us;
}

void tst_Coop::sleepNeverWakesEarly()
{
    QFETCH(qint64, us);
    CoopTask task;
    QList<qint64> slept;
    task.start([&](CoopToken t) -> QCoro::Task<> {
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer e;
            e.start();
            if (!co_await t.sleepMicroseconds(us))
                co_return;
            slept << e.nsecsElapsed();
        }
    });
    QSignalSpy finished(&task, &CoopTask::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(slept.size(), 5);
    // Compared in nanoseconds so that no fraction is lost: for 1500 us the bound is 1,500,000 ns,
    // and a wake-up after 1.2 ms fails.
    for (qint64 ns : slept)
        QVERIFY2(ns >= us * 1000, qPrintable(QStringLiteral("slept %1 ns").arg(ns)));
}

void tst_Coop::waitForSignalAndTimeout()
{
    QTimer source;
    source.setSingleShot(true);
    CoopTask task;
    QList<bool> results;
    QList<qint64> waited;
    task.start([&](CoopToken t) -> QCoro::Task<> {
        QElapsedTimer e;
        e.start();
        // The single-shot timer fires once, about 20 ms on, which answers the first wait. It is
        // not started again, so the second wait can only end by its 50 ms time-out and yield
        // false.
        source.start(20);
        results << co_await t.waitForSignal(&source, &QTimer::timeout, 30000);
        waited << e.elapsed();
        e.restart();
        results << co_await t.waitForSignal(&source, &QTimer::timeout, 50);  // nothing comes
        waited << e.elapsed();
    });
    QSignalSpy finished(&task, &CoopTask::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(results, (QList<bool>{true, false}));
    QVERIFY(waited[0] < 15000);  // ended by the signal, long before its time-out
    QVERIFY(waited[1] >= 50);
}

void tst_Coop::anAnsweredWaitLeavesNoTimer()
{
    QTimer source;
    source.setSingleShot(true);
    CoopTask task;
    bool result = false;
    task.start([&](CoopToken t) -> QCoro::Task<> {
        source.start(0);
        result = co_await t.waitForSignal(&source, &QTimer::timeout, 40);
    });
    QSignalSpy finished(&task, &CoopTask::finished);
    QVERIFY(finished.wait(5000));
    QVERIFY(result);
    // Count every timer event until well past the wait's time-out, but the marker's.
    struct TimerEvents : QObject {
        QObject* except = nullptr;
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Installed on the application object, the filter sees events bound for other objects
            // too. Returning false lets them through, which the marker needs in order to expire;
            // its own event is left out or the count would be 1.
            if (event->type() == QEvent::Timer && watched != except)
                ++count;
            return false;
        }
    } timers;
    QTimer marker;
    marker.setSingleShot(true);
    timers.except = &marker;
    QCoreApplication::instance()->installEventFilter(&timers);
    // 150 ms outlasts the wait's 40 ms time-out, so a timer left behind by the answered wait would
    // fire in this span and be counted.
    marker.start(150);
    QVERIFY(QTest::qWaitFor([&] { return !marker.isActive(); }, 5000));
    QCoreApplication::instance()->removeEventFilter(&timers);
    QCOMPARE(timers.count, 0);
}

void tst_Coop::waitUntilCondition()
{
    CoopTask task;
    int counter = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++counter; });
    ticker.start(5);
    QList<bool> results;
    task.start([&](CoopToken t) -> QCoro::Task<> {
        // Ticks come every 5 ms, so the condition holds after roughly 15 ms, well inside 2000. The
        // second condition is never true and ends by its time-out.
        results << co_await t.waitUntil([&] { return counter >= 3; }, 2000);
        results << co_await t.waitUntil([] { return false; }, 30);
    });
    QSignalSpy finished(&task, &CoopTask::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(results, (QList<bool>{true, false}));
}

void tst_Coop::waitOutsideATask()
{
    // An object's own coroutine waits the same way: signal, time-out, or the sender's end.
    QList<bool> results;
    // The closure is a named local because the coroutine reaches results through it after each
    // resume; a temporary closure would be gone by then.
    auto waitOn = [&results](QTimer* source, int timeoutMs) -> QCoro::Task<> {
        results << co_await coopWaitForSignal(source, &QTimer::timeout, timeoutMs);
    };
    QTimer fires;
    fires.setSingleShot(true);
    fires.start(10);
    waitOn(&fires, 2000);
    QTimer silent;
    waitOn(&silent, 30);
    // With a time-out of -1 and a timer that is never started, only the sender's destruction can
    // end this wait.
    auto* dying = new QTimer;
    waitOn(dying, -1);
    QVERIFY(results.isEmpty());  // every wait resumes from the event loop
    delete dying;
    QVERIFY(QTest::qWaitFor([&] { return results.size() == 3; }, 2000));
    QCOMPARE(results, (QList<bool>{false, true, false}));  // dying, fires, silent
}

void tst_Coop::restartDropsTheOldRun()
{
    CoopTask task;
    QStringList log;
    bool oldEnded = false;
    task.start([&](CoopToken t) -> QCoro::Task<> {
        while (co_await t.sleepMicroseconds(1000))
            log << "old";
        oldEnded = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return !log.isEmpty(); }, 2000));
    // Created before the restart, so a finished signal from the dropped run would be counted as
    // well and break the size of 1 checked at the end.
    QSignalSpy finished(&task, &CoopTask::finished);
    task.start([&](CoopToken) -> QCoro::Task<> {
        log << "new";
        co_return;
    });
    QVERIFY(finished.wait(2000));
    // The old body ends on its own pending sleep, which may come after the new run has finished.
    // Waiting for it keeps its last write inside the life of oldEnded and lets a late "old" show
    // up in the log.
    QVERIFY(QTest::qWaitFor([&] { return oldEnded; }, 2000));
    QCOMPARE(log.last(), QStringLiteral("new"));
    QCOMPARE(finished.size(), 1);
}

QUILLMAR_TEST_GUI_MAIN(tst_Coop)
#include "tst_coop.moc"
