// Throttled: passes a value's changes on at a bounded rate. The first change goes at once;
// after one is passed on, the next waits until the interval has run, and then passes on the
// value it has by then if that differs from the one passed last. A state that flips with
// every byte is heard at most once an interval, and the last word is always the value.
// An LED tells screen readers whether it is lit through a ThrottledState, a status label its
// text through a Throttled<QString>.
//
//   ThrottledState lit(false, 1000, [](bool on) { return tell(on); });
//   lit.set(true);   // told now
//   lit.set(false);  // told a second after that, unless it is back on by then
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

template <typename T>
class Throttled {
public:
    // `tell` passes a value on and says whether it was heard; while nothing is heard no
    // interval starts, and the value counts as told all the same.
    Throttled(T initial, int intervalMs, std::function<bool(const T&)> tell)
        : m_value(initial), m_told(std::move(initial)), m_intervalMs(intervalMs), m_tell(std::move(tell))
    {
        m_wait.setSingleShot(true);
        m_wait.setTimerType(Qt::PreciseTimer);  // never before the interval has run
        QObject::connect(&m_wait, &QTimer::timeout, &m_wait, [this] { pass(); });
    }
    Throttled(const Throttled&) = delete;
    Throttled& operator=(const Throttled&) = delete;

    void set(T value)
    {
        m_value = std::move(value);
        if (m_wait.isActive())
            return;  // passed on when the wait ends
        const qint64 since = m_sinceTold.isValid() ? m_sinceTold.elapsed() : m_intervalMs;
        if (since >= m_intervalMs)
            pass();
        else
            m_wait.start(int(m_intervalMs - since));
    }
    // Whether a change waits for the interval's end.
    bool pending() const { return m_wait.isActive(); }
    // The value passed on last.
    const T& told() const { return m_told; }

private:
    void pass()
    {
        if (m_value == m_told)
            return;
        m_told = m_value;
        if (m_tell(m_told))
            m_sinceTold.start();
    }

    T m_value;
    T m_told;
    int m_intervalMs;
    std::function<bool(const T&)> m_tell;
    QElapsedTimer m_sinceTold;
    QTimer m_wait;
};

using ThrottledState = Throttled<bool>;
