// Hostile streams from a peer: 1 MB of each, sent by socat over TCP on 127.0.0.1 into a shown
// window that reads it as fast as it comes, in the plain (0), hex (1) and raster (3) view:
//  - cursor-back: "ab" ESC "[4096D" again and again;
//  - CSI: ESC "[" alone, again and again;
//  - endless escape: one ESC "[" and parameters that never reach a letter;
//  - CR, BS and TAB storms;
//  - and no stream at all: the floor of the figures (connect, window, waits).
// Each with every special-character option on (TABs of 8, blank runs of 2) and a Plain
// capture running, and again with the options of a new window and no capture; with the
// default receive buffer (10,000 bytes) and one of 4 MiB, which holds the whole stream (the
// raster view then filters up to all of it at each redraw). Figures: the
// window's process CPU per MB (from the connect until the stream is in, nothing waits for the
// display, no view converts in the background, and 100 ms more), the event loop's longest
// stall (a 1 ms timer; in wall time and in the processor time the thread spent in it), and the
// memory added (peak resident memory over that at the start).
// Aim: CPU <= 0.3 s/MB, stall <= 100 ms, memory <= 50 MB. Peer: socat.
// Run: build-bench/bench/bench_hostile [--benchmark_filter=...]
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/views/PlainView.h"
#include "terminal/window/winTerm.h"
#include "connection/DataConnection.h"
#include "BenchSupport.h"
#include "BenchWindow.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kHostileBytes = 1024 * 1024;
constexpr int kNoStream = 6;

QByteArray hostileStream(int kind)
{
    QByteArray s;
    if (kind == kNoStream)
        return s;
    s.reserve(kHostileBytes + 16);
    switch (kind) {
    case 0: while (s.size() < kHostileBytes) s += "ab\x1b[4096D"; break;
    case 1: while (s.size() < kHostileBytes) s += "\x1b["; break;
    case 2: s = "\x1b["; while (s.size() < kHostileBytes) s += "1;"; break;
    case 3: s.fill('\r', kHostileBytes); break;
    case 4: while (s.size() < kHostileBytes) s += "ab\b\b\b"; break;
    default: s.fill('\t', kHostileBytes); break;
    }
    s.truncate(kHostileBytes);
    return s;
}

const char* const kStreamNames[] = {"cursor-back", "CSI",       "endless-escape", "CR-storm",
                                    "BS-storm",    "TAB-storm", "no stream"};

void everyOption(winTerm& w)
{
    auto& s = w.settings();
    s.EnableBell = s.FormatTABtext = s.ReplaceSpacesWithTAB = s.EnableFormFeed = s.EnableEOT = s.EnableETX = true;
    s.IgnoreLineFeed = s.CombineCR = s.UseRealCR = s.HandleEscClear = s.HandleEscHome = s.HandleEscEnd = true;
    s.HandleANSIFormatting = s.ConvertESCD = s.FilterASCIIescapeSequences = s.ConvertNonPrint = true;
    s.RemoveHighBit = s.EnableBackspace = true;
    s.FormatTABtextColumnWidth = 8;
    s.ReplaceSpacesWithTABthreshold = 2;
    s.CaptureFormat = 2;  // Plain
}

quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

// Arguments: the stream (0-6), the view (0, 1, 3), every option with a capture (1) or a new
// window's options (0), the receive buffer's size.
static void BM_HostileStream(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int view = int(state.range(1));
    const bool all = state.range(2);
    const qint64 bufferSize = state.range(3);
    const qint64 size = kind == kNoStream ? 0 : kHostileBytes;
    state.SetLabel(QByteArray(kStreamNames[kind])
                       .append(all ? ", every option, Plain capture" : ", defaults")
                       .append(bufferSize > 10000 ? ", 4 MiB buffer" : "")
                       .constData());
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("stream.bin"));
    {
        QFile f(dataFile);
        f.open(QIODevice::WriteOnly);
        f.write(hostileStream(kind));
    }
    for (auto _ : state) {
        const quint16 port = freePort();
        QProcess sender;
        // It keeps the connection open after the stream (ignoreeof), so no close or reconnect
        // falls into the figures.
        sender.start(QStringLiteral("socat"), {QStringLiteral("-u"), "FILE:" + dataFile + ",ignoreeof",
                                               QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
        if (!sender.waitForStarted()) {
            state.SkipWithError("socat");
            return;
        }
        bench::runEvents(200);
        auto* w = new winTerm;
        w->settingsDocument().ApplySettings(QStringLiteral("RXBufferSize = %1").arg(bufferSize));
        w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(port);
        if (all)
            everyOption(*w);
        w->views().switchViewerMode(view);
        w->resize(800, 600);
        w->show();
        if (all)
            w->capture().start(dir.filePath(QStringLiteral("capture.txt")), false);
        bench::runUntilQuiet();
        const qint64 residentBefore = bench::residentBytes();
        bench::resetPeakResident();
        bench::StallMeter stalls;
        const double cpuBefore = bench::cpuSeconds();
        w->connectionPart()->connect();
        // Until the whole stream is in and drawn: nothing queued for the display, no view
        // converting in the background; then the repaint.
        const bool received = bench::runUntil(
            [&] {
                return w->connectionPart()->PortOpen && w->connectionPart()->ByteCountRX >= quint64(size)
                       && w->receivePipeline().idle() && !w->views().plainView().rebuilding();
            },
            120000, 5);
        bench::runEvents(100);
        const double cpu = bench::cpuSeconds() - cpuBefore;
        state.counters["cpu_s"] = cpu;
        if (size > 0)
            state.counters["cpu_s_per_MB"] = cpu / (double(size) / 1048576.0);
        state.counters["stall_ms"] = stalls.worstMs();
        state.counters["stall_cpu_ms"] = stalls.worstCpuMs();
        state.counters["added_MB"] = double(bench::peakResidentBytes() - residentBefore) / 1048576.0;
        if (!received)
            state.SkipWithError("the window did not receive the whole stream");
        if (all)
            w->capture().stop();
        w->connectionPart()->disconnect(false);
        delete w;
        sender.kill();
        sender.waitForFinished();
    }
}
BENCHMARK(BM_HostileStream)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, kNoStream}, {0, 1, 3}, {1, 0}, {10000, 4 << 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
