// The chart figure's place and events in the terminal window: where it opens, the mouse
// press that gives it the keyboard, and its context menu.
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "prefs/AppServices.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <type_traits>

namespace {

// The context menu: text, when it is shown, shortcut shown beside it.
enum class ChartMenuWhen { Always, TraceSettings, ZoomedOrFixed, Data, DataWithStamps };

// The text is also the item's identity: figData_ContextualMenuAction recognises a chosen item by
// it, so a changed text must be changed there too. A text of "-" stands for a separator, and a
// null shortcut means that none is shown.
struct ChartMenuItem {
    const char* text;
    ChartMenuWhen when;
    const char* shortcut;
};

// The order here is the order in the menu. A separator carries the condition of the group it
// opens, so a hidden group does not leave its line behind.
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

// The window's save takes text or its UTF-8 bytes, as it declares.
template <typename Window>
void chartSaveText(Window* w, const QString& text)
{
    // This has to be a template: the branch not taken is dropped only because it depends on
    // Window, while in a plain function both calls would have to compile.
    if constexpr (std::is_invocable_v<decltype(&Window::SaveText), Window*, const QString&>)
        w->SaveText(text);
    else
        w->SaveText(text.toUtf8());
}

}  // namespace

void winTerm::figData_Open(Figure* chart)
{
    chart->Initialize(0);
    // Over the hex list, one row shorter than designed and from the top, with the bars along
    // its bottom and right edges, hidden until the chart is zoomed.
    QScrollBar* barX = figScrollX();
    QScrollBar* barY = figScrollY();
    chart->setGeometry(listData()->x(), 0, chart->width(), chart->height() - 1);
    // Both bars are placed from the chart's new geometry, so this must follow the line above. For
    // a chart at x 0 that is 600 wide and a vertical bar of 15, the horizontal bar starts at 1 and
    // is 583 wide, which ends it just short of the vertical one.
    barX->setGeometry(chart->x() + 1, chart->height() - barX->height(), chart->width() - barY->width() - 2,
                      barX->height());
    // The vertical bar is aligned to the content's right edge, not the chart's, and stops where
    // the horizontal bar begins, so the two do not overlap in the corner.
    barY->setGeometry(content()->width() - barY->width(), 0, barY->width(), chart->height() - barX->height());
    barX->hide();
    barY->hide();
    chart->setAcceptDrops(true);

    // The events the window answers; keys, drops and the context menu reach it as the
    // canvas's own. Hover over traces is not asked for: nothing here answers it.
    FigureEvents& e = chart->Events;
    // The handlers capture the bare window pointer, so the figure must not raise events after the
    // window is gone.
    e.MouseDown = [this](Figure* f, int x, int y) { return figData_MouseDown(f, x, y); };
    e.MouseWheel = [this](Figure* f, int x, int y, int dx, int dy) { return figData_MouseWheel(f, x, y, dx, dy); };
    e.MouseMove = [this](Figure* f, int x, int y) { figData_MouseMove(f, x, y); };
    e.MouseOverBox = [this](Figure* f, Graph* g, int x, int y, double a, double b) {
        return figData_MouseOverBox(f, g, x, y, a, b);
    };
    e.MouseOverGraph = [this](Figure* f, Graph* g, int x, int y) { return figData_MouseOverGraph(f, g, x, y); };
    e.MouseDownFigure = [this](Figure* f, int x, int y) { figData_MouseDownFigure(f, x, y); };
    e.MouseDownBox = [this](Figure* f, Graph* g, int x, int y, double a, double b) {
        return figData_MouseDownBox(f, g, x, y, a, b);
    };
    e.MouseDownGraph = [this](Figure* f, Graph* g, int x, int y) { return figData_MouseDownGraph(f, g, x, y); };
}

bool winTerm::figData_MouseDown(Figure* chart, int, int)
{
    chart->setFocus();
    return false;
}

bool winTerm::figData_ConstructContextualMenu(Figure* chart, QMenu* base, int, int)
{
    const Graph* graph = chart && chart->GraphCount() >= 1 ? chart->Graph(qsizetype(0)) : nullptr;
    // Only the first trace is asked, and it needs at least one x value.
    const bool data = graph && graph->TraceCount() > 0 && !graph->Trace(0)->x.isEmpty();
    for (const ChartMenuItem& item : kChartMenu) {
        bool shown = true;
        switch (item.when) {
        case ChartMenuWhen::Always: break;
        case ChartMenuWhen::TraceSettings: shown = !settings().TraceProperties.isEmpty(); break;
        case ChartMenuWhen::ZoomedOrFixed:
            // Shown when there is something to restore: a zoom level above 1 or fixed limits on
            // either axis. With both levels at 1 and only ChartYAutoLimits off, the item still
            // appears.
            shown = GraphZoomLevelX > 1 || GraphZoomLevelY > 1 || !settings().ChartXAutoLimits || !settings().ChartYAutoLimits;
            break;
        case ChartMenuWhen::Data: shown = data; break;
        case ChartMenuWhen::DataWithStamps: shown = data && settings().ChartXAxisDataSource == 2; break;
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
            // Some platforms leave shortcuts out of context menus unless an action asks for them.
            action->setShortcutVisibleInContextMenu(true);
        }
    }
    return true;
}

bool winTerm::figData_ContextualMenuAction(Figure* chart, QAction* item)
{
    // A null item becomes an empty text, which matches no name and ends in the last branch without
    // a refresh.
    const QString text = item ? item->text() : QString();
    // Case is ignored, and this matters: the table says "Zoom to fit" while the test below says
    // "Zoom to Fit".
    auto is = [&](const char* name) { return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto openDialog = [this](const std::function<QWidget*(winTerm*)>& create) {
        if (QWidget* dialog = create ? create(this) : nullptr)
            ShowLocalModalWindow(dialog, false);
        // The window may have started to close while the dialog was up. In that case the refresh
        // is skipped and the result is false, the one case in which this method returns false.
        if (isClosing)
            return false;
        DoRefresh();
        return true;
    };
    if (is("Chart Properties..."))
        return openDialog(createChartProperties);
    // With no trace properties stored, an empty function is passed instead of the hook, so no
    // dialog opens but the window is still refreshed.
    if (is("Trace Properties..."))
        return openDialog(settings().TraceProperties.isEmpty() ? std::function<QWidget*(winTerm*)>() : createTraceProperties);
    if (is("Restore Trace Defaults")) {
        Changed(true);
        // Once this is empty, the next context menu leaves out both trace items and their
        // separator.
        settings().TraceProperties.clear();
        if (chart)
            chart->Redraw();
    } else if (is("Zoom to Fit")) {
        // A negative step sets both zoom levels back to 1, and true turns the automatic limits on
        // again for both axes.
        ZoomGraph(-1, true);
    } else if (is("Copy Chart Data")) {
        DoCopyChartData(false);
    } else if (is("Copy Data with Time Stamps")) {
        DoCopyChartData(true);
    } else if (is("Save Chart Data...")) {
        chartSaveText(this, GetChartData(false));
    } else if (is("Save Data with Time Stamps...")) {
        chartSaveText(this, GetChartData(true));
    } else if (is("Help...")) {
        if (AppServices* app = AppServices::current())
            app->DoHelp(QStringLiteral("ChartOptions"));
    } else {
        return true;
    }
    DoRefresh();
    return true;
}
