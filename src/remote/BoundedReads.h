// boundedReadCall: runs an automation command for a remote client whose reply holds at most
// `maxText` bytes. A read takes at most that many bytes, a hex read at most what its text
// ("0D 0A", three characters a byte, less one) fits in, and a read of everything becomes
// such a read when more is waiting: what does not fit stays in the receive buffer for the
// next read, and `cut->waiting` says how much. With `wholeCharacters` a read so cut ends
// before a UTF-8 character it would split, which then begins the next read. A look-ahead at
// more than fits copies only the first bytes, its text cut at a whole character or hex
// group, and sets `cut->wholeText` to the length the whole text would have had. Other
// commands run as they are; cutting their results is the caller's.
//
//   BoundedCut cut;
//   ScriptValue r = co_await boundedReadCall(*command, engine, std::move(args), 65535, &cut);
#pragma once

#include "automation/ScriptCommands.h"

#include <QByteArrayView>
#include <qcoro/qcorotask.h>

class ScriptEngine;

// What a bounded call left out.
struct BoundedCut {
    qint64 wholeText = -1;  // a look-ahead cut short: the length of its whole text
    qint64 waiting = -1;    // a read cut short: the bytes still waiting after it
};

QCoro::Task<ScriptValue> boundedReadCall(const ScriptCommand& command, ScriptEngine& engine, ScriptArgs args, qint64 maxText,
                                         BoundedCut* cut = nullptr, bool wholeCharacters = false);

// Whether the command replies with bytes of the receive buffer (a read or a look-ahead), a
// reply as long as `maxText`; every other command's reply is short.
bool repliesWithReceivedData(const ScriptCommand& command);

// The most bytes a hex read may take for its text to fit `maxText`.
constexpr qint64 hexBytesFitting(qint64 maxText)
{
    return (maxText + 1) / 3;
}

// The length of `text` without a UTF-8 character cut short at its end (the text goes on
// elsewhere); bytes that are no UTF-8 are left as they are.
qsizetype wholeCharactersLength(QByteArrayView text);
