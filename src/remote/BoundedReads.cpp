#include "remote/BoundedReads.h"

#include "automation/ScriptEngine.h"
#include "formats/HexText.h"

#include <algorithm>

namespace {

constexpr quint8 kOpRead = 55;
constexpr quint8 kOpReadAll = 56;
constexpr quint8 kOpReadHex = 57;
constexpr quint8 kOpReadAllHex = 58;
constexpr quint8 kOpLookAhead = 60;
constexpr quint8 kOpLookAheadHex = 61;

} // namespace

QCoro::Task<ScriptValue> boundedReadCall(const ScriptCommand& command, ScriptEngine& engine, ScriptArgs args, qint64 maxText,
                                         qint64* wholeText)
{
    const ScriptCommand* c = &command;
    const auto bound = [&](qint64 most) {
        if (const qint64* count = std::get_if<qint64>(&args[1]))
            args[1] = ScriptValue(std::min(*count, most));
    };
    switch (c->opCode) {
    case kOpRead: bound(maxText); break;
    case kOpReadHex: bound(hexBytesFitting(maxText)); break;
    case kOpReadAll:
    case kOpReadAllHex: {
        const bool hex = c->opCode == kOpReadAllHex;
        const qint64 most = hex ? hexBytesFitting(maxText) : maxText;
        const qint64 id = std::get<qint64>(args[0]);
        if (engine.BytesAvailable(id) > most) {
            c = ScriptCommands::byOpCode(hex ? kOpReadHex : kOpRead);
            args = {ScriptValue(id), ScriptValue(most)};
        }
        break;
    }
    case kOpLookAhead:
    case kOpLookAheadHex: {
        const bool hex = c->opCode == kOpLookAheadHex;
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
