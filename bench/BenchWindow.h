// What the view benchmarks share: a window on the null port with a full receive buffer, and
// the timing of display ticks into it.
#pragma once

#include <QByteArray>
#include <QList>
#include <functional>

#include <benchmark/benchmark.h>

class winTerm;

namespace bench {

// A window on the null port whose receive buffer (RXBufferSize `bufferSize`) is filled from
// `stream`, repeated; it shows `view`, at 800 × 600 on screen when `show`, drawn once (and
// what the drawing left to the event loop done). `configure` runs before the buffer is filled.
winTerm* filledWindow(const QByteArray& stream, qsizetype bufferSize, int view, bool show,
                      const std::function<void(winTerm&)>& configure = {});
// `count` display ticks, each receiving the next `perTick` bytes of `stream` from `at` on
// (wrapping before its end) and drawing them: the milliseconds of each, sorted; with
// `cpuTicks` also the processor milliseconds of this thread in each, sorted (on a loaded
// machine the wall time also holds the time the thread waited for a processor).
QList<double> timeDisplayTicks(winTerm* w, const QByteArray& stream, int count, qsizetype perTick, qsizetype at = 0,
                               QList<double>* cpuTicks = nullptr);
// p50_ms, p95_ms and max_ms of sorted ticks.
void tickCounters(benchmark::State& state, const QList<double>& sortedTicks);

// A benchmark program's body with the application object (port lists, preferences) made
// in a temporary home, offscreen unless a platform is set: `registerCases` runs once the
// application exists, then the benchmarks run, each `runs` times unless the command line
// says how often (--benchmark_repetitions).
int runWithApplication(int argc, char** argv, const std::function<void()>& registerCases = {}, int runs = 1);

// A case run several times reports, beside each run and the median, the worst of them: the
// most (_max) and, for figures where less is worse, the least (_min). A stall that comes in
// one run of several shows there, not only in the run that happened to be looked at.
//   BENCHMARK(BM_Case)->Iterations(1)->Apply(bench::worstOfRuns);
void worstOfRuns(benchmark::internal::Benchmark* b);

}  // namespace bench
