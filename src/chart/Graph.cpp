/*
 * Keeps a graph's contents and geometry: it creates and owns traces, legend and text labels,
 * stores the limits, and converts between data values and drawing pixels. New traces pass through
 * colourAndAppend, which gives them a colour and takes ownership, after which the limits may be
 * refitted. Hit tests and conversions share the position, size and margins, and the margins come
 * from the latest Draw, so their answers match what was last painted. Changing limits through
 * SetLimits, or a scale type, also renews the ticks or the fit.
 */
#include "chart/Graph.h"

#include "chart/ChartMath.h"
#include "chart/Figure.h"
#include "chart/Legend.h"
#include "chart/TextLabel.h"
#include "chart/Trace.h"


namespace {

const QRgb kGraphColourCycle[] = {0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC, 0xFF00FF,
                                  0xDDDD00, 0x942192, 0xFFB600, 0xAA7942};

QList<double> graphIndexList(qsizetype n)
{
    QList<double> list(n);
    for (qsizetype i = 0; i < n; ++i)
        list[i] = double(i);
    return list;
}

}  // namespace

Graph::Graph(Figure* figure) : mFigure(figure)
{
    Initialize();
}

Graph::~Graph()
{
    Cleanup();
    qDeleteAll(mTextLabels);
}

// Leaves a null legend and an empty list because Initialize runs it on a living graph. Text labels
// are left out, so they survive Initialize and the destructor deletes them itself.
void Graph::Cleanup()
{
    delete mLegend;
    mLegend = nullptr;
    qDeleteAll(mTraces);
    mTraces.clear();
}

// Scale types, MinorGrid, tick label formats and geometry are not touched here and keep their
// values.
void Graph::Initialize()
{
    Cleanup();
    mColors.clear();
    for (QRgb c : kGraphColourCycle)
        mColors.append(QColor::fromRgb(c));
    AxisLabelSize = 14;
    Box = true;
    BoxColor = QColor::fromRgb(0xFFFFFF);
    BoxFrame = true;
    BoxFrameColor = QColor::fromRgb(0x000000);
    BoxSelected = false;
    GraphSelected = false;
    Grid = true;
    GridColor = QColor::fromRgb(0xC0C0C0);
    MinorGridColor = QColor::fromRgb(0xDFDFDF);
    TextFont = QStringLiteral("Arial");
    TickLabelSize = 12;
    Title.clear();
    TitleSize = 18;
    XLabel.clear();
    YLabel.clear();
    TextColor = QColor::fromRgb(0x000000);
    SelectColor = QColor::fromRgb(0x9FCFFF);
    mLegend = new ::Legend(this);
    AutoFit();
}

QList<double> Graph::Limits() const
{
    return {mMinX, mMaxX, mMinY, mMaxY};
}

void Graph::Limits(const QList<double>& values)
{
    if (values.size() != 4)
        return;
    mMinX = values[0];
    mMaxX = values[1];
    mMinY = values[2];
    mMaxY = values[3];
    AutoTick();
}

void Graph::SetLimits(double minX, double maxX, double minY, double maxY)
{
    mMinX = minX;
    mMaxX = maxX;
    mMinY = minY;
    mMaxY = maxY;
    AutoTick();
}

void Graph::XScaleType(int v)
{
    // Any other value falls back to linear, so 7 stores 0.
    mXScaleType = v >= 0 && v <= 1 ? v : 0;
    AutoFitX();
}

void Graph::YScaleType(int v)
{
    mYScaleType = v >= 0 && v <= 1 ? v : 0;
    AutoFitY();
}

// With both edges included, neighbours share a border: a graph at left 0 with width 100 and one at
// left 100 both contain x = 100. The mouse walks meet the earlier one in the list first.
bool Graph::Contains(int x, int y) const
{
    return mLeft <= x && x <= mLeft + mWidth && mTop <= y && y <= mTop + mHeight;
}

bool Graph::BoxContains(int x, int y) const
{
    return mLeft + mMarginLeft <= x && x <= mLeft + mWidth - mMarginRight && mTop + mMarginTop <= y
           && y <= mTop + mHeight - mMarginBottom;
}

Graph::AxisMap Graph::xMap() const
{
    // The 1 taken off makes w the distance from the first to the last pixel column. With left 0,
    // width 141 and margins of 20, w is 100; limits 0 to 10 give factor 10, and value 5 lands on
    // 20 + 50 = 70.
    const double w = double(mWidth - mMarginLeft - mMarginRight - 1);
    const double x0 = double(mLeft + mMarginLeft);
    if (XScaleType() == 1)
        return {true, x0, w / (ChartMath::Log10(mMaxX) - ChartMath::Log10(mMinX)), ChartMath::Log10(mMinX)};
    return {false, x0, w / (mMaxX - mMinX), mMinX};
}

Graph::AxisMap Graph::yMap() const
{
    const int hInt = mHeight - mMarginTop - mMarginBottom - 1;
    const double h = double(hInt);
    // Pixels grow downwards, so the origin is the bottom row and the factor is negative. With top
    // 0, height 141, margins of 20 and limits 0 to 10, value 3 lands on 120 - 30 = 90.
    const double y0 = double(mTop + mMarginTop + hInt);
    if (YScaleType() == 1)
        return {true, y0, -h / (ChartMath::Log10(mMaxY) - ChartMath::Log10(mMinY)), ChartMath::Log10(mMinY)};
    return {false, y0, -h / (mMaxY - mMinY), mMinY};
}

// Inverse of xMap, and its geometry must stay in step with it. In the linear example there, pixel
// 70 gives (50 + 0) / 10 = 5. On a logarithmic axis from 1 to 100 with w = 100, k is 50, and a
// point 50 pixels in gives 10 to the power 1.
double Graph::Pixel2ValueX(double p) const
{
    const double w = double(mWidth - mMarginLeft - mMarginRight - 1);
    const double x0 = double(mLeft + mMarginLeft);
    if (XScaleType() == 1) {
        const double k = w / (ChartMath::Log10(mMaxX) - ChartMath::Log10(mMinX));
        return std::pow(10.0, ((p - x0) + k * ChartMath::Log10(mMinX)) / k);
    }
    const double k = w / (mMaxX - mMinX);
    return ((p - x0) + k * mMinX) / k;
}

double Graph::Pixel2ValueY(double p) const
{
    const int hInt = mHeight - mMarginTop - mMarginBottom - 1;
    const double h = double(hInt);
    const double y0 = double(mTop + mMarginTop + hInt);
    if (YScaleType() == 1) {
        const double k = -h / (ChartMath::Log10(mMaxY) - ChartMath::Log10(mMinY));
        return std::pow(10.0, ((p - y0) + k * ChartMath::Log10(mMinY)) / k);
    }
    const double k = -h / (mMaxY - mMinY);
    return ((p - y0) + k * mMinY) / k;
}

float Graph::ScalingFactor() const
{
    return mFigure ? mFigure->ScalingFactor : 1.0f;
}

bool Graph::ShowLegend() const
{
    return mLegend && mLegend->Visible;
}

void Graph::ShowLegend(bool on)
{
    if (!mLegend)
        mLegend = new ::Legend(this);
    mLegend->Visible = on;
}

::Trace* Graph::colourAndAppend(::Trace* t)
{
    // Alpha is masked off, so black of any opacity counts as having no colour.
    if ((t->LineColor.rgb() & 0xFFFFFFu) == 0) {
        // The owner can empty the cycle through TraceColors, and the modulo below would then
        // divide by zero. The trace is not in the list yet, so it is deleted here and the caller
        // gets null.
        if (mColors.isEmpty()) {
            delete t;
            return nullptr;
        }
        // The index is taken before appending: with nine colours the tenth trace gets index 9 mod
        // 9 = 0, the first colour again.
        t->LineColor = mColors.at(mTraces.size() % mColors.size());
    }
    mTraces.append(t);
    return t;
}

::Trace* Graph::Plot(const QList<double>& x, const QList<double>& y, const QString& format, bool autofit)
{
    if (x.size() != y.size())
        return nullptr;
    ::Trace* t = colourAndAppend(new ::Trace(this, x, y, format));
    if (t && autofit)
        AutoFit();
    return t;
}

::Trace* Graph::Plot(const QList<double>& y, bool autofit)
{
    return Plot(graphIndexList(y.size()), y, QString(), autofit);
}

::Trace* Graph::StemPlot(const QList<double>& x, const QList<double>& y)
{
    if (x.size() != y.size())
        return nullptr;
    auto* created = new ::Trace(this, x, y, QStringLiteral("o n"));
    created->Stem = true;
    created->MarkerSolid = true;
    ::Trace* t = colourAndAppend(created);
    if (!t)
        return nullptr;
    AutoFit();
    // Widens the fitted Y limits to take in zero: 3 to 8 becomes 0 to 8, and -8 to -3 becomes -8
    // to 0. The ticks were placed for the narrower limits, so they are placed again.
    if (mMaxY < 0 || mMinY > 0) {
        if (mMaxY < 0)
            mMaxY = 0;
        if (mMinY > 0)
            mMinY = 0;
        AutoTickY();
    }
    return t;
}

::Trace* Graph::StemPlot(const QList<double>& y)
{
    return StemPlot(graphIndexList(y.size()), y);
}

qsizetype Graph::IndexOfTrace(const ::Trace* trace) const
{
    for (qsizetype i = 0; i < mTraces.size(); ++i)
        if (mTraces.at(i) == trace)
            return i;
    return -1;
}

::TextLabel* Graph::AddTextLabel(const QString& text, double x, double y)
{
    auto* label = new ::TextLabel(this, text, x, y);
    // The graph owns the label from here until its destructor; the returned pointer is only for
    // setting it up.
    mTextLabels.append(label);
    return label;
}
