// Graph: one axes box of a figure. It owns its traces, its text labels and its legend,
// keeps two axes with limits and a linear (0) or logarithmic (1) scale, fits the limits to
// the visible data and places ticks (AutoFit, AutoTick), converts data values to drawing
// pixels and back, and draws itself into a ChartGraphics (Draw, which also computes the
// margins and the plot box the conversions use until the next draw).
//
// Setters of single limits only store; SetLimits and the Limits setter also place the
// ticks. Nothing here repaints: the owner calls Figure::Redraw. Values that are not finite
// never become limits or ticks. A graph without a figure (tests) draws at scale 1 and
// sends no rescaling notice.
//
//   Graph* g = figure->Graph(0);
//   Trace* t = g->Plot(xs, ys, QString(), false);
//   g->AutoFit();
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <cmath>
#include <initializer_list>

class ChartGraphics;
class Figure;
class Legend;
class TextLabel;
class Trace;

class Graph {
public:
    explicit Graph(Figure* figure);
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // ---- public fields ----
    QList<QString> XTickLabel;
    bool Grid = true;
    bool Box = true;
    QColor BoxColor;
    bool BoxFrame = true;
    QColor BoxFrameColor;
    QColor GridColor;
    int TickLabelSize = 12;
    int TitleSize = 18;
    int AxisLabelSize = 14;
    QString TextFont;
    QString XLabel;
    QString YLabel;
    QString Title;
    bool BoxSelected = false;
    bool GraphSelected = false;
    QList<int> BoxDimensions = QList<int>(4, 0);  // plot box left, top, width, height
    QList<QString> YTickLabel;
    QColor TextColor;
    QList<double> XMinorTick;
    QList<double> YMinorTick;
    bool MinorGrid = false;
    QColor MinorGridColor;
    QColor SelectColor;
    QString XTickLabelFormat;
    QString YTickLabelFormat;

    // ---- limits, geometry, scales ----
    double MinX() const { return mMinX; }
    void MinX(double v) { mMinX = v; }
    double MaxX() const { return mMaxX; }
    void MaxX(double v) { mMaxX = v; }
    double MinY() const { return mMinY; }
    void MinY(double v) { mMinY = v; }
    double MaxY() const { return mMaxY; }
    void MaxY(double v) { mMaxY = v; }
    // [MinX, MaxX, MinY, MaxY]; setting a list of other than four values does nothing.
    QList<double> Limits() const;
    void Limits(const QList<double>& values);
    void SetLimits(double minX, double maxX, double minY, double maxY);

    int Left() const { return mLeft; }
    void Left(int v) { mLeft = v; }
    int Top() const { return mTop; }
    void Top(int v) { mTop = v; }
    int Width() const { return mWidth; }
    void Width(int v) { mWidth = v; }
    int Height() const { return mHeight; }
    void Height(int v) { mHeight = v; }
    int MarginLeft() const { return mMarginLeft; }
    void MarginLeft(int v) { mMarginLeft = v; }
    int MarginTop() const { return mMarginTop; }
    void MarginTop(int v) { mMarginTop = v; }
    int MarginRight() const { return mMarginRight; }
    void MarginRight(int v) { mMarginRight = v; }
    int MarginBottom() const { return mMarginBottom; }
    void MarginBottom(int v) { mMarginBottom = v; }

    // Scale types: 0 linear, 1 logarithmic; other values store 0. Setting refits the axis.
    int XScaleType() const { return mXScaleType; }
    void XScaleType(int v);
    int YScaleType() const { return mYScaleType; }
    void YScaleType(int v);

    // Both edges included.
    bool Contains(int x, int y) const;
    bool BoxContains(int x, int y) const;
    // Results are not rounded and may be non-finite for degenerate limits.
    double Value2PixelX(double v) const { return xMap()(v); }
    double Value2PixelY(double v) const { return yMap()(v); }
    double Pixel2ValueX(double p) const;
    double Pixel2ValueY(double p) const;

    // One axis's conversion with its factors worked out once, for loops over many points;
    // the same arithmetic as Value2PixelX / Value2PixelY, in the same order.
    struct AxisMap {
        bool log;
        double origin;
        double factor;
        double ref;
        double operator()(double v) const
        {
            return origin + factor * ((log ? std::log(v) / std::log(10.0) : v) - ref);
        }
    };
    AxisMap xMap() const;
    AxisMap yMap() const;

    // The figure's scale factor (1 without a figure).
    float ScalingFactor() const;
    Figure* figure() const { return mFigure; }

    // ---- legend ----
    ::Legend* Legend() const { return mLegend; }
    bool ShowLegend() const;
    void ShowLegend(bool on);

    // ---- traces, plots, text labels ----
    // x and y of equal length, else none. A trace whose format names no colour takes the
    // cycle colour at index TraceCount mod the cycle's size.
    ::Trace* Plot(const QList<double>& x, const QList<double>& y, const QString& format, bool autofit);
    ::Trace* Plot(const QList<double>& y, bool autofit);
    ::Trace* StemPlot(const QList<double>& x, const QList<double>& y);
    ::Trace* StemPlot(const QList<double>& y);
    ::Trace* Trace(qsizetype i) const { return mTraces.at(i); }
    qsizetype IndexOfTrace(const ::Trace* trace) const;
    qsizetype TraceCount() const { return mTraces.size(); }
    const QList<::Trace*>& Traces() const { return mTraces; }
    ::TextLabel* TextLabel(qsizetype i) const { return mTextLabels.at(i); }
    qsizetype TextLabelCount() const { return mTextLabels.size(); }
    const QList<::TextLabel*>& TextLabels() const { return mTextLabels; }
    ::TextLabel* AddTextLabel(const QString& text, double x, double y);
    // The colour cycle itself: later traces take their colours from it.
    QList<QColor>& TraceColors() { return mColors; }

    // ---- autoscaling and ticks ----
    void AutoFit();
    void AutoTick();
    void AutoFitX();
    void AutoFitY();
    void AutoTickX();
    void AutoTickY();
    const QList<double>& XTick() const { return mXTick; }
    void XTick(const QList<double>& ticks);
    // A braced list sets the ticks (without this, {} and {5} would pick the index getter).
    void XTick(std::initializer_list<double> ticks) { XTick(QList<double>(ticks)); }
    const QList<double>& YTick() const { return mYTick; }
    void YTick(const QList<double>& ticks);
    void YTick(std::initializer_list<double> ticks) { YTick(QList<double>(ticks)); }
    // The tick at index i; 0 for a negative i.
    double XTick(qsizetype i) const { return i < 0 ? 0.0 : mXTick.at(i); }
    double YTick(qsizetype i) const { return i < 0 ? 0.0 : mYTick.at(i); }

    // The label text of a tick value: the general form, or the format pattern when set.
    static QString tickLabelText(double value, const QString& format, double magnitude);

    // ---- drawing ----
    void Draw(ChartGraphics* g);

    // Back to the defaults: traces and legend dropped, colour cycle and appearance reset,
    // a new hidden legend, both axes refitted. Text labels stay.
    void Initialize();

private:
    void Cleanup();
    double SmallestXgt0() const;
    double SmallestYgt0() const;
    static bool IsDecadeBoundary(double x);
    void autoFitAxis(bool yAxis);
    void autoTickAxis(bool yAxis);
    void setTicks(bool yAxis, const QList<double>& ticks);
    ::Trace* colourAndAppend(::Trace* t);

    double mMinX = 0.0;
    double mMaxX = 0.0;
    double mMinY = 0.0;
    double mMaxY = 0.0;
    QList<QColor> mColors;
    int mLeft = 0;
    int mTop = 0;
    QList<::Trace*> mTraces;
    int mWidth = 0;
    int mHeight = 0;
    Figure* mFigure = nullptr;
    int mMarginLeft = 0;
    int mMarginTop = 0;
    int mMarginRight = 0;
    int mMarginBottom = 0;
    QList<double> mXTick;
    QList<double> mYTick;
    int mYScaleType = 0;
    ::Legend* mLegend = nullptr;
    int mXScaleType = 0;
    QList<::TextLabel*> mTextLabels;
};
