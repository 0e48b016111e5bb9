// Sending a text file over TCP on 127.0.0.1, to a python reader in its own process that
// stamps the first and the last byte it reads:
//  - SendFileVsSocat/<MiB>: the automation command SendTextFile on a connected window to
//    the reader's last byte, against socat sending the same file to the same kind of reader
//    (`socat -u OPEN:file TCP:...`, from its first byte to its last, and from its start to
//    its last byte). ratio = ours / socat's first-to-last time; ratio_start = ours /
//    socat's start-to-last time; first_byte_ms: from the command to the reader's first byte.
//  - the resident memory the send adds (peak while it runs, less the resident memory before
//    the command, in MiB), for a file of 10 and of 200 MiB.
#include "BenchSupport.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "prefs/AppServices.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "TestTerminal.h"
#include "ui/WindowRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString writeDataFile(const QTemporaryDir& dir, qint64 n)
{
    QFile file(dir.filePath(QStringLiteral("data.bin")));
    file.open(QIODevice::WriteOnly);
    const QByteArray block = bench::randomBytes(1 << 20, 7);
    for (qint64 left = n; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    return file.fileName();
}

void BM_SendFileVsSocat(benchmark::State& state)
{
    const qint64 n = state.range(0) * 1024 * 1024;
    QTemporaryDir dir;
    const QString dataPath = writeDataFile(dir, n);
    ScriptEngine engine{*AppServices::current()->windowRegistry()};
    std::vector<double> ratios, startRatios, added, firstMs;
    for (auto _ : state) {
        qint64 first = 0, last = 0;
        bench::StampReader socatPeer(n);
        QProcess socat;
        const qint64 socatStart = bench::monotonicNs();
        socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("OPEN:%1").arg(dataPath),
                                              QStringLiteral("TCP:127.0.0.1:%1").arg(socatPeer.port)});
        if (!socatPeer.result(n, first, last)) {
            state.SkipWithError("socat's bytes did not all arrive");
            break;
        }
        socat.waitForFinished(5000);
        const double socatS = double(last - first) / 1e9;
        const double socatStartS = double(last - socatStart) / 1e9;

        bench::StampReader ourPeer(n);
        TerminalControl* w = TestTerminal::create();
        w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(ourPeer.port);
        w->connectPort();
        if (!bench::runUntil([&] { return w->portOpen(); }, 10000)) {
            delete w->widget();
            state.SkipWithError("no TCP connection");
            break;
        }
        bench::runEvents(50);
        const qint64 before = bench::residentBytes();
        bench::resetPeakResident();
        const qint64 t0 = bench::monotonicNs();
        if (!engine.SendTextFile(TestTerminal::windowId(w), dataPath)) {
            delete w->widget();
            state.SkipWithError("the command refused the file");
            break;
        }
        const bool ok = ourPeer.result(n, first, last);
        const qint64 peak = bench::peakResidentBytes();
        delete w->widget();
        if (!ok) {
            state.SkipWithError("our bytes did not all arrive");
            break;
        }
        const double ourS = double(last - t0) / 1e9;
        state.SetIterationTime(ourS);
        ratios.push_back(ourS / socatS);
        startRatios.push_back(ourS / socatStartS);
        added.push_back(double(peak - before) / 1048576.0);
        firstMs.push_back(double(first - t0) / 1e6);
        fprintf(stderr, "SendFileVsSocat/%lld ours_ms=%.1f socat_ms=%.1f socat_start_ms=%.1f ratio=%.3f ratio_start=%.3f added_MiB=%.1f\n",
                (long long)state.range(0), ourS * 1e3, socatS * 1e3, socatStartS * 1e3, ourS / socatS,
                ourS / socatStartS, added.back());
    }
    state.counters["ratio"] = bench::median(ratios);
    state.counters["ratio_start"] = bench::median(startRatios);
    state.counters["added_MiB"] = bench::median(added);
    state.counters["first_byte_ms"] = bench::median(firstMs);
}
BENCHMARK(BM_SendFileVsSocat)->Arg(10)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendFileVsSocat)->Arg(200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
