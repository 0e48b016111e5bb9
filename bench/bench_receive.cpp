// Receive pipeline figures.
//  - Pipeline: special characters (escape filter keeping colours, non-printables), ANSI
//    styling and time stamps over a 10 MB mixed stream, MB/s.
//  - Capture writer, Raw, into a file: MB/s.
//  - Memory: RSS growth while 1 GB goes through a window's intake with capture on.
//  - End to end on a socat pty pair: 50 MB written into one end, read by a window with
//    capture on, against `cat` reading the same pty; the ratio of the two times, and the
//    CPU the window's process used meanwhile (and of that its serial reader thread).
//  - End to end over TCP loopback: 200 MB from a socat sender, read by a window with capture
//    on (timed from its open connection), against socat writing the same stream to a file in
//    the same folder with reads of the window's read-ahead (and, for reference, to /dev/null
//    with its default reads); ratio, and the longest event-loop stall seen by a 1 ms timer in
//    the window's process.
//  - Refresh ticks with RXBufferSize 1 MB: the cost of one tick bringing new data, plain and
//    hex view (p50, p95, max).
//  - Plain-view ticks of 100 KB with a full buffer of RXBufferSize 1 MB and 64 MB: an update
//    must cost the same whatever the buffer holds (p50, p95, max).
//  - The same for the hex view, the chart and the raster view.
//  - A 10 MB/s TCP stream for 10 s into the real program (RXBufferSize 1 MB, plain view):
//    the longest wait for an answer on its single-instance channel, measured from outside,
//    and its peak memory; with a stream of 0 MB/s as the baseline of the prober itself.
// Peers: socat, python3, cat. Run: build/bench/bench_receive [--benchmark_filter=...]
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/CaptureWriter.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/ReceiveTimeStamps.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/window/winTerm.h"
#include "connection/DataConnection.h"
#include "formats/AnsiPalette.h"
#include "BenchProgram.h"
#include "BenchWindow.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

QByteArray mixedStream(qsizetype size)
{
    const QByteArrayList parts = {"sensor 12.5 23.1 ok\r\n", "\x1b[31mERROR\x1b[0m value out of range\r\n",
                                  "\x1b[1;32mstatus\x1b[0m\tidle\r\n", "raw \x01\x02\x03 bytes\n",
                                  "\x1b[2K\x1b[1Aprogress 57%\r", "\x1b[38;5;208mwarm\x1b[39m\r\n"};
    return bench::mixOf(parts, size);
}

} // namespace

// ---- plain pipeline ----

// The longest stall an idle event loop sees on this machine right now: the floor under
// the stall figures of the other benchmarks (a loaded machine deschedules the process).
static void BM_IdleLoopStall(benchmark::State& state)
{
    for (auto _ : state) {
        bench::StallMeter stalls;
        bench::runEvents(3000);
        state.counters["idle_stall_ms"] = stalls.worstMs();
    }
}
BENCHMARK(BM_IdleLoopStall)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PipelineFilterAnsiStamps(benchmark::State& state)
{
    const QByteArray data = mixedStream(10 * 1024 * 1024);
    static const QList<QColor> palette = ansiPalette();
    SpecialCharOptions o;
    o.FilterASCIIescapeSequences = true;
    o.HandleANSIFormatting = true;
    AnsiStyleContext ctx;
    ctx.defaultColor = Qt::black;
    ctx.palette = &palette;
    TimeStampOptions stamps;
    stamps.separator = " --> ";
    stamps.waitForEOL = true;
    for (auto _ : state) {
        TimeStampState ts;
        MyStyleRun last;
        qsizetype runs = 0;
        for (qsizetype at = 0; at < data.size(); at += 64 * 1024) {
            QByteArray chunk = data.mid(at, 64 * 1024);
            ReceiveTimeStamps::stamp(chunk, stamps, ts, false, "12:34:56.789");
            const QByteArray shown = SpecialCharacters::handle(chunk, o, false);
            runs += AnsiStyler::style(shown, ctx, &last, last).size();
        }
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_PipelineFilterAnsiStamps)->Unit(benchmark::kMillisecond);

static void BM_CaptureWriterRaw(benchmark::State& state)
{
    const QByteArray data = bench::randomBytes(10 * 1024 * 1024, 9);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("capture.bin")));
    file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    CaptureOptions o;
    CaptureProgress p;
    for (auto _ : state) {
        for (qsizetype at = 0; at < data.size(); at += 64 * 1024)
            file.write(CaptureWriter::format(data.mid(at, 64 * 1024), QString(), false, o, p, QByteArray(), {}));
        state.PauseTiming();
        file.resize(0);
        file.seek(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_CaptureWriterRaw)->Unit(benchmark::kMillisecond);

// ---- a window's intake ----

static void BM_MemoryOver1GB(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray chunk = mixedStream(1024 * 1024);
    for (auto _ : state) {
        auto* w = new winTerm;
        w->settings().PortName = QStringLiteral("null");
        w->connectionPart()->connect();
        w->capture().start(dir.filePath(QStringLiteral("gig.txt")), false);
        bench::runEvents(50);
        qint64 before = 0;
        qint64 peak = 0;
        for (int i = 0; i < 1024; ++i) {
            w->receivePipeline().receive(chunk);
            if (i % 16 == 0) {
                QCoreApplication::processEvents();
                if (i == 64)
                    before = bench::residentBytes();
                peak = std::max(peak, bench::residentBytes());
            }
        }
        state.counters["RSS_growth_MB"] = double(peak - before) / (1024.0 * 1024.0);
        w->capture().stop();
        delete w;
    }
}
BENCHMARK(BM_MemoryOver1GB)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PtyWindowVersusCat(benchmark::State& state)
{
    const qint64 size = 50LL * 1024 * 1024;
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("data.bin"));
    {
        QFile f(dataFile);
        f.open(QIODevice::WriteOnly);
        f.write(bench::randomBytes(size, 9));
    }
    for (auto _ : state) {
        // The window, capture on.
        double windowMs = 0;
        {
            bench::SocatPtyPair pair;
            if (!pair.start()) {
                state.SkipWithError("socat");
                return;
            }
            auto* w = new winTerm;
            w->settings().PortName = pair.a();
            w->settings().BaudRate = 115200;
            w->connectionPart()->connect();
            if (!w->connectionPart()->PortOpen) {
                state.SkipWithError("the window could not open the pty");
                delete w;
                return;
            }
            w->capture().start(dir.filePath(QStringLiteral("pty-capture.bin")), false);
            bench::StallMeter stalls;
            const double cpuBefore = bench::cpuSeconds();
            QProcess writer;
            writer.start(QStringLiteral("dd"), {"if=" + dataFile, "of=" + pair.b(), QStringLiteral("bs=65536"),
                                               QStringLiteral("status=none")});
            windowMs = bench::timeUntil([&] { return w->connectionPart()->ByteCountRX >= quint64(size); }, 120000);
            state.counters["window_cpu_ms"] = (bench::cpuSeconds() - cpuBefore) * 1000.0;
            state.counters["reader_cpu_ms"] = bench::threadCpuSeconds("serial-read") * 1000.0;
            state.counters["window_stall_ms"] = stalls.worstMs();
            writer.waitForFinished();
            w->capture().stop();
            state.counters["window_MBps"] = double(w->connectionPart()->ByteCountRX) / 1048576.0 / (windowMs / 1000.0);
            delete w;
        }
        // cat on the same kind of pty.
        double catMs = 0;
        {
            bench::SocatPtyPair pair;
            pair.start();
            QProcess cat;
            cat.setStandardOutputFile(dir.filePath(QStringLiteral("cat.bin")));
            cat.start(QStringLiteral("cat"), {pair.a()});
            cat.waitForStarted();
            bench::runEvents(100);
            QElapsedTimer t;
            t.start();
            QProcess writer;
            writer.start(QStringLiteral("dd"), {"if=" + dataFile, "of=" + pair.b(), QStringLiteral("bs=65536"),
                                               QStringLiteral("status=none")});
            bench::runUntil([&] { return QFileInfo(dir.filePath(QStringLiteral("cat.bin"))).size() >= size; }, 120000);
            catMs = double(t.nsecsElapsed()) / 1e6;
            writer.waitForFinished();
            cat.kill();
            cat.waitForFinished();
        }
        state.counters["window_ms"] = windowMs;
        state.counters["cat_ms"] = catMs;
        state.counters["ratio"] = windowMs / catMs;
    }
}
BENCHMARK(BM_PtyWindowVersusCat)->Unit(benchmark::kMillisecond)->Iterations(1);

// Argument 0: random bytes; 1: text log lines with colour sequences.
static void BM_TcpWindowVersusSocat(benchmark::State& state)
{
    // QUILLMAR_BENCH_TCP_DATA names a stream made beforehand and QUILLMAR_BENCH_TCP_SIDE
    // ("window" or "socat") runs one side alone, so that two runs of this program can be
    // timed against each other from outside as whole processes.
    const QString givenData = qEnvironmentVariable("QUILLMAR_BENCH_TCP_DATA");
    const QString side = qEnvironmentVariable("QUILLMAR_BENCH_TCP_SIDE");
    QTemporaryDir dir;
    const QString dataFile = givenData.isEmpty() ? dir.filePath(QStringLiteral("data.bin")) : givenData;
    if (givenData.isEmpty()) {
        QFile f(dataFile);
        f.open(QIODevice::WriteOnly);
        const qint64 made = 200LL * 1024 * 1024;
        f.write(state.range(0) ? mixedStream(made) : bench::randomBytes(made, 9));
    }
    const qint64 size = QFileInfo(dataFile).size();
    const auto freePort = [] {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    };
    const auto sender = [&](QProcess& p, quint16 port) {
        p.start(QStringLiteral("socat"), {QStringLiteral("-u"), "FILE:" + dataFile,
                                          QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
        p.waitForStarted();
        bench::runEvents(200);
    };
    for (auto _ : state) {
        double windowMs = 0;
        if (side != QLatin1String("socat")) {
            const quint16 port = freePort();
            QProcess send;
            sender(send, port);
            auto* w = new winTerm;
            w->settings().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(port);
            bench::StallMeter stalls;
            w->capture().start(dir.filePath(QStringLiteral("tcp-capture.bin")), false);
            // The connect (which pings the host first) is timed on its own: the stream is
            // timed from the open connection to its last byte.
            QElapsedTimer t;
            t.start();
            w->connectionPart()->connect();
            state.counters["window_connect_ms"] = bench::timeUntil([&] { return w->connectionPart()->PortOpen; }, 30000);
            t.start();
            bench::runUntil([&] { return w->connectionPart()->ByteCountRX >= quint64(size); }, 120000);
            windowMs = double(t.nsecsElapsed()) / 1e6;
            state.counters["window_stall_ms"] = stalls.worstMs();
            state.counters["window_MBps"] = double(w->connectionPart()->ByteCountRX) / 1048576.0 / (windowMs / 1000.0);
            w->capture().stop();
            delete w;
            send.waitForFinished();
        }
        // socat into a file in the same folder, reading in slices of the window's read-ahead
        // (both sockets keep the kernel's default buffer sizes), then into /dev/null with its
        // default 8 KiB reads.
        const auto socatSink = [&](const QStringList& options, const QString& target) {
            const quint16 port = freePort();
            QProcess send;
            sender(send, port);
            QElapsedTimer t;
            t.start();
            QProcess sink;
            sink.start(QStringLiteral("socat"),
                       options + QStringList{QStringLiteral("-u"), QStringLiteral("TCP:127.0.0.1:%1").arg(port), target});
            bench::runUntil([&] { return sink.state() == QProcess::NotRunning; }, 120000);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            send.waitForFinished();
            return ms;
        };
        if (side == QLatin1String("window")) {
            state.counters["window_ms"] = windowMs;
            continue;
        }
        const double socatMs =
            socatSink({QStringLiteral("-b"), QString::number(ReceivePipeline::kReadAheadBytes)},
                      "OPEN:" + dir.filePath(QStringLiteral("socat-capture.bin")) + ",creat,trunc");
        const double socatNullMs = side.isEmpty() ? socatSink({}, QStringLiteral("OPEN:/dev/null")) : 0.0;
        state.counters["window_ms"] = windowMs;
        state.counters["socat_file_ms"] = socatMs;
        state.counters["socat_null_ms"] = socatNullMs;
        state.counters["ratio"] = windowMs / socatMs;
    }
}
BENCHMARK(BM_TcpWindowVersusSocat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- refresh ticks with a 1 MB buffer ----

static void refreshTicks(benchmark::State& state, int view, qsizetype perTick, bool ansi)
{
    const QByteArray stream = mixedStream(16 * 1024 * 1024);
    for (auto _ : state) {
        auto* w = new winTerm;
        w->settings().PortName = QStringLiteral("null");
        w->connectionPart()->connect();
        w->settingsDocument().ApplySettings(QStringLiteral("RXBufferSize = 1048576"));
        w->settings().HandleANSIFormatting = ansi;
        w->stopPolling();
        w->views().switchViewerMode(view);
        w->receivePipeline().receive(stream.left(1024 * 1024));
        w->receivePipeline().flushDisplay();
        bench::runEvents(200);
        bench::tickCounters(state, bench::timeDisplayTicks(w, stream, 60, perTick, 1024 * 1024));
        delete w;
    }
}

static void BM_RefreshTickPlain(benchmark::State& state)
{
    refreshTicks(state, 0, state.range(0), state.range(1));
}
BENCHMARK(BM_RefreshTickPlain)->Args({10240, 0})->Args({102400, 0})->Args({1048576, 0})->Args({102400, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RefreshTickHex(benchmark::State& state)
{
    refreshTicks(state, 1, state.range(0), false);
}
BENCHMARK(BM_RefreshTickHex)->Arg(102400)->Arg(1048576)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- hex, chart and raster ticks with a full buffer ----

// The hex view (1), the chart (2) and the raster view (3) with a full buffer of RXBufferSize
// 1 MB and 64 MB, 100 KB of "t,v1,v2" lines arriving per tick: the cost of a tick must not
// grow with the buffer (p50, p95, max over 20 ticks). Only the window's own commands, so the
// benchmark builds on older trees too.
static void BM_ViewTickFullBuffer(benchmark::State& state)
{
    const int view = int(state.range(0));
    const qsizetype bufferSize = state.range(1);
    const qsizetype perTick = 100 * 1024;
    QByteArray stream;
    stream.reserve(8 * 1024 * 1024 + 64);
    for (int i = 0; stream.size() < 8 * 1024 * 1024; ++i)
        stream += QByteArray::number(i * 0.01, 'f', 2) + ',' + QByteArray::number((i * 37) % 1000) + ','
                  + QByteArray::number(i % 100) + "\r\n";
    for (auto _ : state) {
        winTerm* w = bench::filledWindow(stream, bufferSize, view, true,
                                         [](winTerm& t) { t.settings().ChartXAxisDataSource = 1; });
        bench::tickCounters(state, bench::timeDisplayTicks(w, stream, 20, perTick));
        delete w;
    }
}
BENCHMARK(BM_ViewTickFullBuffer)
    ->ArgsProduct({{1, 2, 3}, {1 << 20, 64 << 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A full buffer of the given size, then ticks of 100 KB each into the plain view.
static void BM_PlainTickFullBuffer(benchmark::State& state)
{
    const qsizetype bufferSize = state.range(0);
    const qsizetype perTick = 100 * 1024;
    const QByteArray stream = mixedStream(16 * 1024 * 1024);
    for (auto _ : state) {
        winTerm* w = bench::filledWindow(stream, bufferSize, 0, false);
        const QList<double> ticks = bench::timeDisplayTicks(w, stream, 60, perTick);
        state.counters["held_MB"] = double(w->receivePipeline().ringBuffer().length()) / 1048576.0;
        bench::tickCounters(state, ticks);
        delete w;
    }
}
BENCHMARK(BM_PlainTickFullBuffer)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

// One redraw of a full default-size buffer (10000 bytes) from scratch: what each display
// update costs while a flood replaces the whole buffer between updates.
static void BM_PlainRebuild10KB(benchmark::State& state)
{
    auto* w = new winTerm;
    w->settings().PortName = QStringLiteral("null");
    w->connectionPart()->connect();
    w->stopPolling();
    const QByteArray stream = state.range(0) ? mixedStream(1 << 20) : bench::randomBytes(1 << 20, 9);
    qsizetype at = 0;
    for (auto _ : state) {
        w->receivePipeline().receive(stream.mid(at, 10000));
        at = (at + 10000) % (stream.size() - 10000);
        w->receivePipeline().flushDisplay();
        w->receivePipeline().drawNextAtOnce();
        QCoreApplication::processEvents();
    }
    delete w;
}
BENCHMARK(BM_PlainRebuild10KB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the real program under a 10 MB/s stream, probed from outside ----

static void BM_ProgramUnder10MBps(benchmark::State& state)
{
    QTcpServer probePort;
    probePort.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probePort.serverPort();
    probePort.close();
    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral("stream.QuillmarSettings"));
    {
        QFile f(settings);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nRXBufferSize = 1048576\n"
                               "CaptureAutostart = true\nCaptureAutoAppend = true\nCaptureAutoFilename = s.txt\n"
                               "CapturePath = %2\n")
                    .arg(port)
                    .arg(home.path())
                    .toUtf8());
    }
    // A sender at 10 MB/s for 10 s, and a prober that asks the program's single-instance
    // channel every 20 ms and records the longest wait for the answer.
    const QString script = QStringLiteral(R"(
import socket, sys, time, os, threading
port, sock_path, seconds, rate = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', port)); srv.listen(1)
print('listening'); sys.stdout.flush()
conn, _ = srv.accept()
worst = [0.0]; stop = [False]
def probe():
    while not stop[0]:
        try:
            s = socket.socket(socket.AF_UNIX); s.connect(sock_path)
            t = time.monotonic(); s.sendall(b'?front?\n'); s.recv(64)
            worst[0] = max(worst[0], time.monotonic() - t); s.close()
        except OSError:
            pass
        time.sleep(0.02)
threading.Thread(target=probe, daemon=True).start()
block = bytes(range(256)) * 400
start = time.monotonic(); sent = 0
while time.monotonic() - start < seconds:
    due = (time.monotonic() - start) * rate * 1024 * 1024
    if sent < due:
        conn.sendall(block); sent += len(block)
    else:
        time.sleep(0.001)
stop[0] = True; time.sleep(0.1)
print('sent %d worst_probe_ms %.1f' % (sent, worst[0] * 1000)); sys.stdout.flush()
)");
    for (auto _ : state) {
        bench::ProgramChild app;
        QProcess peer;
        peer.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(port),
                                               app.channelPath(), QStringLiteral("10"),
                                               QString::number(state.range(0))});
        peer.waitForStarted();
        // The program connects once at its start: the peer must be listening by then.
        bench::runUntil([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }, 20000);
        peer.readLine();
        app.start({settings});
        qint64 peakKb = 0;
        bench::runUntil(
            [&] {
                QFile status(QStringLiteral("/proc/%1/status").arg(app.process().processId()));
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray& line : status.readAll().split('\n'))
                        if (line.startsWith("VmHWM:"))
                            peakKb = std::max(peakKb, line.mid(6).trimmed().split(' ').value(0).toLongLong());
                return peer.state() == QProcess::NotRunning;
            },
            60000);
        const QByteArray out = peer.readAllStandardOutput();
        app.stop();
        const QList<QByteArray> fields = out.trimmed().split(' ');
        if (fields.size() < 4) {
            state.SkipWithError(("no stream reached the program; its output: " + app.logTail()
                                 + peer.readAllStandardError().right(1000))
                                    .constData());
        }
        state.counters["sent_MB"] = fields.value(1).toDouble() / 1048576.0;
        state.counters["worst_probe_ms"] = fields.value(3).toDouble();
        state.counters["peak_RSS_MB"] = double(peakKb) / 1024.0;
    }
}
BENCHMARK(BM_ProgramUnder10MBps)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
