// Plain view figures with a full receive buffer of RXBufferSize 10000 bytes (the default),
// 1 MB and 64 MB, data
// streaming in at 100 KB per display update (plain text and ANSI colours):
//  - update: one Receive, its display update and the repaint that follows (p50, p95, max;
//    and the processor time of each, p50 and p95, which a loaded machine leaves as it is);
//  - scroll: the scroll bar moved to the top of the view and back to the end, each with its
//    repaint (p95 over the steps);
//  - reindex: a redraw after a change of the special-character settings, which converts the
//    whole buffer again (once, so it may grow with the buffer).
// The first two must not grow with the buffer.
// Restyle (64 MB and 256 MB, plain text and ANSI colours): a special-character option changed
// and the view refreshed, then the event loop run a pass at a time until it stays quiet
// (no pass over 1.5 ms for 300 ms): the time until the screen shows the new text (the
// refresh and its repaint), the longest single pass of the event loop meanwhile (the refresh
// counted as one; wall time, and this thread's processor time, which a loaded machine
// leaves as it is), and the time until the last long pass ended (the whole buffer converted). The benchmark uses only the window's own
// commands, so it builds on older trees too (for a before/after comparison).
// Run: build-bench/bench/bench_plainview [--benchmark_filter=...]; QUILLMAR_BENCH_TICKS sets the
// number of updates (100).
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "app/App.h"
#include "controls/NewEditField.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

QByteArray benchStream(qsizetype size, bool ansi)
{
    const QByteArrayList plain = {"sensor 12.5 23.1 ok\r\n", "value out of range, line follows\r\n",
                                  "status\tidle\r\n", "a longer line of text as a device might log it now and then\n"};
    const QByteArrayList styled = {"sensor 12.5 23.1 ok\r\n", "\x1b[31mERROR\x1b[0m value out of range\r\n",
                                   "\x1b[1;32mstatus\x1b[0m\tidle\r\n", "\x1b[38;5;208mwarm\x1b[39m\r\n"};
    const QByteArrayList& parts = ansi ? styled : plain;
    return bench::mixOf(parts, size);
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double percentile(QList<double> v, int p)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[qMin(v.size() - 1, v.size() * p / 100)];
}

} // namespace

static void BM_PlainViewUpdate(benchmark::State& state)
{
    const qsizetype bufferSize = state.range(0);
    const bool ansi = state.range(1) != 0;
    const qsizetype perTick = state.range(2);
    const QByteArray stream = benchStream(16 * 1024 * 1024, ansi);
    for (auto _ : state) {
        winTerm* w = bench::filledWindow(stream, bufferSize, 0, true,
                                         [ansi](winTerm& t) { t.settings().HandleANSIFormatting = ansi; });
        const int count = qEnvironmentVariableIntValue("QUILLMAR_BENCH_TICKS");
        QList<double> cpu;
        const QList<double> ticks = bench::timeDisplayTicks(w, stream, count > 0 ? count : 100, perTick, 0, &cpu);
        // Scrolling: to the top of what the view shows and back to the end.
        QList<double> scrolls;
        for (int i = 0; i < 20; ++i) {
            QScrollBar* bar = w->views().txtData->verticalScrollBar();
            QElapsedTimer t;
            t.start();
            bar->setValue(i % 2 ? bar->maximum() : 0);
            QCoreApplication::processEvents();
            w->views().txtData->viewport()->repaint();
            scrolls << double(t.nsecsElapsed()) / 1e6;
        }
        // Another conversion: the whole buffer once.
        w->settings().ConvertNonPrint = !w->settings().ConvertNonPrint;
        QElapsedTimer reindex;
        reindex.start();
        w->views().refresh();
        state.counters["reindex_ms"] = double(reindex.nsecsElapsed()) / 1e6;
        state.counters["held_MB"] = double(w->receivePipeline().ringBuffer().length()) / 1048576.0;
        state.counters["p50_ms"] = percentile(ticks, 50);
        state.counters["p95_ms"] = percentile(ticks, 95);
        state.counters["max_ms"] = percentile(ticks, 100);
        state.counters["cpu_p50_ms"] = percentile(cpu, 50);
        state.counters["cpu_p95_ms"] = percentile(cpu, 95);
        state.counters["scroll_p95_ms"] = percentile(scrolls, 95);
        delete w;
    }
}
BENCHMARK(BM_PlainViewUpdate)
    ->Args({10000, 0, 100 << 10})
    ->Args({10000, 1, 100 << 10})
    ->Args({10000, 0, 100})
    ->Args({10000, 1, 100})
    ->Args({1 << 20, 0, 100 << 10})
    ->Args({64 << 20, 0, 100 << 10})
    ->Args({1 << 20, 1, 100 << 10})
    ->Args({64 << 20, 1, 100 << 10})
    ->Args({64 << 20, 0, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

static void BM_PlainViewRestyle(benchmark::State& state)
{
    const qsizetype bufferSize = state.range(0);
    const bool ansi = state.range(1) != 0;
    const QByteArray stream = benchStream(16 * 1024 * 1024, ansi);
    // Runs passes of the event loop until none is longer than 1.5 ms for 300 ms: the longest
    // pass (wall and this thread's processor time) and when the last long one ended (ms
    // since `since`).
    const auto quiet = [](const QElapsedTimer& since, double& longest, double& longestCpu, double& lastBusy) {
        double busyEnd = double(since.nsecsElapsed()) / 1e6;
        for (;;) {
            const double a = double(since.nsecsElapsed()) / 1e6;
            const double cpu = threadCpuMs();
            QCoreApplication::processEvents();
            const double b = double(since.nsecsElapsed()) / 1e6;
            longest = qMax(longest, b - a);
            longestCpu = qMax(longestCpu, threadCpuMs() - cpu);
            if (b - a > 1.5)
                busyEnd = b;
            if (b - busyEnd > 300 || b > 120000)
                break;
        }
        lastBusy = busyEnd;
    };
    for (auto _ : state) {
        winTerm* w = bench::filledWindow(stream, bufferSize, 0, true,
                                         [ansi](winTerm& t) { t.settings().HandleANSIFormatting = ansi; });
        QElapsedTimer fill;
        fill.start();
        double fillLongest = 0;
        double fillLongestCpu = 0;
        double fillBusy = 0;
        quiet(fill, fillLongest, fillLongestCpu, fillBusy);
        const QString before = w->views().txtData->toPlainText();
        w->settings().ConvertNonPrint = !w->settings().ConvertNonPrint;
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        w->views().refresh();
        w->views().txtData->viewport()->repaint();
        const double screen = double(t.nsecsElapsed()) / 1e6;
        const double screenCpu = threadCpuMs() - cpu;
        const bool changed = w->views().txtData->toPlainText() != before;
        double longest = screen;
        double longestCpu = screenCpu;
        double lastBusy = 0;
        quiet(t, longest, longestCpu, lastBusy);
        state.counters["screen_ms"] = screen;
        state.counters["screen_changed"] = changed ? 1 : 0;
        state.counters["max_stall_ms"] = longest;
        state.counters["max_stall_cpu_ms"] = longestCpu;
        state.counters["whole_ms"] = qMax(screen, lastBusy);
        state.counters["held_MB"] = double(w->receivePipeline().ringBuffer().length()) / 1048576.0;
        delete w;
    }
}
BENCHMARK(BM_PlainViewRestyle)
    ->Args({64 << 20, 0})
    ->Args({64 << 20, 1})
    ->Args({256 << 20, 0})
    ->Args({256 << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
