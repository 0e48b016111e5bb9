/*
 * Draws chart primitives through a QPainter using the colour, pen and font set beforehand. The
 * drawing methods share one path: reject unusable coordinates, pass the primitive to the recorder,
 * then paint if there is a painter and something visible to paint. Recording comes before the
 * half-pen shift and before the tests for a zero pen or empty size, so the recorder sees the
 * caller's numbers even where no pixel changes. Stamp is the exception and only paints.
 */
#include "chart/ChartGraphics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

// Beyond this a coordinate is no drawing the chart means; the raster engine's fixed-point
// arithmetic would not hold it either.
constexpr double kChartCoordLimit = 1.0e7;
constexpr double kChartMaxPen = 1000.0;
constexpr double kChartMaxTextSize = 5000.0;

// A coordinate of exactly the limit still passes. NaN needs the isfinite test, because a
// comparison with it is false and would let it through.
bool chartCoordsUsable(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > kChartCoordLimit)
            return false;
    return true;
}

// One bad point rejects the whole polygon, since leaving that point out would draw a different
// shape. An empty polygon is rejected too.
bool chartPolygonUsable(const QPolygonF& points)
{
    for (const QPointF& p : points)
        if (!chartCoordsUsable({p.x(), p.y()}))
            return false;
    return !points.isEmpty();
}

QList<double> chartPolygonCoords(const QPolygonF& points)
{
    QList<double> c;
    c.reserve(points.size() * 2);
    for (const QPointF& p : points)
        c << p.x() << p.y();
    return c;
}

}  // namespace

ChartGraphics::ChartGraphics(QPainter* painter, double width, double height)
    : m_painter(painter), m_width(width), m_height(height)
{
    // The member defaults are already in place here, so the first font has the default text size
    // and the painter's resolution.
    m_font = scaledFont(QStringLiteral("Arial"), m_textSize);
}

// A negative width becomes 0, which makes the outline methods paint nothing; a width that is not
// finite becomes 1.
void ChartGraphics::setPenSize(double size)
{
    m_pen = std::isfinite(size) ? std::clamp(size, 0.0, kChartMaxPen) : 1.0;
}

void ChartGraphics::setAntiAlias(bool on)
{
    m_antiAlias = on;
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, on);
        m_painter->setRenderHint(QPainter::TextAntialiasing, on);
    }
}

QFont ChartGraphics::scaledFont(const QString& family, double size) const
{
    // Qt font sizes are points of 1/72 inch, so a pixel size is converted with the device's
    // resolution: 12 pixels at 96 dpi become 12 * 72 / 96 = 9 points. Without a device 72 is used
    // and both numbers are equal.
    QFont f(family);
    // Sizes are device pixels: undo the device's resolution.
    const int dpi = m_painter && m_painter->device() ? m_painter->device()->logicalDpiY() : 72;
    const double pixels = std::isfinite(size) ? std::clamp(size, 0.01, kChartMaxTextSize) : 12.0;
    f.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 72));
    return f;
}

void ChartGraphics::setTextFont(const QString& family)
{
    m_font = scaledFont(family, m_textSize);
}

void ChartGraphics::setTextSize(double pixels)
{
    // The size is kept as given while the font gets the limited one. That lets DrawString see a
    // size of 0 or less and skip the text, where the font alone would hold 0.01 pixels.
    m_textSize = pixels;
    m_font = scaledFont(m_font.family(), pixels);
}

double ChartGraphics::TextAscent() const
{
    // Measured against the painter's device, as the font's point size was worked out for that
    // device's resolution.
    return QFontMetricsF(m_font, m_painter ? m_painter->device() : nullptr).ascent();
}

double ChartGraphics::StringWidth(const QString& text) const
{
    return QFontMetricsF(m_font, m_painter ? m_painter->device() : nullptr).horizontalAdvance(text);
}

double ChartGraphics::StringHeight() const
{
    return QFontMetricsF(m_font, m_painter ? m_painter->device() : nullptr).lineSpacing();
}

void ChartGraphics::record(ChartOp::Kind kind, QList<double> coords, const QString& text, double textSize)
{
    // Colour and pen are taken from the current state, so they must be set before the primitive is
    // drawn.
    if (m_ops)
        m_ops->append(ChartOp{kind, std::move(coords), m_colour, m_pen, text, textSize});
}

void ChartGraphics::DrawString(const QString& text, double x, double baseline, double maxWidth)
{
    if (!chartCoordsUsable({x, baseline}) || m_textSize <= 0.0)
        return;
    QString shown = text;
    if (maxWidth > 0.0)
        shown = QFontMetricsF(m_font, m_painter ? m_painter->device() : nullptr).elidedText(text, Qt::ElideRight, maxWidth);
    // The recorder gets the shortened text, as it appears in the picture.
    record(ChartOp::Text, {x, baseline}, shown, m_textSize);
    if (!m_painter)
        return;
    m_painter->setFont(m_font);
    m_painter->setPen(m_colour);
    m_painter->drawText(QPointF(x, baseline), shown);
}

void ChartGraphics::DrawTextShape(const ChartTextShape& s)
{
    if (!chartCoordsUsable({s.x, s.y, s.rotation}) || s.size <= 0.0)
        return;
    record(ChartOp::TextShape, {s.x, s.y, s.rotation}, s.text, s.size);
    if (!m_painter)
        return;
    const QFont font = scaledFont(s.font, s.size);
    const QFontMetricsF fm(font, m_painter->device());
    const double w = fm.horizontalAdvance(s.text);
    // dx moves the start of the text relative to the anchor: for a text 40 wide, -20 centres it, 0
    // starts it there and -40 ends it there.
    double dx = -w / 2.0;
    if (s.horizontalCode == 0)
        dx = 0.0;
    else if (s.horizontalCode == 4)
        dx = -w;
    // Centres the span from ascent to descent on the anchor. With an ascent of 10 and a descent of
    // 2 the baseline lies 4 below it, so the text reaches from 6 above to 6 below.
    double baseline = (fm.ascent() - fm.descent()) / 2.0;
    if (s.verticalCode == 1)
        baseline = fm.ascent();
    else if (s.verticalCode == 5)
        baseline = -fm.descent();
    m_painter->save();
    // Moving the origin to the anchor before rotating makes the text turn about the anchor.
    // Offsets are then measured along the turned axes, and save and restore keep this from later
    // primitives.
    m_painter->translate(s.x, s.y);
    m_painter->rotate(s.rotation * 180.0 / M_PI);
    m_painter->setFont(font);
    m_painter->setPen(s.colour);
    m_painter->drawText(QPointF(dx, baseline), s.text);
    m_painter->restore();
}

void ChartGraphics::DrawLine(double x1, double y1, double x2, double y2)
{
    if (!chartCoordsUsable({x1, y1, x2, y2}))
        return;
    record(ChartOp::Line, {x1, y1, x2, y2});
    if (!m_painter || m_pen <= 0.0)
        return;
    // QPainter centres a stroke on its line, so half the pen is added to reach the pixel
    // convention: a horizontal line at y = 10 with pen 3 is centred on 11.5 and covers rows 10 to
    // 12.
    const double o = m_pen / 2.0;
    m_painter->setPen(QPen(m_colour, m_pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter->drawLine(QLineF(x1 + o, y1 + o, x2 + o, y2 + o));
}

void ChartGraphics::DrawLines(const QList<QLineF>& lines)
{
    QList<QLineF> shifted;
    shifted.reserve(lines.size());
    const double o = m_pen / 2.0;
    for (const QLineF& l : lines) {
        // A bad line is left out on its own and the others are still drawn.
        if (!chartCoordsUsable({l.x1(), l.y1(), l.x2(), l.y2()}))
            continue;
        record(ChartOp::Line, {l.x1(), l.y1(), l.x2(), l.y2()});
        shifted.append(l.translated(o, o));
    }
    if (!m_painter || m_pen <= 0.0 || shifted.isEmpty())
        return;
    m_painter->setPen(QPen(m_colour, m_pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter->drawLines(shifted);
}

void ChartGraphics::DrawRect(double x, double y, double w, double h)
{
    if (!chartCoordsUsable({x, y, w, h}))
        return;
    record(ChartOp::Rect, {x, y, w, h});
    if (!m_painter || m_pen <= 0.0 || w <= 0.0 || h <= 0.0)
        return;
    const double o = m_pen / 2.0;
    m_painter->setPen(QPen(m_colour, m_pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter->setBrush(Qt::NoBrush);
    // The stroke's centre is moved in by half the pen on each side. With x = 0, w = 10 and pen 2
    // the path runs from 1 to 9 and the ink from 0 to 10. A pen wider than the rectangle would
    // make the size negative, hence the lower bound of 0.
    m_painter->drawRect(QRectF(x + o, y + o, std::max(0.0, w - m_pen), std::max(0.0, h - m_pen)));
}

void ChartGraphics::FillRect(double x, double y, double w, double h)
{
    if (!chartCoordsUsable({x, y, w, h}))
        return;
    record(ChartOp::FillRect, {x, y, w, h});
    if (m_painter && w > 0.0 && h > 0.0)
        m_painter->fillRect(QRectF(x, y, w, h), m_colour);
}

void ChartGraphics::DrawOval(double x, double y, double w, double h)
{
    if (!chartCoordsUsable({x, y, w, h}))
        return;
    record(ChartOp::Oval, {x, y, w, h});
    if (!m_painter || m_pen <= 0.0 || w <= 0.0 || h <= 0.0)
        return;
    const double o = m_pen / 2.0;
    m_painter->setPen(QPen(m_colour, m_pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(x + o, y + o, std::max(0.0, w - m_pen), std::max(0.0, h - m_pen)));
}

void ChartGraphics::FillOval(double x, double y, double w, double h)
{
    if (!chartCoordsUsable({x, y, w, h}))
        return;
    record(ChartOp::FillOval, {x, y, w, h});
    if (!m_painter || w <= 0.0 || h <= 0.0)
        return;
    // Without NoPen the painter's last pen would add an outline and enlarge the oval. The brush is
    // cleared afterwards so that it does not fill later shapes; the pen need not be, as line and
    // text methods set their own.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(m_colour);
    m_painter->drawEllipse(QRectF(x, y, w, h));
    m_painter->setBrush(Qt::NoBrush);
}

void ChartGraphics::DrawPolygon(const QPolygonF& points)
{
    if (!chartPolygonUsable(points))
        return;
    record(ChartOp::Polygon, chartPolygonCoords(points));
    if (!m_painter || m_pen <= 0.0)
        return;
    const double o = m_pen / 2.0;
    m_painter->setPen(QPen(m_colour, m_pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolygon(points.translated(o, o));
}

void ChartGraphics::FillPolygon(const QPolygonF& points)
{
    if (!chartPolygonUsable(points))
        return;
    record(ChartOp::FillPolygon, chartPolygonCoords(points));
    if (!m_painter)
        return;
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(m_colour);
    // The fixed half pixel matches the shift DrawPolygon applies for a pen of 1, so a fill and its
    // thin outline line up.
    m_painter->drawPolygon(points.translated(0.5, 0.5));
    m_painter->setBrush(Qt::NoBrush);
}

void ChartGraphics::Stamp(const QImage& image, double x, double y)
{
    // The image is placed without a half-pen shift. ChartOp has no kind for images, so nothing is
    // recorded.
    if (m_painter && chartCoordsUsable({x, y}))
        m_painter->drawImage(QPointF(x, y), image);
}
