/*
 * Builds the window the view benchmarks draw into, times its ticks and runs the benchmark program
 * around them. runWithApplication makes the application object that a window needs; filledWindow
 * then hands out a settled window, owned by the caller, and timeDisplayTicks feeds it data and
 * returns sorted times for tickCounters to pick from.
 */
#include "BenchWindow.h"

#include "BenchSupport.h"
#include "app/App.h"
#include "platform/SteadyHeap.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <vector>

namespace bench {

winTerm* filledWindow(const QByteArray& stream, qsizetype bufferSize, int view, bool show,
                      const std::function<void(winTerm&)>& configure)
{
    auto* w = new winTerm;
    w->settings().PortName = QStringLiteral("null");
    w->connectionPart()->connect();
    w->settingsDocument().ApplySettings(QStringLiteral("RXBufferSize = %1").arg(bufferSize));
    if (configure)
        configure(*w);
    w->stopPolling();
    w->views().switchViewerMode(view);
    if (show) {
        w->resize(800, 600);
        w->show();
    }
    // Appends straight to the ring buffer, past receive(). Filling 1000 bytes from a stream of 400
    // takes 400, 400 and 200. The stream must not be empty, or filled never moves.
    for (qsizetype filled = 0; filled < bufferSize; filled += stream.size())
        w->receivePipeline().ringBuffer().append(stream.left(qMin(stream.size(), bufferSize - filled)));
    w->views().refresh();
    runEvents(200);
    // Work the view left to the event loop (a large buffer converted in slices).
    runUntilQuiet();
    return w;
}

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace

QList<double> timeDisplayTicks(winTerm* w, const QByteArray& stream, int count, qsizetype perTick, qsizetype at,
                               QList<double>* cpuTicks)
{
    QList<double> ticks;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        w->receivePipeline().receive(stream.mid(at, perTick));
        w->receivePipeline().flushDisplay();
        QCoreApplication::processEvents();  // the repaint that follows
        ticks << double(t.nsecsElapsed()) / 1e6;
        if (cpuTicks)
            *cpuTicks << threadCpuMs() - cpu;
        // Wrapping short of the end keeps the slices at full length: a stream of 1000 with ticks
        // of 300 is read at 0, 300, 600, then 900 % 700 = 200. The stream has to be longer than
        // perTick.
        at = (at + perTick) % (stream.size() - perTick);
        w->receivePipeline().drawNextAtOnce();  // the next tick draws at once
    }
    // Each list is sorted by itself, so equal indexes no longer mean the same tick. Entries
    // already in cpuTicks are sorted in too.
    std::sort(ticks.begin(), ticks.end());
    if (cpuTicks)
        std::sort(cpuTicks->begin(), cpuTicks->end());
    return ticks;
}

void tickCounters(benchmark::State& state, const QList<double>& sortedTicks)
{
    // Needs at least one tick. 100 ticks give indexes 50 and 95; with 20 or fewer, p95 is already
    // the maximum.
    state.counters["p50_ms"] = sortedTicks[sortedTicks.size() / 2];
    state.counters["p95_ms"] = sortedTicks[sortedTicks.size() * 95 / 100];
    state.counters["max_ms"] = sortedTicks.last();
}

void worstOfRuns(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

int runWithApplication(int argc, char** argv, const std::function<void()>& registerCases, int runs)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useSteadyHeap();  // as the program does
    // Declared ahead of app, so the folder is removed only after the application object is gone.
    QTemporaryDir home;
    useTemporaryHome(home);
    App app(argc, argv);
    if (registerCases)
        registerCases();
    std::vector<char*> args(argv, argv + argc);
    QByteArray repetitions = "--benchmark_repetitions=" + QByteArray::number(runs);
    // A flag on the command line wins over runs; 23 is the length of its name, so the value after
    // it does not matter.
    if (runs > 1 && std::none_of(args.begin(), args.end(), [](const char* a) {
            return qstrncmp(a, "--benchmark_repetitions", 23) == 0;
        }))
        args.push_back(repetitions.data());
    int benchArgc = int(args.size());  // the application keeps argc
    args.push_back(nullptr);
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
