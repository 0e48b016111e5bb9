// ChartState: the terminal window's fields for the chart view: how a received line is
// split and where its X value comes from, the time base of a time axis, which lines
// count, axis limits, titles and legend, the trace properties and the zoom state.
// winTerm inherits it.
//
// ChartXAxisDataSource: 0 point number, 1 data column, 2 time stamps. ChartTimeReference:
// 0 elapsed time, 1 time of day. GraphLimits and ZoomLimits: X min, X max, Y min, Y max.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

class TraceProperySet;
struct ChartParseCache;

struct ChartState {
    // Zoom levels double per zoom-in step; they stop here so they never overflow.
    static constexpr int MaxGraphZoomLevel = 1 << 20;

    quint64 DataPointCount = 0;
    bool ChartShowLegend = true;
    int ChartXAxisDataSource = 0;
    int GraphZoomLevelX = 1;
    int GraphZoomLevelY = 1;
    QList<double> GraphLimits = QList<double>(4, 0.0);
    QList<double> ZoomLimits = QList<double>(4, 0.0);
    bool ChartXAutoLimits = true;
    bool ChartYAutoLimits = true;
    double ChartXLimitMin = 0.0;
    double ChartXLimitMax = 10.0;
    double ChartYLimitMin = 0.0;
    double ChartYLimitMax = 10.0;
    QList<std::shared_ptr<TraceProperySet>> TraceProperties;  // key "ChartTraceProperties"
    QString ChartTitle;
    QString ChartXAxisLabel;
    QString ChartYAxisLabel;
    double ChartXAxisScaleRatio = 1.0;   // seconds per unit of a time axis
    int ChartXDataColumn = 1;            // counted from 1
    int ChartTimeReference = 0;
    QString ChartTimeStampSeparator;     // set by the settings reset when the window opens
    int ChartNoOfDatapoints = 1;
    bool ChartRestrictNoOfDatapoints = false;
    // The chart view's own memory: each trace's colour before the dark appearance's
    // lightening, whether dropped lines were reported, the last parse.
    QList<QColor> ChartTraceBaseColors;
    bool ChartDropsLogged = false;
    std::shared_ptr<ChartParseCache> ChartParseMemo;  // the last parse, resumed while the buffer fills

    // The X column to use: a stored number below 1 counts as the first column.
    int effectiveXDataColumn() const { return ChartXDataColumn < 1 ? 1 : ChartXDataColumn; }
    // One zoom-in step (doubling) and one zoom-out step (halving, not below 1).
    static int zoomedIn(int level) { return level >= MaxGraphZoomLevel ? MaxGraphZoomLevel : (level < 1 ? 2 : level * 2); }
    static int zoomedOut(int level) { return level / 2 < 1 ? 1 : level / 2; }
};
