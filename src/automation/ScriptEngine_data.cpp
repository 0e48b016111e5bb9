// Data commands: what a client writes goes the road of data the user sends (macros, pacing,
// local echo); what it reads comes from the window's receive buffer, which the views are
// drawn from, so bytes a read removes leave the views at their redraw.
#include "automation/ScriptEngine.h"

#include "connection/DataConnection.h"
#include "formats/HexText.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/control/TerminalControl.h"

#include <algorithm>

namespace {

// Hands the bytes to the send path, then lets the connection deliver what waits.
WriteAnswer scriptSend(TerminalControl& w, const QByteArray& bytes)
{
    const bool sent = w.sendData(bytes);
    if (DataConnection* port = w.connection(); port && w.portOpen())
        port->Poll();
    return sent ? WriteAnswer::None : WriteAnswer::Refused;
}

} // namespace

WriteAnswer ScriptEngine::Write(qint64 id, const QByteArray& data)
{
    return onWindow(id, WriteAnswer::Refused, [&](TerminalControl& w) { return scriptSend(w, data); });
}

WriteAnswer ScriptEngine::WriteLine(qint64 id, const QByteArray& data)
{
    return onWindow(id, WriteAnswer::Refused,
                    [&](TerminalControl& w) { return scriptSend(w, data + w.enterKeyBytes(QByteArrayLiteral("\n"))); });
}

WriteAnswer ScriptEngine::WriteHex(qint64 id, const QByteArray& hex)
{
    return onWindow(id, WriteAnswer::Refused, [&](TerminalControl& w) { return scriptSend(w, bytesFromHexText(QByteArrayView(hex))); });
}

qint64 ScriptEngine::BytesLeftToSend(qint64 id)
{
    return onWindow(id, qint64(0), [](TerminalControl& w) { return w.connection() && w.portOpen() ? w.bytesLeftToSend() : qint64(0); });
}

void ScriptEngine::Poll(qint64 id)
{
    onWindow(id, [](TerminalControl& w) {
        if (DataConnection* port = w.connection(); port && w.portOpen())
            port->Poll();
        w.readReceived();
    });
}

qint64 ScriptEngine::BytesAvailable(qint64 id)
{
    return onWindow(id, qint64(0), [](TerminalControl& w) { return w.receiveBuffer() ? qint64(w.receiveBuffer()->length()) : qint64(0); });
}

void ScriptEngine::ClearBuffer(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.clearData(); });
}

QCoro::Task<> ScriptEngine::Receive(qint64 id, QByteArray data)
{
    // A large text takes several passes of the event loop, the window's other work and the
    // other windows' reads between; the answer comes once all of it went through, so the
    // next command sees it.
    const TerminalPointer w = window(id);
    if (!w)
        co_return;
    ScriptNotifier guard(w);
    QCoro::Task<> taken = w->receiveInTurn(std::move(data));
    co_await std::move(taken);
}

// ---- Reading the receive buffer ----

namespace {

// Removes and returns the oldest `count` bytes (all when fewer are held, none below 1).
QByteArray scriptTakeReceived(CircularStringBuffer& buffer, qint64 count)
{
    if (count < 1)
        return QByteArray();
    const QByteArray held = buffer.data();
    if (count >= held.size()) {
        buffer.clear();
        return held;
    }
    buffer.clear();
    buffer.append(held.mid(count));
    return held.left(count);
}

// The read commands that remove bytes redraw the views from what is left.
QByteArray scriptRead(TerminalControl& w, qint64 count, bool all)
{
    QByteArray taken;
    if (CircularStringBuffer* buffer = w.receiveBuffer()) {
        taken = scriptTakeReceived(*buffer, all ? buffer->length() : count);
        if (all)
            buffer->resetOverflowCount();
    }
    w.refreshViews();
    return taken;
}

QByteArray scriptPeek(TerminalControl& w, qint64 count = -1)
{
    const CircularStringBuffer* buffer = w.receiveBuffer();
    if (!buffer)
        return {};
    return count < 0 ? buffer->data() : buffer->copy(buffer->startPosition(), count);
}

} // namespace

QByteArray ScriptEngine::Read(qint64 id, qint64 count)
{
    return onWindow(id, QByteArray(), [count](TerminalControl& w) { return scriptRead(w, count, false); });
}

QByteArray ScriptEngine::ReadAll(qint64 id)
{
    return onWindow(id, QByteArray(), [](TerminalControl& w) { return scriptRead(w, 0, true); });
}

QString ScriptEngine::ReadHex(qint64 id, qint64 count)
{
    return onWindow(id, QString(), [count](TerminalControl& w) { return hexText(scriptRead(w, count, false)); });
}

QString ScriptEngine::ReadAllHex(qint64 id)
{
    return onWindow(id, QString(), [](TerminalControl& w) { return hexText(scriptRead(w, 0, true)); });
}

QByteArray ScriptEngine::LookAhead(qint64 id)
{
    return onWindow(id, QByteArray(), [](TerminalControl& w) { return scriptPeek(w); });
}

QString ScriptEngine::LookAheadHex(qint64 id)
{
    return onWindow(id, QString(), [](TerminalControl& w) { return hexText(scriptPeek(w)); });
}

QByteArray ScriptEngine::lookAheadFirst(qint64 id, qint64 count)
{
    return onWindow(id, QByteArray(), [count](TerminalControl& w) { return scriptPeek(w, std::max<qint64>(count, 0)); });
}
