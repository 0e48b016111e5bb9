// Connection options dialog benchmark: the time from asking for the dialog to a built,
// filled dialog (its controls, the font list, the port and baud-rate lists, the previews).
// The median of the repetitions is the figure to read; the aim is 300 ms or less.
#include "TestTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/window/WinTermOptions.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_OpenConnectionOptions(benchmark::State& state)
{
    TerminalControl* w = TestTerminal::create();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    for (auto _ : state) {
        auto* dialog = new WinConnOptions(std::make_unique<WinTermOptions>(TestTerminal::window(w)));
        dialog->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog);
        state.PauseTiming();
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    delete w->widget();
}
BENCHMARK(BM_OpenConnectionOptions)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
