#include "terminal/transmit/TransmitThread.h"

#include "terminal/transmit/SendProgress.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <utility>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
// How long a task may run before yield() really gives way, and the passes of a wait that
// only yield before it starts to sleep.
constexpr qint64 kTransmitSliceNs = 250'000;
constexpr int kTransmitSpinPasses = 16;
constexpr qint64 kTransmitIdleSleepUs = 1000;
// A paused run looks again this often, so a plain CoopTask::cancel() also ends it.
constexpr int kTransmitPausePollMs = 20;
}  // namespace

struct TransmitThread::TimerAwait {
    TransmitThread* thread;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { thread->m_parked = h; }
    void await_resume() const noexcept {}
};

TransmitThread::TransmitThread(QObject* owner, int priority) : CoopTask(owner), m_priority(priority)
{
    setParent(owner);
    m_slice.start();
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = new QSocketNotifier(qintptr(m_timerFd), QSocketNotifier::Read, this);
        connect(m_timerNotifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            const ssize_t n = ::read(m_timerFd, &expirations, sizeof expirations);
            const bool expired = n == ssize_t(sizeof expirations);
            if (m_timerTargetUs > 0 && expired) {
                m_wake.observe(m_timerTargetUs, transmitClockUs());
                m_timerTargetUs = 0;
            }
            QPointer<TransmitThread> self(this);
            emit timerExpired();
            // A parked pacing wait goes on right here, in this pass of the event loop. A stale
            // activation (the timer was set again meanwhile) leaves it parked.
            if (self && expired && self->m_parked)
                std::exchange(self->m_parked, {}).resume();
        });
    }
}

TransmitThread::~TransmitThread()
{
    releaseParked();
    delete m_timerNotifier;
    if (m_timerFd >= 0)
        ::close(m_timerFd);
}

void TransmitThread::releaseParked()
{
    if (!m_parked || !QCoreApplication::instance())
        return;
    // From the event loop, never inside the caller: the wait then sees the kill, the flag or
    // that the thread is gone.
    QTimer::singleShot(0, QCoreApplication::instance(), [h = std::exchange(m_parked, {})] { h.resume(); });
}

void TransmitThread::wakeUp()
{
    emit timerExpired();
    releaseParked();
}

bool TransmitThread::armTimer(qint64 us)
{
    if (m_timerFd < 0)
        return false;
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(us / 1000000);
    spec.it_value.tv_nsec = long(us % 1000000) * 1000;
    return ::timerfd_settime(m_timerFd, 0, &spec, nullptr) == 0;
}

bool TransmitThread::armTimerAt(qint64 clockUs)
{
    if (m_timerFd < 0)
        return false;
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(clockUs / 1000000);
    spec.it_value.tv_nsec = long(clockUs % 1000000) * 1000;
    if (::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
        return false;
    m_timerTargetUs = clockUs;
    return true;
}

void TransmitThread::Run()
{
    if (!m_run)
        return;
    m_paused = false;
    // A thread paused right after its start (a macro while the port is closed) runs nothing
    // until it is resumed.
    start([this](CoopToken token) -> QCoro::Task<> {
        if (!co_await holdWhilePaused(token))
            co_return;
        co_await m_run(this, token);
    });
}

void TransmitThread::Pause()
{
    if (isRunning())
        m_paused = true;
}

void TransmitThread::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    emit resumed();
}

void TransmitThread::Kill()
{
    cancel();
    m_paused = false;
    emit resumed();  // wakes a paused run so it can end
    releaseParked();
}

TransmitThread::State TransmitThread::state() const
{
    if (!CoopTask::isRunning() || isCancelled())
        return State::NotRunning;
    return m_paused ? State::Paused : State::Running;
}

QCoro::Task<bool> TransmitThread::holdWhilePaused(CoopToken token)
{
    QPointer<TransmitThread> self(this);
    if (m_paused)
        ++m_holds;
    while (token.alive() && self && self->m_paused)
        co_await token.waitForSignal(self.data(), &TransmitThread::resumed, kTransmitPausePollMs);
    if (!token.alive() || !self)
        co_return false;
    self->m_slice.restart();
    co_return true;
}

QCoro::Task<bool> TransmitThread::yield(CoopToken token)
{
    if (!token.alive())
        co_return false;
    if (!m_paused && m_slice.nsecsElapsed() < kTransmitSliceNs)
        co_return true;
    co_return co_await yieldNow(token);
}

QCoro::Task<bool> TransmitThread::yieldNow(CoopToken token)
{
    QPointer<TransmitThread> self(this);
    co_await token.yield();
    if (!token.alive() || !self)
        co_return false;
    self->m_slice.restart();
    co_return co_await self->holdWhilePaused(token);
}

QCoro::Task<bool> TransmitThread::sleepMicroseconds(CoopToken token, qint64 us)
{
    QPointer<TransmitThread> self(this);
    if (us > 0 && armTimer(us)) {
        // The event-loop time-out only guards against a lost wake-up.
        co_await token.waitForSignal(this, &TransmitThread::timerExpired, int(us / 1000) + 1000);
    } else {
        co_await token.sleepMicroseconds(std::max<qint64>(us, 0));
    }
    if (!token.alive() || !self)
        co_return false;
    self->m_slice.restart();
    co_return co_await self->holdWhilePaused(token);
}

QCoro::Task<bool> TransmitThread::waitUntil(CoopToken token, qint64 dueUs, qint64 sliceUs)
{
    QPointer<TransmitThread> self(this);
    for (;;) {
        if (!token.alive() || !self)
            co_return false;
        if (self->Cancel)
            co_return true;
        const qint64 now = transmitClockUs();
        if (now >= dueUs)
            co_return true;
        const qint64 margin = self->m_wake.marginUs();
        if (dueUs - now <= margin) {
            // At most the margin: a few hundred microseconds at worst.
            spinUntil(dueUs);
        } else {
            const qint64 target = std::min(dueUs - margin, now + std::max<qint64>(sliceUs, 1));
            // An absolute kernel timer cannot miss its time, so no event-loop guard is set.
            if (self->armTimerAt(target))
                co_await TimerAwait{self.data()};
            else
                co_await token.sleepMicroseconds(target - now);
            if (!token.alive() || !self)
                co_return false;
            self->m_timerTargetUs = 0;
            self->m_slice.restart();
        }
        if (self->m_paused) {
            const bool held = co_await self->holdWhilePaused(token);
            if (!held)
                co_return false;
        }
    }
}

void TransmitThread::spinUntil(qint64 dueUs)
{
    while (transmitClockUs() < dueUs) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

QCoro::Task<bool> TransmitThread::waitPass(CoopToken token, int& passes)
{
    ++passes;
    QPointer<TransmitThread> self(this);
    if (passes <= kTransmitSpinPasses) {
        co_await token.yield();
        if (!token.alive() || !self)
            co_return false;
        self->m_slice.restart();
        co_return co_await self->holdWhilePaused(token);
    }
    co_return co_await sleepMicroseconds(token, kTransmitIdleSleepUs);
}
