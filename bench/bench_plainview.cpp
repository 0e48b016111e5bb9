// Plain view figures with a full receive buffer of RXBufferSize 1 MB and 64 MB, data
// streaming in at 100 KB per display update (plain text and ANSI colours):
//  - update: one Receive, its display update and the repaint that follows (p50, p95, max;
//    and the processor time of each, p50 and p95, which a loaded machine leaves as it is);
//  - scroll: the scroll bar moved to the top of the view and back to the end, each with its
//    repaint (p95 over the steps);
//  - reindex: a redraw after a change of the special-character settings, which converts the
//    whole buffer again (once, so it may grow with the buffer).
// The first two must not grow with the buffer. The benchmark uses only the window's own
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
    const qsizetype perTick = 100 * 1024;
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
    ->Args({1 << 20, 0})
    ->Args({64 << 20, 0})
    ->Args({1 << 20, 1})
    ->Args({64 << 20, 1})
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
