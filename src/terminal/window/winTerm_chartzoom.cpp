// Zooming and scrolling the terminal window's chart: the zoom levels per axis, the visible
// window inside the data's extent, the two scroll bars and the mouse wheel. Every change
// ends in a full redraw (by the caller of ZoomGraph, by the scroll handlers themselves).
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "terminal/chartview/ChartAxes.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace {

ChartBar chartBarOf(const QScrollBar* bar)
{
    return {bar->value(), bar->minimum(), bar->maximum(), bar->pageStep()};
}

}  // namespace

void winTerm::ZoomGraph(int step, bool restoreAutoLimits)
{
    if (step < 0) {
        GraphZoomLevelX = 1;
        GraphZoomLevelY = 1;
        if (restoreAutoLimits)
            settings().ChartXAutoLimits = settings().ChartYAutoLimits = true;
        return;
    }
    ChartBar x = chartBarOf(figScrollX());
    ChartBar y = chartBarOf(figScrollY());
    QList<double> zoom = ZoomLimits;
    chartZoomStep(step, zoom, GraphLimits, x, y);
    // The positions belong to the new window: no scroll of the old one in between.
    const QSignalBlocker bx(figScrollX());
    const QSignalBlocker by(figScrollY());
    figScrollX()->setValue(x.value);
    figScrollY()->setValue(y.value);
    figScrollX()->setPageStep(x.pageStep);
    figScrollY()->setPageStep(y.pageStep);
    ZoomLimits = zoom;
}

void winTerm::figScrollX_ValueChanged(QScrollBar* bar)
{
    chartScrollX(ZoomLimits, GraphLimits, bar->value());
    DoRefresh();
}

void winTerm::figScrollY_ValueChanged(QScrollBar* bar)
{
    chartScrollY(ZoomLimits, GraphLimits, bar->value());
    DoRefresh();
}

bool winTerm::figData_MouseWheel(Figure* chart, int, int, int deltaX, int deltaY)
{
    const KeyboardState& keys = seams().keyboard();
    if (keys.ctrl()) {
        if (!chart || chart->GraphCount() < 1 || chart->Graph(qsizetype(0))->TraceCount() <= 0)
            return false;
        auto zoomX = [this](bool in) {
            GraphZoomLevelX = in ? zoomedIn(GraphZoomLevelX) : zoomedOut(GraphZoomLevelX);
            if (in)
                ZoomGraph(1, true);
            else if (GraphZoomLevelX > 1)
                ZoomGraph(0, true);
        };
        auto zoomY = [this](bool in) {
            GraphZoomLevelY = in ? zoomedIn(GraphZoomLevelY) : zoomedOut(GraphZoomLevelY);
            if (in)
                ZoomGraph(3, true);
            else if (GraphZoomLevelY > 1)
                ZoomGraph(2, true);
        };
        if (keys.shift()) {
            if (deltaY != 0) {
                zoomX(deltaY < 0);
                DoRefresh();
            }
            return false;
        }
        if (deltaX != 0)
            zoomX(deltaX < 0);
        if (deltaY != 0)
            zoomY(deltaY > 0);
        if (deltaX != 0 || deltaY != 0)
            DoRefresh();
        return false;
    }
    // The bars' own handlers redraw.
    auto move = [](QScrollBar* bar, int delta) {
        if (!bar->isHidden() && delta != 0)
            bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
    };
    if (keys.shift()) {
        move(figScrollX(), deltaY);
    } else {
        move(figScrollX(), deltaX);
        move(figScrollY(), deltaY);
    }
    return false;
}
