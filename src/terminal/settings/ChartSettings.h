// ChartSettings: the chart view of a terminal window: its titles, X axis source, limits, time
// stamps, point count and the traces' properties.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QList>
#include <QString>
#include <memory>

class TraceProperySet;

struct ChartSettings {
    ChartSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit ChartSettings(SettingsBlank) {}

    // ChartXAxisDataSource: 0 point number, 1 data column, 2 time stamps. ChartTimeReference:
    // 0 elapsed time, 1 time of day.
    bool ChartShowLegend{};
    int ChartXAxisDataSource{};
    QString ChartTitle;
    QString ChartXAxisLabel;
    QString ChartYAxisLabel;
    bool ChartXAutoLimits{};
    bool ChartYAutoLimits{};
    double ChartXLimitMin{};
    double ChartXLimitMax{};
    double ChartYLimitMin{};
    double ChartYLimitMax{};
    int ChartXDataColumn{};              // counted from 1
    int ChartTimeReference{};
    double ChartXAxisScaleRatio{};       // seconds per unit of a time axis
    QString ChartTimeStampSeparator;
    bool ChartRestrictNoOfDatapoints{};
    int ChartNoOfDatapoints{};
    QList<std::shared_ptr<TraceProperySet>> TraceProperties;  // key "ChartTraceProperties"

    // The X column to use: a stored number below 1 counts as the first column.
    int effectiveXDataColumn() const { return ChartXDataColumn < 1 ? 1 : ChartXDataColumn; }
};
