// The terminal window's chart: built from the receive buffer at every refresh (one trace per
// column of numbers, by the ChartView part, which parses only the bytes it has not seen), or, while the display is held, only
// laid out, coloured and given its limits again. The limits it draws are kept for zooming
// and scrolling.
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Legend.h"
#include "chart/TextLabel.h"
#include "chart/Trace.h"
#include "chart/TraceProperySet.h"
#include "controls/Appearance.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/chartview/ChartAxes.h"
#include "terminal/chartview/ChartView.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

namespace {

// The chart's frame, box, grid, legend and labels in the colour scheme of the appearance.
void paintChartScheme(Figure& fig, Graph& graph, bool dark, const QColor& highlight)
{
    fig.BackGroundColor(chartSchemeColour(ChartElement::FigureBack, dark));
    fig.FrameColor(chartSchemeColour(ChartElement::FigureFrame, dark));
    graph.BoxColor = chartSchemeColour(ChartElement::Box, dark);
    graph.BoxFrameColor = chartSchemeColour(ChartElement::BoxFrame, dark);
    graph.GridColor = chartSchemeColour(ChartElement::Grid, dark);
    graph.MinorGridColor = chartSchemeColour(ChartElement::MinorGrid, dark);
    graph.TextColor = chartSchemeColour(ChartElement::Text, dark);
    if (Legend* legend = graph.Legend()) {
        legend->BoxColor = chartSchemeColour(ChartElement::LegendBox, dark);
        legend->BoxFrameColor = chartSchemeColour(ChartElement::LegendFrame, dark);
        legend->TextColor = chartSchemeColour(ChartElement::LegendText, dark);
    }
    graph.SelectColor = highlight;
    for (TextLabel* label : graph.TextLabels())
        label->TextColor = chartSchemeColour(ChartElement::Label, dark);
}

} // namespace

void winTerm::DisplayChart(const QByteArray& text, bool limitsOnly)
{
    drawChart(&text, limitsOnly);
}

void winTerm::DisplayChartFromBuffer(bool limitsOnly)
{
    drawChart(nullptr, limitsOnly);
}

void winTerm::drawChart(const QByteArray* text, bool limitsOnly)
{
    Figure* fig = figData();
    if (!fig)
        return;
    Graph* graph = fig->GraphCount() >= 1 ? fig->Graph(qsizetype(0)) : nullptr;
    const bool hold = limitsOnly && graph && graph->TraceCount() >= 1;
    if (!hold) {
        fig->Initialize(0);
        graph = fig->Graph(qsizetype(0));
        graph->SetLimits(settings().ChartXLimitMin, settings().ChartXLimitMax, settings().ChartYLimitMin, settings().ChartYLimitMax);
        graph->Title = settings().ChartTitle;
        graph->XLabel = settings().ChartXAxisLabel;
        graph->YLabel = settings().ChartYAxisLabel;
    }
    if (!settings().ChartXAutoLimits)
        GraphZoomLevelX = 1;
    if (!settings().ChartYAutoLimits)
        GraphZoomLevelY = 1;
    {
        // Positions set here are part of this redraw, not a scroll of their own.
        const QSignalBlocker bx(figScrollX());
        const QSignalBlocker by(figScrollY());
        if (GraphZoomLevelX < 2)
            figScrollX()->setValue(figScrollX()->maximum());
        if (GraphZoomLevelY < 2)
            figScrollY()->setValue(figScrollY()->minimum() + (figScrollY()->maximum() - figScrollY()->minimum()) / 2);
    }

    // Laid out by the zoom levels: a zoomed axis shows its scroll bar.
    const bool zoomX = GraphZoomLevelX > 1, zoomY = GraphZoomLevelY > 1;
    QScrollBar* barX = figScrollX();
    QScrollBar* barY = figScrollY();
    const int width = zoomY ? barX->width() + 1 : content()->width() + 2;
    const int height = zoomX ? barY->height() + 1 : barX->y() + barX->height() - fig->y();
    fig->resize(width, height);
    barX->setVisible(zoomX);
    barY->setVisible(zoomY);

    graph->Legend()->Location(1);
    graph->ShowLegend(settings().ChartShowLegend);
    const bool dark = Appearance::isDark(this);
    paintChartScheme(*fig, *graph, dark, palette().color(QPalette::Highlight));

    if (!hold) {
        const CircularStringBuffer* buffer = text ? nullptr : RXBuffer.get();
        if (text ? text->isEmpty() : !buffer || buffer->length() == 0) {
            chartView().forgetTraceColours();
            fig->Redraw();
            return;
        }

        ChartParseSettings s;
        s.xSource = settings().ChartXAxisDataSource;
        s.xColumn = settings().effectiveXDataColumn();
        s.separator = settings().ChartTimeStampSeparator;
        s.timeReference = settings().ChartTimeReference;
        s.scaleRatio = settings().ChartXAxisScaleRatio;
        s.restrictCount = settings().ChartRestrictNoOfDatapoints;
        s.requiredCount = settings().ChartNoOfDatapoints;
        s.bufferSize = settings().RXBufferSize;
        for (const auto& set : settings().TraceProperties)
            s.exponents.append(set ? set->Exponent : 0);
        s.now = seams().clock().now();
        s.runTime = TerminalRunTime;
        s.locale = QLocale::system();
        ChartView& view = chartView();
        ChartStream stream;
        if (buffer) {
            stream.read = [buffer](qint64 from, qint64 count) { return buffer->copy(from, count); };
            stream.start = buffer->startPosition();
            stream.end = buffer->endPosition();
            stream.id = buffer->id();
        }
        const ChartParse& parse = text ? view.parse(*text, s) : view.parse(stream, s);

        // One trace per column, dressed by its stored settings; new columns store theirs.
        ChartPlotting plotting;
        plotting.xSource = settings().ChartXAxisDataSource;
        plotting.xColumn = settings().effectiveXDataColumn();
        plotting.timeReference = settings().ChartTimeReference;
        view.plot(*graph, parse, plotting, settings().TraceProperties);

        graph->AutoFit();
        GraphLimits = graph->Limits();

        // Zoomed in X with the bar at its end: the window follows the newest data.
        if (GraphZoomLevelX > 1 && figScrollX()->value() == figScrollX()->maximum()) {
            const double w = ZoomLimits.value(1) - ZoomLimits.value(0);
            ZoomLimits[0] = GraphLimits.value(0) + ((GraphLimits.value(1) - GraphLimits.value(0)) - w);
            ZoomLimits[1] = ZoomLimits[0] + w;
        }
    }

    // X limits and ticks.
    if (!settings().ChartXAutoLimits) {
        graph->MaxX(settings().ChartXLimitMax);
        graph->MinX(settings().ChartXLimitMin);
        graph->AutoTickX();
    } else {
        if (GraphZoomLevelX > 1) {
            graph->MaxX(ZoomLimits.value(1));
            graph->MinX(graph->MaxX() - (ZoomLimits.value(1) - ZoomLimits.value(0)));
        }
        const Trace* first = nullptr;
        for (const Trace* t : graph->Traces()) {
            if (t->Visible) {
                first = t;
                break;
            }
        }
        if (first && first->x.size() >= 2) {
            double lo = 0, hi = 0;
            if (GraphZoomLevelX > 1) {
                lo = graph->MinX();
                hi = graph->MaxX();
            } else if (settings().ChartXAxisDataSource == 1 || settings().ChartXAxisDataSource == 2) {
                bool any = false;
                for (double v : first->x) {
                    if (!std::isfinite(v))
                        continue;
                    lo = any ? std::min(lo, v) : v;
                    hi = any ? std::max(hi, v) : v;
                    any = true;
                }
            } else {
                hi = std::max(10.0, double(first->x.size() - 1));
            }
            const ChartXTicks ticks = chartXTicks(lo, hi);
            if (GraphZoomLevelX > 1) {
                graph->MaxX(ZoomLimits.value(1));
                graph->MinX(ZoomLimits.value(0));
            } else {
                graph->MinX(ticks.first);
                graph->MaxX(ticks.last);
            }
            graph->XTick(ticks.ticks);
        }
    }

    // Y limits and ticks.
    if (!settings().ChartYAutoLimits) {
        graph->MinY(settings().ChartYLimitMin);
        graph->MaxY(settings().ChartYLimitMax);
    } else if (GraphZoomLevelY > 1) {
        graph->MinY(ZoomLimits.value(2));
        graph->MaxY(ZoomLimits.value(3));
    }
    if (graph->TraceCount() >= 1)
        graph->AutoTickY();

    chartView().colourTraces(*graph, dark);

    fig->Redraw();
    ZoomLimits = graph->Limits();
}

void winTerm::SetChartColors()
{
    Figure* fig = figData();
    if (!fig || fig->GraphCount() < 1 || !fig->Graph(qsizetype(0)))
        return;
    Graph* graph = fig->Graph(qsizetype(0));
    const bool dark = Appearance::isDark(this);
    paintChartScheme(*fig, *graph, dark, palette().color(QPalette::Highlight));
    chartView().resetTraceColours(*graph, dark);
}

ChartView& winTerm::chartView()
{
    if (!mChartView)
        mChartView = std::make_unique<ChartView>();
    return *mChartView;
}

void winTerm::PrintGraph(QPainter* page)
{
    Figure* fig = figData();
    if (!page || !page->device() || !fig || fig->width() <= 0 || fig->height() <= 0)
        return;
    const QColor back = fig->BackGroundColor();
    const QColor frame = fig->FrameColor();
    fig->BackGroundColor(QColor(Qt::white));
    fig->FrameColor(QColor(Qt::white));
    fig->ScalingFactor = float(std::min(double(page->device()->width()) / fig->width(),
                                        double(page->device()->height()) / fig->height()));
    fig->DrawToGraphics(page, false);
    fig->BackGroundColor(back);
    fig->FrameColor(frame);
}
