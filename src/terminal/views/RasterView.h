// RasterView: the raster view's part, the newest lines of the received text drawn into a
// picture at the canvas's pixel size, wrapped at the canvas's width when asked. Only the
// lines that fit are laid out and drawn; the bottom line is the text's last. The views'
// part (TerminalViews) makes it when the view first draws, so a window that never shows it
// holds no picture.
// Drawn from the receive buffer (drawBuffer), it keeps the buffer's text as a RasterText fed
// the new bytes only, so a received byte is filtered once and a redraw costs the rows it
// shows. That text starts at the buffer's end, a piece that grows until the lines that fit
// lie whole in it (at most kMaxTailBytes: a longer line shows from there), and is made again
// when the options, the encoding or the buffer change, when more came at once than that
// piece, or when the view wants more lines than it holds.
//
//   RasterView r;
//   r.draw(filtered, look, canvas->size(), devicePixelRatioF());
//   r.drawBuffer(ring, options, look, canvas->size(), devicePixelRatioF());
//   painter.drawImage(canvasRect, r.picture());
#pragma once

#include "terminal/receive/SpecialCharacters.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CircularStringBuffer;
class RasterText;

struct RasterLook {
    QString fontName;
    int fontSize = 12;       // points; 0 or less: 12
    QColor text = Qt::black;
    QColor background = Qt::white;
    bool wrap = false;
    QString encoding;        // of the received bytes
};

class RasterView {
public:
    // The first piece of the buffer's end its text starts from, and the most: a single line
    // longer than that shows from there.
    static constexpr qint64 kFirstTailBytes = 16 * 1024;
    static constexpr qint64 kMaxTailBytes = 4 * 1024 * 1024;
    // A draw from the buffer feeds its text the new bytes for this long at most; the rest at
    // the next (caughtUp() false meanwhile).
    static constexpr qint64 kFeedUs = 8000;

    RasterView();
    ~RasterView();

    // Redraws the picture for a canvas of `size` at `scale` device pixels per pixel from the
    // text given (filtered for display); an empty canvas leaves it as it was.
    void draw(const QByteArray& text, const RasterLook& look, QSize size, qreal scale);
    // The same from the receive buffer, filtered with `options`.
    void drawBuffer(const CircularStringBuffer& buffer, const SpecialCharOptions& options, const RasterLook& look,
                    QSize size, qreal scale);
    // Null until the first draw.
    const QImage& picture() const { return mPicture; }
    // The last draw from the buffer reached its end.
    bool caughtUp() const { return mCaughtUp; }

    // The last `fitting` lines of text as they show: lines end at CR, LF or CR LF and,
    // with columns > 0, are cut into pieces of that many characters.
    static QStringList lastLines(const QByteArray& text, int fitting, int columns,
                                 const std::function<QString(const QByteArray&)>& decode);
    // The rows that show of the buffer's text, through `text`, which is kept up to the
    // buffer (for budgetUs at most when > 0: then it may end before the buffer's end) or
    // made again from its end (see above); columns 0: not wrapped, each row at most
    // `visible` characters.
    static QStringList rowsOfBuffer(std::unique_ptr<RasterText>& text, quint64& textBuffer,
                                    const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                                    const QString& encoding, int fitting, int columns, int visible,
                                    qint64 firstTail = kFirstTailBytes, qint64 budgetUs = 0);

private:
    struct Metrics;
    // The picture sized, the font and the lines that fit; false for an empty canvas.
    bool prepare(const RasterLook& look, QSize size, qreal scale, Metrics& m);
    void paint(const QStringList& shown, const RasterLook& look, const Metrics& m);

    QImage mPicture;
    std::unique_ptr<RasterText> mText;  // the buffer's text, while drawn from a buffer
    bool mCaughtUp = true;
    quint64 mTextBuffer = 0;            // whose (CircularStringBuffer::id)
};
