// The chart's data as TAB-separated text for the clipboard or a file, and the settings
// words of the X-axis source.
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "prefs/AppPrefs.h"
#include "terminal/chartview/ChartExport.h"
#include "terminal/settings/SettingConverters.h"

#include <QClipboard>
#include <QGuiApplication>

// Collects the first graph's traces and the settings that shape them, and leaves the building of
// the text to chartExportText. Without a figure or a graph the text is empty. The two converters
// below use one shared SettingConverters entry, so both directions rest on the same definition.
QString winTerm::GetChartData(bool withTimeStamps)
{
    Figure* fig = figData();
    const Graph* graph = fig && fig->GraphCount() >= 1 ? fig->Graph(qsizetype(0)) : nullptr;
    if (!graph)
        return QString();
    QList<ChartExportTrace> traces;
    // Hidden traces are passed on too, with their Visible flag, so chartExportText can tell them
    // apart.
    for (const Trace* t : graph->Traces())
        traces.append({t->DisplayName, t->Visible, t->x, t->y});
    ChartExportSettings s;
    s.timeStamps = withTimeStamps;
    s.xSource = settings().ChartXAxisDataSource;
    s.timeReference = settings().ChartTimeReference;
    s.scaleRatio = settings().ChartXAxisScaleRatio;
    s.runTime = TerminalRunTime;
    // Without application preferences the date format stays at the default of ChartExportSettings.
    if (const AppPrefs* app = AppPrefs::current())
        s.dateFormat = int(app->Pref_DateTimeFormat);
    return chartExportText(graph->XLabel, traces, s);
}

void winTerm::DoCopyChartData(bool withTimeStamps)
{
    QGuiApplication::clipboard()->setText(GetChartData(withTimeStamps));
}

int winTerm::c_ChartXAxisDataSource_str2val(const QString& text)
{
    return SettingConverters::ChartXAxisDataSource.fromText(text);
}

QString winTerm::c_ChartXAxisDataSource_val2str(int source)
{
    return SettingConverters::ChartXAxisDataSource.toText(source);
}
