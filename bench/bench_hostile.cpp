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
//
// Then the shapes that 1 MB bursts do not show, each into a 4 MiB buffer that it fills (4 MiB
// of stream), in each view (the figures as above, CPU per MB of the stream or of the buffer):
//  - flood: long lines that the options make longer, from socat: "TAB lines" (63 TABs and a
//    letter, 16,129 characters at FormatTABtext's width 256) and "dot lines" (63 times
//    "ab" ESC "[4096D" and a letter: 256 dots each with ConvertESCD), wrapped and not;
//  - switch: that flood in one view (until all of it is drawn), then a switch to another:
//    the figures from the switch until the view has caught up;
//  - change: that flood in a view, then a change of one option that makes the views' text
//    again (as the connection options dialog's OK applies it): the figures from the change;
//  - endless: a line that never ends ("1,", TABs at width 256, "ab" ESC "[4096D" with
//    ConvertESCD), sent by a python peer 32 KB every 50 ms, so the views draw while it grows.
//    The window wakes, reads and draws at each piece, whatever it holds: the same window fed
//    as many pieces of one byte each at that pace is the cell's floor (floor_s_per_MB), and
//    above_floor_s_per_MB is what the stream's bytes cost over it.
// The name of such a case is shape/stream/view/options.
// Each case runs three times (a stall may come in one run of several): beside each run, the
// median and the worst of the runs (_max; _min where less is worse).
// Run: build-bench/bench/bench_hostile [--benchmark_filter=...] [--benchmark_repetitions=N];
// the name of a case is stream/view/buffer/options.
#include "connection/DataConnection.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/window/WinTermOptions.h"
#include "terminal/window/winTerm.h"
#include "BenchSupport.h"
#include "BenchWindow.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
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
                            ->Iterations(1)
                            ->Apply(bench::worstOfRuns);
                    }
                }
            }
        }
    }
}

// ---- Shapes past the 1 MB bursts: 4 MiB into a 4 MiB buffer ----

constexpr qsizetype kLongBytes = 4 * 1024 * 1024;
constexpr qint64 kLongBuffer = 4 * 1024 * 1024;

QByteArray repeatedTo(const QByteArray& unit, qsizetype size)
{
    QByteArray s;
    s.reserve(size + unit.size());
    while (s.size() < size)
        s += unit;
    s.truncate(size);
    return s;
}

using Configure = std::function<void(TerminalSettings&)>;

struct LongStream {
    const char* name;
    QByteArray (*make)();
    Configure options;  // what makes its text long
};

void tabsAt256(TerminalSettings& s)
{
    s.FormatTABtext = true;
    s.FormatTABtextColumnWidth = 256;
}

void cursorBackDots(TerminalSettings& s)
{
    s.FilterASCIIescapeSequences = true;
    s.ConvertESCD = true;
}

// Lines, for the flood, the switch and the change.
const LongStream kLongLines[] = {
    {"TAB lines", [] { return repeatedTo(QByteArray(63, '\t') + "x\n", kLongBytes); }, tabsAt256},
    {"dot lines", [] { return repeatedTo(repeatedTo("ab\x1b[4096D", 63 * 9) + "x\r\n", kLongBytes); }, cursorBackDots},
};

// Lines that never end, sent in pieces.
const LongStream kEndless[] = {
    {"numbers", [] { return repeatedTo("1,", kLongBytes); }, [](TerminalSettings&) {}},
    {"TABs", [] { return QByteArray(kLongBytes, '\t'); }, tabsAt256},
    {"dots", [] { return repeatedTo("ab\x1b[4096D", kLongBytes); }, cursorBackDots},
};

// The options whose change makes a view's text again, each from the stream's settings
// (before, then apply). The streams: 1 TAB lines, 2 dot lines.
struct Change {
    const char* name;
    unsigned streams;
    Configure before;
    Configure apply;
};

const std::vector<Change>& changes()
{
    const auto none = [](TerminalSettings&) {};
    static const std::vector<Change> table{
        {"FormatTABtext on", 1, [](TerminalSettings& s) { s.FormatTABtext = false; },
         [](TerminalSettings& s) { s.FormatTABtext = true; }},
        {"TAB width 8 to 256", 1, [](TerminalSettings& s) { s.FormatTABtextColumnWidth = 8; },
         [](TerminalSettings& s) { s.FormatTABtextColumnWidth = 256; }},
        {"ConvertESCD on", 2, [](TerminalSettings& s) { s.ConvertESCD = false; },
         [](TerminalSettings& s) { s.ConvertESCD = true; }},
        {"EnableBackspace on", 3, none, [](TerminalSettings& s) { s.EnableBackspace = true; }},
        {"FilterASCIIescapeSequences on", 1, none, [](TerminalSettings& s) { s.FilterASCIIescapeSequences = true; }},
        {"HandleANSIFormatting on", 3, none, [](TerminalSettings& s) { s.HandleANSIFormatting = true; }},
        {"ConvertNonPrint off", 3, none, [](TerminalSettings& s) { s.ConvertNonPrint = false; }},
        {"UseRealCR on", 3, none, [](TerminalSettings& s) { s.UseRealCR = true; }},
        {"CombineCR on", 3, none, [](TerminalSettings& s) { s.CombineCR = true; }},
        {"ReplaceSpacesWithTAB on", 1, none, [](TerminalSettings& s) { s.ReplaceSpacesWithTAB = true; }},
        {"encoding Latin-1", 3, [](TerminalSettings& s) { s.PlainTextEncoding = QStringLiteral("UTF8"); },
         [](TerminalSettings& s) { s.PlainTextEncoding = QStringLiteral("ISOLatin1"); }},
        {"text colour", 3, none, [](TerminalSettings& s) { s.TextFontColor = QColor(0, 0, 160); }},
        {"wrap off", 3, [](TerminalSettings& s) { s.WrapPlainText = true; },
         [](TerminalSettings& s) { s.WrapPlainText = false; }},
        {"font size 6", 3, none, [](TerminalSettings& s) { s.TextFontSize = 6; }},
    };
    return table;
}

enum class Shape { Flood, Switch, Change, Endless };

struct LongCell {
    Shape shape;
    int stream;    // in kLongLines, or kEndless for Endless
    int view;      // the view drawn (Switch: switched to)
    int fromView;  // Switch: the view that drew the flood
    int change;    // Change: in changes()
    bool wrap;
};

// A window at 800 x 600 on screen in `view`, connecting to 127.0.0.1:port.
winTerm* longWindow(quint16 port, int view, const Configure& configure)
{
    auto* w = new winTerm;
    w->settingsDocument().ApplySettings(QStringLiteral("RXBufferSize = %1").arg(kLongBuffer));
    w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(port);
    w->settings().CaptureFormat = 0;
    configure(w->settings());
    w->views().switchViewerMode(view);
    w->resize(800, 600);
    w->show();
    bench::runUntilQuiet();
    return w;
}

// Everything drawn: nothing queued for the display, no view converting in the background.
bool drawnWhole(winTerm* w)
{
    return w->receivePipeline().idle() && !w->views().plainView().rebuilding();
}

// The figures of one measured stretch: CPU per MB of `megabytes`, the longest stall, the
// memory added.
class LongFigures {
public:
    LongFigures()
    {
        bench::resetPeakResident();
        m_cpu = bench::cpuSeconds();
    }
    void report(benchmark::State& state, double megabytes)
    {
        const double cpu = bench::cpuSeconds() - m_cpu;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_s_per_MB"] = cpu / megabytes;
        state.counters["stall_ms"] = m_stalls.worstMs();
        state.counters["stall_cpu_ms"] = m_stalls.worstCpuMs();
        state.counters["added_MB"] = double(bench::peakResidentBytes() - m_resident) / 1048576.0;
        state.counters["load"] = bench::loadAverage();
    }

private:
    const qint64 m_resident = bench::residentBytes();
    double m_cpu = 0;
    bench::StallMeter m_stalls;
};

// Python's peer of the endless line: listens on 127.0.0.1, prints its port, sends the file
// to the one it accepts: its first `first` bytes, then `piece` bytes at a time, one every
// `pause` seconds; then keeps the connection open.
const char* const kPacedPeer = R"(
import socket, sys, time
data = open(sys.argv[1], 'rb').read()
first, piece, pause = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
at = 0
while at < len(data):
    n = first if at == 0 else piece
    c.sendall(data[at:at + n])
    at += n
    time.sleep(pause)
time.sleep(3600)
)";

// Writes bytes to <dir>/name; its path, empty when it could not.
QString writeStreamFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}

// Starts the peer that sends dataFile: socat at once, or (piece > 0) python a piece every
// 50 ms, the first one `first` bytes. The port it listens on; 0 when it did not start.
quint16 startLongPeer(QProcess& sender, const QString& dataFile, qsizetype piece, qsizetype first = 0)
{
    quint16 port = 0;
    if (piece > 0) {
        bench::startPython(sender, QString::fromUtf8(kPacedPeer),
                           {dataFile, QString::number(first > 0 ? first : piece), QString::number(piece),
                            QStringLiteral("0.05")});
        bench::runUntil([&] { return sender.canReadLine(); }, 20000);
        port = quint16(sender.readLine().trimmed().toUInt());
    } else {
        port = freePort();
        sender.start(QStringLiteral("socat"), {QStringLiteral("-u"), "FILE:" + dataFile + ",ignoreeof",
                                               QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
        bench::runEvents(200);
    }
    return sender.waitForStarted() ? port : 0;
}

void stopLongCell(winTerm* w, QProcess& sender)
{
    w->connectionPart()->disconnect(false);
    delete w;
    sender.kill();
    sender.waitForFinished();
}

// The endless line's pieces come 50 ms apart, so the window wakes, reads and draws a full
// view as often whatever a piece holds, and the harness's timers tick all along: that costs
// per piece, not per byte. The floor is the CPU of the same window fed as many pieces at that
// pace, the first one the stream's (so the view is as full) and each other one byte; it is
// reported beside the figures, with the cost above it per MB of the stream: what the bytes
// themselves cost.
constexpr qsizetype kEndlessPiece = 32 * 1024;

// The floor of an endless cell: the CPU its window costs (see above); -1 when it could not
// be measured.
double endlessFloor(const QTemporaryDir& dir, const QByteArray& bytes, int view, const Configure& configure)
{
    const qsizetype pieces = (bytes.size() + kEndlessPiece - 1) / kEndlessPiece;
    QByteArray floorBytes = bytes.left(kEndlessPiece);
    floorBytes += bytes.mid(kEndlessPiece, pieces - 1);
    const QString dataFile = writeStreamFile(dir, QStringLiteral("floor.bin"), floorBytes);
    QProcess sender;
    const quint16 port = dataFile.isEmpty() ? 0 : startLongPeer(sender, dataFile, 1, kEndlessPiece);
    if (port == 0)
        return -1;
    winTerm* w = longWindow(port, view, configure);
    const bench::StallMeter ticking;  // as while the figures are taken
    const double cpu = bench::cpuSeconds();
    w->connectionPart()->connect();
    const bool done = bench::runUntil(
        [&] {
            return w->connectionPart()->PortOpen && w->connectionPart()->ByteCountRX >= quint64(floorBytes.size())
                   && drawnWhole(w);
        },
        240000, 5);
    bench::runEvents(100);
    const double used = bench::cpuSeconds() - cpu;
    stopLongCell(w, sender);
    return done ? used : -1;
}

void runLongCell(benchmark::State& state, const LongCell& c)
{
    const bool endless = c.shape == Shape::Endless;
    const LongStream& stream = endless ? kEndless[c.stream] : kLongLines[c.stream];
    const QByteArray bytes = stream.make();
    const qint64 size = bytes.size();
    QTemporaryDir dir;
    const QString dataFile = writeStreamFile(dir, QStringLiteral("stream.bin"), bytes);
    if (dataFile.isEmpty()) {
        state.SkipWithError("stream file");
        return;
    }
    const Change* change = c.shape == Shape::Change ? &changes()[size_t(c.change)] : nullptr;
    const Configure configure = [&](TerminalSettings& s) {
        stream.options(s);
        s.WrapPlainText = c.wrap;
        if (change)
            change->before(s);
    };
    for (auto _ : state) {
        double floorCpu = 0;
        if (endless) {
            floorCpu = endlessFloor(dir, bytes, c.view, configure);
            if (floorCpu < 0) {
                state.SkipWithError("the floor's window did not receive its pieces");
                return;
            }
        }
        QProcess sender;
        const quint16 port = startLongPeer(sender, dataFile, endless ? kEndlessPiece : 0);
        if (port == 0) {
            state.SkipWithError("peer");
            return;
        }
        winTerm* w = longWindow(port, c.shape == Shape::Switch ? c.fromView : c.view, configure);
        const auto allIn = [&] {
            return w->connectionPart()->PortOpen && w->connectionPart()->ByteCountRX >= quint64(size) && drawnWhole(w);
        };
        bool done = false;
        if (c.shape == Shape::Flood || endless) {
            LongFigures figures;
            w->connectionPart()->connect();
            done = bench::runUntil(allIn, 240000, 5);
            bench::runEvents(100);
            const double megabytes = double(size) / 1048576.0;
            figures.report(state, megabytes);
            if (endless) {
                state.counters["floor_cpu_s"] = floorCpu;
                state.counters["floor_s_per_MB"] = floorCpu / megabytes;
                state.counters["above_floor_s_per_MB"] = (state.counters["cpu_s"] - floorCpu) / megabytes;
            }
        } else {
            // The flood drawn whole first, then the step measured.
            w->connectionPart()->connect();
            if (!bench::runUntil(allIn, 240000, 5)) {
                state.SkipWithError("the window did not receive the whole stream");
                stopLongCell(w, sender);
                break;
            }
            bench::runUntilQuiet();
            LongFigures figures;
            if (c.shape == Shape::Switch) {
                w->views().switchViewerMode(c.view);
            } else {
                TerminalSettings edited = w->settings();
                change->apply(edited);
                WinTermOptions(w).assignSettings(edited, {true, false});
            }
            done = bench::runUntil([&] { return drawnWhole(w); }, 240000, 5);
            bench::runEvents(100);
            figures.report(state, double(w->receiveBuffer()->length()) / 1048576.0);
        }
        if (!done)
            state.SkipWithError("the views did not catch up");
        stopLongCell(w, sender);
    }
}

void registerLongCells()
{
    static const char* const kViewNames[] = {"plain", "hex", "chart", "raster"};
    const auto add = [](const QByteArray& name, const LongCell& cell) {
        benchmark::RegisterBenchmark(name.constData(), [cell](benchmark::State& st) { runLongCell(st, cell); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Apply(bench::worstOfRuns);
    };
    for (int s = 0; s < int(std::size(kLongLines)); ++s) {
        const QByteArray stream = kLongLines[s].name;
        for (const int view : {0, 1, 2, 3})
            for (const bool wrap : {true, false})
                if (wrap || view == 0 || view == 3)
                    add("flood/" + stream + '/' + kViewNames[view] + (wrap ? "/wrapped" : "/not wrapped"),
                        {Shape::Flood, s, view, view, -1, wrap});
        for (const auto& [from, to] : {std::pair{1, 0}, std::pair{1, 2}, std::pair{1, 3}, std::pair{0, 1}, std::pair{0, 3}})
            add("switch/" + stream + '/' + kViewNames[from] + " to " + kViewNames[to], {Shape::Switch, s, to, from, -1, true});
        for (int k = 0; k < int(changes().size()); ++k) {
            if (!(changes()[size_t(k)].streams & (1u << s)))
                continue;
            for (const int view : {0, 1, 2, 3})
                add("change/" + stream + '/' + kViewNames[view] + '/' + changes()[size_t(k)].name,
                    {Shape::Change, s, view, view, k, true});
        }
    }
    for (int s = 0; s < int(std::size(kEndless)); ++s)
        for (const int view : {0, 1, 2, 3})
            add(QByteArray("endless/") + kEndless[s].name + '/' + kViewNames[view], {Shape::Endless, s, view, view, -1, true});
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(
        argc, argv,
        [] {
            registerCells();
            registerLongCells();
        },
        3);
}
