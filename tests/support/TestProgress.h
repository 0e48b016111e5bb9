// waitOnProgress(): waits for work whose pace depends on the machine (a flood taken in, a
// view catching up, a transfer). It fails only when the work stops moving, never because
// a slow or busy machine took longer than some deadline.
//
//   qint64 reached = 0;
//   QVERIFY2(waitOnProgress([&] { return peer->received().size() >= n; },
//                           [&] { return peer->received().size(); }, kProgressStallMs, &reached),
//            qPrintable(QStringLiteral("%1 of %2 bytes arrived").arg(reached).arg(n)));
//
// The event loop runs all the while, without the sleeps between rounds of QTest::qWaitFor
// (a stop-and-wait exchange would go one step per sleep): done() and progress() are looked
// at every kProgressLookMs, after the events that came meanwhile.
//
// waitOnChild(): waits for a child process to do something (print a line, end). It fails by
// itself within a bound of the child's own: the processor time it uses meanwhile, and the
// time on the clock.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <unistd.h>
#include <utility>

// How long work may stand still before a wait gives up. The sanitizer build is several
// times slower per step, but work that moves at all moves within this.
inline constexpr int kProgressStallMs = 60000;
inline constexpr int kProgressLookMs = 10;
// How much a child process may take of processor time, and of time on the clock, without
// doing what a wait for it waits for (see waitOnChild). Of those that succeed on a loaded
// machine the longest takes 22 s (a paced client), and the most processor time a child
// uses in one is 1.5 s (the sanitized program's start).
inline constexpr int kChildCpuMs = 60000;
inline constexpr int kChildWallMs = 90000;

// How many times slower this build runs the tests (QUILLMAR_TEST_TIMEOUT_SCALE, which CTest
// gives each test: the sanitizer build's), 1 to 20.
inline int testTimeScale()
{
    static const int scale = qBound(1, qEnvironmentVariableIntValue("QUILLMAR_TEST_TIMEOUT_SCALE"), 20);
    return scale;
}

namespace test_progress_detail {

// Runs the event loop and calls look() every kProgressLookMs, after the events that came
// meanwhile, until it returns false.
template <class Look>
void lookWhile(Look look)
{
    bool due = false;
    QTimer timer;
    timer.setSingleShot(true);  // the next look only after the events that came meanwhile
    QObject::connect(&timer, &QTimer::timeout, [&due] { due = true; });
    timer.start(kProgressLookMs);
    for (;;) {
        // Handles what came, or sleeps until something comes (the look at the latest). Not a
        // QEventLoop: one would end at once once the application was asked to quit.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!due)
            continue;
        due = false;
        // As QTest::qWait does: what was deleted later goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!look())
            return;
        timer.start(kProgressLookMs);
    }
}

}  // namespace test_progress_detail

// True once done() holds. False when progress() (a count, a position, a tuple of them,
// anything comparable) has not changed for stallMs; `reached`, when given, then holds its
// last value, for the failure's message.
template <class Done, class Progress, class Value = decltype(std::declval<Progress&>()())>
bool waitOnProgress(Done done, Progress progress, int stallMs = kProgressStallMs,
                    Value* reached = nullptr)
{
    Value last = progress();
    bool ok = done();
    QElapsedTimer still;
    still.start();
    if (!ok) {
        test_progress_detail::lookWhile([&] {
            if ((ok = done()))
                return false;
            Value now = progress();
            if (now != last) {
                last = std::move(now);
                still.restart();
                return true;
            }
            return still.elapsed() <= stallMs;
        });
    }
    if (reached)
        *reached = ok ? progress() : last;
    return ok;
}

// The processor time a process has used (its own and that of its children it waited for),
// in ms; -1 once it is gone.
inline qint64 processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": utime, stime, cutime and cstime are the 14th to 17th fields.
    const QByteArray line = stat.read(4096);
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return -1;
    qint64 ticks = 0;
    for (int i = 11; i <= 14; ++i)
        ticks += fields[i].toLongLong();
    return ticks * 1000 / qMax(1L, ::sysconf(_SC_CLK_TCK));
}

// How much a wait for a child process lets the child take before it gives up: processor
// time used meanwhile (a child at work that never gets there) and time on the clock (a
// child that idles: its timers and event loop use a little processor time all the while,
// so that a change of it shows nothing).
struct ChildBound {
    int cpuMs = kChildCpuMs;
    int wallMs = kChildWallMs * testTimeScale();
};

// waitOnChild(): until done() holds. False once the child `pid` has used bound.cpuMs of
// processor time since the wait began, once bound.wallMs have passed, or once the child is
// gone while done() does not hold; a warning then says which, after `what` (what was waited
// for), with the time waited and the processor time the child used.
//
//   QVERIFY(waitOnChild(pid, "the first line", [&] { return child.canReadLine(); }));
template <class Done>
bool waitOnChild(qint64 pid, const QString& what, Done done, ChildBound bound = {})
{
    const qint64 cpuAtStart = processCpuMs(pid);
    QElapsedTimer clock;
    clock.start();
    qint64 cpu = 0;
    bool ok = done();
    enum { Working, TooMuchWork, TooLong, Ended } why = Working;
    int goneLooks = 0;
    if (!ok) {
        test_progress_detail::lookWhile([&] {
            if ((ok = done()))
                return false;
            const qint64 now = processCpuMs(pid);
            if (now < 0) {
                // Gone: what it left may come with the events of one more pass.
                if (goneLooks++ == 0)
                    return true;
                why = Ended;
                return false;
            }
            cpu = now - qMax<qint64>(cpuAtStart, 0);
            why = cpu >= bound.cpuMs ? TooMuchWork : clock.elapsed() >= bound.wallMs ? TooLong : Working;
            return why == Working;
        });
    }
    if (ok)
        return true;
    const QString waited = QStringLiteral("%1: not there after %2 s").arg(what).arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    const QString used = QString::number(cpu / 1000.0, 'f', 1);
    const QString text =
        why == TooMuchWork ? QStringLiteral("%1; the child used %2 s of processor time, the most allowed").arg(waited, used)
        : why == TooLong   ? QStringLiteral("%1, the time allowed; the child used %2 s of processor time").arg(waited, used)
                           : QStringLiteral("%1; the child ended, having used %2 s of processor time").arg(waited, used);
    qWarning("%s", qPrintable(text));
    return false;
}
