#include "terminal/views/RasterBufferText.h"

#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/RasterText.h"

namespace {

const EncodingsStore& rbtEncodings()
{
    static const EncodingsStore store;
    return store;
}

} // namespace

RasterBufferText::RasterBufferText() = default;
RasterBufferText::~RasterBufferText() = default;

bool RasterBufferText::usable(const RasterText* text, const CircularStringBuffer& buffer,
                              const SpecialCharOptions& options, const TextEncoding& encoding) const
{
    const qint64 end = buffer.endPosition();
    return text && m_buffer == buffer.id() && text->options() == options && text->encoding() == encoding
           && text->end() <= end && end - text->end() <= RasterTuning::MaxTailBytes;
}

void RasterBufferText::startMaking(const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                                   const TextEncoding& encoding, qint64 tail, qsizetype wanted)
{
    m_makingTail = qMin(tail, RasterTuning::MaxTailBytes);
    const qint64 start = buffer.startPosition();
    const qint64 from = qMax(start, buffer.endPosition() - m_makingTail);
    // From the buffer's start, or from as far back as it goes, the text's front is a line start.
    m_making = std::make_unique<RasterText>(options, encoding, from,
                                            from == start || m_makingTail >= RasterTuning::MaxTailBytes);
    m_making->setKeptLines(qMax<qsizetype>(64, 2 * wanted));
}

bool RasterBufferText::feed(RasterText& text, const CircularStringBuffer& buffer, const QElapsedTimer& clock,
                            qint64 budgetUs)
{
    text.dropBefore(buffer.startPosition(), [&buffer](qint64 from, qint64 count) { return buffer.copy(from, count); });
    const qint64 end = buffer.endPosition();
    // The time is looked at after each of the text's pieces (what a few bytes make, 256
    // blanks a TAB, keeps a draw near its budget); a draw converts one piece at least.
    const auto goOn = [&] { return !m_drawFed || clock.nsecsElapsed() / 1000 < budgetUs; };
    while (text.end() < end && goOn()) {
        const QByteArray bytes = buffer.copy(text.end(), qMin(end - text.end(), RasterTuning::ReadBytes));
        if (bytes.isEmpty())
            break;
        for (qsizetype at = 0; at < bytes.size() && goOn(); at += RasterTuning::PieceBytes) {
            const QByteArrayView piece =
                QByteArrayView(bytes).sliced(at, qMin<qsizetype>(RasterTuning::PieceBytes, bytes.size() - at));
            text.append(piece);
            m_drawFed = true;
        }
    }
    return text.end() >= end;
}

QStringList RasterBufferText::rows(const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                                   const QString& encoding, int fitting, int columns, int visible, qint64 budgetUs,
                                   qint64 firstTail)
{
    QElapsedTimer clock;
    clock.start();
    m_drawFed = false;
    const TextEncoding enc = rbtEncodings().GetEncodingFromName(encoding);
    const qsizetype wanted = qsizetype(fitting) + 1;
    firstTail = qMax<qint64>(1, firstTail);
    if (m_buffer != buffer.id()) {
        m_shown.reset();
        m_making.reset();
        m_buffer = buffer.id();
    }
    // A text far behind the buffer whose lines are short is made again from the buffer's end
    // rather than fed all that came (a flood): its newest lines lie in the first piece.
    if (!usable(m_shown.get(), buffer, options, enc)
        || (!m_making && buffer.endPosition() - m_shown->end() > RasterTuning::RemakeBehindBytes && m_shown->newestLinePieceEnd() >= 0
            && m_shown->end() - m_shown->newestLinePieceEnd() < firstTail))
        m_shown.reset();
    if (!usable(m_making.get(), buffer, options, enc))
        m_making.reset();
    // The text shown kept up to the buffer; one that holds fewer lines than the view wants is
    // made again from as much of the buffer's end.
    if (m_shown) {
        if (m_shown->keptLines() < wanted && !m_making)
            startMaking(buffer, options, enc, qMax(firstTail, m_shown->end() - m_shown->origin()), wanted);
        feed(*m_shown, buffer, clock, budgetUs);
    }
    if (!m_shown && !m_making)
        startMaking(buffer, options, enc, firstTail, wanted);
    // The text made again, for the rest of the time: once at the buffer's end it shows, and
    // when the lines that fit are not whole in it, the next is made from four times as much.
    while (m_making && feed(*m_making, buffer, clock, budgetUs)) {
        const bool whole = m_making->frontIsLineStart() || !m_making->lastRows(fitting, columns, visible).reachedStart;
        m_shown = std::move(m_making);
        if (whole)
            break;
        startMaking(buffer, options, enc, 4 * m_makingTail, wanted);
    }
    const RasterText* text = m_shown ? m_shown.get() : m_making.get();
    RasterText::Rows shown = text->lastRows(fitting, columns, visible);
    if (m_shown && shown.reachedStart && !m_making)
        startMaking(buffer, options, enc, qMax(firstTail, 4 * (m_shown->end() - m_shown->origin())), wanted);
    return shown.rows;
}

bool RasterBufferText::caughtUp(const CircularStringBuffer& buffer) const
{
    return m_buffer == buffer.id() && m_shown && !m_making && m_shown->end() >= buffer.endPosition();
}
