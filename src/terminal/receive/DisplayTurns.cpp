/*
 * Updates reach the screen by two roads: request() lines them up for the timer-driven serve(), and
 * goOn() posts a slice to its owner's event loop but joins that line when others wait. Both time
 * the work and report it to drew(), which moves the shared m_freeAtUs that free(), arm() and
 * serve() go by.
 */
#include "terminal/receive/DisplayTurns.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

DisplayTurns::DisplayTurns() : m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DisplayTurns::serve);
}

DisplayTurns::~DisplayTurns() = default;

DisplayTurns& DisplayTurns::shared()
{
    static DisplayTurns* turns = new DisplayTurns;  // lives as long as the process
    return *turns;
}

qint64 DisplayTurns::nowUs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // The added 1 keeps the result above 0, which ReceivePipeline::displayWaitUs() reads as no
    // update drawn yet.
    return clock.nsecsElapsed() / 1000 + 1;
}

bool DisplayTurns::free() const
{
    return m_waiting.isEmpty() && nowUs() >= m_freeAtUs;
}

bool DisplayTurns::waiting(const QObject* owner) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [owner](const Turn& t) { return t.owner == owner; });
}

void DisplayTurns::request(QObject* owner, std::function<void()> draw, int pauseFactor)
{
    if (!owner || waiting(owner))
        return;
    m_waiting.append(Turn{owner, std::move(draw), pauseFactor});
    arm();
}

void DisplayTurns::goOn(QObject* owner, std::function<void()> slice, int pauseFactor)
{
    m_goingOn.removeAll(nullptr);
    if (!owner || waiting(owner) || m_goingOn.contains(owner))
        return;
    if (!m_waiting.isEmpty()) {
        request(owner, std::move(slice), pauseFactor);
        return;
    }
    m_goingOn.append(owner);
    const QPointer<DisplayTurns> self(this);
    // With the owner as context, Qt drops the queued call if the owner is deleted first; its entry
    // then turns null and the next goOn() removes it.
    QMetaObject::invokeMethod(
        owner,
        [self, owner, slice = std::move(slice), pauseFactor]() mutable {
            if (!self)
                return;
            // Removed before the slice runs, so that the slice can call goOn() for its successor.
            self->m_goingOn.removeAll(owner);
            // Another owner asked for a turn meanwhile: this slice comes after it.
            if (!self->m_waiting.isEmpty()) {
                self->request(owner, std::move(slice), pauseFactor);
                return;
            }
            const qint64 start = nowUs();
            slice();
            if (self)
                self->drew(nowUs() - start, pauseFactor);
        },
        Qt::QueuedConnection);
}

void DisplayTurns::drew(qint64 costUs, int pauseFactor)
{
    // A cost of 5000 µs with factor 2 frees the display 10000 µs from now; the max keeps a cheap
    // update from shortening a longer pause.
    m_freeAtUs = std::max(m_freeAtUs, nowUs() + pauseFactor * std::max<qint64>(costUs, 0));
}

void DisplayTurns::arm()
{
    if (m_waiting.isEmpty() || m_timer->isActive())
        return;
    const qint64 waitUs = std::max<qint64>(m_freeAtUs - nowUs(), 0);
    // Rounded up to whole milliseconds: 1200 µs gives 2 ms, as 1 ms would fire before the pause is
    // over.
    m_timer->start(int((waitUs + 999) / 1000));
}

void DisplayTurns::serve()
{
    // One turn per pass; the pause after it decides when the next one comes.
    while (!m_waiting.isEmpty()) {
        // The pause may have grown since the timer was started; arm() below then waits for the
        // rest.
        if (nowUs() < m_freeAtUs)
            break;
        // Taken out before it draws, so the owner can ask for its next turn from within draw().
        Turn turn = m_waiting.takeFirst();
        if (!turn.owner)
            continue;
        const QPointer<DisplayTurns> self(this);
        const qint64 start = nowUs();
        turn.draw();
        if (!self)
            return;
        drew(nowUs() - start, turn.pauseFactor);
        break;
    }
    arm();
}
