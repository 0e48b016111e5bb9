// Terminal window benchmarks: the time to construct and show one window (the median of
// the repetitions is the figure to read) and the memory one open window takes, from the
// growth of the resident set while twenty windows are open.
#include "TestTerminal.h"
#include "terminal/control/TerminalControl.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ConstructAndShowWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget* w = TestTerminal::create()->widget();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        delete w;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructAndShowWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MemoryPerWindow(benchmark::State& state)
{
    constexpr int Windows = 20;
    // One window first, so shared one-time costs (fonts, styles, pictures) are not counted.
    QWidget* warm = TestTerminal::create()->widget();
    settle();
    for (auto _ : state) {
        const qint64 before = residentBytes();
        QList<QWidget*> open;
        for (int i = 0; i < Windows; ++i)
            open << TestTerminal::create()->widget();
        settle();
        const qint64 after = residentBytes();
        state.counters["MB_per_window"] = double(after - before) / Windows / (1024.0 * 1024.0);
        state.PauseTiming();
        qDeleteAll(open);
        settle();
        state.ResumeTiming();
    }
    delete warm;
}
BENCHMARK(BM_MemoryPerWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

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
