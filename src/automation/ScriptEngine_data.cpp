// Data commands: what a client writes goes the road of data the user sends (macros, pacing,
// local echo); what it reads comes from the window's receive buffer, which the views are
// drawn from, so bytes a read removes leave the views at their redraw.
#include "automation/ScriptEngine.h"

#include "connection/DataConnection.h"
#include "formats/HexText.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

namespace {

// Hands the bytes to the send path, then lets the connection deliver what waits.
void scriptSend(winTerm& w, const QByteArray& bytes)
{
    w.Send(bytes, true, true, false, false);
    if (DataConnection* port = w.tPort(); port && w.PortOpen)
        port->Poll();
}

} // namespace

void ScriptEngine::Write(qint64 id, const QByteArray& data)
{
    onWindow(id, [&](winTerm& w) { scriptSend(w, data); });
}

void ScriptEngine::WriteLine(qint64 id, const QByteArray& data)
{
    onWindow(id, [&](winTerm& w) { scriptSend(w, data + w.EmulateEnterKey(QByteArrayLiteral("\n"))); });
}

void ScriptEngine::WriteHex(qint64 id, const QByteArray& hex)
{
    onWindow(id, [&](winTerm& w) { scriptSend(w, bytesFromHexText(QByteArrayView(hex))); });
}

qint64 ScriptEngine::BytesLeftToSend(qint64 id)
{
    return onWindow(id, qint64(0), [](winTerm& w) { return w.tPort() && w.PortOpen ? w.BytesLeftToSend : qint64(0); });
}

void ScriptEngine::Poll(qint64 id)
{
    onWindow(id, [](winTerm& w) {
        if (DataConnection* port = w.tPort(); port && w.PortOpen)
            port->Poll();
        w.GetReceivedData();
    });
}

qint64 ScriptEngine::BytesAvailable(qint64 id)
{
    return onWindow(id, qint64(0), [](winTerm& w) { return w.RXBuffer ? qint64(w.RXBuffer->length()) : qint64(0); });
}

void ScriptEngine::ClearBuffer(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.DoClear(); });
}

void ScriptEngine::Receive(qint64 id, const QByteArray& data)
{
    onWindow(id, [&](winTerm& w) { w.Receive(data); });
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
QByteArray scriptRead(winTerm& w, qint64 count, bool all)
{
    QByteArray taken;
    if (w.RXBuffer) {
        taken = scriptTakeReceived(*w.RXBuffer, all ? w.RXBuffer->length() : count);
        if (all)
            w.RXBuffer->resetOverflowCount();
    }
    w.DoRefresh();
    return taken;
}

QByteArray scriptPeek(const winTerm& w)
{
    return w.RXBuffer ? w.RXBuffer->data() : QByteArray();
}

} // namespace

QByteArray ScriptEngine::Read(qint64 id, qint64 count)
{
    return onWindow(id, QByteArray(), [count](winTerm& w) { return scriptRead(w, count, false); });
}

QByteArray ScriptEngine::ReadAll(qint64 id)
{
    return onWindow(id, QByteArray(), [](winTerm& w) { return scriptRead(w, 0, true); });
}

QString ScriptEngine::ReadHex(qint64 id, qint64 count)
{
    return onWindow(id, QString(), [count](winTerm& w) { return hexText(scriptRead(w, count, false)); });
}

QString ScriptEngine::ReadAllHex(qint64 id)
{
    return onWindow(id, QString(), [](winTerm& w) { return hexText(scriptRead(w, 0, true)); });
}

QByteArray ScriptEngine::LookAhead(qint64 id)
{
    return onWindow(id, QByteArray(), [](winTerm& w) { return scriptPeek(w); });
}

QString ScriptEngine::LookAheadHex(qint64 id)
{
    return onWindow(id, QString(), [](winTerm& w) { return hexText(scriptPeek(w)); });
}
