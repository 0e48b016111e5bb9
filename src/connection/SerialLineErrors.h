// SerialLineErrors: the receive-line errors a serial driver counts (framing, parity,
// overrun, break), as the window turns them into its error codes. The driver's counters
// only grow (and wrap); the connection reads them on each tick and passes on what was
// added since the last read, and the window raises 104 (framing or parity error) or 103
// (break), preferring one its settings do not ignore.
//
//   SerialErrorCounts added = now.since(before);
//   int code = SerialLineErrors::codeFor(added, ignoreBreak, ignoreFraming);  // 0: none
#pragma once

#include <QtGlobal>

struct SerialErrorCounts {
    quint32 frame = 0;
    quint32 parity = 0;
    quint32 overrun = 0;     // the UART's and the driver's buffer overruns together
    quint32 brk = 0;

    // What was added since `before` (the counters wrap as unsigned numbers).
    SerialErrorCounts since(const SerialErrorCounts& before) const
    {
        return {frame - before.frame, parity - before.parity, overrun - before.overrun, brk - before.brk};
    }
    bool any() const { return frame || parity || overrun || brk; }
};

namespace SerialLineErrors {

// The error code to raise for the errors added in one tick: 104 for framing and parity
// errors, 103 for a break; one that is not ignored comes first, so it closes the port even
// when an ignored one happened as well. 0 when neither happened (overruns have no code).
inline int codeFor(const SerialErrorCounts& added, bool ignoreBreak, bool ignoreFraming)
{
    const bool framing = added.frame > 0 || added.parity > 0;
    const bool brk = added.brk > 0;
    if (framing && !ignoreFraming)
        return 104;
    if (brk && !ignoreBreak)
        return 103;
    if (framing)
        return 104;
    return brk ? 103 : 0;
}

} // namespace SerialLineErrors
