// Drawing of one trace: per point its marker, its stem and the segment from its predecessor,
// segments cut at the graph's limits (in data units). A point on the pixel of its
// predecessor draws nothing. Dense traces take a reduced point list (below).
#include "chart/Trace.h"

#include "chart/ChartGraphics.h"
#include "chart/ChartMath.h"
#include "chart/Graph.h"

#include <QLineF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <vector>


namespace {

bool traceFinite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Half the pen, in whole pixels: how far lines and outlines move up and left so a thick pen
// is centred on its coordinates.
double tracePenShift(const ChartGraphics* g) { return double(qint64(ChartMath::towardZero(g->PenWidth())) / 2); }

}  // namespace

// Points on the limits count as inside. A NaN fails the comparisons and so counts as outside.
bool Trace::insideLimits(double xv, double yv) const
{
    return mGraph->MinX() <= xv && xv <= mGraph->MaxX() && mGraph->MinY() <= yv && yv <= mGraph->MaxY();
}

void Trace::Draw(ChartGraphics* g) const
{
    if (!Visible || (MarkerStyle == 8 && LineStyle == 4))
        return;
    if (!g || !mGraph)
        return;
    const double s = ScalingFactor();
    // Colour and pen are set before either drawing path runs, because markers use them as they
    // stand and the half-pen shift is read from the pen width. A selected trace is stroked 2 units
    // wider in the graph's selection colour.
    if (Selected) {
        g->setForeColor(mGraph->SelectColor);
        g->setPenSize((LineWidth + 2) * s);
    } else {
        g->setForeColor(LineColor);
        g->setPenSize(LineWidth * s);
    }
    const double boxWidth = mGraph->BoxDimensions.value(2);
    // The shorter list sets the count, so lists of unequal length are not read past their end. In
    // a box 600 pixels wide the reduced path starts at 1201 points.
    const qsizetype n = std::min(x.size(), y.size());
    // The reduction keeps the picture of solid lines and of markers, not of dash patterns
    // or stems, which depend on every point.
    if (boxWidth > 0 && n > 2 * boxWidth && (LineStyle == 0 || LineStyle == 4) && !Stem)
        drawDense(g, boxWidth);
    else
        drawExact(g);
}

// The segment from point `from` to point `to`, cut at the limits; appended to batch (solid
// lines, shifted like DrawLine) or drawn at once.
void Trace::drawSegment(ChartGraphics* g, qsizetype from, qsizetype to, QList<QLineF>* batch) const
{
    const double xp = x.at(from), yp = y.at(from), xv = x.at(to), yv = y.at(to);
    if (!traceFinite(xp, yp) || !traceFinite(xv, yv))
        return;
    const Graph* gr = mGraph;
    // The direction is judged in pixels, not data units, so the test follows the axis mapping.
    if (SkipDecreasingXvalues && gr->Value2PixelX(xp) > gr->Value2PixelX(xv))
        return;
    const double minX = gr->MinX(), maxX = gr->MaxX(), minY = gr->MinY(), maxY = gr->MaxY();
    // Both ends beyond the same border means that the segment cannot touch the box, which spares
    // the edge search.
    if ((xp < minX && xv < minX) || (xp > maxX && xv > maxX) || (yp < minY && yv < minY) || (yp > maxY && yv > maxY))
        return;
    double sx = xp, sy = yp, ex = xv, ey = yv;
    // The first cut moves the start onto the border. With limits 0 to 10 on both axes, the segment
    // from (-5, 5) to (15, 5) now starts at (0, 5).
    if (!insideLimits(xp, yp)) {
        double qx = 0, qy = 0;
        if (!FindEdgePoint(sx, sy, ex, ey, qx, qy))
            return;
        sx = qx;
        sy = qy;
    }
    // The second search runs from the outside end back towards the start, already cut if need be.
    // The border point then becomes the start and the old start the end: (10, 5) to (0, 5) in the
    // same example. The stretch covered is the same, but a dash pattern now begins at the border.
    if (!insideLimits(xv, yv)) {
        double qx = 0, qy = 0;
        if (!FindEdgePoint(ex, ey, sx, sy, qx, qy))
            return;
        ex = sx;
        ey = sy;
        sx = qx;
        sy = qy;
    }
    const double x1 = gr->Value2PixelX(sx), y1 = gr->Value2PixelY(sy);
    const double x2 = gr->Value2PixelX(ex), y2 = gr->Value2PixelY(ey);
    if (batch) {
        // Batched lines do not pass through DrawLine, so its half-pen shift is applied here.
        const double shift = tracePenShift(g);
        batch->append(QLineF(x1 - shift, y1 - shift, x2 - shift, y2 - shift));
    } else {
        DrawLine(g, x1, y1, x2, y2);
    }
}

// Solid segments are collected and stroked together after the loop, which puts them over the
// trace's markers and stems. Other line styles get a null batch and are drawn segment by segment.
void Trace::drawExact(ChartGraphics* g) const
{
    const Graph* gr = mGraph;
    const Graph::AxisMap mapX = gr->xMap();
    const Graph::AxisMap mapY = gr->yMap();
    const qsizetype n = std::min(x.size(), y.size());
    QList<QLineF> batch;
    QList<QLineF>* solid = LineStyle == 0 ? &batch : nullptr;
    double ppx = 0, ppy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double xv = x.at(i), yv = y.at(i);
        const double px = mapX(xv), py = mapY(yv);
        // The previous pixel is updated even for a skipped point, so the comparison is with the
        // direct neighbour. Skipping loses no visible line, because the next segment starts at the
        // skipped point, on the same pixel.
        const bool repeated = i > 0 && ChartMath::nearest(ppx) == ChartMath::nearest(px) && ChartMath::nearest(ppy) == ChartMath::nearest(py);
        ppx = px;
        ppy = py;
        if (repeated || !traceFinite(xv, yv))
            continue;
        if (MarkerStyle != 8 && insideLimits(xv, yv))
            DrawMarker(g, px, py);
        // A stem runs from zero to the value, both ends clamped to the Y limits: with limits 2 to
        // 10 and value 7 it runs from 2 to 7. Clamping before the pixel conversion also keeps the
        // zero from reaching a logarithmic mapping whose limits are positive.
        if (Stem && gr->MinX() <= xv && xv <= gr->MaxX()) {
            double b = 0.0, t = yv;
            if (!((b < gr->MinY() && t < gr->MinY()) || (b > gr->MaxY() && t > gr->MaxY()))) {
                b = std::min(std::max(b, gr->MinY()), gr->MaxY());
                t = std::min(std::max(t, gr->MinY()), gr->MaxY());
                DrawStem(g, ChartMath::towardZero(gr->Value2PixelX(xv)), ChartMath::towardZero(gr->Value2PixelY(b)), ChartMath::towardZero(gr->Value2PixelY(t)));
            }
        }
        // The index test comes first because the segment reads point i - 1. drawSegment refuses a
        // segment with a value that is not finite at either end, which opens the gap.
        if (i > 0 && LineStyle != 4)
            drawSegment(g, i - 1, i, solid);
    }
    if (!batch.isEmpty())
        g->DrawLines(batch);
}

// Far more points than pixel columns: every marker still lands on its pixel, once per
// pixel; a run of consecutive points lighting one pixel column is stroked through its
// first, lowest, highest and last point, which covers the same pixels as all its segments.
// One pass, no per-point storage.
void Trace::drawDense(ChartGraphics* g, double boxWidth) const
{
    const Graph* gr = mGraph;
    const Graph::AxisMap mapX = gr->xMap();
    const Graph::AxisMap mapY = gr->yMap();
    const qsizetype n = std::min(x.size(), y.size());

    const bool markers = MarkerStyle != 8;
    // One byte per pixel of the plot box plus a rim of 2 on each side, for marker centres that
    // round onto or just past the border. A box at (100, 50) of 600 by 400 has a grid of 604 by
    // 404 starting at (98, 48).
    const int bx = gr->BoxDimensions.value(0) - 2, by = gr->BoxDimensions.value(1) - 2;
    const int bw = int(boxWidth) + 4, bh = std::max(0, gr->BoxDimensions.value(3)) + 4;
    std::vector<quint8> marked(markers ? size_t(bw) * size_t(bh) : 0, 0);
    // Thousands of markers: the marker is drawn once and its picture placed on each pixel.
    QImage sprite;
    double spriteCentre = 0;
    // While g is recording, or has no painter, markers are drawn as shapes instead of being
    // stamped as pictures.
    if (markers && g->painter() && !g->recording()) {
        const double s = ScalingFactor();
        // Leaves room for the marker, its pen and a margin around the centre. Size 7 at scale 1
        // with pen 1 gives 11, a 23 by 23 image. The minimum of 3 covers the point marker, whose
        // size does not follow MarkerSize. Larger extents get no sprite, which bounds the image.
        const double extent = std::ceil(std::max(3.0, double(MarkerSize)) * s + 2 * g->PenWidth() + 2);
        if (extent < 200) {
            spriteCentre = extent;
            sprite = QImage(int(2 * extent + 1), int(2 * extent + 1), QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QPainter sp(&sprite);
            // The sprite's surface takes over g's smoothing, colour and pen, so the stamped
            // picture matches a marker drawn directly. Its painter ends with this block, before
            // the image is used.
            ChartGraphics sg(&sp, sprite.width(), sprite.height());
            sg.setAntiAlias(g->AntiAlias());
            sg.setForeColor(g->ForeColor());
            sg.setPenSize(g->PenWidth());
            DrawMarker(&sg, spriteCentre, spriteCentre);
        }
    }

    // Holds the pixel position next to the index, so a kept point is not mapped again when
    // neighbours are compared.
    struct Kept {
        qsizetype i;
        double px;
        double py;
    };
    std::vector<Kept> keep;
    keep.reserve(size_t(boxWidth) * 8 + 16);
    Kept first{}, low{}, high{}, last{};
    bool runOpen = false;
    double column = 0;
    // A run of one point has the same first, low, high and last; dropping direct repeats keeps it
    // once.
    auto push = [&](const Kept& k) {
        if (keep.empty() || keep.back().i != k.i)
            keep.push_back(k);
    };
    // The extremes go in by index, so the reduced line visits them in data order: a run from 10 to
    // 50 with its high at 20 and low at 35 keeps 10, 20, 35, 50. The last point of a run and the
    // first of the next are neighbours in the data, so the line joining two runs is a real
    // segment.
    auto flush = [&] {
        if (!runOpen)
            return;
        push(first);
        push(low.i < high.i ? low : high);
        push(low.i < high.i ? high : low);
        push(last);
        runOpen = false;
    };

    const double* xs = x.constData();
    const double* ys = y.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const double xv = xs[i], yv = ys[i];
        const double px = mapX(xv), py = mapY(yv);
        const bool finiteData = traceFinite(xv, yv);
        if (markers && finiteData && insideLimits(xv, yv)) {
            const double cx = std::floor(px + 0.5) - bx, cy = std::floor(py + 0.5) - by;
            bool seen = false;
            // The range is tested before the cast, since a negative or huge value must not become
            // an index. A centre outside the grid is drawn without being remembered.
            if (cx >= 0 && cy >= 0 && cx < bw && cy < bh) {
                const size_t key = size_t(cy) * size_t(bw) + size_t(cx);
                seen = marked[key] != 0;
                marked[key] = 1;
            }
            if (!seen && !sprite.isNull())
                g->Stamp(sprite, std::floor(px + 0.5) - spriteCentre, std::floor(py + 0.5) - spriteCentre);
            else if (!seen)
                DrawMarker(g, px, py);
        }
        // Line style 4 also comes this way, for its markers alone.
        if (LineStyle != 0)
            continue;
        const Kept here{i, px, py};
        // The broken point is kept and not dropped: without it the points on either side would
        // become neighbours and be joined. With it, drawSegment refuses both segments that touch a
        // value that is not finite.
        if (!finiteData || !traceFinite(px, py)) {
            flush();
            push(here);
            continue;
        }
        const double col = std::floor(px + 0.5);  // the pixel column the point lights
        // With SkipDecreasingXvalues a step back in pixels starts a new run even in the same
        // column, so that drawSegment sees the backward segment on its own and can leave it out.
        if (runOpen && col == column && !(SkipDecreasingXvalues && px < last.px)) {
            if (py < low.py)
                low = here;
            if (py > high.py)
                high = here;
            last = here;
            continue;
        }
        flush();
        first = low = high = last = here;
        column = col;
        runOpen = true;
    }
    flush();

    QList<QLineF> batch;
    batch.reserve(qsizetype(keep.size()));
    for (size_t k = 1; k < keep.size(); ++k) {
        const Kept& a = keep[k - 1];
        const Kept& b = keep[k];
        if (ChartMath::nearest(a.px) == ChartMath::nearest(b.px) && ChartMath::nearest(a.py) == ChartMath::nearest(b.py))
            continue;
        drawSegment(g, a.i, b.i, &batch);
    }
    if (!batch.isEmpty())
        g->DrawLines(batch);
}

// Works on the line y = m * x + c through both points. With limits 0 to 10 on both axes, (-2, -10)
// to (8, 10) has m = 2 and c = -6; it meets x = 0 at y = -6, below the box, so the crossing moves
// to y = 0 at x = 3.
bool Trace::FindEdgePoint(double x1, double y1, double x2, double y2, double& xe, double& ye) const
{
    const double minX = mGraph->MinX(), maxX = mGraph->MaxX(), minY = mGraph->MinY(), maxY = mGraph->MaxY();
    const double m = (y2 - y1) / (x2 - x1);
    const double c = y1 - m * x1;
    double qx = 0, qy = 0;
    // The line crosses a vertical border at qy; a crossing above or below the box moves to
    // the horizontal border, and must lie on it.
    auto atVerticalBorder = [&](double borderX) {
        qy = m * borderX + c;
        if (qy < minY) {
            qx = (minY - c) / m;
            qy = minY;
            return minX <= qx && qx <= maxX;
        }
        if (qy > maxY) {
            qx = (maxY - c) / m;
            qy = maxY;
            return minX <= qx && qx <= maxX;
        }
        qx = borderX;
        return true;
    };
    auto atHorizontalBorder = [&](double borderY) {
        // A vertical segment has no finite slope, so its crossing is taken directly. Here x1
        // already lies within the X limits, because the border tests below check X first.
        if (x1 == x2) {
            qx = x1;
            qy = borderY;
            return true;
        }
        qx = (borderY - c) / m;
        if (qx < minX) {
            qx = minX;
            qy = m * minX + c;
            return minY <= qy && qy <= maxY;
        }
        if (qx > maxX) {
            qx = maxX;
            qy = m * maxX + c;
            return minY <= qy && qy <= maxY;
        }
        qy = borderY;
        return true;
    };
    bool found = true;
    if (x1 < minX)
        found = atVerticalBorder(minX);
    else if (x1 > maxX)
        found = atVerticalBorder(maxX);
    else if (y1 < minY)
        found = atHorizontalBorder(minY);
    else if (y1 > maxY)
        found = atHorizontalBorder(maxY);
    else {
        // A point already inside the limits is its own answer.
        qx = x1;
        qy = y1;
    }
    if (!found)
        return false;
    // The crossing was found on the endless line, so it must also lie between the two points. The
    // negated form rejects a NaN as well, as its comparisons fail.
    if (!(std::min(x1, x2) <= qx && qx <= std::max(x1, x2) && std::min(y1, y2) <= qy && qy <= std::max(y1, y2)))
        return false;
    xe = qx;
    ye = qy;
    return true;
}

void Trace::DrawMarker(ChartGraphics* g, double px, double py) const
{
    const double s = ScalingFactor();
    const qint64 m = MarkerSize;
    const double shift = tracePenShift(g);
    // Only stroked shapes move by half the pen: cross, plus, star and outlined polygons. Filled
    // polygons, the point and the circle keep their centre.
    const bool outlined = MarkerStyle >= 5 && MarkerStyle <= 7 && !MarkerSolid;
    if ((MarkerStyle >= 2 && MarkerStyle <= 4) || outlined) {
        px -= shift;
        py -= shift;
    }
    // Halves and thirds are cut to whole numbers before scaling: size 7 gives 3, 2 and 4 for h, t1
    // and t2, while d stays 7.
    const double h = double(m / 2) * s, d = double(m) * s, t1 = double(m / 3) * s, t2 = double((m * 2) / 3) * s;
    auto polygon = [&](const QPolygonF& p) {
        if (MarkerSolid)
            g->FillPolygon(p);
        else
            g->DrawPolygon(p);
    };
    switch (MarkerStyle) {
    case 0:
        g->FillOval(px - 1, py - 1, 3 * s, 3 * s);
        break;
    case 1:
        if (MarkerSolid)
            g->FillOval(px - h, py - h, d, d);
        else
            g->DrawOval(px - h, py - h, d, d);
        break;
    case 2:
    case 3:
    case 4:
        // The star passes both tests and so is the diagonal cross and the upright plus on top of
        // each other.
        if (MarkerStyle != 3) {
            g->DrawLine(px - h, py - h, px + h, py + h);
            g->DrawLine(px - h, py + h, px + h, py - h);
        }
        if (MarkerStyle != 2) {
            g->DrawLine(px, py - h, px, py + h);
            g->DrawLine(px - h, py, px + h, py);
        }
        break;
    case 5:
        polygon(QPolygonF({{px - h, py - h}, {px - h, py + h}, {px + h, py + h}, {px + h, py - h}}));
        break;
    case 6:
        polygon(QPolygonF({{px, py + h}, {px + h, py}, {px, py - h}, {px - h, py}}));
        break;
    case 7:
        // The tip lies two thirds of the size above the point and the base one third below, which
        // puts the triangle's centre of gravity near the data point.
        polygon(QPolygonF({{px, py - t2}, {px + h, py + t1}, {px - h, py + t1}}));
        break;
    default:
        break;
    }
}

void Trace::DrawLine(ChartGraphics* g, double x1, double y1, double x2, double y2) const
{
    const double s = ScalingFactor();
    const double shift = tracePenShift(g);
    const double ax = x1 - shift, ay = y1 - shift, bx = x2 - shift, by = y2 - shift;
    if (LineStyle == 0) {
        g->DrawLine(ax, ay, bx, by);
        return;
    }
    if (LineStyle < 1 || LineStyle > 3)
        return;
    const double w = LineWidth;
    const double dx = bx - ax, dy = by - ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The length of one repeat, gaps included, grows with the line width so that the gaps stay
    // open: at width 1 and scale 1 it is 7 for dotted, 20 for dash-dot and 17 for dashed.
    const double period = LineStyle == 1 ? (w + 6) * s : LineStyle == 2 ? (2 * w + 18) * s : (w + 16) * s;
    if (!std::isfinite(len))
        return;
    // A period far below a pixel is a solid line to the eye.
    if (!(len > period) || !(period > 0) || len / period > 1e5) {
        // A segment no longer than one repeat is also drawn whole, so short segments stay visible.
        // The upper bound on len / period limits the number of pieces below.
        g->DrawLine(ax, ay, bx, by);
        return;
    }
    auto piece = [&](double u0, double u1) {
        // u0 and u1 are distances along the segment in pixels; dividing by len makes them
        // fractions of it. len is above zero here, as it exceeds a positive period.
        g->DrawLine(ax + u0 / len * dx, ay + u0 / len * dy, ax + u1 / len * dx, ay + u1 / len * dy);
    };
    // Rounding to the nearest count lets a partial repeat at the end still get its mark: a length
    // of 100 with period 17 gives 6 dashes, the last from 85 to 93.
    const qint64 periods = qint64(ChartMath::nearest(len / period));
    for (qint64 k = 0; k < periods; ++k) {
        const double o = k * period;
        if (LineStyle == 1) {
            piece(o, o + 2 * s);
        } else if (LineStyle == 3) {
            piece(o, o + 8 * s);
        } else {
            piece(o, o + 8 * s);
            // At width 1 and scale 1 the dash covers 0 to 8 and the dot 13 to 15, leaving gaps of
            // 5 on both sides of the dot within the repeat of 20.
            const double dot = o + 8 * s + (w + 4) * s;
            piece(dot, dot + 2 * s);
        }
    }
}

// Stems are solid whatever the line style, since they bypass the trace's DrawLine; the half-pen
// shift is therefore applied here.
void Trace::DrawStem(ChartGraphics* g, double px, double y1, double y2) const
{
    const double shift = tracePenShift(g);
    g->DrawLine(px - shift, y1 - shift, px - shift, y2 - shift);
}
