/*
 * Draws the newest received lines into an image measured in device pixels. Both kinds of draw run
 * prepare, which sizes the image and measures the font, and then paint, which fills the background
 * and writes mRows from top to bottom. A draw from the buffer takes its rows from mText in
 * between, and skips paint when rows, image size, look and scale all match the last painting.
 */
#include "terminal/views/RasterView.h"

#include "controls/TerminalFont.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QFontMetricsF>
#include <QPainter>

RasterLook rasterLookOf(const ViewSettings& view, const ReceiveSettings& receive)
{
    RasterLook look;
    look.fontName = view.TextFont;
    look.fontSize = view.TextFontSize;
    look.text = view.TextFontColor;
    look.background = view.TextBackgroundColor;
    look.wrap = view.WrapPlainText;
    look.encoding = receive.PlainTextEncoding;
    return look;
}

RasterView::RasterView() = default;
RasterView::~RasterView() = default;

struct RasterView::Metrics {
    QFont font;
    qreal lineSpacing = 0;
    int fitting = 0;
    // 0 leaves lines unwrapped; with wrapping it is 1 or more.
    int columns = 0;
    int left = 0;
    int visible = 0;  // characters of an unwrapped line that can show: at least one pixel each
};

bool RasterView::prepare(const RasterLook& look, QSize size, qreal scale, Metrics& m)
{
    const QSize wanted(int(size.width() * scale), int(size.height() * scale));
    if (wanted.isEmpty())
        return false;
    // The new image's pixels are uninitialised; drawBuffer notices the changed size and paints
    // even if the rows are the same.
    if (mPicture.size() != wanted)
        mPicture = QImage(wanted, QImage::Format_ARGB32_Premultiplied);

    m.font = terminalFont(look.fontName);
    // Points become pixels at 96 to the inch: 12 points at scale 1.5 give 24. Qt needs a pixel
    // size above 0.
    m.font.setPixelSize(qMax(1, qRound((look.fontSize > 0 ? look.fontSize : 12) * scale * 96.0 / 72.0)));
    const QFontMetricsF fm(m.font);
    m.lineSpacing = fm.height();
    const int lineHeight = qMax(1, int(fm.height()));
    m.fitting = mPicture.height() / lineHeight;

    m.columns = 0;
    if (look.wrap) {
        const int c = int(fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")) / 10);
        const int usable = int((size.width() - 5 - 5) * scale);
        // An 810 wide canvas at scale 1 with 8 pixel characters has 800 usable pixels, so 100
        // columns.
        m.columns = qMax(1, c > 0 ? usable / c : usable);  // at least one character per line
    }
    m.left = int(5 * scale);
    m.visible = mPicture.width();
    return true;
}

void RasterView::paint(const RasterLook& look, qreal scale, const Metrics& m)
{
    mPaintedLook = look;
    mPaintedScale = scale;
    mPicture.fill(look.background);
    QPainter g(&mPicture);
    g.setFont(m.font);
    g.setPen(look.text);
    // drawText takes a baseline, hence k + 1: a spacing of 18.5 puts the first two at 18 and 37.
    for (int k = 0; k < mRows.size(); ++k)
        g.drawText(QPointF(m.left, int(m.lineSpacing * (k + 1))), mRows[k]);
}

bool RasterView::drawBuffer(const CircularStringBuffer& buffer, const SpecialCharOptions& options,
                            const RasterLook& look, QSize size, qreal scale)
{
    mCaughtUp = true;
    Metrics m;
    // Read before prepare, which may replace the picture.
    const QSize before = mPicture.size();
    if (!prepare(look, size, scale, m))
        return false;
    QStringList rows =
        mText.rows(buffer, options, look.encoding, m.fitting, m.columns, m.visible, RasterTuning::FeedUs);
    mCaughtUp = mText.caughtUp(buffer);
    // A text being made again shows the same rows draw after draw.
    if (rows == mRows && mPicture.size() == before && look == mPaintedLook && scale == mPaintedScale)
        return false;
    mRows = std::move(rows);
    paint(look, scale, m);
    return true;
}

void RasterView::drawEmpty(const RasterLook& look, QSize size, qreal scale)
{
    Metrics m;
    if (!prepare(look, size, scale, m))
        return;
    // With no rows remembered, the next buffer draw that has rows differs and repaints.
    mRows.clear();
    paint(look, scale, m);
}
