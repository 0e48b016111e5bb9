// TransmitThread: one of a terminal window's two cooperative tasks, the paced sender
// (txThread) and the macro runner (txMacroThread). The window sets its run handler when it
// creates it; Run() starts that handler as a cooperative task, which reads Data and stops
// when Cancel is set or the window goes.
//
//   thread->Data = bytes; thread->Run();
//   ... inside the handler, every wait goes through the thread:
//   if (!co_await thread->yield(token)) co_return;   // killed or the window is gone
//
// Beside Cancel (a request the run honours at its own checkpoints and then ends with its
// end-of-run steps) the thread can be paused, resumed and killed from outside. A pause
// takes hold at the run's next wait and lasts until Resume; Kill ends the run at its next
// wait without any further step. The waits below all honour both.
//
// yield() gives way to the event loop only once the task has run for a short slice since it
// last did, so a fast unpaced send is not slowed by an event-loop turn per chunk while the
// window still gets the thread every fraction of a millisecond. waitPass() is for waits on
// something outside the task: it yields for the first passes, then sleeps a little, so a
// long wait costs no processor time.
#pragma once

#include "platform/CoopTask.h"
#include "terminal/transmit/SendData.h"
#include "terminal/transmit/TransmitPacing.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <coroutine>
#include <functional>
#include <memory>

class QSocketNotifier;
struct SendProgress;

class TransmitThread : public CoopTask {
    Q_OBJECT
public:
    using RunHandler = std::function<QCoro::Task<>(TransmitThread*, CoopToken)>;
    // The states the window tests; a paused run counts as running for everything but Resume.
    enum class State { NotRunning, Running, Paused };

    // The owner is the window: it parents the thread and its end stops the task.
    explicit TransmitThread(QObject* owner, int priority);
    ~TransmitThread() override;

    SendData Data;                        // bytes to send, or the macro text
    bool Cancel = false;
    QPointer<QWidget> mWinSendProgress;
    bool LocalEchoAllowed = true;
    QString Label;                        // the running macro's label
    // The progress record of the current transmission when its start opened a progress
    // window; null otherwise.
    std::shared_ptr<SendProgress> Progress;
    // Macro runs handed over while another ran (macro text, label), started in order.
    QList<QPair<SendData, QString>> Queued;
    // When the line will have sent what was written so far (pacing clock, microseconds).
    qint64 LineFreeAtUs = 0;

    int priority() const { return m_priority; }
    void setRunHandler(RunHandler handler) { m_run = std::move(handler); }

    // Starts the run handler as a cooperative task (from the event loop).
    void Run();
    void Pause();
    void Resume();
    // Ends the run at its next wait; it counts as not running at once.
    void Kill();
    State state() const;
    // Ends a sleep of the run early, so it sees a changed flag (Cancel) at once.
    void wakeUp();
    bool isRunning() const { return state() != State::NotRunning; }
    bool isPaused() const { return state() == State::Paused; }
    // How many times a wait of the run was held by a pause: a paced run moves its schedule on.
    quint64 holds() const { return m_holds; }

    // Waits of the run handler; false once the run must end (killed, window gone).
    QCoro::Task<bool> yield(CoopToken token);
    // Gives way to the event loop now, whatever the slice.
    QCoro::Task<bool> yieldNow(CoopToken token);
    // Sleeps on a kernel timer, so the wake-up is not rounded to the event loop's
    // milliseconds. It may wake early (a stray expiry): callers check the time themselves.
    QCoro::Task<bool> sleepMicroseconds(CoopToken token, qint64 us);
    // Waits until `dueUs` on the pacing clock (transmitClockUs), or until Cancel: far from it
    // on a kernel timer set a learnt margin early (in pieces of at most `sliceUs`), the last
    // microseconds in place, so the wait ends within a few microseconds of its due time.
    // The timer's expiry resumes the wait straight from the event loop: no event-loop timer,
    // no waker object, one pass of the loop per wait.
    QCoro::Task<bool> waitUntil(CoopToken token, qint64 dueUs, qint64 sliceUs);
    QCoro::Task<bool> waitPass(CoopToken token, int& passes);
    template <typename Sender, typename Signal>
    QCoro::Task<bool> waitForSignal(CoopToken token, Sender* sender, Signal signal, int timeoutMs);

signals:
    void resumed();
    void timerExpired();

private:
    QCoro::Task<bool> holdWhilePaused(CoopToken token);
    bool armTimer(qint64 us);
    bool armTimerAt(qint64 clockUs);
    static void spinUntil(qint64 dueUs);
    struct TimerAwait;
    // Resumes a wait parked on the kernel timer from the event loop (Kill, wakeUp, the end).
    void releaseParked();

    RunHandler m_run;
    int m_priority;
    bool m_paused = false;
    quint64 m_holds = 0;
    QElapsedTimer m_slice;  // time since the task last gave way
    int m_timerFd = -1;     // the sleeps' kernel timer; -1: event-loop timers instead
    qint64 m_timerTargetUs = 0;  // when the pacing timer is due; 0: none set
    WakeMargin m_wake;
    QSocketNotifier* m_timerNotifier = nullptr;
    std::coroutine_handle<> m_parked;  // a waitUntil waiting for the kernel timer
};

template <typename Sender, typename Signal>
QCoro::Task<bool> TransmitThread::waitForSignal(CoopToken token, Sender* sender, Signal signal, int timeoutMs)
{
    QPointer<TransmitThread> self(this);
    co_await token.waitForSignal(sender, signal, timeoutMs);
    if (!token.alive() || !self)
        co_return false;
    self->m_slice.restart();
    co_return co_await self->holdWhilePaused(token);
}
