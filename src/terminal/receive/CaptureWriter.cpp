/*
 * Turns one block of terminal data into the exact bytes a capture file gains. A block adds to the
 * byte count and may get a label line, then takes either the Raw and Plain path or the Hex path.
 * Unfinished text, the hex column and the last label live in the caller's CaptureProgress, so
 * blocks must come in stream order with the same progress object.
 */
#include "terminal/receive/CaptureWriter.h"

#include "formats/HexText.h"

#include <QByteArrayList>

namespace {

QByteArray capHex(QByteArrayView bytes)
{
    return hexText(bytes).toLatin1();
}

// Splits joined text at every terminator; the text after the last one is held back (or,
// when too long, returned as one more piece).
QByteArrayList capSplitHeld(const QByteArray& data, const CaptureOptions& o, CaptureProgress& p)
{
    // Joining first finds a terminator split between blocks: with CR LF as terminator, "ab" CR
    // followed by LF "cd" gives the piece "ab" and holds "cd".
    const QByteArray joined = p.remainder + data;
    p.remainder.clear();
    QByteArrayList pieces;
    qsizetype from = 0;
    for (;;) {
        // An empty terminator would match at from forever; both callers come here only when
        // holdBack has ruled it out.
        const qsizetype at = joined.indexOf(o.termination, from);
        if (at < 0)
            break;
        pieces << joined.mid(from, at - from);
        from = at + o.termination.size();
    }
    QByteArray last = joined.mid(from);
    if (last.size() > o.maxHeld)
        pieces << last;
    else
        p.remainder = last;
    return pieces;
}

} // namespace

namespace CaptureWriter {

QString label(const QString& direction, qsizetype count)
{
    return QStringLiteral("%1 %2 Byte%3:").arg(direction).arg(count).arg(count > 1 ? QStringLiteral("s") : QString());
}

QByteArray remainderLine(const QByteArray& stamp, const QByteArray& remainder)
{
    return stamp + '\t' + remainder + kLineEnd;
}

QByteArray format(const QByteArray& data, const QString& label, bool immediate, const CaptureOptions& o,
                  CaptureProgress& p, const QByteArray& stamp, const std::function<QByteArray(const QByteArray&)>& plain)
{
    // Counts the incoming bytes, not the label, stamp or hex text written for them.
    p.byteCount += quint64(data.size());
    QByteArray out;
    if (!label.isEmpty() && label != p.lastLabel) {
        out += kLineEnd + "-----> " + label.toUtf8() + kLineEnd;
        p.lastLabel = label;
    }
    const QByteArray prefix = o.timeStamp ? stamp + '\t' : QByteArray();
    const bool holdBack = o.waitForTermination && !o.termination.isEmpty();

    if (o.format == Raw || o.format == Plain) {
        const auto convert = [&](const QByteArray& t) { return o.format == Plain && plain ? plain(t) : t; };
        if (holdBack && !immediate) {
            for (const QByteArray& piece : capSplitHeld(data, o, p)) {
                out += prefix + convert(piece);
                if (o.retainTermination)
                    out += o.termination;
                if (o.timeStamp)
                    out += kLineEnd;
            }
        } else if (o.timeStamp) {
            out += prefix + convert(data) + kLineEnd;
        } else if (out.isEmpty()) {
            // Nothing precedes the data, so the converted bytes are the whole result and need no
            // copy into out.
            return convert(data);
        } else {
            out += convert(data);
        }
        return out;
    }
    if (o.format != Hex)
        return out;

    if (o.formatHexData) {
        const qsizetype perLine = qMax(1, o.hexBytesPerLine);
        // A stamped block ends its last line itself, so no open line carries over from the block
        // before.
        if (o.timeStamp)
            p.hexByteCount = 0;
        QByteArrayView rest(data);
        // Completes the line the last block left open, without a prefix because that line has
        // already begun. At 16 per line with 10 written, 10 new bytes put 6 here and leave 4 for
        // the next line; fewer than 6 would skip the loop below too and only raise the count.
        if (p.hexByteCount > 0) {
            const qsizetype room = perLine - p.hexByteCount;
            if (rest.size() >= room) {
                out += capHex(rest.first(room)) + kLineEnd;
                p.hexByteCount = 0;
                rest = rest.sliced(room);
            }
        }
        while (rest.size() >= perLine) {
            out += prefix + capHex(rest.first(perLine)) + kLineEnd;
            rest = rest.sliced(perLine);
        }
        p.hexByteCount += int(rest.size());
        // The data ended exactly at a line end; going on would add an empty stamped line or a
        // stray space.
        if (p.hexByteCount == 0)
            return out;
        if (o.timeStamp)
            out += prefix + capHex(rest) + kLineEnd;
        else
            out += capHex(rest) + ' ';
        return out;
    }
    if (holdBack) {
        for (const QByteArray& piece : capSplitHeld(data, o, p)) {
            out += prefix + capHex(piece);
            if (o.retainTermination)
                out += ' ' + capHex(o.termination);
            out += o.timeStamp ? kLineEnd : QByteArray(" ");
        }
        return out;
    }
    if (o.timeStamp)
        out += prefix + capHex(data) + kLineEnd;
    else
        out += capHex(data) + ' ';
    return out;
}

} // namespace CaptureWriter
