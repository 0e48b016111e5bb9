#include "remote/HTTPCommandDispatcher.h"

#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "formats/LeadingNumber.h"
#include "remote/BoundedReads.h"
#include "remote/OPCodes.h"
#include "remote/QMHTTPServerSocket.h"

#include <algorithm>
#include <optional>

namespace {

// The words a command needs at least: one for each argument after the window.
qsizetype httpMinimumWords(const ScriptCommand& c)
{
    qsizetype words = 0;
    for (const ScriptArg kind : c.arguments())
        if (kind != ScriptArg::Window)
            ++words;
    return words;
}

QByteArray httpWordsJoined(const QList<QByteArray>& words, QByteArrayView separator)
{
    QByteArray joined;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            joined.append(separator);
        joined.append(words[i]);
    }
    return joined;
}

// A command that waits only for the text it carries to go through its window (Receive,
// DisplayAppend): a piece a pass behind what came before, so its wait is bounded by the bytes
// the server holds, and it takes none of the places of the commands that wait on the world.
bool httpWaitsForItsText(const ScriptCommand& c)
{
    const std::span<const ScriptArg> kinds = c.arguments();
    return std::find(kinds.begin(), kinds.end(), ScriptArg::Data) != kinds.end();
}

qint64 httpNumberOf(const QByteArray& word)
{
    return truncatedInteger(leadingNumber(QString::fromLatin1(word)));
}

// The command's arguments from the words; none when a transfer mode is not 1 to 4.
std::optional<ScriptArgs> httpArguments(const ScriptCommand& c, qint64 windowId, const QList<QByteArray>& words)
{
    using A = ScriptArg;
    ScriptArgs args;
    for (const ScriptArg kind : c.arguments()) {
        switch (kind) {
        case A::Window: args << ScriptValue(windowId); break;
        case A::Index:
        case A::Count: args << ScriptValue(httpNumberOf(words.value(0))); break;
        case A::Flag: args << ScriptValue(ScriptEngine::ValBool(QString::fromUtf8(words.value(0)))); break;
        case A::Data:
        case A::Path: args << ScriptValue(httpWordsJoined(words, " ")); break;
        case A::HexText: args << ScriptValue(httpWordsJoined(words, "")); break;
        case A::Name: args << ScriptValue(words.value(0)); break;
        case A::Value: args << ScriptValue(words.value(1)); break;
        case A::Target: args << ScriptValue(words.value(0).trimmed()); break;
        case A::PathList: {
            QStringList paths;
            for (const QByteArray& path : words.value(0).trimmed().split('\t'))
                paths << QString::fromUtf8(path);
            args << ScriptValue(paths);
            break;
        }
        case A::Mode: {
            bool ok = false;
            const int mode = words.value(1).trimmed().toInt(&ok);
            if (!ok || mode < 1 || mode > 4)
                return std::nullopt;
            args << ScriptValue(qint64(mode));
            break;
        }
        }
    }
    return args;
}

} // namespace

void HTTPCommandDispatcher::bind(ScriptEngine& engine, QMHTTPServerSocket& server)
{
    auto dispatcher = std::make_shared<HTTPCommandDispatcher>(engine);
    server.setCommandHandler([dispatcher](QString command, qint64 windowId, QList<QByteArray> args) {
        return dispatcher->HTTPSocketCommandReceived(std::move(command), windowId, std::move(args));
    });
    server.setCommandKinds(commandKind);
}

HTTPCommandKind HTTPCommandDispatcher::commandKind(const QString& command)
{
    const ScriptCommand* c = ScriptCommands::byHttpName(command);
    if (c && c->waits && !httpWaitsForItsText(*c))
        return HTTPCommandKind::Waits;
    if (c && repliesWithReceivedData(*c))
        return HTTPCommandKind::Page;
    return HTTPCommandKind::Quick;  // a name no command has is answered at once too
}

QCoro::Task<HTTPCommandReply> HTTPCommandDispatcher::HTTPSocketCommandReceived(QString command, qint64 windowId,
                                                                                QList<QByteArray> args)
{
    const ScriptCommand* c = ScriptCommands::byHttpName(command);
    if (!c)
        co_return QByteArrayLiteral("*#*#*#Invalid Command: ") + command.toUtf8();
    // ReadHex without a count reads everything, as ReadAllHex.
    if (c->opCode == OPCodes::OP_READ_HEX && args.isEmpty())
        c = ScriptCommands::byOpCode(OPCodes::OP_READ_ALL_HEX);
    const QByteArray tooFew = QByteArrayLiteral("*#*#*#Incorrect number of arguments for command ") + command.toUtf8();
    if (args.size() < httpMinimumWords(*c))
        co_return tooFew;
    std::optional<ScriptArgs> callArgs = httpArguments(*c, windowId, args);
    if (!callArgs)
        co_return tooFew;
    // A read takes no more than the page shows, ending at a whole character; the rest stays
    // for the next read.
    BoundedCut cut;
    const ScriptValue result =
        co_await boundedReadCall(*c, m_engine, std::move(*callArgs), QMHTTPServerSocket::MaxResponseBytes, &cut, true);
    co_return HTTPCommandReply(ScriptCommands::resultText(result), cut.wholeText, cut.waiting);
}
