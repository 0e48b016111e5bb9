#include "remote/RemotePacketDispatcher.h"

#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "formats/LeadingNumber.h"
#include "remote/BoundedReads.h"
#include "remote/OPCodes.h"
#include "remote/Remote_Socket.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <optional>

namespace {

bool packetTakesAny(std::span<const ScriptArg> kinds, std::initializer_list<ScriptArg> wanted)
{
    return std::any_of(kinds.begin(), kinds.end(),
                       [&](ScriptArg k) { return std::find(wanted.begin(), wanted.end(), k) != wanted.end(); });
}

// The command's arguments from the request: the window is the TerminalID, everything else
// comes from the data. None when a check fails.
std::optional<ScriptArgs> packetArguments(const ScriptCommand& c, const Remote_Packet& request, const ScriptEngine& engine)
{
    using A = ScriptArg;
    const std::span<const ScriptArg> kinds = c.arguments();
    if (c.takesWindow() && !engine.window(qint64(request.TerminalID)))
        return std::nullopt;
    if (packetTakesAny(kinds, {A::Path, A::Index, A::Name, A::PathList, A::Target}) && request.Data.isEmpty())
        return std::nullopt;
    const bool twoParts = packetTakesAny(kinds, {A::Value, A::PathList, A::Target});
    QList<QByteArray> parts;
    if (twoParts) {
        parts = request.Data.split('\0');
        if (parts.size() != 2)
            return std::nullopt;
    }
    ScriptArgs args;
    for (const ScriptArg kind : kinds) {
        switch (kind) {
        case A::Window: args << ScriptValue(qint64(request.TerminalID)); break;
        case A::Index:
        case A::Count: args << ScriptValue(truncatedInteger(leadingNumber(QString::fromLatin1(request.Data)))); break;
        case A::Flag: args << ScriptValue(ScriptEngine::ValBool(QString::fromUtf8(request.Data))); break;
        case A::Data:
        case A::HexText:
        case A::Path: args << ScriptValue(request.Data); break;
        case A::Name: args << ScriptValue(twoParts ? parts[0].trimmed() : request.Data); break;
        case A::Value: args << ScriptValue(parts[1].trimmed()); break;
        case A::Target: args << ScriptValue(parts[0].trimmed()); break;
        case A::PathList: {
            QStringList paths;
            for (const QByteArray& path : parts[0].trimmed().split('\t'))
                paths << QString::fromUtf8(path);
            args << ScriptValue(paths);
            break;
        }
        case A::Mode: {
            bool ok = false;
            const int mode = parts[1].trimmed().toInt(&ok);
            if (!ok || mode < 1 || mode > 4)
                return std::nullopt;
            args << ScriptValue(qint64(mode));
            break;
        }
        }
    }
    return args;
}

// Runs the command, its reads bounded to what one reply can carry (data that does not fit
// stays in the receive buffer for the next read), and cuts any other result to one packet.
QCoro::Task<ScriptValue> packetBoundedCall(const ScriptCommand& command, ScriptEngine& engine, ScriptArgs args)
{
    ScriptValue result = co_await boundedReadCall(command, engine, std::move(args), RemotePacketDispatcher::MaxReplyBytes);
    if (QByteArray* text = std::get_if<QByteArray>(&result)) {
        // A look-ahead leaves the data buffered anyway; its hex form ends on a whole byte.
        const qint64 most = command.opCode == OPCodes::OP_LOOK_AHEAD_HEX ? RemotePacketDispatcher::MaxHexReplyBytes * 3 - 1
                                                                         : RemotePacketDispatcher::MaxReplyBytes;
        if (text->size() > most)
            text->truncate(most);
    }
    co_return result;
}

// An exception thrown inside a command goes on to the event loop, where the application's
// crash handling sees it, as for any other event.
void packetRethrowLater(std::exception_ptr e)
{
    QTimer::singleShot(0, qApp, [e] { std::rethrow_exception(e); });
}

} // namespace

RemotePacketDispatcher::RemotePacketDispatcher(ScriptEngine& engine, Remote_Socket& socket)
    : QObject(&socket), m_engine(engine), m_socket(&socket)
{
    connect(&socket, &Remote_Socket::PacketAvailable, this, &RemotePacketDispatcher::RemoteSocketPacketAvailable);
}

QCoro::Task<Remote_Packet> RemotePacketDispatcher::answer(Remote_Packet request)
{
    Remote_Packet reply(request.PacketID);
    reply.OPCode = OPCodes::ACK_SUCCESS;
    if (request.OPCode == OPCodes::OP_PING)
        co_return reply;
    if (request.OPCode == OPCodes::OP_LAST_SOCKET_ERROR) {
        reply.Data = QByteArray::number(m_socket ? m_socket->LastErrorCode() : 0);
        co_return reply;
    }
    const ScriptCommand* c = ScriptCommands::byOpCode(request.OPCode);
    if (!c) {
        reply.OPCode = OPCodes::ACK_BAD_OPCODE;
        co_return reply;
    }
    std::optional<ScriptArgs> args = packetArguments(*c, request, m_engine);
    if (!args) {
        reply.OPCode = OPCodes::ACK_BAD_ARGUMENT;
        co_return reply;
    }
    reply.Data = ScriptCommands::resultText(co_await packetBoundedCall(*c, m_engine, std::move(*args)));
    co_return reply;
}

void RemotePacketDispatcher::RemoteSocketPacketAvailable(const Remote_Packet& packet)
{
    serve(packet);
    // The command waits: the next requests wait, unread, for its reply.
    if (m_serving && m_socket && !m_holding) {
        m_holding = true;
        m_socket->holdPackets(true);
    }
}

QCoro::Task<> RemotePacketDispatcher::serve(Remote_Packet request)
{
    QPointer<RemotePacketDispatcher> self(this);
    const quint64 connection = m_socket ? m_socket->connectionSerial() : 0;
    m_serving = true;
    std::optional<Remote_Packet> reply;
    try {
        reply = co_await answer(std::move(request));
    } catch (...) {
        packetRethrowLater(std::current_exception());
    }
    if (!self)
        co_return;
    m_serving = false;
    if (!m_socket)
        co_return;
    // A reply for a client that has gone is dropped.
    if (reply && m_socket->IsConnected() && m_socket->connectionSerial() == connection)
        m_socket->Write(*reply);
    if (m_holding) {
        m_holding = false;
        m_socket->holdPackets(false);
    }
}
