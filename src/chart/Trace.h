// Trace: one plotted data series of a graph: its own copy of the X and Y values and how it
// is drawn (colour, line style and width, marker, stems) and picked with the mouse. Graph::
// Plot and Graph::StemPlot make traces; a short format string of blank-separated tokens
// names a colour ("r", "blue"), a line style ("--", "dotted", "n"), a width ("2") and a
// marker ("o", "star"); everything else is set through the public fields afterwards.
//
// Line styles: 0 solid, 1 dotted, 2 dash-dot, 3 dashed, 4 none. Markers: 0 point, 1 circle,
// 2 cross, 3 plus, 4 star, 5 square, 6 diamond, 7 triangle, 8 none.
//
// Draw puts markers, stems and the segments between consecutive points into the graph's
// plot box, segments cut at the graph's limits. A point with a value that is not finite
// draws nothing and breaks the line. Dense traces (far more points than pixel columns)
// are reduced per pixel column to the points that shape the picture before stroking, so
// the cost follows the width of the box rather than the number of points.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

class ChartGraphics;
class Graph;
class QLineF;

class Trace {
public:
    // The format string's line style, marker, width and colour; the data are copied.
    Trace(Graph* graph, const QList<double>& x, const QList<double>& y, const QString& format);
    // An empty solid black trace without markers.
    explicit Trace(Graph* graph);

    QList<double> x;
    QList<double> y;
    QColor LineColor = QColor(0, 0, 0);
    int LineStyle = 0;
    int MarkerStyle = 0;
    int LineWidth = 0;
    int MarkerSize = 7;
    bool Selected = false;
    QString DisplayName;
    bool MarkerSolid = false;
    bool Stem = false;
    bool Visible = true;
    int ContainsThreshold = 3;
    bool SkipDecreasingXvalues = false;

    Graph* graph() const { return mGraph; }
    float ScalingFactor() const;

    void Draw(ChartGraphics* g) const;
    // One marker centred on (x, y), in g's current colour and pen.
    void DrawMarker(ChartGraphics* g, double x, double y) const;
    // One segment in the trace's line style; the dash pattern starts at (x1, y1).
    void DrawLine(ChartGraphics* g, double x1, double y1, double x2, double y2) const;
    void DrawStem(ChartGraphics* g, double x, double y1, double y2) const;
    // Where the segment from an outside point (x1, y1) meets the border of the limits, in
    // data units; false (xe, ye untouched) when it does not reach the box.
    bool FindEdgePoint(double x1, double y1, double x2, double y2, double& xe, double& ye) const;

    // Hit test in drawing pixels: index is the point whose marker was hit, -1 for a
    // segment or stem (or no hit); a trace without points leaves it untouched.
    bool Contains(double px, double py, qsizetype& index) const;
    bool MarkerContains(double px, double py, double mx, double my) const;
    bool LineContains(double px, double py, double x1, double y1, double x2, double y2) const;

    static int GetLineStyle(const QString& format);
    static int GetMarkerStyle(const QString& format);
    static int GetLineWidth(const QString& format);
    // 0 (black) when the format names no colour.
    static QColor GetColor(const QString& format);

private:
    void drawSegment(ChartGraphics* g, qsizetype from, qsizetype to, QList<QLineF>* batch) const;
    void drawExact(ChartGraphics* g) const;
    void drawDense(ChartGraphics* g, double boxWidth) const;
    bool insideLimits(double xv, double yv) const;

    Graph* mGraph = nullptr;
};
