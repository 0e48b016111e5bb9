// Drawing the terminal chart: built from the receive buffer (or empty), or while the display
// is held only laid out, coloured and given its limits again; the limits it draws are kept
// for zooming and scrolling. Also its colours, printing and the data export.
#include "terminal/chartview/TerminalChart.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Legend.h"
#include "chart/TextLabel.h"
#include "chart/Trace.h"
#include "chart/TraceProperySet.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/chartview/ChartAxes.h"
#include "terminal/chartview/ChartExport.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/SettingConverters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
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

}  // namespace

TerminalChart::TerminalChart(std::unique_ptr<ChartHost> host, const AppPrefs* prefs, AppServices* services)
    : m_host(std::move(host)), m_prefs(prefs), m_services(services)
{
}

TerminalChart::~TerminalChart() = default;

Figure* TerminalChart::figure() const { return m_host->figure(); }
QScrollBar* TerminalChart::scrollX() const { return m_host->scrollX(); }
QScrollBar* TerminalChart::scrollY() const { return m_host->scrollY(); }

bool TerminalChart::drawFromBuffer(bool limitsOnly)
{
    return drawChart(false, limitsOnly);
}

void TerminalChart::drawEmpty()
{
    drawChart(true, false);
}

// Builds the traces anew unless the display is held, then sets layout, limits, ticks and colours
// in that order. The result is false only when the parse ran out of its time budget, which tells
// the caller to draw again.
bool TerminalChart::drawChart(bool empty, bool limitsOnly)
{
    Figure* fig = figure();
    if (!fig)
        return true;
    ChartSettings& cfg = m_host->chartSettings();
    ChartState& st = m_state;
    Graph* graph = fig->GraphCount() >= 1 ? fig->Graph(qsizetype(0)) : nullptr;
    // Holding needs something to hold: without a trace on the graph, a limitsOnly call still does
    // the full build.
    const bool hold = limitsOnly && graph && graph->TraceCount() >= 1;
    bool caughtUp = true;
    if (!hold) {
        fig->Initialize(0);
        graph = fig->Graph(qsizetype(0));
        graph->SetLimits(cfg.ChartXLimitMin, cfg.ChartXLimitMax, cfg.ChartYLimitMin, cfg.ChartYLimitMax);
        graph->Title = cfg.ChartTitle;
        graph->XLabel = cfg.ChartXAxisLabel;
        graph->YLabel = cfg.ChartYAxisLabel;
    }
    // Fixed limits exclude zooming. With the level back at 1, the zoom branches below cannot
    // override the limits from the settings.
    if (!cfg.ChartXAutoLimits)
        st.GraphZoomLevelX = 1;
    if (!cfg.ChartYAutoLimits)
        st.GraphZoomLevelY = 1;
    QScrollBar* barX = scrollX();
    QScrollBar* barY = scrollY();
    {
        // Positions set here are part of this redraw, not a scroll of their own.
        const QSignalBlocker bx(barX);
        const QSignalBlocker by(barY);
        // An unzoomed X bar rests at its end, the position that the follow test further down takes
        // as "stay with the newest data". The Y bar rests in the middle: a range of 0 to 100 gives
        // 50.
        if (st.GraphZoomLevelX < 2)
            barX->setValue(barX->maximum());
        if (st.GraphZoomLevelY < 2)
            barY->setValue(barY->minimum() + (barY->maximum() - barY->minimum()) / 2);
    }

    // Laid out by the zoom levels: a zoomed axis shows its scroll bar.
    const bool zoomX = st.GraphZoomLevelX > 1, zoomY = st.GraphZoomLevelY > 1;
    // The sizes come from the bars as open() placed them. When Y is zoomed the figure ends beside
    // the vertical bar, otherwise it fills the content width; when X is zoomed it ends above the
    // horizontal bar, otherwise it reaches down to that bar's lower edge.
    const int width = zoomY ? barX->width() + 1 : m_host->contentWidth() + 2;
    const int height = zoomX ? barY->height() + 1 : barX->y() + barX->height() - fig->y();
    fig->resize(width, height);
    barX->setVisible(zoomX);
    barY->setVisible(zoomY);

    graph->Legend()->Location(1);
    graph->ShowLegend(cfg.ChartShowLegend);
    const bool dark = m_host->dark();
    paintChartScheme(*fig, *graph, dark, m_host->highlight());

    if (!hold) {
        const CircularStringBuffer* buffer = empty ? nullptr : m_host->receiveBuffer();
        // With nothing to plot, the limits and ticks below are skipped and ZoomLimits keep their
        // last values. The recorded colours go, since no trace is left for them. True is returned
        // because no bytes wait to be parsed.
        if (!buffer || buffer->length() == 0) {
            m_view.forgetTraceColours();
            fig->Redraw();
            return true;
        }

        ChartParseSettings s;
        s.xSource = cfg.ChartXAxisDataSource;
        s.xColumn = cfg.effectiveXDataColumn();
        s.separator = cfg.ChartTimeStampSeparator;
        s.timeReference = cfg.ChartTimeReference;
        s.scaleRatio = cfg.ChartXAxisScaleRatio;
        s.restrictCount = cfg.ChartRestrictNoOfDatapoints;
        s.requiredCount = cfg.ChartNoOfDatapoints;
        s.bufferSize = m_host->receiveSettings().RXBufferSize;
        // One exponent per stored set, in column order. A null set still needs its 0, or the later
        // exponents would move to the wrong columns.
        for (const auto& set : cfg.TraceProperties)
            s.exponents.append(set ? set->Exponent : 0);
        s.now = seams().clock().now();
        s.runTime = m_host->runTime();
        s.locale = QLocale::system();
        ChartStream stream;
        stream.read = [buffer](qint64 from, qint64 count) { return buffer->copy(from, count); };
        stream.start = buffer->startPosition();
        stream.end = buffer->endPosition();
        stream.id = buffer->id();
        // Limits one parse to 20 ms. With more data than that, this draw shows the rows read so
        // far.
        stream.budgetNs = kDrawParseNs;
        const ChartParse& parse = m_view.parse(stream, s);
        caughtUp = m_view.caughtUp();

        // One trace per column, dressed by its stored settings; new columns store theirs.
        ChartPlotting plotting;
        plotting.xSource = cfg.ChartXAxisDataSource;
        plotting.xColumn = cfg.effectiveXDataColumn();
        plotting.timeReference = cfg.ChartTimeReference;
        // Passes the settings' own list, so sets made for new columns stay in the settings and
        // dress the same columns at the next draw.
        m_view.plot(*graph, parse, plotting, cfg.TraceProperties);

        graph->AutoFit();
        // Taken right after AutoFit and before any zoom narrows the axes, so GraphLimits hold the
        // whole data's extent, inside which zooming and scrolling move.
        st.GraphLimits = graph->Limits();

        // Zoomed in X with the bar at its end: the window follows the newest data.
        if (st.GraphZoomLevelX > 1 && barX->value() == barX->maximum()) {
            // Keeps the window's width and moves its right edge to the data's end. A window of 70
            // to 90 over data of 0 to 100 has w = 20 and becomes 80 to 100.
            const double w = st.ZoomLimits.value(1) - st.ZoomLimits.value(0);
            st.ZoomLimits[0] = st.GraphLimits.value(0) + ((st.GraphLimits.value(1) - st.GraphLimits.value(0)) - w);
            st.ZoomLimits[1] = st.ZoomLimits[0] + w;
        }
    }

    // X limits and ticks.
    if (!cfg.ChartXAutoLimits) {
        graph->MaxX(cfg.ChartXLimitMax);
        graph->MinX(cfg.ChartXLimitMin);
        graph->AutoTickX();
    } else {
        if (st.GraphZoomLevelX > 1) {
            graph->MaxX(st.ZoomLimits.value(1));
            graph->MinX(graph->MaxX() - (st.ZoomLimits.value(1) - st.ZoomLimits.value(0)));
        }
        // The first visible trace stands for all when the X range is taken. A column used as the X
        // source is hidden by plot(), so it is passed over here.
        const Trace* first = nullptr;
        for (const Trace* t : graph->Traces()) {
            if (t->Visible) {
                first = t;
                break;
            }
        }
        // With fewer than two points no ticks are computed here and the axis keeps the limits it
        // has.
        if (first && first->x.size() >= 2) {
            double lo = 0, hi = 0;
            if (st.GraphZoomLevelX > 1) {
                lo = graph->MinX();
                hi = graph->MaxX();
            } else if (cfg.ChartXAxisDataSource == 1 || cfg.ChartXAxisDataSource == 2) {
                // Marks that lo and hi hold a real value, so the first finite X replaces the
                // initial 0 instead of being compared with it. Without it, X values of 50 to 60
                // would give a range starting at 0. NaN and infinite values are skipped.
                bool any = false;
                for (double v : first->x) {
                    if (!std::isfinite(v))
                        continue;
                    lo = any ? std::min(lo, v) : v;
                    hi = any ? std::max(hi, v) : v;
                    any = true;
                }
            } else {
                // Row numbers start at 0, so lo stays 0. The axis spans at least 10: 5 points give
                // 0 to 10, 501 points give 0 to 500.
                hi = std::max(10.0, double(first->x.size() - 1));
            }
            const ChartXTicks ticks = chartXTicks(lo, hi);
            // A zoomed axis keeps its exact window and only takes the ticks; an unzoomed one is
            // set to the first and last tick, so that it starts and ends on a tick.
            if (st.GraphZoomLevelX > 1) {
                graph->MaxX(st.ZoomLimits.value(1));
                graph->MinX(st.ZoomLimits.value(0));
            } else {
                graph->MinX(ticks.first);
                graph->MaxX(ticks.last);
            }
            graph->XTick(ticks.ticks);
        }
    }

    // Y limits and ticks.
    if (!cfg.ChartYAutoLimits) {
        graph->MinY(cfg.ChartYLimitMin);
        graph->MaxY(cfg.ChartYLimitMax);
    } else if (st.GraphZoomLevelY > 1) {
        graph->MinY(st.ZoomLimits.value(2));
        graph->MaxY(st.ZoomLimits.value(3));
    }
    // Comes after the Y limits are set, so the ticks are made for the range that is drawn.
    if (graph->TraceCount() >= 1)
        graph->AutoTickY();

    // Runs on held draws too, which lets a change of appearance reach traces that were not
    // rebuilt.
    m_view.colourTraces(*graph, dark);

    fig->Redraw();
    // Keeps the limits as drawn, ticks included, as the window from which the next zoom step or
    // scroll starts. Unzoomed axes are stored as well, so a first zoom-in has a window to work on.
    st.ZoomLimits = graph->Limits();
    return caughtUp;
}

// Unlike a draw, this gives the traces the graph's colour cycle in place of their present colours,
// and it does not redraw; the caller has to.
void TerminalChart::setColours()
{
    Figure* fig = figure();
    if (!fig || fig->GraphCount() < 1 || !fig->Graph(qsizetype(0)))
        return;
    Graph* graph = fig->Graph(qsizetype(0));
    const bool dark = m_host->dark();
    paintChartScheme(*fig, *graph, dark, m_host->highlight());
    m_view.resetTraceColours(*graph, dark);
}

void TerminalChart::print(QPainter* page)
{
    Figure* fig = figure();
    // A figure without width or height would make the scaling below divide by zero.
    if (!page || !page->device() || !fig || fig->width() <= 0 || fig->height() <= 0)
        return;
    // The screen colours are kept here and put back after drawing, because the same figure serves
    // both the page and the window.
    const QColor back = fig->BackGroundColor();
    const QColor frame = fig->FrameColor();
    fig->BackGroundColor(QColor(Qt::white));
    fig->FrameColor(QColor(Qt::white));
    // The smaller ratio lets the whole figure fit with its proportions kept: an 800 x 600 figure
    // on a 2000 x 3000 page has ratios 2.5 and 5 and is scaled by 2.5.
    fig->ScalingFactor = float(std::min(double(page->device()->width()) / fig->width(),
                                        double(page->device()->height()) / fig->height()));
    fig->DrawToGraphics(page, false);
    fig->BackGroundColor(back);
    fig->FrameColor(frame);
}

// Exports what the graph holds now and parses nothing. Hidden traces are passed on with their
// Visible flag, which leaves their treatment to chartExportText(). Without a graph the text is
// empty.
QString TerminalChart::dataText(bool withTimeStamps)
{
    Figure* fig = figure();
    const Graph* graph = fig && fig->GraphCount() >= 1 ? fig->Graph(qsizetype(0)) : nullptr;
    if (!graph)
        return QString();
    const ChartSettings& cfg = m_host->chartSettings();
    QList<ChartExportTrace> traces;
    for (const Trace* t : graph->Traces())
        traces.append({t->DisplayName, t->Visible, t->x, t->y});
    ChartExportSettings s;
    s.timeStamps = withTimeStamps;
    s.xSource = cfg.ChartXAxisDataSource;
    s.timeReference = cfg.ChartTimeReference;
    s.scaleRatio = cfg.ChartXAxisScaleRatio;
    s.runTime = m_host->runTime();
    // Without preferences the date format stays at the default of ChartExportSettings.
    if (m_prefs)
        s.dateFormat = int(m_prefs->Pref_DateTimeFormat);
    return chartExportText(graph->XLabel, traces, s);
}

void TerminalChart::copyData(bool withTimeStamps)
{
    QGuiApplication::clipboard()->setText(dataText(withTimeStamps));
}

int TerminalChart::xSourceFromText(const QString& text)
{
    return SettingConverters::ChartXAxisDataSource.fromText(text);
}

QString TerminalChart::xSourceText(int source)
{
    return SettingConverters::ChartXAxisDataSource.toText(source);
}
