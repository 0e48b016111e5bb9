#include "remote/BoundedReads.h"

#include "automation/ScriptEngine.h"
#include "formats/HexText.h"
#include "remote/OPCodes.h"

#include <algorithm>

namespace {
// Holds a read's byte count (its second argument) to at most `most`.
void boundCount(ScriptArgs& args, qint64 most)
{
    if (const qint64* count = std::get_if<qint64>(&args[1]))
        args[1] = ScriptValue(std::min(*count, most));
}
}  // namespace

QCoro::Task<ScriptValue> boundedReadCall(const ScriptCommand& command, ScriptEngine& engine, ScriptArgs args, qint64 maxText,
                                         qint64* wholeText)
{
    const ScriptCommand* c = &command;
    switch (c->opCode) {
    case OPCodes::OP_READ: boundCount(args, maxText); break;
    case OPCodes::OP_READ_HEX: boundCount(args, hexBytesFitting(maxText)); break;
    case OPCodes::OP_READ_ALL:
    case OPCodes::OP_READ_ALL_HEX: {
        const bool hex = c->opCode == OPCodes::OP_READ_ALL_HEX;
        const qint64 most = hex ? hexBytesFitting(maxText) : maxText;
        const qint64 id = std::get<qint64>(args[0]);
        if (engine.BytesAvailable(id) > most) {
            c = ScriptCommands::byOpCode(hex ? OPCodes::OP_READ_HEX : OPCodes::OP_READ);
            args = {ScriptValue(id), ScriptValue(most)};
        }
        break;
    }
    case OPCodes::OP_LOOK_AHEAD:
    case OPCodes::OP_LOOK_AHEAD_HEX: {
        const bool hex = c->opCode == OPCodes::OP_LOOK_AHEAD_HEX;
        const qint64 id = std::get<qint64>(args[0]);
        const qint64 held = engine.BytesAvailable(id);
        const qint64 text = hex && held > 0 ? held * 3 - 1 : held;
        if (text <= maxText)
            break;
        if (wholeText)
            *wholeText = text;
        // One byte past what fits, so the text reaches the cut.
        const QByteArray first = engine.lookAheadFirst(id, hex ? hexBytesFitting(maxText) + 1 : maxText);
        co_return hex ? ScriptValue(hexText(first).toLatin1()) : ScriptValue(first);
    }
    default: break;
    }
    co_return co_await c->handler(engine, std::move(args));
}
