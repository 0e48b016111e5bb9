/*
 * Sums refusals and the time they took in a window opened by the first; reaching either limit
 * pauses until a single-shot timer ends it.
 */
#include "remote/RefusalLimiter.h"

#include "platform/Clock.h"
#include "platform/Seams.h"

#include <algorithm>

RefusalLimiter::RefusalLimiter(std::function<void()> resumed) : m_resumed(std::move(resumed))
{
    m_resumeTimer.setSingleShot(true);
    QObject::connect(&m_resumeTimer, &QTimer::timeout, &m_resumeTimer, [this] { resume(); });
}

qint64 RefusalLimiter::now()
{
    return seams().clock().microseconds();
}

void RefusalLimiter::refused(qint64 startedUs)
{
    const qint64 at = now();
    if (m_windowStart < 0 || at - m_windowStart >= WindowUs) {
        m_windowStart = startedUs;
        m_count = 0;
        m_checkUs = 0;
    }
    ++m_count;
    m_checkUs += std::max<qint64>(0, at - startedUs);
    if (m_paused || (m_count < MaxPerWindow && m_checkUs < MaxCheckUsPerWindow))
        return;
    m_paused = true;
    ++m_pauses;
    // A refusal 30,000 µs into the window waits 70 ms; an overrun one waits 1 ms.
    m_resumeTimer.start(int(std::clamp<qint64>((m_windowStart + WindowUs - at) / 1000, 1, WindowUs / 1000)));
}

void RefusalLimiter::resume()
{
    m_paused = false;
    // Cleared before the callback, whose own refusals then open a new window.
    m_windowStart = -1;
    if (m_resumed)
        m_resumed();
}
