// Automatic limits and ticks of a graph. Fits take the visible traces' finite values;
// linear axes widen to multiples of a round step, logarithmic ones to whole decades.
// Tick passes give 11 major and 40 minor ticks on a linear axis and the 1..9 x 10^k values
// inside the limits on a logarithmic one; they stop, with no ticks, on limits that are not
// finite or not in order.
#include "chart/Graph.h"

#include "chart/ChartMath.h"
#include "chart/Figure.h"
#include "chart/Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace {

// Returned by reference, so the fitting loops walk the trace's own list without copying it.
const QList<double>& graphAxisData(const Trace* t, bool yAxis)
{
    return yAxis ? t->y : t->x;
}

// A number laid out by a pattern of "#" (optional digit), "0" (required digit), "," (thousands
// grouping) and "." (decimal point) with literal text around it; "%" shows a percentage.
QString graphPatternNumber(double value, const QString& pattern)
{
    // Finds the first unbroken run of pattern characters; end is one past its last character.
    // "$#,##0.00 USD" gives start 1 and end 9, so the prefix is "$" and the suffix " USD".
    qsizetype start = -1;
    qsizetype end = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const bool numeric = c == u'#' || c == u'0' || c == u',' || c == u'.';
        if (numeric && start < 0)
            start = i;
        if (numeric && start >= 0)
            end = i + 1;
        if (!numeric && start >= 0)
            break;
    }
    if (start < 0)
        return pattern;
    const QString prefix = pattern.left(start);
    const QString number = pattern.mid(start, end - start);
    const QString suffix = pattern.mid(end);
    // Scaling comes before the digits are made, so rounding applies to the percentage: 0.256 under
    // "0.0%" reads "25.6%".
    if (prefix.contains(u'%') || suffix.contains(u'%'))
        value *= 100.0;

    const qsizetype point = number.indexOf(u'.');
    const QString intPart = point < 0 ? number : number.left(point);
    const QString fracPart = point < 0 ? QString() : number.mid(point + 1);
    // The text is made with the full number of decimals, then trailing zeros are cut back to the
    // required count. Under "0.0##" there are 3 decimals with 1 required, so 2.5 goes from "2.500"
    // to "2.5" and 2 from "2.000" to "2.0".
    const int required = int(fracPart.count(u'0'));
    const int decimals = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minIntDigits = int(intPart.count(u'0'));
    const bool grouping = intPart.contains(u',');

    QString digits = QString::number(std::abs(value), 'f', decimals);
    QString whole = digits;
    QString frac;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    while (frac.size() > required && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a required integer digit a lone zero is dropped, so "#.##" turns 0.5 into ".5". A
    // value that loses all its digits this way gets a single "0" back below.
    if (whole == u"0" && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend(u'0');
    // Commas go in from the right, so an insertion does not move the places still to come: 1234567
    // becomes "1234,567", then "1,234,567".
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    QString text = frac.isEmpty() ? whole : whole + u'.' + frac;
    if (text.isEmpty())
        text = QStringLiteral("0");
    // The sign follows the rounded text and not the value, so -0.001 under "0.00" reads "0.00"
    // without a minus.
    const bool zero = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (value < 0 && !zero)
        text.prepend(u'-');
    return prefix + text + suffix;
}

}  // namespace

// magnitude is the largest absolute value among the ticks being labelled and sets what counts as
// zero: with ticks up to 5, anything closer to zero than 5e-12 reads "0". The test applies only
// without a pattern; a pattern does its own rounding.
QString Graph::tickLabelText(double value, const QString& format, double magnitude)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (!format.isEmpty())
        return graphPatternNumber(value, format);
    // Residue of the tick arithmetic next to zero reads as zero.
    if (magnitude > 0.0 && std::abs(value) < magnitude * 1e-12)
        value = 0.0;
    // Adding 0.0 turns a negative zero into a positive one, which keeps "-0" out of the labels.
    return QString::number(value + 0.0, 'g', 10);
}

void Graph::AutoFit()
{
    AutoFitX();
    AutoFitY();
}

void Graph::AutoTick()
{
    AutoTickX();
    AutoTickY();
}

void Graph::AutoFitX() { autoFitAxis(false); }
void Graph::AutoFitY() { autoFitAxis(true); }
void Graph::AutoTickX() { autoTickAxis(false); }
void Graph::AutoTickY() { autoTickAxis(true); }

// The search starts at the current maximum, so the upper limit must be set first. With no positive
// value below it the maximum itself comes back, possibly zero or negative, which is why callers
// test the result. NaN fails both comparisons and is passed over.
double Graph::SmallestXgt0() const
{
    double r = mMaxX;
    for (const ::Trace* t : mTraces)
        for (double v : t->x)
            if (r > v && v > 0)
                r = v;
    return r;
}

double Graph::SmallestYgt0() const
{
    double r = mMaxY;
    for (const ::Trace* t : mTraces)
        for (double v : t->y)
            if (r > v && v > 0)
                r = v;
    return r;
}

// The tolerance on the logarithm accepts powers of ten that carry rounding errors: 1000.001 still
// counts as a decade, 1000.01 does not.
bool Graph::IsDecadeBoundary(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return false;
    const double l = ChartMath::Log10(x);
    return std::abs(l - std::round(l)) < 1e-6;
}

// lo and hi are references to the graph's own limits, so each assignment takes effect at once; the
// logarithmic branch relies on this when SmallestXgt0 or SmallestYgt0 reads the maximum just
// found. Ticks are rebuilt after the limits are final and before the figure is told.
void Graph::autoFitAxis(bool yAxis)
{
    const bool log = (yAxis ? YScaleType() : XScaleType()) == 1;
    double& lo = yAxis ? mMinY : mMinX;
    double& hi = yAxis ? mMaxY : mMaxX;

    const ::Trace* first = nullptr;
    for (const ::Trace* t : mTraces) {
        if (t->Visible) {
            first = t;
            break;
        }
    }
    if (!first) {
        lo = log ? 1.0 : -1.0;
        hi = log ? 10.0 : 1.0;
        autoTickAxis(yAxis);
        return;
    }

    // Seed with the first trace's first finite value (0 for a trace with none).
    lo = hi = 0.0;
    for (double v : graphAxisData(first, yAxis)) {
        if (std::isfinite(v)) {
            lo = hi = v;
            break;
        }
    }
    for (const ::Trace* t : mTraces) {
        if (!t->Visible)
            continue;
        for (double v : graphAxisData(t, yAxis)) {
            if (!std::isfinite(v))
                continue;
            if (lo > v)
                lo = v;
            if (v > hi)
                hi = v;
        }
    }

    if (!log) {
        // Equal limits are spread by 1 each way, because a range of zero has no logarithm to
        // derive a step from.
        if (lo == hi) {
            lo -= 1.0;
            hi += 1.0;
        }
        // The step p is a tenth of the power of ten nearest to the range on a logarithmic scale.
        // Data from 3 to 47 have d = 44, e = 2 and p = 10, giving limits 0 and 50.
        const double d = hi - lo;
        const double e = std::round(std::log(d) / std::log(10.0));
        const double p = std::pow(10.0, e - 1.0);
        const double newLo = p * std::floor(lo / p);
        const double newHi = p * std::ceil(hi / p);
        // A range beyond what a double holds keeps the data's own limits.
        if (std::isfinite(newLo) && std::isfinite(newHi) && newLo < newHi) {
            lo = newLo;
            hi = newHi;
        }
    } else {
        // The lower limit comes from the smallest positive value, since zero and negative values
        // have no place on a logarithmic axis. With no positive data, s becomes 1 and hi 10. A
        // single value 5 gives s = 5 and hi = 50, which widen to 1 and 100.
        double s = yAxis ? SmallestYgt0() : SmallestXgt0();
        if (s <= 0)
            s = 1.0;
        if (s >= hi)
            hi = 10.0 * s;
        const double newLo = std::pow(10.0, std::floor(ChartMath::Log10(s)));
        const double newHi = std::pow(10.0, std::ceil(ChartMath::Log10(hi)));
        // For the tiniest doubles the power of ten underflows to 0, which a logarithmic axis
        // cannot use, so s itself stays the limit; an overflow at the top becomes the largest
        // double.
        lo = newLo > 0 ? newLo : s;
        hi = std::isfinite(newHi) ? newHi : std::numeric_limits<double>::max();
    }
    autoTickAxis(yAxis);
    if (mFigure)
        mFigure->AutoScaleOccured(this, yAxis ? 1 : 0);
}

void Graph::autoTickAxis(bool yAxis)
{
    const bool log = (yAxis ? YScaleType() : XScaleType()) == 1;
    double& lo = yAxis ? mMinY : mMinX;
    double& hi = yAxis ? mMaxY : mMaxX;
    (yAxis ? mYTick : mXTick).clear();

    if (log) {
        // This writes to the graph's limit itself: a logarithmic axis cannot keep a lower limit of
        // zero or less.
        if (lo <= 0)
            lo = yAxis ? SmallestYgt0() : SmallestXgt0();
        if (!(lo > 0) || !(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi))
            return;
        const int first = int(std::floor(ChartMath::Log10(lo)));
        const int last = int(std::ceil(ChartMath::Log10(hi)));
        QList<double> ticks;
        // The loop ends one decade below last, so a top limit that is itself a power of ten is
        // added afterwards. Limits 1 and 1000 give 27 ticks from three decades plus 1000; limits
        // 20 and 300 give 20 to 90 and 100 to 300, 11 ticks.
        for (int i = first; i <= last - 1; ++i) {
            for (int j = 1; j <= 9; ++j) {
                const double f = j * std::pow(10.0, i);
                if (lo <= f && f <= hi)
                    ticks.append(f);
            }
        }
        if (IsDecadeBoundary(hi))
            ticks.append(hi);
        setTicks(yAxis, ticks);
        return;
    }

    // The difference is tested as well as the order, because two finite limits such as -1e308 and
    // 1e308 can have a range that overflows.
    const double range = hi - lo;
    if (!(lo < hi) || !std::isfinite(range))
        return;
    QList<double> ticks(11);
    for (int i = 0; i <= 10; ++i)
        ticks[i] = lo + (i * range) / 10;
    setTicks(yAxis, ticks);
    QList<double> minor;
    minor.reserve(40);
    // Every fifth of the 51 positions falls on a major tick and is left out, which leaves 40.
    for (int j = 0; j <= 50; ++j)
        if (j % 5 != 0)
            minor.append(lo + (j * range) / 50);
    (yAxis ? YMinorTick : XMinorTick) = minor;
}

void Graph::XTick(const QList<double>& ticks) { setTicks(false, ticks); }
void Graph::YTick(const QList<double>& ticks) { setTicks(true, ticks); }

// Automatic and caller-supplied ticks both come through here, so positions and labels are replaced
// together and keep equal lengths. A logarithmic axis with 12 or more ticks labels just its
// decades and gives the others empty text: 1 to 10 has 10 ticks, all labelled, while 1 to 100 has
// 19, of which 1, 10 and 100 are labelled.
void Graph::setTicks(bool yAxis, const QList<double>& ticks)
{
    (yAxis ? mYTick : mXTick) = ticks;
    QList<QString>& labels = yAxis ? YTickLabel : XTickLabel;
    const QString& format = yAxis ? YTickLabelFormat : XTickLabelFormat;
    labels.clear();
    double magnitude = 0.0;
    // An infinite tick must not count, or the zero test would turn the finite labels into "0".
    for (double v : ticks)
        if (std::isfinite(v))
            magnitude = std::max(magnitude, std::abs(v));
    const bool decadesOnly = (yAxis ? YScaleType() : XScaleType()) == 1 && ticks.size() >= 12;
    for (double v : ticks)
        labels.append(decadesOnly && !IsDecadeBoundary(v) ? QString() : tickLabelText(v, format, magnitude));
}
