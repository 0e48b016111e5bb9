// Chart engine benchmarks: plotting N points into a graph (with the fit), one redraw of a
// 702 x 426 figure whose graph holds 3 traces of N points (solid lines, and with point
// markers), and one hit test of a mouse position against those traces. And the parse of a
// received line that never ends ("1," again and again), as the chart view draws it: one
// draw after 16 KB more came, with the line already N MB long, and the processor time of
// a whole feed, 16 KB at a time with a draw after each, per MB.
#include "BenchSupport.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "terminal/chartview/ChartParser.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// A random walk: the shape of a live signal, crossing many pixel rows per column.
QList<double> benchWalk(qsizetype n, quint32 seed)
{
    QList<double> v(n);
    QRandomGenerator rng(seed);
    double level = 0;
    for (qsizetype i = 0; i < n; ++i) {
        level += rng.bounded(2.0) - 1.0;
        v[i] = level;
    }
    return v;
}

QList<double> benchIndex(qsizetype n)
{
    QList<double> v(n);
    for (qsizetype i = 0; i < n; ++i)
        v[i] = double(i);
    return v;
}

void benchFill(Figure& f, qsizetype n, const QString& format)
{
    f.resize(702, 426);
    f.Initialize(0);
    Graph* g = f.Graph(qsizetype(0));
    const QList<double> xs = benchIndex(n);
    for (quint32 t = 0; t < 3; ++t)
        g->Plot(xs, benchWalk(n, t + 1), format, false)->DisplayName = QStringLiteral("Trace %1").arg(t + 1);
    g->ShowLegend(true);
    g->AutoFit();
}

void BM_PlotPoints(benchmark::State& state)
{
    const qsizetype n = state.range(0);
    const QList<double> xs = benchIndex(n);
    const QList<double> ys = benchWalk(n, 1);
    Figure f;
    for (auto _ : state) {
        f.Initialize(0);
        benchmark::DoNotOptimize(f.Graph(qsizetype(0))->Plot(xs, ys, QString(), true));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlotPoints)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Redraw3Traces(benchmark::State& state)
{
    Figure f;
    benchFill(f, state.range(0), state.range(1) ? QStringLiteral(".") : QString());
    QImage screen(702, 426, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&screen);
        f.Event_Paint(&p);
    }
}
BENCHMARK(BM_Redraw3Traces)
    ->ArgNames({"points", "markers"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_HitTest3Traces(benchmark::State& state)
{
    Figure f;
    benchFill(f, state.range(0), QString());
    QImage screen(702, 426, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&screen);
        f.Event_Paint(&p);  // lays the graph out
    }
    f.Events.MouseOverTrace = [](Figure*, Graph*, Trace*, int, int, double, double, qsizetype) { return false; };
    for (auto _ : state)
        f.Event_MouseMove(350, 200);
}
BENCHMARK(BM_HitTest3Traces)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr qsizetype kOpenLinePiece = 16 << 10;
constexpr qsizetype kOpenLineBuffer = 8 << 20;

QByteArray benchOpenLine(qsizetype size)
{
    QByteArray line;
    line.reserve(size);
    while (line.size() < size)
        line += "1,";
    line.truncate(size);
    return line;
}

// The chart view's draw of the buffer: its range, read in slices, within the draw's budget.
const ChartParse& benchDraw(const CircularStringBuffer& buffer, ChartParseCache& cache)
{
    ChartStream stream;
    stream.read = [&buffer](qint64 from, qint64 count) { return buffer.copy(from, count); };
    stream.start = buffer.startPosition();
    stream.end = buffer.endPosition();
    stream.id = buffer.id();
    stream.budgetNs = 20'000'000;
    ChartParseSettings s;
    s.bufferSize = buffer.capacity();
    return parseChartStream(stream, s, cache);
}

void BM_ChartOpenLineDraw(benchmark::State& state)
{
    const QByteArray line = benchOpenLine(state.range(0) << 20);
    const QByteArray piece = benchOpenLine(kOpenLinePiece);
    for (auto _ : state) {
        state.PauseTiming();
        CircularStringBuffer buffer(kOpenLineBuffer);
        ChartParseCache cache;
        buffer.append("1 2\n3 4\n");
        benchDraw(buffer, cache);
        buffer.append(line);
        while (benchDraw(buffer, cache), cache.behind) {
        }
        state.ResumeTiming();
        buffer.append(piece);
        benchmark::DoNotOptimize(benchDraw(buffer, cache).rows);
    }
}
BENCHMARK(BM_ChartOpenLineDraw)->ArgName("MB")->Arg(1)->Arg(2)->Arg(4)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ChartOpenLineFeed(benchmark::State& state)
{
    const qsizetype size = state.range(0) << 20;
    const QByteArray piece = benchOpenLine(kOpenLinePiece);
    double cpu = 0;
    for (auto _ : state) {
        CircularStringBuffer buffer(kOpenLineBuffer);
        ChartParseCache cache;
        buffer.append("1 2\n3 4\n");
        const double before = bench::cpuSeconds();
        for (qsizetype sent = 0; sent < size; sent += piece.size()) {
            buffer.append(piece);
            benchDraw(buffer, cache);
        }
        cpu += bench::cpuSeconds() - before;
    }
    state.counters["cpu_s_per_MB"] = cpu / double(state.iterations()) / double(state.range(0));
}
BENCHMARK(BM_ChartOpenLineFeed)->ArgName("MB")->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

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
