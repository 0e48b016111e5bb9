// The chart view's context menu opens the chart property dialogs through the window's two
// hooks; they are set when the program is loaded.
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "terminal/window/winTerm.h"

namespace {

[[maybe_unused]] const bool chartDialogHooksSet = [] {
    winTerm::createChartProperties = [](winTerm* terminal) -> QWidget* {
        return terminal ? new winChartProperties(terminal) : nullptr;
    };
    // The trace dialog shows a first trace as it opens: without one there is nothing to edit.
    winTerm::createTraceProperties = [](winTerm* terminal) -> QWidget* {
        return terminal && !terminal->settings().TraceProperties.isEmpty() ? new winTraceProperties(terminal) : nullptr;
    };
    return true;
}();

}  // namespace
