#include "platform/CoopTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <coroutine>

// The awaiters live in a named namespace: coroutine frames hold them, and a frame's type must
// not use a file-local type once the file is compiled inside a batch.
namespace coop_detail {

// Resumes the coroutine from the event loop after `ms` milliseconds (0: next iteration).
struct ResumeAfter {
    int ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

// Fires once, from the event loop, on the first of: the signal, the time-out, the sender's
// destruction. Deleting it drops the connections and the timer.
class Waker : public QObject {
public:
    std::coroutine_handle<> handle;
    bool signalled = false;
    bool done = false;

    void fire(bool bySignal)
    {
        if (done)
            return;
        done = true;
        signalled = bySignal;
        QTimer::singleShot(0, QCoreApplication::instance(), [h = handle] { h.resume(); });
    }
};

struct WakerAwait {
    Waker* waker;
    bool await_ready() const noexcept { return waker->done; }
    void await_suspend(std::coroutine_handle<> h) const { waker->handle = h; }
    void await_resume() const noexcept {}
};

} // namespace coop_detail

bool CoopToken::alive() const
{
    if (m_state->cancelled)
        return false;
    return !m_state->hasOwner || !m_state->owner.isNull();
}

QCoro::Task<bool> CoopToken::yield() const
{
    co_await coop_detail::ResumeAfter{0};
    co_return alive();
}

QCoro::Task<bool> CoopToken::sleepMicroseconds(qint64 us) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 deadlineNs = us * 1000;
    for (;;) {
        const qint64 remainingUs = (deadlineNs - elapsed.nsecsElapsed()) / 1000;
        if (remainingUs < 0 || (remainingUs == 0 && elapsed.nsecsElapsed() >= deadlineNs))
            break;
        if (remainingUs > 500)
            co_await coop_detail::ResumeAfter{int(std::max<qint64>(1, remainingUs / 1000))};
        else
            co_await coop_detail::ResumeAfter{0};
        if (!alive())
            co_return false;
    }
    co_return alive();
}

QCoro::Task<bool> CoopToken::waitUntil(std::function<bool()> condition, int timeoutMs, qint64 pollUs) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (!alive())
            co_return false;
        if (condition())
            co_return true;
        if (elapsed.elapsed() >= timeoutMs)
            co_return false;
        if (!co_await sleepMicroseconds(pollUs))
            co_return false;
    }
}

QCoro::Task<bool> coop_detail::waitForSignal(QObject* sender, SignalConnector connect, int timeoutMs)
{
    if (!sender)
        co_return false;
    auto* waker = new Waker;
    connect(waker, [waker] { waker->fire(true); });
    QObject::connect(sender, &QObject::destroyed, waker, [waker] { waker->fire(false); });
    if (timeoutMs >= 0) {
        // The waker's own timer: an answered wait leaves nothing to fire later.
        auto* timeout = new QTimer(waker);
        timeout->setSingleShot(true);
        timeout->setTimerType(Qt::PreciseTimer);
        QObject::connect(timeout, &QTimer::timeout, waker, [waker] { waker->fire(false); });
        timeout->start(timeoutMs);
    }
    co_await WakerAwait{waker};
    const bool signalled = waker->signalled;
    delete waker;
    co_return signalled;
}

QCoro::Task<bool> CoopToken::waitForSignalImpl(QObject* sender, coop_detail::SignalConnector connect,
                                               int timeoutMs) const
{
    if (!alive() || !sender)
        co_return false;
    const bool signalled = co_await coop_detail::waitForSignal(sender, std::move(connect), timeoutMs);
    co_return signalled && alive();
}

CoopTask::CoopTask(QObject* owner) : m_owner(owner) {}

CoopTask::~CoopTask()
{
    cancel();
}

void CoopTask::start(CoopBody body)
{
    cancel();
    m_state = std::make_shared<coop_detail::State>();
    m_state->owner = m_owner;
    m_state->hasOwner = m_owner != nullptr;
    m_state->body = std::move(body);
    m_state->running = true;

    // The runner owns the state through its parameter; the body's frame, the token copies.
    auto runner = [](std::shared_ptr<coop_detail::State> state, QPointer<CoopTask> self) -> QCoro::Task<> {
        co_await coop_detail::ResumeAfter{0};
        if (CoopToken(state).alive()) {
            try {
                co_await state->body(CoopToken(state));
            } catch (...) {
                // Rethrown from the event loop, so the application's crash handling sees it.
                auto error = std::current_exception();
                QTimer::singleShot(0, QCoreApplication::instance(), [error] { std::rethrow_exception(error); });
            }
        }
        state->running = false;
        state->body = nullptr;
        if (self && self->m_state == state)
            emit self->finished();
    };
    runner(m_state, QPointer<CoopTask>(this));
}

void CoopTask::cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

bool CoopTask::isRunning() const
{
    return m_state && m_state->running;
}

bool CoopTask::isCancelled() const
{
    return m_state && m_state->cancelled;
}
