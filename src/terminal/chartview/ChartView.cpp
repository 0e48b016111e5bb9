/*
 * Parses the received stream into columns, puts one trace per column on a graph and manages the
 * traces' colours. A refresh runs parse(), then plot(), then colourTraces(), because plot()
 * records the plain colours that colourTraces() reads by trace index. The stored trace settings
 * belong to the caller; plot() reads them and fills in those that lack an entry. The parse cache
 * and the dropped-lines flag last as long as the view.
 */
#include "terminal/chartview/ChartView.h"

#include "chart/Graph.h"
#include "chart/Trace.h"
#include "chart/TraceProperySet.h"
#include "terminal/chartview/ChartAxes.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcChartView, "quillmar.chart", QtWarningMsg)

namespace {

// The trace name a stored set gives: its name and, when scaled, the factor.
QString chartTraceName(const TraceProperySet& set)
{
    // Exponent 0 means unscaled, so the name stands alone. Otherwise the factor is appended:
    // "Volt" with Exponent 3 gives "Volt (x1000)", with -2 "Volt (x0.01)".
    if (set.Exponent == 0)
        return set.DisplayName;
    return set.DisplayName + QStringLiteral(" (x") + QString::number(std::pow(10.0, set.Exponent), 'g', 15)
           + QStringLiteral(")");
}

}  // namespace

const ChartParse& ChartView::parse(const ChartStream& stream, const ChartParseSettings& settings)
{
    if (!mParseCache)
        mParseCache = std::make_unique<ChartParseCache>();
    return noteDrops(parseChartStream(stream, settings, *mParseCache));
}

bool ChartView::caughtUp() const
{
    return !mParseCache || !mParseCache->behind;
}

const ChartParse& ChartView::noteDrops(const ChartParse& parse)
{
    if (parse.linesDropped > 0 && !mDropsLogged) {
        mDropsLogged = true;
        qCWarning(lcChartView) << "chart: lines with more than" << ChartParser::kMaxColumns << "numbers, longer than"
                               << ChartParser::kMaxLineBytes << "bytes or beyond" << ChartParser::kMaxCells
                               << "values left out";
    }
    return parse;
}

void ChartView::plot(Graph& graph, const ChartParse& parse, const ChartPlotting& plotting,
                     QList<std::shared_ptr<TraceProperySet>>& sets)
{
    const int xIndex = plotting.xColumn - 1;
    for (int c = 0; c < parse.columnCount; ++c) {
        Trace* t = graph.Plot(parse.x, parse.columns.value(c, QList<double>(parse.rows, 0.0)), QString(), false);
        if (!t)
            break;
        // Seconds since midnight start again from 0 at midnight, so X can fall back within one
        // trace.
        if (plotting.xSource == 2 && plotting.timeReference == 1)
            t->SkipDecreasingXvalues = true;
        // A null entry counts as missing and is replaced in place; past the end, the new set is
        // appended and lands at index c, because earlier columns already have entries.
        if (c < sets.size() && sets.at(c)) {
            const TraceProperySet& set = *sets.at(c);
            t->DisplayName = chartTraceName(set);
            t->LineColor = set.LineColor;
            t->LineWidth = set.LineWidth;
            t->LineStyle = set.LineStyle;
            t->MarkerStyle = set.MarkerStyle;
            t->Visible = set.Visible;
            t->MarkerSize = set.LineWidth + 6;
        } else {
            t->DisplayName = QStringLiteral("Trace %1").arg(c + 1);
            auto set = std::make_shared<TraceProperySet>(-1);
            set->DisplayName = t->DisplayName;
            set->LineColor = t->LineColor;
            set->LineWidth = t->LineWidth;
            set->LineStyle = t->LineStyle;
            set->MarkerStyle = t->MarkerStyle;
            set->Visible = t->Visible;
            set->Exponent = 0;
            if (c < sets.size())
                sets[c] = set;
            else
                sets.append(set);
        }
        // Done after the set was stored, so hiding the X column never reaches the stored Visible.
        // xColumn 1 hides trace 0.
        if (plotting.xSource == 1 && c == xIndex)
            t->Visible = false;
        t->ContainsThreshold = 5;
        if (t->x.size() == 1 && t->MarkerStyle == 8)
            t->MarkerStyle = 0;
    }
    // Recorded in graph order and before any darkening; colourTraces() trusts the record only
    // while its length equals the trace count.
    mBaseColours.clear();
    for (const Trace* t : graph.Traces())
        mBaseColours.append(t->LineColor);
}

void ChartView::colourTraces(Graph& graph, bool dark)
{
    // Always from the colour the trace was built with, so repeated passes while held
    // neither drift to white nor stay light in light mode.
    const bool known = mBaseColours.size() == graph.TraceCount();
    for (qsizetype i = 0; i < graph.TraceCount(); ++i) {
        Trace* t = graph.Trace(i);
        const QColor base = known ? mBaseColours.at(i) : t->LineColor;
        t->LineColor = dark ? chartDarkTraceColour(base) : base;
    }
    if (!known)
        mBaseColours.clear();
}

void ChartView::resetTraceColours(Graph& graph, bool dark)
{
    const QList<QColor>& cycle = graph.TraceColors();
    if (cycle.isEmpty())
        return;
    mBaseColours.clear();
    for (qsizetype i = 0; i < graph.TraceCount(); ++i) {
        // The cycle repeats: with 8 colours, trace 8 gets colour 0 again. The record takes the
        // plain colour even when the trace is drawn lightened.
        const QColor c = cycle.at(i % cycle.size());
        graph.Trace(i)->LineColor = dark ? chartLightened50(c) : c;
        mBaseColours.append(c);
    }
}
