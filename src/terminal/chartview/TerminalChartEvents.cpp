// The terminal chart's figure in the window: where it opens, its mouse and wheel events,
// zooming and scrolling (the zoom levels per axis, the visible window inside the data's
// extent, the two bars) and its context menu.
#include "terminal/chartview/TerminalChart.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppServices.h"
#include "terminal/chartview/ChartAxes.h"
#include "terminal/settings/ChartSettings.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// The context menu: text, when it is shown, shortcut shown beside it.
enum class ChartMenuWhen { Always, TraceSettings, ZoomedOrFixed, Data, DataWithStamps };

// The text does double duty: "-" makes a separator, and any other text is what contextMenuAction()
// compares to find the chosen item.
struct ChartMenuItem {
    const char* text;
    ChartMenuWhen when;
    const char* shortcut;
};

// Each separator carries the condition of the group it introduces, so a hidden group leaves no
// stray line. A changed text must be changed in contextMenuAction() too; only case may differ, as
// with "Zoom to fit".
const ChartMenuItem kChartMenu[] = {
    {"Chart Properties...", ChartMenuWhen::Always, nullptr},
    {"-", ChartMenuWhen::TraceSettings, nullptr},
    {"Trace Properties...", ChartMenuWhen::TraceSettings, nullptr},
    {"Restore Trace Defaults", ChartMenuWhen::TraceSettings, nullptr},
    {"-", ChartMenuWhen::ZoomedOrFixed, nullptr},
    {"Zoom to fit", ChartMenuWhen::ZoomedOrFixed, "Ctrl+Alt+-"},
    {"-", ChartMenuWhen::Data, nullptr},
    {"Copy Chart Data", ChartMenuWhen::Data, "Ctrl+C"},
    {"Copy Data with Time Stamps", ChartMenuWhen::DataWithStamps, "Ctrl+Shift+C"},
    {"-", ChartMenuWhen::Data, nullptr},
    {"Save Chart Data...", ChartMenuWhen::Data, nullptr},
    {"Save Data with Time Stamps...", ChartMenuWhen::Data, nullptr},
    {"-", ChartMenuWhen::Always, nullptr},
    {"Help...", ChartMenuWhen::Always, nullptr},
};

// A copy of the bar's numbers: chartZoomStep() works on these, and zoom() then writes the results
// to the real bar.
ChartBar chartBarOf(const QScrollBar* bar)
{
    return {bar->value(), bar->minimum(), bar->maximum(), bar->pageStep()};
}

}  // namespace

// Needs the figure and both bars to exist, as none is checked for null. The bar sizes set here are
// read again by drawChart() to lay out the zoomed figure.
void TerminalChart::open()
{
    Figure* chart = figure();
    chart->Initialize(0);
    // Over the hex list, one row shorter than designed and from the top, with the bars along
    // its bottom and right edges, hidden until the chart is zoomed.
    QScrollBar* barX = scrollX();
    QScrollBar* barY = scrollY();
    // Must come before the bars, which are measured from the figure's new size. A figure of 600 x
    // 400 with bars 16 thick becomes 399 high; the horizontal bar then sits at y 383 and is 582
    // wide, and the vertical bar is 383 high.
    chart->setGeometry(m_host->figureLeft(), 0, chart->width(), chart->height() - 1);
    barX->setGeometry(chart->x() + 1, chart->height() - barX->height(), chart->width() - barY->width() - 2,
                      barX->height());
    barY->setGeometry(m_host->contentWidth() - barY->width(), 0, barY->width(), chart->height() - barX->height());
    barX->hide();
    barY->hide();
    chart->setAcceptDrops(true);

    // The events the chart answers; keys, drops and the context menu reach the window as the
    // canvas's own. The figure's other mouse events are taken and left unanswered; hover
    // over traces is not asked for.
    FigureEvents& e = chart->Events;
    // The handlers capture this, so they may run only while this TerminalChart exists.
    e.MouseDown = [this](Figure*, int, int) { return mouseDown(); };
    e.MouseWheel = [this](Figure*, int, int, int dx, int dy) { return mouseWheel(dx, dy); };
    e.MouseMove = [](Figure*, int, int) {};
    e.MouseOverBox = [](Figure*, Graph*, int, int, double, double) { return false; };
    e.MouseOverGraph = [](Figure*, Graph*, int, int) { return false; };
    e.MouseDownFigure = [](Figure*, int, int) {};
    e.MouseDownBox = [](Figure*, Graph*, int, int, double, double) { return false; };
    e.MouseDownGraph = [](Figure*, Graph*, int, int) { return false; };
}

bool TerminalChart::mouseDown()
{
    if (Figure* chart = figure())
        chart->setFocus();
    return false;
}

void TerminalChart::zoom(int step, bool restoreAutoLimits)
{
    // Going back to all needs no window arithmetic: with both levels at 1, the next full draw fits
    // the axes to the data or to fixed limits. restoreAutoLimits counts only here; the other steps
    // ignore it.
    if (step < 0) {
        m_state.GraphZoomLevelX = 1;
        m_state.GraphZoomLevelY = 1;
        if (restoreAutoLimits) {
            ChartSettings& cfg = m_host->chartSettings();
            cfg.ChartXAutoLimits = cfg.ChartYAutoLimits = true;
        }
        return;
    }
    QScrollBar* barX = scrollX();
    QScrollBar* barY = scrollY();
    ChartBar x = chartBarOf(barX);
    ChartBar y = chartBarOf(barY);
    // The step works on a copy, and the state receives the new window only after both bars have
    // been moved to match it.
    QList<double> window = m_state.ZoomLimits;
    chartZoomStep(step, window, m_state.GraphLimits, x, y);
    // The positions belong to the new window: no scroll of the old one in between.
    const QSignalBlocker bx(barX);
    const QSignalBlocker by(barY);
    barX->setValue(x.value);
    barY->setValue(y.value);
    barX->setPageStep(x.pageStep);
    barY->setPageStep(y.pageStep);
    m_state.ZoomLimits = window;
}

// The level changes first, then the window. Zooming out from 4 gives 2 and widens the window by a
// step; from 2 it gives 1, where no step is needed because an unzoomed axis is not drawn from the
// window.
void TerminalChart::zoomX(bool in)
{
    int& level = m_state.GraphZoomLevelX;
    level = in ? ChartState::zoomedIn(level) : ChartState::zoomedOut(level);
    if (in)
        zoom(1, true);
    else if (level > 1)
        zoom(0, true);
}

// The same scheme as zoomX(), with steps 3 and 2 for the Y axis.
void TerminalChart::zoomY(bool in)
{
    int& level = m_state.GraphZoomLevelY;
    level = in ? ChartState::zoomedIn(level) : ChartState::zoomedOut(level);
    if (in)
        zoom(3, true);
    else if (level > 1)
        zoom(2, true);
}

// The window must move before the refresh, since the redraw takes its X limits from ZoomLimits.
void TerminalChart::scrolledX(int value)
{
    chartScrollX(m_state.ZoomLimits, m_state.GraphLimits, value);
    m_host->refresh();
}

void TerminalChart::scrolledY(int value)
{
    chartScrollY(m_state.ZoomLimits, m_state.GraphLimits, value);
    m_host->refresh();
}

// Ctrl turns the wheel into zooming, and without it the wheel moves the bars. Shift makes the
// vertical wheel act on X in both cases.
bool TerminalChart::mouseWheel(int deltaX, int deltaY)
{
    const KeyboardState& keys = seams().keyboard();
    if (keys.ctrl()) {
        Figure* chart = figure();
        // Without a trace there is nothing to zoom, and the levels must not change unseen.
        if (!chart || chart->GraphCount() < 1 || chart->Graph(qsizetype(0))->TraceCount() <= 0)
            return false;
        if (keys.shift()) {
            if (deltaY != 0) {
                // The directions differ by axis: a negative delta zooms X in, while Y zooms in on
                // a positive one.
                zoomX(deltaY < 0);
                m_host->refresh();
            }
            return false;
        }
        if (deltaX != 0)
            zoomX(deltaX < 0);
        if (deltaY != 0)
            zoomY(deltaY > 0);
        // One refresh covers both axes when a wheel event carries both deltas.
        if (deltaX != 0 || deltaY != 0)
            m_host->refresh();
        return false;
    }
    // The bars' own handlers redraw.
    auto move = [](QScrollBar* bar, int delta) {
        // A hidden bar belongs to an unzoomed axis, which has nothing to scroll. The clamp stops
        // at the ends: value 95 plus 10 with a maximum of 100 gives 100.
        if (!bar->isHidden() && delta != 0)
            bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
    };
    if (keys.shift()) {
        move(scrollX(), deltaY);
    } else {
        move(scrollX(), deltaX);
        move(scrollY(), deltaY);
    }
    return false;
}

bool TerminalChart::buildContextMenu(QMenu* base)
{
    const ChartSettings& cfg = m_host->chartSettings();
    Figure* chart = figure();
    const Graph* graph = chart && chart->GraphCount() >= 1 ? chart->Graph(qsizetype(0)) : nullptr;
    // Only the first trace is looked at to decide whether there is data to copy or save.
    const bool data = graph && graph->TraceCount() > 0 && !graph->Trace(0)->x.isEmpty();
    for (const ChartMenuItem& item : kChartMenu) {
        bool shown = true;
        switch (item.when) {
        case ChartMenuWhen::Always: break;
        case ChartMenuWhen::TraceSettings: shown = !cfg.TraceProperties.isEmpty(); break;
        case ChartMenuWhen::ZoomedOrFixed:
            shown = m_state.GraphZoomLevelX > 1 || m_state.GraphZoomLevelY > 1 || !cfg.ChartXAutoLimits
                    || !cfg.ChartYAutoLimits;
            break;
        case ChartMenuWhen::Data: shown = data; break;
        // Copying with time stamps is offered only when X comes from time stamps (source 2).
        case ChartMenuWhen::DataWithStamps: shown = data && cfg.ChartXAxisDataSource == 2; break;
        }
        if (!shown)
            continue;
        if (qstrcmp(item.text, "-") == 0) {
            base->addSeparator();
            continue;
        }
        QAction* action = base->addAction(QString::fromLatin1(item.text));
        if (item.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            action->setShortcutVisibleInContextMenu(true);
        }
    }
    return true;
}

// An unset creator or a null dialog opens nothing, but the view is still refreshed. The closing
// test stands before the refresh so that a closing window is not redrawn, and its false tells the
// caller to stop.
bool TerminalChart::openDialog(const std::function<QWidget*(QWidget*)>& create)
{
    if (QWidget* dialog = create ? create(m_host->terminalWidget()) : nullptr)
        m_host->showDialog(dialog);
    if (m_host->closing())
        return false;
    m_host->refresh();
    return true;
}

bool TerminalChart::contextMenuAction(QAction* item)
{
    // A null item gives an empty text, which matches no entry and ends in the last branch: true,
    // without a refresh.
    const QString text = item ? item->text() : QString();
    auto is = [&](const char* name) { return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    ChartSettings& cfg = m_host->chartSettings();
    if (is("Chart Properties..."))
        return openDialog(createChartProperties);
    // With no stored trace settings an empty function is passed, so no dialog opens.
    if (is("Trace Properties..."))
        return openDialog(cfg.TraceProperties.isEmpty() ? std::function<QWidget*(QWidget*)>() : createTraceProperties);
    if (is("Restore Trace Defaults")) {
        m_host->setChanged();
        // Once the list is empty, the next full draw has plot() store new sets taken from the
        // graph's own trace defaults.
        cfg.TraceProperties.clear();
        if (Figure* chart = figure())
            chart->Redraw();
    } else if (is("Zoom to Fit")) {
        // Also turns the automatic limits of both axes back on, so fixed limits are given up along
        // with the zoom.
        zoom(-1, true);
    } else if (is("Copy Chart Data")) {
        copyData(false);
    } else if (is("Copy Data with Time Stamps")) {
        copyData(true);
    } else if (is("Save Chart Data...")) {
        m_host->saveText(dataText(false));
    } else if (is("Save Data with Time Stamps...")) {
        m_host->saveText(dataText(true));
    } else if (is("Help...")) {
        if (m_services)
            m_services->DoHelp(QStringLiteral("ChartOptions"));
    } else {
        return true;
    }
    // The entries handled in this chain share this refresh; the two dialog entries returned
    // earlier because openDialog() does its own.
    m_host->refresh();
    return true;
}
