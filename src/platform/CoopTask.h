// Cooperative tasks: the program's "threads" (paced transmit, macros, file transfer) are
// C++20 coroutines on the GUI thread. A task gives way only at its co_await points, so the
// state it shares with its window needs no locks. The task body gets a CoopToken; every
// wait on the token resumes from the event loop and returns false once the task must stop
// (cancelled, or the window it works for was destroyed). Check it after every await and
// touch the window only while it is true:
//
//   m_task.start([this](CoopToken t) -> QCoro::Task<> {
//       while (more()) {
//           sendOne();
//           if (!co_await t.sleepMicroseconds(500)) co_return;
//       }
//   });
//   ...
//   m_task.cancel();
//
// Waits never end early: a sleep lasts at least what it asks. Sleeps under half a
// millisecond yield to the event loop until the time has passed; longer ones use a precise
// timer. The body is kept alive by the task's shared state, so lambda captures stay valid
// for the whole run.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CoopToken;
using CoopBody = std::function<QCoro::Task<>(CoopToken)>;

namespace coop_detail {
using SignalConnector = std::function<QMetaObject::Connection(QObject*, std::function<void()>)>;
QCoro::Task<bool> waitForSignal(QObject* sender, SignalConnector connect, int timeoutMs);

struct State {
    QPointer<QObject> owner;
    bool hasOwner = false;
    bool cancelled = false;
    bool running = false;
    CoopBody body;
};
} // namespace coop_detail

class CoopToken {
public:
    explicit CoopToken(std::shared_ptr<coop_detail::State> state) : m_state(std::move(state)) {}

    // True while the task may go on: not cancelled and its window still exists.
    bool alive() const;
    bool cancelled() const { return m_state->cancelled; }

    // Let other events and tasks run once.
    QCoro::Task<bool> yield() const;
    // Wait at least `us` microseconds.
    QCoro::Task<bool> sleepMicroseconds(qint64 us) const;
    // Wait until `condition` holds, re-checking every `pollUs`; false on time-out or stop.
    QCoro::Task<bool> waitUntil(std::function<bool()> condition, int timeoutMs, qint64 pollUs = 1000) const;
    // Wait until `sender` emits `signal`; false on time-out, on stop, or when the sender dies.
    template <typename Sender, typename Signal>
    QCoro::Task<bool> waitForSignal(Sender* sender, Signal signal, int timeoutMs) const;

private:
    QCoro::Task<bool> waitForSignalImpl(QObject* sender, coop_detail::SignalConnector connect, int timeoutMs) const;
    std::shared_ptr<coop_detail::State> m_state;
};

class CoopTask : public QObject {
    Q_OBJECT
public:
    // `owner` is the window the task works for; its destruction stops the task.
    explicit CoopTask(QObject* owner = nullptr);
    ~CoopTask() override;  // cancels a running task

    // Runs `body` from the event loop, after the caller's code has returned. Starting while
    // running cancels the old run first.
    void start(CoopBody body);
    void cancel();
    bool isRunning() const;
    bool isCancelled() const;

signals:
    void finished();

private:
    QPointer<QObject> m_owner;
    std::shared_ptr<coop_detail::State> m_state;
};

// The same wait for a coroutine that is not a task (an object's own operation): resumes from
// the event loop, true when `sender` emitted `signal`, false on time-out (none when
// timeoutMs < 0) or when the sender was destroyed. The caller re-checks its own objects.
template <typename Sender, typename Signal>
QCoro::Task<bool> coopWaitForSignal(Sender* sender, Signal signal, int timeoutMs)
{
    auto connect = [sender, signal](QObject* context, std::function<void()> fire) {
        return QObject::connect(sender, signal, context, [fire](auto&&...) { fire(); });
    };
    return coop_detail::waitForSignal(sender, connect, timeoutMs);
}

template <typename Sender, typename Signal>
QCoro::Task<bool> CoopToken::waitForSignal(Sender* sender, Signal signal, int timeoutMs) const
{
    auto connect = [sender, signal](QObject* context, std::function<void()> fire) {
        return QObject::connect(sender, signal, context, [fire](auto&&...) { fire(); });
    };
    return waitForSignalImpl(sender, connect, timeoutMs);
}
