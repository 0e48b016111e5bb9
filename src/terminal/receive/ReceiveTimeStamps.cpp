/*
 * Rewrites a received chunk in place so that its lines begin with a stamp and end in CR LF. Lines
 * end either at a termination string, with the unfinished tail held back in the state, or at CR,
 * LF or CR LF, with the tail passed on at once. The state must be kept from one chunk to the next,
 * as it carries the held tail and whether the next byte begins a line.
 */
#include "terminal/receive/ReceiveTimeStamps.h"

#include <algorithm>
#include <cstring>

namespace ReceiveTimeStamps {

void stamp(QByteArray& data, const TimeStampOptions& o, TimeStampState& state, bool bufferEmpty,
           const QByteArray& stampText)
{
    if (data.isEmpty())
        return;
    const bool termMode = o.waitForTermination && !o.termination.isEmpty();
    // The held tail goes in front first, so a termination string split across two chunks is still
    // found.
    if (termMode) {
        data.prepend(state.remainder);
        state.addStamp = true;
    }
    state.remainder.clear();
    if (!termMode && bufferEmpty)
        state.addStamp = true;
    if (!o.waitForEOL && !termMode)
        state.addStamp = true;

    static const QByteArray eol("\r\n");
    // Room for a stamp, a separator and a CR LF per line end, so the output is made once.
    qsizetype lines = 1;
    for (const char c : std::as_const(data))
        lines += (c == '\n') | (c == '\r');
    QByteArray out;
    out.reserve(data.size() + lines * (stampText.size() + o.separator.size() + 2) + o.termination.size());
    const auto startLine = [&] {
        if (state.addStamp) {
            out.append(stampText);
            out.append(o.separator);
        }
    };

    qsizetype from = 0;
    if (termMode) {
        for (;;) {
            const qsizetype at = data.indexOf(o.termination, from);
            if (at < 0)
                break;
            startLine();
            out.append(data.constData() + from, at - from);
            if (o.retainTermination)
                out.append(o.termination);
            out.append(eol);
            state.addStamp = true;
            from = at + o.termination.size();
        }
        state.remainder = data.mid(from);
        state.addStamp = false;
        // Without its terminator a tail longer than maxHeld goes out as a stamped line of its own,
        // which bounds what is held; a shorter one leaves data without it.
        if (state.remainder.size() > o.maxHeld) {
            state.addStamp = true;
            startLine();
            out.append(state.remainder);
            out.append(eol);
            state.remainder.clear();
        }
        data = out;
        return;
    }

    // Lines are written straight into the reserved output: one copy per piece, the stamp and
    // its separator as one (a run of line ends makes a stamp each).
    const QByteArray prefix = stampText + o.separator;
    const char* d = data.constData();
    const qsizetype size = data.size();
    const qsizetype capacity = out.capacity();
    // The raw writes below have no bounds check and rely on the reservation: "a\nb" with an
    // 11-byte prefix counts 2 lines and reserves at least 3 + 2 * 13 = 29 bytes, of which 28 are
    // written.
    out.resize(capacity);
    char* w = out.data();
    const auto put = [&w](const char* from, qsizetype n) {
        std::memcpy(w, from, size_t(n));
        w += n;
    };
    const auto startLineAt = [&] {
        if (state.addStamp)
            put(prefix.constData(), prefix.size());
    };
    for (qsizetype i = 0; i < size; ++i) {
        if (d[i] != '\r' && d[i] != '\n')
            continue;
        startLineAt();
        if (i > from)
            put(d + from, i - from);
        *w++ = '\r';
        *w++ = '\n';
        state.addStamp = true;
        // CR LF counts as one line end, so "\r\n\n" gives two stamped lines, not three.
        if (d[i] == '\r' && i + 1 < size && d[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    if (from < size) {
        startLineAt();
        put(d + from, size - from);
        // The line stays open, so the next chunk continues it unstamped unless the buffer is empty
        // by then.
        if (o.waitForEOL)
            state.addStamp = false;
        else
            put("\r\n", 2);
    } else {
        state.addStamp = true;
    }
    out.truncate(w - out.constData());
    data = out;
}

} // namespace ReceiveTimeStamps
