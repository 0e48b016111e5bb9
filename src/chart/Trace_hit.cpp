// Whether a pixel position lies on a trace: on a marker (a square of the tolerance or half
// the marker size about each point), on a segment between consecutive distinct pixel
// points, or on a stem. Hidden traces and parts outside the plot box count too.
#include "chart/Trace.h"

#include "chart/ChartMath.h"
#include "chart/Graph.h"

#include <cmath>
#include <limits>
#include <vector>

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
        bool joined;  // a segment runs from the entry before
    };
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    std::vector<HitPoint> points;
    points.reserve(size_t(n));
    bool broken = true;
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 qx = ChartMath::truncToInt64(mGraph->Value2PixelX(x.at(i)));
        const qint64 qy = ChartMath::truncToInt64(mGraph->Value2PixelY(y.at(i)));
        if (qx == none || qy == none) {
            broken = true;
            continue;
        }
        if (!broken && points.back().qx == double(qx) && points.back().qy == double(qy))
            continue;
        points.push_back({double(qx), double(qy), i, !broken});
        broken = false;
    }
    index = -1;
    for (const HitPoint& p : points) {
        if (MarkerContains(px, py, p.qx, p.qy)) {
            index = p.i;
            return true;
        }
    }
    if (LineStyle != 4 && x.size() >= 2) {
        for (size_t k = 1; k < points.size(); ++k)
            if (points[k].joined && LineContains(px, py, points[k - 1].qx, points[k - 1].qy, points[k].qx, points[k].qy))
                return true;
    }
    if (Stem) {
        const qint64 base = ChartMath::truncToInt64(mGraph->Value2PixelY(0));
        if (base != none)
            for (const HitPoint& p : points)
                if (LineContains(px, py, p.qx, double(base), p.qx, p.qy))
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
