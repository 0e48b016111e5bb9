// RasterBufferText: the raster view's text of the receive buffer's end, a RasterText kept up
// to the buffer (fed its new bytes only), so a received byte is filtered once and a redraw
// costs the rows it shows. The text starts at a piece of the buffer's end that grows (four
// times at a time, from firstTail) until the lines that fit lie whole in it, at most
// RasterTuning::MaxTailBytes (a longer line shows from there). It is made again when the
// options, the encoding or the buffer change, when more than MaxTailBytes came since it was
// fed (or more than RemakeBehindBytes while its lines are short: a flood), and when the view
// wants more lines than it holds.
// A call converts for a bounded time (and a piece at least), the making again too:
// caughtUp() is false while some is left, for the next call. Meanwhile the text made last shows, kept up to the buffer as
// far as the time allows; with none (another buffer or conversion), the one being made, as
// far as it is.
//
//   RasterBufferText text;
//   QStringList shown = text.rows(ring, options, "UTF8", fitting, columns, visible, RasterTuning::FeedUs);
//   if (!text.caughtUp(ring))
//       ...;  // draw again later
#pragma once

#include "prefs/EncodingsStore.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/RasterTuning.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>

class CircularStringBuffer;
class RasterText;

class RasterBufferText {
public:
    RasterBufferText();
    ~RasterBufferText();
    RasterBufferText(const RasterBufferText&) = delete;
    RasterBufferText& operator=(const RasterBufferText&) = delete;

    // The last `fitting` rows of the buffer's text as they show, converting for budgetUs at
    // most (looking at the time after each piece, one piece at least): with columns > 0 each line cut into pieces of that many characters, else each line
    // one row of at most `visible` characters.
    QStringList rows(const CircularStringBuffer& buffer, const SpecialCharOptions& options, const QString& encoding,
                     int fitting, int columns, int visible, qint64 budgetUs,
                     qint64 firstTail = RasterTuning::FirstTailBytes);
    // The last rows() reached the buffer's end with a text whose lines that fit are whole.
    bool caughtUp(const CircularStringBuffer& buffer) const;

private:
    bool usable(const RasterText* text, const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                const TextEncoding& encoding) const;
    // A text to make again from the buffer's last `tail` bytes.
    void startMaking(const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                     const TextEncoding& encoding, qint64 tail, qsizetype wanted);
    // Feeds the buffer's bytes that follow the text while the time lasts; true when it reached
    // the buffer's end.
    bool feed(RasterText& text, const CircularStringBuffer& buffer, const QElapsedTimer& clock, qint64 budgetUs);

    std::unique_ptr<RasterText> m_shown;   // the text made last, kept up to the buffer
    std::unique_ptr<RasterText> m_making;  // the text made again, while it is
    qint64 m_makingTail = 0;               // the piece of the buffer's end it starts from
    quint64 m_buffer = 0;                  // whose (CircularStringBuffer::id)
    bool m_drawFed = false;                // this call of rows() converted a piece
};
