// Whether a pixel position lies on a trace: on a marker (a square of the tolerance or half
// the marker size about each point), on a segment between consecutive distinct pixel
// points, or on a stem. Hidden traces and parts outside the plot box count too.
#include "chart/Trace.h"

#include "chart/ChartMath.h"
#include "chart/Graph.h"

#include <cmath>
#include <limits>

bool Trace::Contains(double px, double py, qsizetype& index) const
{
    const qsizetype n = std::min(x.size(), y.size());
    if (x.isEmpty() || !mGraph)
        return false;
    // A point without a pixel (a value that is not finite, or not above 0 on a logarithmic
    // axis) is left out and breaks the line, as in the drawing: placed at the far corner of
    // the 64-bit range it would make every segment to it pass through every position.
    struct HitPoint {
        double qx;
        double qy;
        qsizetype i;
        bool joined;  // a segment runs from the point before
    };
    const Graph::AxisMap mapX = mGraph->xMap();
    const Graph::AxisMap mapY = mGraph->yMap();
    const double* xs = x.constData();
    const double* ys = y.constData();
    // Walks the pixel points, a point on the pixel of the one before left out, until visit
    // answers true; nothing is stored, so a dense trace costs no memory.
    auto walk = [&](auto visit) {
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        HitPoint last{0, 0, -1, false};
        bool broken = true;
        for (qsizetype i = 0; i < n; ++i) {
            const qint64 qx = ChartMath::truncToInt64(mapX(xs[i]));
            const qint64 qy = ChartMath::truncToInt64(mapY(ys[i]));
            if (qx == none || qy == none) {
                broken = true;
                continue;
            }
            if (!broken && last.qx == double(qx) && last.qy == double(qy))
                continue;
            const HitPoint here{double(qx), double(qy), i, !broken};
            if (visit(last, here))
                return true;
            last = here;
            broken = false;
        }
        return false;
    };
    index = -1;
    if (walk([&](const HitPoint&, const HitPoint& p) {
            if (!MarkerContains(px, py, p.qx, p.qy))
                return false;
            index = p.i;
            return true;
        }))
        return true;
    if (LineStyle != 4 && x.size() >= 2
        && walk([&](const HitPoint& a, const HitPoint& b) { return b.joined && LineContains(px, py, a.qx, a.qy, b.qx, b.qy); }))
        return true;
    if (Stem) {
        const qint64 base = ChartMath::truncToInt64(mapY(0));
        if (base != std::numeric_limits<qint64>::min()
            && walk([&](const HitPoint&, const HitPoint& p) { return LineContains(px, py, p.qx, double(base), p.qx, p.qy); }))
            return true;
    }
    return false;
}

bool Trace::MarkerContains(double px, double py, double mx, double my) const
{
    const double t = ContainsThreshold * double(ScalingFactor());
    const double r = MarkerStyle == 8 ? t : std::max(t, double(MarkerSize / 2));
    return std::abs(mx - px) <= r && std::abs(my - py) <= r;
}

bool Trace::LineContains(double px, double py, double x1, double y1, double x2, double y2) const
{
    const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    const double d = std::abs((x2 - x1) * (y1 - py) - (x1 - px) * (y2 - y1)) / len;
    const double t = ContainsThreshold * double(ScalingFactor());
    if (d >= t)
        return false;
    if (std::hypot(px - x1, py - y1) > t + len)
        return false;
    return std::hypot(px - x2, py - y2) <= t + len;
}
