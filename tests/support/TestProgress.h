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
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>
#include <utility>

// How long work may stand still before a wait gives up. The sanitizer build is several
// times slower per step, but work that moves at all moves within this.
inline constexpr int kProgressStallMs = 60000;
inline constexpr int kProgressLookMs = 10;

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
    bool due = false;
    QTimer look;
    look.setSingleShot(true);  // the next look only after the events that came meanwhile
    QObject::connect(&look, &QTimer::timeout, [&due] { due = true; });
    look.start(kProgressLookMs);
    while (!ok) {
        // Handles what came, or sleeps until something comes (the look at the latest). Not a
        // QEventLoop: one would end at once once the application was asked to quit.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!due)
            continue;
        due = false;
        // As QTest::qWait does: what was deleted later goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if ((ok = done()))
            break;
        Value now = progress();
        if (now != last) {
            last = std::move(now);
            still.restart();
        } else if (still.elapsed() > stallMs) {
            break;
        }
        look.start(kProgressLookMs);
    }
    if (reached)
        *reached = ok ? progress() : last;
    return ok;
}

// The processor time a process has used (its own and that of its children it waited for),
// in clock ticks; -1 once it is gone. How a child's start-up or other work moves when it
// shows nothing else.
inline qint64 processCpuTicks(qint64 pid)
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
    return ticks;
}
