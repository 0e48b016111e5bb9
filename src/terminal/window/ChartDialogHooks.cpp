// The chart view's context menu opens the chart property dialogs through the chart's two
// hooks; they are set when the program is loaded.
#include "dialogs/DialogTerminal.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/settings/ChartSettings.h"

namespace {

[[maybe_unused]] const bool chartDialogHooksSet = [] {
    TerminalChart::createChartProperties = [](QWidget* terminal) -> QWidget* {
        return DialogTerminal::of(terminal) ? new winChartProperties(terminal) : nullptr;
    };
    // The trace dialog shows a first trace as it opens: without one there is nothing to edit.
    TerminalChart::createTraceProperties = [](QWidget* terminal) -> QWidget* {
        DialogTerminal* t = DialogTerminal::of(terminal);
        return t && !t->settings<ChartSettings>().TraceProperties.isEmpty() ? new winTraceProperties(terminal) : nullptr;
    };
    return true;
}();

}  // namespace
