// ChartExport: the chart's data points as TAB-separated text: a header line (the X axis
// label, or "Time Stamp" when time stamps are asked for and the X axis is made of them),
// then one line per point with its X cell and the values of the visible traces. Lines end
// with LF; the last has none. Numbers are written without a locale ("." and no grouping).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct ChartExportTrace {
    QString name;
    bool visible = true;
    QList<double> x;
    QList<double> y;
};

struct ChartExportSettings {
    bool timeStamps = false;   // the flag of the command
    int xSource = 0;           // ChartXAxisDataSource: only 2 makes time stamps
    int timeReference = 0;     // 0 elapsed since runTime, 1 time of day
    double scaleRatio = 1.0;   // X values are seconds divided by it
    QDateTime runTime;         // invalid: elapsed X values are written as numbers
    int dateFormat = 0;        // the time-stamp date format preference
};

QString chartExportText(const QString& xLabel, const QList<ChartExportTrace>& traces, const ChartExportSettings& s);
// A number as the export writes it.
QString chartExportNumber(double value);
// Seconds since midnight as hh:mm:ss.fff, the milliseconds cut, not rounded.
QString chartTimeOfDayText(double seconds);
