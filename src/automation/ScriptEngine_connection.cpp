// Connection and serial-line commands. Connect and SendBreak wait for their outcome from
// the event loop; the guard on the window holds until they end.
#include "automation/ScriptEngine.h"

#include "connection/DataConnection.h"
#include "terminal/window/winTerm.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace {

// Re-checks a condition from the event loop until it no longer holds, the window is gone
// or the limit has passed.
QCoro::Task<> scriptWaitWhile(QPointer<winTerm> w, bool (*busy)(const winTerm&), int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (w && busy(*w) && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

bool scriptConnecting(const winTerm& w)
{
    return w.ConnectPending();
}

bool scriptInBreak(const winTerm& w)
{
    return w.BreakIsSet;
}

} // namespace

QCoro::Task<bool> ScriptEngine::Connect(qint64 id)
{
    QPointer<winTerm> w = window(id);
    if (!w)
        co_return false;
    ScriptNotifier guard(w);
    if (w->PortOpen)
        co_return true;
    w->DoConnect();
    if (w && w->ConnectPending()) {
        // A TCP client: the ping and the connect each end within the connection's time-out.
        const int limitMs = 2 * 1000 * std::max(w->settings().ConnectionTimeout, 1) + 2000;
        co_await scriptWaitWhile(w, scriptConnecting, limitMs);
    }
    co_return w && w->PortOpen;
}

void ScriptEngine::Disconnect(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.DoDisconnect(); });
}

bool ScriptEngine::IsConnected(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.tPort() && w.PortOpen; });
}

qint64 ScriptEngine::LastSerialError(qint64 id)
{
    return onWindow(id, qint64(0), [](winTerm& w) { return qint64(w.LastSerialConnectionError); });
}

QCoro::Task<> ScriptEngine::SendBreak(qint64 id)
{
    QPointer<winTerm> w = window(id);
    if (!w)
        co_return;
    ScriptNotifier guard(w);
    w->SendBreak(0);
    // The window ends a timed break from its own timer.
    co_await scriptWaitWhile(w, scriptInBreak, 10000);
}

void ScriptEngine::FlushPort(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.DoFlush(); });
}

void ScriptEngine::ResetPort(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.DoReset(); });
}

void ScriptEngine::SetBreak(qint64 id, bool state)
{
    onWindow(id, [state](winTerm& w) {
        if (state)
            w.DoSetBreak();
        else
            w.DoClearBreak();
    });
}

bool ScriptEngine::GetBreak(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.BreakIsSet; });
}

bool ScriptEngine::GetDTR(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.GetDTR(); });
}

bool ScriptEngine::GetRTS(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.GetRTS(); });
}

bool ScriptEngine::GetCTS(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.GetCTS(); });
}

bool ScriptEngine::GetDSR(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.GetDSR(); });
}

bool ScriptEngine::GetDCD(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.GetDCD(); });
}

bool ScriptEngine::GetRI(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.GetRI(); });
}

void ScriptEngine::SetDTR(qint64 id, bool state)
{
    onWindow(id, [state](winTerm& w) { w.SetDTR(state); });
}

void ScriptEngine::SetRTS(qint64 id, bool state)
{
    onWindow(id, [state](winTerm& w) { w.SetRTS(state); });
}
