// Connection and serial-line commands. Connect and SendBreak wait for their outcome from
// the event loop; the guard on the window holds until they end.
#include "automation/ScriptEngine.h"

#include "connection/DataConnection.h"
#include "formats/SettingBounds.h"
#include "platform/CoopTask.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QDeadlineTimer>
#include <qcoro/qcorotimer.h>

namespace {

// Re-checks a condition from the event loop until it no longer holds, the window is gone
// or the limit has passed.
QCoro::Task<> scriptWaitWhile(TerminalPointer w, bool (*busy)(const TerminalControl&), int limitMs)
{
    // The limit runs from the first call, so time spent in other events between checks counts
    // against it.
    const QDeadlineTimer deadline(limitMs);
    // The pointer is tested before `busy` reads through it, since the window may close during any
    // sleep. A condition that is already over returns without sleeping, and the caller isn't told
    // which of the three ended the wait.
    while (w && busy(*w) && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

bool scriptInBreak(const TerminalControl& w)
{
    return w.breakSet();
}

} // namespace

// Written out instead of using onWindow, whose guard would end as soon as its work returned a
// suspended task. Here the guard lives in the coroutine's frame, across the wait.
QCoro::Task<bool> ScriptEngine::Connect(qint64 id)
{
    const TerminalPointer w = window(id);
    if (!w)
        co_return false;
    ScriptNotifier guard(w);
    // An open port counts as success and is not connected again.
    if (w->portOpen())
        co_return true;
    w->connectPort();
    // Without a pending connect the outcome is already settled, and waiting for connectEnded could
    // last the whole limit.
    if (w && w->connectPending()) {
        // A TCP client: the ping and the connect each end within the connection's time-out.
        const int limitMs = 2 * 1000 * std::max(SettingBounds::clampInt("ConnectionTimeout", w->settings<ConnectionSettings>().ConnectionTimeout), 1) + 2000;
        // A time-out of 10 seconds gives 2 * 1000 * 10 + 2000 = 22000 ms; a clamped value below 1
        // counts as 1, giving 4000 ms. How the wait ended is ignored, as the port's state below
        // decides the answer.
        co_await coopWaitForSignal(w->connectionPart(), &TerminalConnection::connectEnded, limitMs);
    }
    // The window may have closed during the wait, which answers False.
    co_return w && w->portOpen();
}

void ScriptEngine::Disconnect(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.disconnectPort(); });
}

bool ScriptEngine::IsConnected(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.connection() && w.portOpen(); });
}

// An ID without a window also gives 0.
qint64 ScriptEngine::LastSerialError(qint64 id)
{
    return onWindow(id, qint64(0), [](TerminalControl& w) { return qint64(w.lastSerialError()); });
}

QCoro::Task<> ScriptEngine::SendBreak(qint64 id)
{
    const TerminalPointer w = window(id);
    if (!w)
        co_return;
    ScriptNotifier guard(w);
    // If the break is still set after 10 seconds, the command ends anyway and reports nothing.
    w->sendTimedBreak(0);
    // The window ends a timed break from its own timer.
    co_await scriptWaitWhile(w, scriptInBreak, 10000);
}

void ScriptEngine::FlushPort(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.flushPort(); });
}

void ScriptEngine::ResetPort(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.resetPort(); });
}

void ScriptEngine::SetBreak(qint64 id, bool state)
{
    onWindow(id, [state](TerminalControl& w) { w.setBreak(state); });
}

bool ScriptEngine::GetBreak(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.breakSet(); });
}

// False means either that the line is off or that no window has the ID; the other line queries
// answer alike.
bool ScriptEngine::GetDTR(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.lineState(TerminalControl::Line::DTR); });
}

bool ScriptEngine::GetRTS(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.lineState(TerminalControl::Line::RTS); });
}

bool ScriptEngine::GetCTS(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.lineState(TerminalControl::Line::CTS); });
}

bool ScriptEngine::GetDSR(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.lineState(TerminalControl::Line::DSR); });
}

bool ScriptEngine::GetDCD(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.lineState(TerminalControl::Line::DCD); });
}

bool ScriptEngine::GetRI(qint64 id)
{
    return onWindow(id, false, [](TerminalControl& w) { return w.lineState(TerminalControl::Line::RI); });
}

// An unknown ID is ignored without an answer, so a client can't tell it from success.
void ScriptEngine::SetDTR(qint64 id, bool state)
{
    onWindow(id, [state](TerminalControl& w) { w.setLineState(TerminalControl::Line::DTR, state); });
}

void ScriptEngine::SetRTS(qint64 id, bool state)
{
    onWindow(id, [state](TerminalControl& w) { w.setLineState(TerminalControl::Line::RTS, state); });
}
