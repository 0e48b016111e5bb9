// Placeholder bodies of the terminal window's chart-view operations that its controls
// and menu commands call. The chart view's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

#include "chart/Figure.h"

QM_PENDING void winTerm::ZoomGraph(int step, bool restoreAutoLimits)
{
    if (step < 0) {
        GraphZoomLevelX = 1;
        GraphZoomLevelY = 1;
        if (restoreAutoLimits)
            ChartXAutoLimits = ChartYAutoLimits = true;
    }
}

QM_PENDING bool winTerm::figData_ConstructContextualMenu(Figure*, QMenu*, int, int) { return false; }
QM_PENDING bool winTerm::figData_ContextualMenuAction(Figure*, QAction*) { return false; }

QM_PENDING bool winTerm::figData_MouseDown(Figure* chart, int, int)
{
    chart->setFocus();
    return false;
}

QM_PENDING bool winTerm::figData_MouseWheel(Figure*, int, int, int, int) { return false; }
QM_PENDING void winTerm::figScrollX_ValueChanged(QScrollBar*) {}
QM_PENDING void winTerm::figScrollY_ValueChanged(QScrollBar*) {}
QM_PENDING void winTerm::DisplayChart(const QByteArray&, bool) {}
