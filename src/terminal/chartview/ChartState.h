// ChartState: the chart view's run state: the point count and the zoom state. The parse and
// the traces' colours are ChartView's; how the chart is drawn (columns, axes, titles, traces)
// is in TerminalSettings. The window's TerminalChart holds it.
//
// GraphLimits and ZoomLimits: X min, X max, Y min, Y max.
#pragma once

#include <QList>
#include <QString>

struct ChartState {
    // Zoom levels double per zoom-in step; they stop here so they never overflow.
    static constexpr int MaxGraphZoomLevel = 1 << 20;

    quint64 DataPointCount = 0;
    int GraphZoomLevelX = 1;
    int GraphZoomLevelY = 1;
    QList<double> GraphLimits = QList<double>(4, 0.0);
    QList<double> ZoomLimits = QList<double>(4, 0.0);

    // One zoom-in step (doubling) and one zoom-out step (halving, not below 1).
    static int zoomedIn(int level) { return level >= MaxGraphZoomLevel ? MaxGraphZoomLevel : (level < 1 ? 2 : level * 2); }
    static int zoomedOut(int level) { return level / 2 < 1 ? 1 : level / 2; }
};
