// boundedReadCall: runs an automation command for a remote client whose reply holds at most
// `maxText` bytes. A read takes at most that many bytes, a hex read at most what its text
// ("0D 0A", three characters a byte, less one) fits in, and a read of everything becomes
// such a read when more is waiting: what does not fit stays in the receive buffer for the
// next read. A look-ahead at more than fits copies only the first bytes, enough for the
// caller to cut the text at `maxText`, and sets `wholeText` to the length the whole text
// would have had. Other commands run as they are; cutting their results is the caller's.
//
//   ScriptValue r = co_await boundedReadCall(*command, engine, std::move(args), 65535);
#pragma once

#include "automation/ScriptCommands.h"

#include <qcoro/qcorotask.h>

class ScriptEngine;

QCoro::Task<ScriptValue> boundedReadCall(const ScriptCommand& command, ScriptEngine& engine, ScriptArgs args, qint64 maxText,
                                         qint64* wholeText = nullptr);

// The most bytes a hex read may take for its text to fit `maxText`.
constexpr qint64 hexBytesFitting(qint64 maxText)
{
    return (maxText + 1) / 3;
}
