// Sending a text file over TCP on 127.0.0.1, to a python reader in its own process that
// stamps the first and the last byte it reads:
//  - SendFileVsSocat/<MiB>: the automation command SendTextFile on a connected window to
//    the reader's last byte, against socat sending the same file to the same kind of reader
//    (`socat -u OPEN:file TCP:...`, from its first byte to its last, and from its start to
//    its last byte). ratio = ours / socat's first-to-last time; ratio_start = ours /
//    socat's start-to-last time; first_byte_ms: from the command to the reader's first byte.
//  - the resident memory the send adds (peak while it runs, less the resident memory before
//    the command, in MiB), for a file of 10 and of 200 MiB.
//  - ZeroSizeFile/<kind>: a file under /proc that reports size 0 and holds about 208 MB (the
//    memory map of a python child with 50,000 mappings of a file with a long path), sent by
//    the commands as a client's request reaches them (the command table): 0, SendTextFile to
//    the TCP reader, from the request to the reader's last byte; 1, SendFiles (YMODEM) on a
//    window over a socat pty, from the request to the moment the transfer holds the file
//    (its header goes next; then cancelled). stall_ms: the event loop's longest stall;
//    cpu_s_per_MB: this process's CPU time per MB of the file; added_MiB: the resident
//    memory added at the peak beyond the file's own copy.
//  - ZeroSizeReaders/<n>/<file>: n SendTextFile requests at once, each for a window of its own
//    connected to a listener that reads nothing, of that file (0) or of this process's page
//    map (1, /proc/self/pagemap: size 0, more than a text send may hold, so refused in the
//    end): from the requests to the last answer. stall_ms: the event loop's longest stall;
//    peak_MiB: the resident memory added at the peak; end_MiB: what is still added half a
//    second after the last answer (the files taken wait in their queues); taken: the requests
//    answered True.
#include "BenchSupport.h"
#include "PseudoFiles.h"
#include "app/App.h"
#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/multiModem.h"
#include "prefs/AppServices.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "TestTerminal.h"
#include "ui/WindowRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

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
        if (!QCoro::waitFor(engine.SendTextFile(TestTerminal::windowId(w), dataPath))) {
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

void BM_ZeroSizeFile(benchmark::State& state)
{
    const bool transfer = state.range(0) == 1;
    const PseudoFiles::ProcMaps maps(208 * 1000 * 1000, 16, bench::systemPython());
    const QString path = maps.path();
    const qint64 size = maps.content().size();
    if (path.isEmpty()) {
        state.SkipWithError("the child's memory map did not grow (vm.max_map_count?)");
        return;
    }
    const double mb = double(size) / 1e6;
    ScriptEngine engine{*AppServices::current()->windowRegistry()};
    // One pty pair for every round, made before the first: the program's device monitor
    // looks again at the serial ports (a stall of its own) once a second after a tty came.
    bench::SocatPtyPair pty;
    if (transfer) {
        if (!pty.start()) {
            state.SkipWithError("no socat pty pair");
            return;
        }
        bench::runEvents(2500);
    }
    std::vector<double> stalls, cpus, added;
    for (auto _ : state) {
        std::unique_ptr<bench::StampReader> reader;
        TerminalControl* w = TestTerminal::create();
        if (transfer) {
            w->settings<ConnectionSettings>().PortName = pty.a();
        } else {
            reader = std::make_unique<bench::StampReader>(size);
            w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(reader->port);
        }
        w->connectPort();
        if (!bench::runUntil([&] { return w->portOpen(); }, 10000)) {
            delete w->widget();
            state.SkipWithError("no connection");
            break;
        }
        bench::runEvents(50);
        ::malloc_trim(0);  // what an earlier round freed is not counted as held now
        const qint64 before = bench::residentBytes();
        bench::resetPeakResident();
        const double cpu0 = bench::cpuSeconds();
        bool ok = false;
        double stallMs = 0, stallCpuMs = 0;
        {
            bench::StallMeter meter;
            bench::runEvents(20);  // the meter's first tick: a stall is a gap between two
            const int id = TestTerminal::windowId(w);
            if (transfer) {
                const ScriptCommand* command = ScriptCommands::byName(u"SendFiles");
                const ScriptValue answer = QCoro::waitFor(command->handler(engine, {qint64(id), QStringList{path}, qint64(4)}));
                multiModem* xm = TestTerminal::fileTransfer(w)->state().xm.get();
                ok = std::get_if<bool>(&answer) && std::get<bool>(answer) && xm
                     && bench::runUntil([&] { return xm->mFileSize > 0 || !xm->isRunning(); }, 120000) && xm->mFileSize == size;
            } else {
                const ScriptCommand* command = ScriptCommands::byName(u"SendTextFile");
                const ScriptValue answer = QCoro::waitFor(command->handler(engine, {qint64(id), path.toUtf8()}));
                qint64 first = 0, last = 0;
                ok = std::get_if<bool>(&answer) && std::get<bool>(answer) && reader->result(size, first, last);
            }
            bench::runEvents(20);  // and a tick after the last stall
            stallMs = meter.worstMs();
            stallCpuMs = meter.worstCpuMs();
            fprintf(stderr, "stalls: %s, worst in CPU time %.1f ms\n", meter.summary().constData(), stallCpuMs);
        }
        const double cpu = bench::cpuSeconds() - cpu0;
        const qint64 peak = bench::peakResidentBytes();
        if (transfer && TestTerminal::fileTransfer(w)->state().xm) {
            multiModem* xm = TestTerminal::fileTransfer(w)->state().xm.get();
            xm->Cancel = true;
            bench::runUntil([&] { return !xm->isRunning(); }, 20000);
        }
        delete w->widget();
        bench::runEvents(50);
        if (!ok) {
            state.SkipWithError("the file was not read or sent whole");
            break;
        }
        stalls.push_back(stallMs);
        cpus.push_back(cpu / mb);
        added.push_back(double(peak - before - size) / 1048576.0);
        state.SetIterationTime(cpu);
        fprintf(stderr, "ZeroSizeFile/%s MB=%.1f stall_ms=%.1f cpu_s=%.2f cpu_s_per_MB=%.4f added_MiB=%.1f\n",
                transfer ? "SendFiles" : "SendTextFile", mb, stallMs, cpu, cpu / mb, added.back());
    }
    state.counters["stall_ms"] = bench::median(stalls);
    state.counters["cpu_s_per_MB"] = bench::median(cpus);
    state.counters["added_MiB"] = bench::median(added);
}
BENCHMARK(BM_ZeroSizeFile)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The command as a client's request reaches it; counts the answers and those that were True.
QCoro::Task<> askSendTextFile(const ScriptCommand* command, ScriptEngine& engine, ScriptArgs args, int& taken, int& answered)
{
    const ScriptValue answer = co_await command->handler(engine, std::move(args));
    taken += std::get_if<bool>(&answer) && std::get<bool>(answer);
    ++answered;
}

void BM_ZeroSizeReaders(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool pagemap = state.range(1) == 1;
    std::optional<PseudoFiles::ProcMaps> maps;
    if (!pagemap)
        maps.emplace(208 * 1000 * 1000, 16, bench::systemPython());
    const QString path = pagemap ? QStringLiteral("/proc/self/pagemap") : maps->path();
    if (path.isEmpty()) {
        state.SkipWithError("the child's memory map did not grow (vm.max_map_count?)");
        return;
    }
    ScriptEngine engine{*AppServices::current()->windowRegistry()};
    const ScriptCommand* command = ScriptCommands::byName(u"SendTextFile");
    // A listener that never accepts: the kernel completes the connections, and nothing reads.
    const int sink = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (sink < 0 || ::bind(sink, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(sink, 64) != 0
        || ::getsockname(sink, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no listener");
        return;
    }
    const int sinkPort = ntohs(address.sin_port);
    std::vector<double> stalls, peaks, ends, takenCounts;
    for (auto _ : state) {
        std::vector<TerminalControl*> windows;
        for (int i = 0; i < n; ++i) {
            TerminalControl* w = TestTerminal::create();
            w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(sinkPort);
            w->connectPort();
            windows.push_back(w);
        }
        if (!bench::runUntil([&] { return std::all_of(windows.begin(), windows.end(), [](TerminalControl* w) { return w->portOpen(); }); },
                             10000)) {
            state.SkipWithError("no connection");
            break;
        }
        bench::runEvents(50);
        ::malloc_trim(0);
        const qint64 before = bench::residentBytes();
        bench::resetPeakResident();
        int answered = 0, taken = 0;
        double stallMs = 0, stallCpuMs = 0, seconds = 0;
        {
            bench::StallMeter meter;
            bench::runEvents(20);
            const qint64 t0 = bench::monotonicNs();
            // Every request is started before any is answered, as clients of their own do.
            for (TerminalControl* w : windows)
                askSendTextFile(command, engine, {qint64(TestTerminal::windowId(w)), path.toUtf8()}, taken, answered);
            bench::runUntil([&] { return answered == n; }, 600000);
            seconds = double(bench::monotonicNs() - t0) / 1e9;
            bench::runEvents(20);
            stallMs = meter.worstMs();
            stallCpuMs = meter.worstCpuMs();
            fprintf(stderr, "stalls: %s, worst in CPU time %.1f ms\n", meter.summary().constData(), stallCpuMs);
        }
        const double peak = double(bench::peakResidentBytes() - before) / 1048576.0;
        bench::runEvents(500);  // what was freed has gone back to the system
        const double end = double(bench::residentBytes() - before) / 1048576.0;
        for (TerminalControl* w : windows)
            delete w->widget();
        bench::runEvents(50);
        if (answered != n) {
            state.SkipWithError("not every request was answered");
            break;
        }
        stalls.push_back(stallMs);
        peaks.push_back(peak);
        ends.push_back(end);
        takenCounts.push_back(taken);
        state.SetIterationTime(seconds);
        fprintf(stderr, "ZeroSizeReaders/%d/%s s=%.2f stall_ms=%.1f peak_MiB=%.1f end_MiB=%.1f taken=%d\n", n,
                pagemap ? "pagemap" : "maps", seconds, stallMs, peak, end, taken);
    }
    state.counters["stall_ms"] = bench::median(stalls);
    state.counters["peak_MiB"] = bench::median(peaks);
    state.counters["end_MiB"] = bench::median(ends);
    state.counters["taken"] = bench::median(takenCounts);
    ::close(sink);
}
BENCHMARK(BM_ZeroSizeReaders)
    ->ArgsProduct({{2, 4, 16}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
