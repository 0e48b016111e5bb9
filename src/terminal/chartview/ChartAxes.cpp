/*
 * Computes axis ticks, zoom windows, scroll bar positions and colours in free functions that keep
 * no state. chartZoomStep() derives a new window and writes the matching positions and page sizes
 * to the bars, while chartScrollX() and chartScrollY() go the other way, from a bar position to a
 * window. Both directions map 0..100 onto the extent minus the window, so a change to one needs
 * the same change in the other.
 */
#include "terminal/chartview/ChartAxes.h"

#include <algorithm>
#include <cmath>

ChartXTicks chartXTicks(double lo, double hi)
{
    ChartXTicks out;
    double span = hi - lo;
    // The negated test also catches NaN; such a range counts as 10 wide.
    if (!(span > 1e-9))
        span = 10;
    // p is the power of ten at or below a nineteenth of the span. For 0..30 that is 1: a step of 1
    // gives 30 intervals and 2 gives 15, so the step becomes 2.
    const double p = std::pow(10.0, std::floor(std::log(span / 19) / std::log(10.0)));
    double step = 10 * p;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (m * p) <= 19) {
            step = m * p;
            break;
        }
    }
    out.first = std::floor(lo / step) * step;
    out.last = std::ceil(hi / step) * step;
    double width = out.last - out.first;
    if (!(width > 1e-9))
        width = 10;
    if (!(step > 1e-9))
        step = width / 10;
    // All values on one tick: the ticks run ten units from it, and so do the limits.
    if (!(out.last > out.first))
        out.last = out.first + width;
    // Limits that are not finite, or more than 1000 intervals, leave the tick list empty, which
    // also bounds the loop below.
    if (!std::isfinite(out.first) || !std::isfinite(width) || !std::isfinite(step) || width / step > 1000)
        return out;
    for (int i = 0; i <= width / step; ++i)
        out.ticks.append(out.first + i * step);
    return out;
}

void chartZoomStep(int kind, QList<double>& zoom, const QList<double>& full, ChartBar& x, ChartBar& y)
{
    double xmin = zoom.value(0), xmax = zoom.value(1), ymin = zoom.value(2), ymax = zoom.value(3);
    double w = xmax - xmin, h = ymax - ymin;
    const double cx = xmin + w * x.value / std::max(1, x.maximum - x.minimum);
    const double cy = ymin + h * y.value / std::max(1, y.maximum - y.minimum);
    switch (kind) {
    case 0:
        // Half the width is added on each side, then cut at the extent: 25..75 within 0..100
        // becomes 0..100.
        xmin = std::max(full.value(0), xmin - w / 2);
        xmax = std::min(full.value(1), xmax + w / 2);
        break;
    case 1:
        if (x.value == x.maximum) {
            xmin = xmax - w / 2;
        } else {
            // The point at the bar's fraction of the window keeps its relative place while both
            // sides halve: 0..100 with the bar at 50 becomes 25..75.
            xmin = cx - (cx - xmin) / 2;
            xmax = cx + (xmax - cx) / 2;
        }
        break;
    case 2:
        ymin = std::max(full.value(2), ymin - h / 2);
        ymax = std::min(full.value(3), ymax + h / 2);
        break;
    case 3:
        ymin = cy - (cy - ymin) / 2;
        ymax = cy + (ymax - cy) / 2;
        break;
    default:
        break;
    }
    w = xmax - xmin;
    h = ymax - ymin;
    const double fullW = full.value(1) - full.value(0);
    const double fullH = full.value(3) - full.value(2);
    // A window as wide as the extent or wider has no travel: it shows the newest X and the
    // middle of Y.
    auto position = [](double v, const ChartBar& bar, int fallback) {
        if (!std::isfinite(v))
            return std::clamp(fallback, bar.minimum, bar.maximum);
        // The clamp works on the double, before the cast, since converting a double outside the
        // range of int is undefined.
        return int(std::clamp(std::trunc(v), double(bar.minimum), double(bar.maximum)));
    };
    if (x.value != x.maximum)
        x.value = fullW - w > 0 ? position((xmin - full.value(0)) / ((fullW - w) / 100), x, x.maximum) : x.maximum;
    y.value = fullH - h > 0 ? position(100 - (ymin - full.value(2)) / ((fullH - h) / 100), y, 50)
                            : std::clamp(50, y.minimum, y.maximum);
    auto page = [](double fullSize, double size) {
        // A window a quarter of the extent pages by 33, from 100 / (4 - 1); half the extent or
        // more gives 100.
        const double v = 100 / std::max(1.0, fullSize / size - 1);
        return std::isfinite(v) && v >= 1 ? int(std::min(100.0, std::trunc(v))) : 100;
    };
    x.pageStep = page(fullW, w);
    y.pageStep = page(fullH, h);
    zoom = {xmin, xmax, ymin, ymax};
}

void chartScrollX(QList<double>& zoom, const QList<double>& full, int value)
{
    const double w = zoom.value(1) - zoom.value(0);
    // zoom must already hold its limits, as operator[] does not extend a list. Position 50 with a
    // window of 20 in 0..100 gives 40..60.
    zoom[0] = full.value(0) + (full.value(1) - full.value(0) - w) / 100 * value;
    zoom[1] = zoom[0] + w;
}

void chartScrollY(QList<double>& zoom, const QList<double>& full, int value)
{
    const double h = zoom.value(3) - zoom.value(2);
    // The bar counts from the top: with a height of 20 in 0..100, position 0 gives 80..100.
    zoom[2] = full.value(2) + (full.value(3) - full.value(2) - h) / 100 * (100 - value);
    zoom[3] = zoom[2] + h;
}

QColor chartSchemeColour(ChartElement element, bool dark)
{
    static const struct {
        ChartElement element;
        QRgb dark;
        QRgb light;
    } scheme[] = {
        {ChartElement::FigureBack, 0x252525, 0xC0C0C0}, {ChartElement::FigureFrame, 0x353535, 0xAAAAAA},
        {ChartElement::Box, 0x1C1C1C, 0xFFFFFF},        {ChartElement::BoxFrame, 0xFFFFFF, 0x000000},
        {ChartElement::Grid, 0x808080, 0xC0C0C0},       {ChartElement::MinorGrid, 0xC0C0C0, 0x808080},
        {ChartElement::Text, 0xFFFFFF, 0x000000},       {ChartElement::LegendBox, 0x1C1C1C, 0xFFFFFF},
        {ChartElement::LegendFrame, 0xFFFFFF, 0x000000}, {ChartElement::LegendText, 0xFFFFFF, 0x000000},
        {ChartElement::Label, 0xFFFFFF, 0x000000},
    };
    for (const auto& row : scheme)
        if (row.element == element)
            return QColor::fromRgb(dark ? row.dark : row.light);
    return QColor::fromRgb(0);
}

QColor chartDarkTraceColour(const QColor& c)
{
    const int avg = (c.red() + c.green() + c.blue()) / 3;
    // Black gets 72 on each component and white gets 0.
    const int k = int((255 - avg) / 3.5);
    return QColor(std::min(c.red() + k, 255), std::min(c.green() + k, 255), std::min(c.blue() + k, 255));
}

QColor chartLightened50(const QColor& c)
{
    return QColor(std::min(c.red() + 50, 255), std::min(c.green() + 50, 255), std::min(c.blue() + 50, 255));
}
