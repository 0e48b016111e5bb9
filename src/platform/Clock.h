// Clock: the wall-clock time and a monotonic microsecond counter. Time stamps, elapsed
// connection times and time-outs read it, so tests can set and advance time.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Microseconds since an arbitrary fixed start; never goes backwards.
    virtual qint64 microseconds() const = 0;
    // Sixtieths of a second on the same scale as microseconds().
    qint64 ticks() const { return microseconds() * 60 / 1000000; }
};

class RealClock final : public Clock {
public:
    RealClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 microseconds() const override { return m_timer.nsecsElapsed() / 1000; }

private:
    QElapsedTimer m_timer;
};
