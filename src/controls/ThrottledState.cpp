/*
 * Limits how often a state is told: set() records the newest value, and pass() tells it at once or
 * when the single-shot timer ends.
 */
#include "controls/ThrottledState.h"

ThrottledState::ThrottledState(bool initial, int intervalMs, std::function<bool(bool)> tell)
    : m_state(initial), m_told(initial), m_intervalMs(intervalMs), m_tell(std::move(tell))
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);  // never before the interval has run
    QObject::connect(&m_wait, &QTimer::timeout, &m_wait, [this] { pass(); });
}

void ThrottledState::set(bool state)
{
    m_state = state;
    if (m_wait.isActive())
        return;  // passed on when the wait ends
    // With an interval of 1000 and 300 ms elapsed, the wait is 700 ms.
    const qint64 since = m_sinceTold.isValid() ? m_sinceTold.elapsed() : m_intervalMs;
    if (since >= m_intervalMs)
        pass();
    else
        m_wait.start(int(m_intervalMs - since));
}

void ThrottledState::pass()
{
    if (m_state == m_told)
        return;
    m_told = m_state;
    if (m_tell(m_state))
        m_sinceTold.start();
}
