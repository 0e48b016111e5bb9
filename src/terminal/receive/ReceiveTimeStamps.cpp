#include "terminal/receive/ReceiveTimeStamps.h"

namespace ReceiveTimeStamps {

void stamp(QByteArray& data, const TimeStampOptions& o, TimeStampState& state, bool bufferEmpty,
           const QByteArray& stampText)
{
    if (data.isEmpty())
        return;
    const bool termMode = o.waitForTermination && !o.termination.isEmpty();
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
    QByteArray out;
    out.reserve(data.size() + (stampText.size() + o.separator.size() + 2) * 4);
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

    const char* d = data.constData();
    const qsizetype size = data.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (d[i] != '\r' && d[i] != '\n')
            continue;
        startLine();
        out.append(d + from, i - from);
        out.append(eol);
        state.addStamp = true;
        if (d[i] == '\r' && i + 1 < size && d[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    if (from < size) {
        startLine();
        out.append(d + from, size - from);
        if (o.waitForEOL)
            state.addStamp = false;
        else
            out.append(eol);
    } else {
        state.addStamp = true;
    }
    data = out;
}

} // namespace ReceiveTimeStamps
