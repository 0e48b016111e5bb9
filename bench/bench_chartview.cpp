// Terminal chart view benchmarks: one refresh of the chart from a full receive buffer of
// 10 KB and of 1 MB of "t,v1,v2" lines (filled again each time, so parsed whole: parse,
// traces, limits, the draws it takes) followed by the paint of the figure; a refresh of a
// 1 MB buffer still filling (1 KB more each time);
// and the parse alone. The refresh interval the chart must fit in is 100 ms.
#include "chart/Figure.h"
#include "platform/Seams.h"
#include "terminal/chartview/ChartParser.h"
#include "TestTerminal.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ChartSettings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

QByteArray benchBuffer(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += QByteArray::number(i * 0.01, 'f', 2) + ',' + QByteArray::number(std::sin(i / 50.0) * 5, 'f', 3) + ','
                + QByteArray::number(i % 1000) + "\r\n";
    return text.left(bytes);
}

// Draws the chart from the buffer until it has read all of it, then paints the figure.
void chartRefresh(TerminalChart& chart, QImage& screen)
{
    while (!chart.drawFromBuffer(false)) {
    }
    QPainter p(&screen);
    chart.figure()->Event_Paint(&p);
}

void BM_ChartRefresh(benchmark::State& state)
{
    const QByteArray text = benchBuffer(state.range(0));
    TerminalControl* w = TestTerminal::create();
    TerminalChart& chart = TestTerminal::chart(w);
    w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(text.size()));
    w->settings<ChartSettings>().ChartXAxisDataSource = 1;
    CircularStringBuffer& buffer = TestTerminal::receivePipeline(w).ringBuffer();
    QImage screen(chart.figure()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Filled again: parsed whole every time.
        state.PauseTiming();
        buffer.clear();
        buffer.append(text);
        state.ResumeTiming();
        chartRefresh(chart, screen);
    }
    state.counters["lines"] = double(text.count('\n'));
    delete w->widget();
}
BENCHMARK(BM_ChartRefresh)->Arg(10 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ChartRefreshFilling(benchmark::State& state)
{
    const QByteArray all = benchBuffer(2 * 1024 * 1024);
    qsizetype size = state.range(0);
    TerminalControl* w = TestTerminal::create();
    TerminalChart& chart = TestTerminal::chart(w);
    w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(all.size() + 1));
    w->settings<ChartSettings>().ChartXAxisDataSource = 1;
    CircularStringBuffer& buffer = TestTerminal::receivePipeline(w).ringBuffer();
    QImage screen(chart.figure()->size(), QImage::Format_ARGB32_Premultiplied);
    buffer.append(all.left(size));
    chartRefresh(chart, screen);
    for (auto _ : state) {
        const qsizetype more = std::min<qsizetype>(1024, all.size() - size);
        buffer.append(all.mid(size, more));
        size += more;
        chartRefresh(chart, screen);
    }
    delete w->widget();
}
BENCHMARK(BM_ChartRefreshFilling)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ChartParse(benchmark::State& state)
{
    const QByteArray text = benchBuffer(state.range(0));
    ChartParseSettings s;
    s.xSource = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseChartText(text, s));
}
BENCHMARK(BM_ChartParse)->Arg(10 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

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
