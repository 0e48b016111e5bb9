/*
 * Fits the replies of the receive-buffer commands into a byte limit before they run, so that what
 * does not fit has not yet left the buffer. boundedReadCall compares what the engine holds with
 * the limit and lowers a read's count, or swaps a read of everything for a counted one, then
 * awaits the handler. A look-ahead that is too long is answered here without its handler.
 */
#include "remote/BoundedReads.h"

#include "automation/ScriptEngine.h"
#include "formats/HexText.h"
#include "remote/OPCodes.h"

#include <algorithm>
#include <optional>

namespace {

// How many of the held bytes one reply takes when they do not all fit: `most`, or fewer so
// as not to split a character.
qint64 boundedFitting(ScriptEngine& engine, qint64 window, qint64 most, bool wholeCharacters)
{
    if (!wholeCharacters)
        return most;
    const qint64 whole = wholeCharactersLength(engine.lookAheadFirst(window, most));
    // Zero means that even the first character is longer than the limit (a three-byte one with
    // most = 2). It is split then, since a read of no bytes would never get past it.
    return whole > 0 ? whole : most;
}

}  // namespace

qsizetype wholeCharactersLength(QByteArrayView text)
{
    const qsizetype n = text.size();
    // A UTF-8 character has at most four bytes, so an unfinished one shows its lead within the
    // last three. For "A", E2, 82 the lead is found at back = 2, needs 3 bytes, and the result is
    // 1.
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar b = uchar(text[n - back]);
        if ((b & 0xC0) == 0x80)
            continue;  // a continuation byte: its lead is further back
        // Bytes that cannot lead a character (C0, C1, F5 and up) count as length 1 and so are
        // kept.
        const qsizetype length = b >= 0xF5 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

bool repliesWithReceivedData(const ScriptCommand& command)
{
    switch (command.opCode) {
    case OPCodes::OP_READ:
    case OPCodes::OP_READ_HEX:
    case OPCodes::OP_READ_ALL:
    case OPCodes::OP_READ_ALL_HEX:
    case OPCodes::OP_LOOK_AHEAD:
    case OPCodes::OP_LOOK_AHEAD_HEX: return true;
    default: return false;
    }
}

QCoro::Task<ScriptValue> boundedReadCall(const ScriptCommand& command, ScriptEngine& engine, ScriptArgs args, qint64 maxText,
                                         BoundedCut* cut, bool wholeCharacters)
{
    const ScriptCommand* c = &command;
    std::optional<qint64> cutWindow;  // a read cut short: its window
    switch (c->opCode) {
    case OPCodes::OP_READ:
    case OPCodes::OP_READ_HEX: {
        const bool hex = c->opCode == OPCodes::OP_READ_HEX;
        const qint64 most = hex ? hexBytesFitting(maxText) : maxText;
        const qint64 window = std::get<qint64>(args[0]);
        // With maxText 65535 a hex read may take 21845 bytes, whose text is 65534 long. A smaller
        // count passes unchanged.
        if (const qint64* count = std::get_if<qint64>(&args[1]); count && *count > most) {
            const bool cutShort = engine.BytesAvailable(window) > most;
            args[1] = ScriptValue(cutShort ? boundedFitting(engine, window, most, wholeCharacters && !hex) : most);
            if (cutShort)
                cutWindow = window;
        }
        break;
    }
    case OPCodes::OP_READ_ALL:
    case OPCodes::OP_READ_ALL_HEX: {
        const bool hex = c->opCode == OPCodes::OP_READ_ALL_HEX;
        const qint64 most = hex ? hexBytesFitting(maxText) : maxText;
        const qint64 window = std::get<qint64>(args[0]);
        if (engine.BytesAvailable(window) > most) {
            cutWindow = window;
            // The counted read takes the window and a count, so command and arguments are replaced
            // together.
            c = ScriptCommands::byOpCode(hex ? OPCodes::OP_READ_HEX : OPCodes::OP_READ);
            args = {ScriptValue(window), ScriptValue(boundedFitting(engine, window, most, wholeCharacters && !hex))};
        }
        break;
    }
    case OPCodes::OP_LOOK_AHEAD:
    case OPCodes::OP_LOOK_AHEAD_HEX: {
        const bool hex = c->opCode == OPCodes::OP_LOOK_AHEAD_HEX;
        const qint64 window = std::get<qint64>(args[0]);
        const qint64 held = engine.BytesAvailable(window);
        // Three characters a byte less the last space: 4 bytes give 11. The test for held > 0
        // keeps an empty buffer from giving -1.
        const qint64 text = hex && held > 0 ? held * 3 - 1 : held;
        if (text <= maxText)
            break;
        if (cut)
            cut->wholeText = text;
        const qint64 most = hex ? hexBytesFitting(maxText) : maxText;
        const QByteArray first = engine.lookAheadFirst(window, boundedFitting(engine, window, most, wholeCharacters && !hex));
        co_return hex ? ScriptValue(hexText(first).toLatin1()) : ScriptValue(first);
    }
    default: break;
    }
    ScriptValue result = co_await c->handler(engine, std::move(args));
    // Asked again after the handler has finished, because the earlier figure still included the
    // bytes just read.
    if (cutWindow && cut)
        cut->waiting = engine.BytesAvailable(*cutWindow);
    co_return result;
}
