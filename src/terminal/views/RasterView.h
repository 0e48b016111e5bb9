// RasterView: the raster view's part, the newest lines of the received text drawn into a
// picture at the canvas's pixel size, wrapped at the canvas's width when asked. Only the
// lines that fit are laid out and drawn; the bottom line is the text's last. The views'
// part (TerminalViews) makes it when the view first draws, so a window that never shows it
// holds no picture.
// It draws from the receive buffer through a RasterBufferText, the buffer's end filtered and
// kept up to the buffer: a received byte is filtered once, a redraw costs the rows it shows,
// and a draw converts for a bounded time (caughtUp() false while some is left, for the next).
// A draw that shows the same rows as the last leaves the picture as it is.
//
//   RasterView r;
//   if (r.drawBuffer(ring, options, look, canvas->size(), devicePixelRatioF()))
//       canvas->update();  // its paint: painter.drawImage(canvasRect, r.picture())
#pragma once

#include "terminal/receive/SpecialCharacters.h"
#include "terminal/views/RasterBufferText.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class CircularStringBuffer;
struct ReceiveSettings;
struct ViewSettings;

struct RasterLook {
    QString fontName;
    int fontSize = 12;       // points; 0 or less: 12
    QColor text = Qt::black;
    QColor background = Qt::white;
    bool wrap = false;
    QString encoding;        // of the received bytes
    bool operator==(const RasterLook&) const = default;
};

// The look the window's settings give: the plain view's font and colours, its wrapping, the
// plain text's encoding.
RasterLook rasterLookOf(const ViewSettings& view, const ReceiveSettings& receive);

class RasterView {
public:
    RasterView();
    ~RasterView();

    // Redraws the picture for a canvas of `size` at `scale` device pixels per pixel from the
    // receive buffer, filtered with `options`; an empty canvas leaves it as it was. True when
    // the picture changed.
    bool drawBuffer(const CircularStringBuffer& buffer, const SpecialCharOptions& options, const RasterLook& look,
                    QSize size, qreal scale);
    // The picture empty (the background), the text kept for the next draw from the buffer.
    void drawEmpty(const RasterLook& look, QSize size, qreal scale);
    // Null until the first draw.
    const QImage& picture() const { return mPicture; }
    // The last draw from the buffer reached its end.
    bool caughtUp() const { return mCaughtUp; }

private:
    struct Metrics;
    // The picture sized, the font and the lines that fit; false for an empty canvas.
    bool prepare(const RasterLook& look, QSize size, qreal scale, Metrics& m);
    void paint(const RasterLook& look, qreal scale, const Metrics& m);

    QImage mPicture;
    QStringList mRows;        // the rows the picture shows, top to bottom
    RasterLook mPaintedLook;  // and how they were painted
    qreal mPaintedScale = 0;
    RasterBufferText mText;
    bool mCaughtUp = true;
};
