// The raster view's glue: the window's RasterView part (src/terminal/views/RasterView.h),
// made at the first draw, given the received text filtered for display, the canvas's size
// and the plain view's font and colours; the canvas shows its picture.
#include "terminal/window/winTerm.h"

#include "terminal/views/RasterView.h"

#include <QPainter>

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
    RasterLook look;
    look.fontName = settings().TextFont;
    look.fontSize = settings().TextFontSize;
    look.text = settings().TextFontColor;
    look.background = settings().TextBackgroundColor;
    look.wrap = settings().WrapPlainText;
    look.encoding = settings().PlainTextEncoding;
    mRasterView->draw(SpecialCharacterHandling(data, false), look, canvas->size(), s);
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
