// What an automation command with a large text costs the event loop: DisplayAppend and
// Receive of 750 KB (about what an HTTP request carries), called through the command table as
// the dispatchers call it, on a shown window (plain view, 800 × 600) whose NULL device is
// open, with settings that make the receive path's work cheap or dear. Reported: the
// processor time of the pass that ran the command (its median and worst), the longest pass
// of the event loop from the command on until the window is idle again (what holds the
// servers, input and the other windows), and the processor time until then; each in this
// thread's processor time (on a loaded machine the wall time also holds the time the thread
// waited for a processor). Each case runs a command 8 times on one window, alone or 16 at
// once in one pass (as 16 HTTP clients' requests may come to it).
//
//   bench_quickcommands [--benchmark_filter=Receive]
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "TestTerminal.h"
#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "prefs/AppServices.h"
#include "terminal/control/TerminalControl.h"
#include "ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The text: lines of `lineBytes` (0: no line end at all), letters and digits; lineBytes -1:
// cursor-back sequences of 999 places, which a Plain capture writes as 256 dots each.
QByteArray quickText(qsizetype size, int lineBytes)
{
    if (lineBytes < 0)
        return QByteArray("\x1b[999D").repeated(size / 6);
    QByteArray text(size, 'x');
    for (qsizetype i = 0; i < size; ++i)
        text[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
    if (lineBytes > 0)
        for (qsizetype i = lineBytes - 1; i < size; i += lineBytes)
            text[i] = '\n';
    return text;
}

struct QuickCase {
    const char* command;
    int lineBytes;
    const char* settings;
    bool capture = false;  // a capture to a file runs
};

const QuickCase kCases[] = {
    {"DisplayAppend", 80, ""},
    {"DisplayAppend", 0, ""},
    {"Receive", 80, ""},
    {"Receive", 80, "DirectRXtoTextDisplay = True"},
    {"Receive", 80, "RXDataTimeStamp = True\nRXBufferSize = 4194304"},
    {"Receive", 2, "RXDataTimeStamp = True"},
    {"Receive", -1, "CaptureFormat = Plain", true},
};

void BM_QuickCommand(benchmark::State& state)
{
    const QuickCase& c = kCases[state.range(0)];
    const int together = int(state.range(1));
    const QByteArray text = quickText(750 * 1000, c.lineBytes);
    ScriptEngine engine{*AppServices::current()->windowRegistry()};
    const ScriptCommand* command = ScriptCommands::byName(QString::fromLatin1(c.command));
    std::vector<double> own, longest, total;
    for (auto _ : state) {
        TerminalControl* w = TestTerminal::create();
        w->applySettingsText(QStringLiteral("Port = NULL\n") + QString::fromLatin1(c.settings));
        w->connectPort();
        w->widget()->resize(800, 600);
        w->widget()->show();
        bench::runUntilQuiet();
        const qint64 id = engine.windows().idOf(w->widget());
        QTemporaryDir dir;
        if (c.capture && !engine.CaptureStart(id, dir.filePath(QStringLiteral("capture.txt")))) {
            state.SkipWithError("the capture did not start");
            return;
        }
        for (int i = 0; i < 8; ++i) {
            double ran = -1;
            const double start = threadCpuMs();
            // From the event loop, as a request is served: the pass that runs it.
            QTimer::singleShot(0, [&] {
                const double before = threadCpuMs();
                for (int k = 0; k < together; ++k)
                    (void)command->handler(engine, {ScriptValue(id), ScriptValue(text)});
                ran = threadCpuMs() - before;
            });
            bench::StallMeter passes;
            bench::runUntil([&] { return ran >= 0; }, 60000);
            bench::runUntilQuiet();
            own.push_back(ran);
            longest.push_back(passes.worstCpuMs());
            total.push_back(threadCpuMs() - start);
        }
        engine.CaptureStop(id);
        delete w->widget();
        bench::runEvents(50);
    }
    state.SetLabel(QStringLiteral("%1 x%4, %2, %3")
                       .arg(QString::fromLatin1(c.command),
                            c.lineBytes > 0    ? QStringLiteral("lines of %1").arg(c.lineBytes)
                            : c.lineBytes == 0 ? QStringLiteral("one line")
                                               : QStringLiteral("cursor-back sequences"),
                            *c.settings ? QString::fromLatin1(c.settings).replace(u'\n', u' ') : QStringLiteral("defaults"))
                       .arg(together)
                       .toStdString());
    state.counters["command_p50_ms"] = bench::median(own);
    state.counters["command_max_ms"] = *std::max_element(own.begin(), own.end());
    state.counters["longest_pass_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["until_idle_p50_ms"] = bench::median(total);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, [] {
        for (int i = 0; i < int(std::size(kCases)); ++i)
            for (int together : {1, 16})
                benchmark::RegisterBenchmark("BM_QuickCommand", BM_QuickCommand)
                    ->Args({i, together})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
    });
}
