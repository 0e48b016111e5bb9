// The raster view's glue: the window's RasterView part (src/terminal/views/RasterView.h),
// made at the first draw, given the received text filtered for display (from the buffer: only
// its end, as much as the lines that fit need), the canvas's size and the plain view's font
// and colours; the canvas shows its picture.
#include "terminal/window/winTerm.h"

#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/RasterView.h"

#include <QPainter>

namespace {

RasterLook rasterLookOf(const winTerm& w)
{
    RasterLook look;
    look.fontName = w.settings().TextFont;
    look.fontSize = w.settings().TextFontSize;
    look.text = w.settings().TextFontColor;
    look.background = w.settings().TextBackgroundColor;
    look.wrap = w.settings().WrapPlainText;
    look.encoding = w.settings().PlainTextEncoding;
    return look;
}

} // namespace

void winTerm::DisplayRaster(const QByteArray& data)
{
    QWidget* canvas = cvData();
    if (!canvas)
        return;
    const qreal s = devicePixelRatioF();
    if (QSize(int(canvas->width() * s), int(canvas->height() * s)).isEmpty())
        return;
    if (!mRasterView)
        mRasterView = std::make_unique<RasterView>();
    mRasterView->draw(SpecialCharacterHandling(data, false), rasterLookOf(*this), canvas->size(), s);
    canvas->update();
}

void winTerm::DisplayRasterFromBuffer()
{
    QWidget* canvas = cvData();
    if (!canvas || !RXBuffer)
        return;
    const qreal s = devicePixelRatioF();
    if (QSize(int(canvas->width() * s), int(canvas->height() * s)).isEmpty())
        return;
    if (!mRasterView)
        mRasterView = std::make_unique<RasterView>();
    const CircularStringBuffer* buffer = RXBuffer.get();
    mRasterView->drawTail([buffer](qint64 from, qint64 count) { return buffer->copy(from, count); },
                          buffer->startPosition(), buffer->endPosition(),
                          [this](const QByteArray& bytes) { return SpecialCharacterHandling(bytes, false); },
                          rasterLookOf(*this), canvas->size(), s);
    canvas->update();
}

const QImage& winTerm::rasterPicture() const
{
    static const QImage none;
    return mRasterView ? mRasterView->picture() : none;
}

void winTerm::cvData_Paint(QWidget*, QPainter* g, const QRegion&)
{
    if (!rasterPicture().isNull())
        g->drawImage(QRect(QPoint(0, 0), cvData()->size()), rasterPicture());
    else  // nothing drawn yet
        g->fillRect(QRect(QPoint(0, 0), cvData()->size()), settings().TextBackgroundColor);
}

void winTerm::cvData_ScaleFactorChanged(QWidget*)
{
    if (settings().ViewerMode == 3)
        DoRefresh();
}
