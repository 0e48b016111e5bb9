// Chart engine benchmarks: plotting N points into a graph (with the fit), one redraw of a
// 702 x 426 figure whose graph holds 3 traces of N points (solid lines, and with point
// markers), and one hit test of a mouse position against those traces.
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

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
