// Hostile streams from a peer: 1 MB of each, sent by socat over TCP on 127.0.0.1 into a shown
// window that reads it as fast as it comes, in the plain (0), hex (1), chart (2) and raster (3)
// view:
//  - cursor-back: "ab" ESC "[4096D" again and again;
//  - CSI: ESC "[" alone, again and again;
//  - endless escape: one ESC "[" and parameters that never reach a letter;
//  - SGR: a colour sequence before every character;
//  - CR, BS and TAB storms;
//  - and no stream at all: the floor of the figures (connect, window, waits).
//
// Which settings: those that change what the receive, display and capture path does with
// the bytes. A step changes the cost only where the stream holds (or an earlier step makes)
// the bytes it acts on, so each stream is run with the options that act on it, each one on
// and off against the others: from two bases, every option on (TABs of 8, blank runs of 2,
// a Plain capture running) and a new window's options, each such option turned the other
// way alone. The options that act on every stream are the path's: time stamps, the display
// only on EOT (EnableEOT and HandleEscEnd: the views then draw nothing until one comes, so the
// every-option base leaves it off and turns it on as one of its flips), keyword colours and
// direct append (plain view), wrapping (plain and raster), the capture's kind (none, Raw, Hex,
// Plain, Plain with time-stamped records: plain view, whose cost it adds to) and the receive
// buffer's size (10,000 bytes and 4 MiB, which holds the whole stream). The special-character
// options act only on the views that filter (plain and raster); the hex view shows the bytes
// as they are, the chart parses their lines. Options whose bytes no stream holds (BEL, ETX, FF, the home and clear codes,
// bytes with bit 7) only remove or change single bytes and are on in the every-option base.
//
// Figures: the window's process CPU per MB (from the connect until the stream is in, nothing
// waits for the display, no view converts in the background, and 100 ms more), the event
// loop's longest stall (a 1 ms timer; in wall time and in the processor time the thread spent
// in it), and the memory added (peak resident memory over that at the start).
// Aim: CPU <= 0.3 s/MB, stall <= 100 ms, memory <= 50 MB. Peer: socat.
// Run: build-bench/bench/bench_hostile [--benchmark_filter=...]; the name of a case is
// stream/view/buffer/options.
#include "connection/DataConnection.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/views/PlainView.h"
#include "terminal/window/winTerm.h"
#include "BenchSupport.h"
#include "BenchWindow.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr qsizetype kHostileBytes = 1024 * 1024;

// The option flips a stream's bytes meet (besides the path's, which every stream meets).
enum Acts : unsigned {
    kBackspace = 1 << 0,
    kEscD = 1 << 1,
    kEscapes = 1 << 2,  // FilterASCIIescapeSequences and HandleANSIFormatting
    kNonPrint = 1 << 3,
    kCRs = 1 << 4,      // UseRealCR and CombineCR
    kTabs = 1 << 5,     // FormatTABtext (and its width)
    kBlanks = 1 << 6,   // ReplaceSpacesWithTAB
};

struct HostileStream {
    const char* name;
    unsigned acts;
    QByteArray (*make)();
};

QByteArray repeated(const QByteArray& unit)
{
    QByteArray s;
    s.reserve(kHostileBytes + unit.size());
    while (s.size() < kHostileBytes)
        s += unit;
    s.truncate(kHostileBytes);
    return s;
}

const HostileStream kStreams[] = {
    {"cursor-back", kBackspace | kEscD | kEscapes | kNonPrint, [] { return repeated("ab\x1b[4096D"); }},
    {"CSI", kEscapes | kNonPrint, [] { return repeated("\x1b["); }},
    {"endless-escape", kEscapes | kNonPrint, [] { return QByteArray("\x1b[") + repeated("1;").left(kHostileBytes - 2); }},
    {"SGR", kEscapes | kNonPrint, [] { return repeated("\x1b[31mx\x1b[1;42my\x1b[0mz"); }},
    {"CR-storm", kCRs | kTabs | kBackspace, [] { return QByteArray(kHostileBytes, '\r'); }},
    {"BS-storm", kBackspace | kNonPrint, [] { return repeated("ab\b\b\b"); }},
    {"TAB-storm", kTabs | kBlanks | kNonPrint, [] { return QByteArray(kHostileBytes, '\t'); }},
    {"no-stream", 0, [] { return QByteArray(); }},
};

using Apply = std::function<void(winTerm&, bool everyOption)>;

void everyOption(winTerm& w)
{
    auto& s = w.settings();
    s.EnableBell = s.FormatTABtext = s.ReplaceSpacesWithTAB = s.EnableFormFeed = s.EnableETX = true;
    s.IgnoreLineFeed = s.CombineCR = s.UseRealCR = s.HandleEscClear = s.HandleEscHome = true;
    s.HandleANSIFormatting = s.ConvertESCD = s.FilterASCIIescapeSequences = s.ConvertNonPrint = true;
    s.RemoveHighBit = s.EnableBackspace = true;
    s.EnableEOT = s.HandleEscEnd = false;  // on, the views would draw only when an EOT comes
    s.FormatTABtextColumnWidth = 8;
    s.ReplaceSpacesWithTABthreshold = 2;
    s.CaptureFormat = 2;  // Plain, running
}

// One option turned the other way from its base (toggles: named "<option> off" from the
// every-option base, "<option> on" from a new window's), or set to one value from either.
struct Flip {
    const char* name;
    bool toggles;
    unsigned acts;      // 0: every stream
    unsigned views;     // bit per view: 1 plain, 2 hex, 4 chart, 8 raster
    bool bothBuffers;   // else only with the default buffer
    Apply apply;
};

constexpr unsigned kPlain = 1, kHex = 2, kChart = 4, kRaster = 8, kFiltering = kPlain | kRaster,
                   kAllViews = kPlain | kHex | kChart | kRaster;

const std::vector<Flip>& flips()
{
    static const std::vector<Flip> table{
        {"EnableBackspace", true, kBackspace, kFiltering, true, [](winTerm& w, bool all) { w.settings().EnableBackspace = !all; }},
        {"ConvertESCD", true, kEscD, kFiltering, true,
         [](winTerm& w, bool all) {
             w.settings().ConvertESCD = !all;
             w.settings().FilterASCIIescapeSequences = true;  // it acts only inside the filter
         }},
        {"FilterASCIIescapeSequences", true, kEscapes, kFiltering, true,
         [](winTerm& w, bool all) { w.settings().FilterASCIIescapeSequences = !all; }},
        {"HandleANSIFormatting", true, kEscapes, kFiltering, true,
         [](winTerm& w, bool all) { w.settings().HandleANSIFormatting = !all; }},
        {"ConvertNonPrint", true, kNonPrint, kFiltering, true, [](winTerm& w, bool all) { w.settings().ConvertNonPrint = !all; }},
        {"UseRealCR", true, kCRs, kFiltering, true, [](winTerm& w, bool all) { w.settings().UseRealCR = !all; }},
        {"CombineCR", true, kCRs, kFiltering, true, [](winTerm& w, bool all) { w.settings().CombineCR = !all; }},
        {"FormatTABtext", true, kTabs, kFiltering, true, [](winTerm& w, bool all) { w.settings().FormatTABtext = !all; }},
        {"TAB width 256", false, kTabs, kFiltering, true,
         [](winTerm& w, bool) {
             w.settings().FormatTABtext = true;
             w.settings().FormatTABtextColumnWidth = 256;
         }},
        {"ReplaceSpacesWithTAB", true, kBlanks, kFiltering, true,
         [](winTerm& w, bool all) { w.settings().ReplaceSpacesWithTAB = !all; }},
        {"display on EOT", false, 0, kAllViews, true,
         [](winTerm& w, bool) { w.settings().EnableEOT = w.settings().HandleEscEnd = true; }},
        {"time stamps", false, 0, kAllViews, true, [](winTerm& w, bool) { w.settings().RXDataTimeStamp = true; }},
        {"keywords", false, 0, kPlain, true,
         [](winTerm& w, bool) {
             w.settings().UseKeywordFormatting = true;
             w.settings().KeywordFormats = {std::make_shared<KeywordFormatSet>(QStringLiteral("Text=.\tBold=True")),
                                            std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ab\tColor=&h00FF0000"))};
         }},
        {"no wrap", false, 0, kFiltering, true, [](winTerm& w, bool) { w.settings().WrapPlainText = false; }},
        {"direct append", false, 0, kPlain, true, [](winTerm& w, bool) { w.settings().DirectRXtoTextDisplay = true; }},
        {"no capture", false, 0, kPlain, false, [](winTerm& w, bool) { w.settings().CaptureFormat = -1; }},
        {"Plain capture", false, 0, kPlain, false, [](winTerm& w, bool) { w.settings().CaptureFormat = 2; }},
        {"Raw capture", false, 0, kPlain, false, [](winTerm& w, bool) { w.settings().CaptureFormat = 0; }},
        {"Hex capture", false, 0, kPlain, false, [](winTerm& w, bool) { w.settings().CaptureFormat = 1; }},
        {"stamped Plain capture", false, 0, kPlain, false,
         [](winTerm& w, bool) {
             w.settings().CaptureFormat = 2;
             w.settings().CaptureTimeStamp = true;
         }},
    };
    return table;
}

struct Cell {
    int stream;
    int view;
    qint64 buffer;
    bool everyOption;
    int flip;  // -1: the base itself
};

quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

void runCell(benchmark::State& state, const Cell& c)
{
    const QByteArray stream = kStreams[c.stream].make();
    const qint64 size = stream.size();
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("stream.bin"));
    {
        QFile f(dataFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(stream) != size) {
            state.SkipWithError("stream file");
            return;
        }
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
        w->settingsDocument().ApplySettings(QStringLiteral("RXBufferSize = %1").arg(c.buffer));
        w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(port);
        w->settings().CaptureFormat = -1;  // no capture unless a base or a flip asks
        if (c.everyOption)
            everyOption(*w);
        if (c.flip >= 0)
            flips()[size_t(c.flip)].apply(*w, c.everyOption);
        const int captureFormat = w->settings().CaptureFormat;
        if (captureFormat < 0)
            w->settings().CaptureFormat = 0;
        w->views().switchViewerMode(c.view);
        w->resize(800, 600);
        w->show();
        if (captureFormat >= 0)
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
        state.counters["load"] = bench::loadAverage();
        if (!received)
            state.SkipWithError("the window did not receive the whole stream");
        if (captureFormat >= 0)
            w->capture().stop();
        w->connectionPart()->disconnect(false);
        delete w;
        sender.kill();
        sender.waitForFinished();
    }
}

// Every stream with each base and each flip that acts on it, in each view it reaches, with
// both buffers where the buffer changes what the views do.
void registerCells()
{
    static const char* const kViewNames[] = {"plain", "hex", "chart", "raster"};
    for (int s = 0; s < int(std::size(kStreams)); ++s) {
        const HostileStream& stream = kStreams[s];
        for (const bool all : {true, false}) {
            for (int f = -1; f < int(flips().size()); ++f) {
                const Flip* flip = f >= 0 ? &flips()[size_t(f)] : nullptr;
                if (flip && (stream.acts == 0 || (flip->acts != 0 && !(flip->acts & stream.acts))))
                    continue;
                // A flip that leaves its base as it was is that base.
                if (flip && ((all && std::string(flip->name) == "Plain capture")
                             || (!all && std::string(flip->name) == "no capture")))
                    continue;
                for (const int view : {0, 1, 2, 3}) {
                    if (flip && !(flip->views & (1u << view)))
                        continue;
                    for (const qint64 buffer : {qint64(10000), qint64(4 << 20)}) {
                        if (flip && !flip->bothBuffers && buffer != 10000)
                            continue;
                        const Cell cell{s, view, buffer, all, f};
                        const QByteArray name = QByteArray(stream.name) + '/' + kViewNames[view] + '/'
                                                + (buffer == 10000 ? "10kB" : "4MiB") + '/'
                                                + (all ? "every option" : "defaults")
                                                + (flip ? ", " + QByteArray(flip->name)
                                                              + (flip->toggles ? (all ? " off" : " on") : "")
                                                        : QByteArray());
                        benchmark::RegisterBenchmark(name.constData(), [cell](benchmark::State& st) { runCell(st, cell); })
                            ->Unit(benchmark::kMillisecond)
                            ->Iterations(1);
                    }
                }
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, registerCells);
}
