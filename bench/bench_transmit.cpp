// Send-path figures of one terminal window:
//  - TcpUnpaced/<packet size>: 10 MB sent without pacing over TCP loopback to a reader in the
//    same process (MB/s).
//  - PtyVsCat/<packet size>: 4 MB sent through a socat pty pair at a nominal 1 Gbit/s (a line
//    time that does not hold the send back), against
//    `cat file > pty` on the same pair with the same reader (`head -c`); ratio = cat time /
//    our time (1.0: as fast as the link takes bytes).
//  - PtyAtRate: 64 KB at a nominal 115200 baud against its line time (ratio of the rate the
//    line allows).
//  - PacingAccuracy/<µs>: character delays of 1, 3 and 10 ms over TCP: the mean gap per byte
//    against the delay, and the processor time the pacing takes (percent of one core).
//  - KeyToWire: a key event on a window connected over TCP to the moment its byte can be read
//    at the far end of the socket (µs, median over the iterations).
//  - TcpFileVsSocat: the same 10 MiB file to the same kind of listener (a python reader in
//    its own process that stamps the first and last byte): socat's first-to-last byte time
//    against ours from the Send call to the last byte; ratio = ours / socat's.
//  - PacedPty/<local echo 0|1>/<baud>: 2,000 bytes at 1 ms per character through a socat pty,
//    at a nominal 1 Gbit/s (the line time is nil) and at 115,200 baud (87 µs a character):
//    the whole send against the ideal span (bytes × (delay + the character's line time)) and
//    the processor time of the process during it (percent of one core), without and with
//    local echo shown in the plain view.
//  - PacedFloor: the same paced bytes written by a bare kernel timer and socket notifier in
//    this event loop, no window: what one pass of the event loop per byte costs here.
//  - MacroRead/<0|1>: reading and expanding a 10 MB macro text, data with a tag per 4 KB (0)
//    or a tag every few bytes (1) (MB/s).
#include "BenchSupport.h"
#include "app/App.h"
#include "connection/DataConnection.h"
#include "terminal/transmit/MacroParser.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"
#include "controls/NewEditField.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <QKeyEvent>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

// Runs the event loop (idle between events) until `done` holds; false on the time-out.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QByteArray randomBytes(qsizetype n)
{
    QByteArray data(n, Qt::Uninitialized);
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return data;
}

// A TCP reader on 127.0.0.1 that counts what arrives.
struct CountingReader {
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    qint64 received = 0;
    CountingReader()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] { received += peer->readAll().size(); });
        });
    }
};

struct TcpWindow {
    CountingReader reader;
    TerminalControl* w = TestTerminal::create();
    TcpWindow()
    {
        w->settings<ConnectionSettings>().PortName =
            QStringLiteral("TCP:127.0.0.1:%1").arg(reader.server.serverPort());
        w->connectPort();
        runUntil([this] { return w->portOpen() && reader.peer != nullptr; }, 10000);
    }
    ~TcpWindow() { delete w->widget(); }
    bool ok() const { return w->portOpen() && reader.peer; }
};

// socat's pty pair at <dir>/A and <dir>/B.
struct SocatPtys {
    QTemporaryDir dir;
    QProcess socat;
    QString a() const { return dir.filePath(QStringLiteral("A")); }
    QString b() const { return dir.filePath(QStringLiteral("B")); }
    SocatPtys()
    {
        socat.setStandardErrorFile(QProcess::nullDevice());
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=%1").arg(a()),
                                              QStringLiteral("pty,raw,echo=0,link=%1").arg(b())});
        runUntil([this] { return QFileInfo::exists(a()) && QFileInfo::exists(b()); }, 5000);
    }
    ~SocatPtys()
    {
        socat.terminate();
        socat.waitForFinished(2000);
    }
};

// Starts `head -c n` on the B side; it ends once n bytes have been read.
void startHead(QProcess& head, const SocatPtys& ptys, qint64 n)
{
    head.setStandardOutputFile(QProcess::nullDevice());
    head.start(QStringLiteral("head"), {QStringLiteral("-c"), QString::number(n), ptys.b()});
    head.waitForStarted(5000);
}

// A window connected to the A side of a socat pty pair at a nominal `baud`.
struct PtyWindow {
    SocatPtys ptys;
    TerminalControl* w = TestTerminal::create();
    explicit PtyWindow(int baud)
    {
        TestTerminal::connection(w).BaudRates = {baud};
        w->settings<ConnectionSettings>().BaudRate = baud;
        w->settings<ConnectionSettings>().PortName = ptys.a();
    }
    ~PtyWindow() { delete w->widget(); }
    // Connects; false (and the benchmark told) when the pty did not open.
    bool open(benchmark::State& state)
    {
        w->connectPort();
        if (!w->portOpen())
            state.SkipWithError("pty did not open");
        return w->portOpen();
    }
};

// The data in data.bin of the folder, which the file names.
QString writeDataFile(const QTemporaryDir& dir, const QByteArray& data)
{
    QFile file(dir.filePath(QStringLiteral("data.bin")));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return file.fileName();
}

void BM_TcpUnpaced(benchmark::State& state)
{
    const QByteArray data = randomBytes(10 * 1024 * 1024);
    for (auto _ : state) {
        TcpWindow tcp;
        if (!tcp.ok()) {
            state.SkipWithError("no TCP connection");
            break;
        }
        tcp.w->settings<TransmitSettings>().TXPacketSize = int(state.range(0));
        QElapsedTimer t;
        t.start();
        TestTerminal::transmitQueue(tcp.w)->submit(data, true, false, true, false);
        if (!runUntil([&] { return tcp.reader.received >= data.size(); }, 120000)) {
            state.SkipWithError("not all bytes arrived");
            break;
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        state.counters["MB_per_s"] = double(data.size()) / s / 1e6;
    }
}
BENCHMARK(BM_TcpUnpaced)->Arg(256)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PtyVsCat(benchmark::State& state)
{
    const qint64 n = 4 * 1024 * 1024;
    const QByteArray data = randomBytes(n);
    QTemporaryDir dir;
    const QString dataPath = writeDataFile(dir, data);
    for (auto _ : state) {
        PtyWindow pty(1000000000);
        // The link's own pace: cat writing the file into the pty, read by head.
        QProcess head, cat;
        startHead(head, pty.ptys, n);
        QElapsedTimer t;
        t.start();
        cat.setStandardOutputFile(pty.ptys.a(), QIODevice::Append);
        cat.start(QStringLiteral("cat"), {dataPath});
        runUntil([&] { return head.state() == QProcess::NotRunning; }, 120000);
        const double catSeconds = double(t.nsecsElapsed()) / 1e9;
        cat.waitForFinished(5000);

        pty.w->settings<TransmitSettings>().TXPacketSize = int(state.range(0));
        if (!pty.open(state))
            break;
        QProcess head2;
        startHead(head2, pty.ptys, n);
        t.restart();
        TestTerminal::transmitQueue(pty.w)->submit(data, true, false, true, false);
        const bool arrived = runUntil([&] { return head2.state() == QProcess::NotRunning; }, 300000);
        const double ourSeconds = double(t.nsecsElapsed()) / 1e9;
        if (!arrived) {
            state.SkipWithError("not all bytes arrived");
            break;
        }
        state.SetIterationTime(ourSeconds);
        state.counters["our_MB_per_s"] = double(n) / ourSeconds / 1e6;
        state.counters["cat_MB_per_s"] = double(n) / catSeconds / 1e6;
        state.counters["ratio"] = catSeconds / ourSeconds;
    }
}
BENCHMARK(BM_PtyVsCat)->Arg(256)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PtyAtRate(benchmark::State& state)
{
    const qint64 n = 64 * 1024;
    const QByteArray data = randomBytes(n);
    for (auto _ : state) {
        PtyWindow pty(115200);
        if (!pty.open(state))
            break;
        QProcess head;
        startHead(head, pty.ptys, n);
        QElapsedTimer t;
        t.start();
        TestTerminal::transmitQueue(pty.w)->submit(data, true, false, true, false);
        runUntil([&] { return head.state() == QProcess::NotRunning; }, 120000);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        state.counters["bytes_per_s"] = double(n) / s;
        state.counters["ratio"] = (double(n) / s) / (115200.0 / 10.0);
    }
}
BENCHMARK(BM_PtyAtRate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Runs the event loop for `ms` milliseconds.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_PacingAccuracy(benchmark::State& state)
{
    const qint64 delayUs = state.range(0);
    const int bytes = int(std::max<qint64>(50, 1000000 / delayUs));
    for (auto _ : state) {
        TcpWindow tcp;
        if (!tcp.ok()) {
            state.SkipWithError("no TCP connection");
            break;
        }
        // The same window idle for a second: what its own timers cost without pacing.
        double cpu0 = cpuSeconds();
        runFor(1000);
        const double idlePercent = (cpuSeconds() - cpu0) / 1.0 * 100.0;

        tcp.w->settings<TransmitSettings>().TXCharDelayEnabled = true;
        tcp.w->settings<TransmitSettings>().TXCharDelay = int(delayUs);
        QEventLoop loop;
        QElapsedTimer t;
        qint64 endNs = 0;
        QObject::connect(TestTerminal::sendThread(tcp.w), &CoopTask::finished, &loop, [&] {
            endNs = t.nsecsElapsed();
            loop.quit();
        });
        cpu0 = cpuSeconds();
        t.start();
        TestTerminal::transmitQueue(tcp.w)->submit(QByteArray(bytes, 'p'), true, true, true, false);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        const double s = double(endNs) / 1e9;
        state.SetIterationTime(s);
        const double meanGapUs = s * 1e6 / bytes;
        state.counters["mean_gap_ms"] = meanGapUs / 1000.0;
        state.counters["over_percent"] = (meanGapUs / double(delayUs) - 1.0) * 100.0;
        state.counters["cpu_percent"] = cpu / s * 100.0;
        state.counters["idle_cpu_percent"] = idlePercent;
    }
}
BENCHMARK(BM_PacingAccuracy)->Arg(1000)->Arg(3000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeyToWire(benchmark::State& state)
{
    bench::LoopbackListener listener;
    TerminalControl* w = TestTerminal::create();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(listener.port);
    w->connectPort();
    if (!runUntil([&] { return w->portOpen() && (listener.peer >= 0 || listener.acceptNow()); }, 10000)) {
        delete w->widget();
        state.SkipWithError("no TCP connection");
        return;
    }
    QList<double> samples;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        const qint64 t0 = bench::monotonicNs();
        QCoreApplication::sendEvent(TestTerminal::textField(w), &key);  // through the window's key handling
        qint64 got = listener.readNow();
        while (got == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            got = listener.readNow();
        }
        const double us = double(bench::monotonicNs() - t0) / 1000.0;
        samples << us;
        state.SetIterationTime(us / 1e6);
        runFor(2);  // the window settles between keys, as between a person's key presses
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.isEmpty())
        state.counters["median_us"] = samples[samples.size() / 2];
    delete w->widget();
}
BENCHMARK(BM_KeyToWire)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_TcpFileVsSocat(benchmark::State& state)
{
    const qint64 n = 10 * 1024 * 1024;
    const QByteArray data = randomBytes(n);
    QTemporaryDir dir;
    const QString dataPath = writeDataFile(dir, data);
    for (auto _ : state) {
        qint64 first = 0, last = 0;
        bench::StampReader socatPeer(n);
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("OPEN:%1").arg(dataPath),
                                              QStringLiteral("TCP:127.0.0.1:%1").arg(socatPeer.port)});
        if (!socatPeer.result(n, first, last)) {
            qWarning() << "socat:" << socat.readAllStandardError() << "reader:" << socatPeer.p.readAllStandardError();
            state.SkipWithError("socat's bytes did not all arrive");
            break;
        }
        socat.waitForFinished(5000);
        const double socatS = double(last - first) / 1e9;

        bench::StampReader ourPeer(n);
        TerminalControl* w = TestTerminal::create();
        w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(ourPeer.port);
        w->connectPort();
        if (!runUntil([&] { return w->portOpen(); }, 10000)) {
            delete w->widget();
            state.SkipWithError("no TCP connection");
            break;
        }
        const qint64 t0 = bench::monotonicNs();
        TestTerminal::transmitQueue(w)->submit(data, true, false, true, false);
        const bool ok = ourPeer.result(n, first, last);
        delete w->widget();
        if (!ok) {
            state.SkipWithError("our bytes did not all arrive");
            break;
        }
        const double ourS = double(last - t0) / 1e9;
        state.SetIterationTime(ourS);
        state.counters["our_MiB_per_s"] = double(n) / ourS / 1048576.0;
        state.counters["socat_MiB_per_s"] = double(n) / socatS / 1048576.0;
        state.counters["ratio"] = ourS / socatS;
        fprintf(stderr, "TcpFileVsSocat ours_ms=%.1f socat_ms=%.1f ratio=%.3f\n", ourS * 1e3, socatS * 1e3, ourS / socatS);
    }
}
BENCHMARK(BM_TcpFileVsSocat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_PacedPty(benchmark::State& state)
{
    const int bytes = 2000;
    const qint64 delayUs = 1000;
    const int baud = int(state.range(1));
    // 8N1: ten bits a character, cut to whole microseconds as the send path does.
    const qint64 lineUs = lineTimeUs(1, symbolTimeUs(8, false, 1, double(baud)));
    for (auto _ : state) {
        PtyWindow pty(baud);
        TerminalControl* w = pty.w;
        if (!pty.open(state))
            break;
        w->settings<TransmitSettings>().TXCharDelayEnabled = true;
        w->settings<TransmitSettings>().TXCharDelay = int(delayUs);
        w->settings<KeyboardSettings>().LocalEcho = state.range(0) != 0;
        QProcess head;
        startHead(head, pty.ptys, bytes);
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        TestTerminal::transmitQueue(w)->submit(QByteArray(bytes, 'p'), true, true, true, false);
        // Woken by the two ends only, so the benchmark's own waiting costs no processor time.
        QEventLoop loop;
        auto check = [&] {
            if (head.state() == QProcess::NotRunning && !TestTerminal::sendThread(w)->isRunning())
                loop.quit();
        };
        QObject::connect(&head, &QProcess::finished, &loop, check);
        QObject::connect(TestTerminal::sendThread(w), &CoopTask::finished, &loop, check);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const double s = double(t.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        state.SetIterationTime(s);
        // The first byte is due at once, the last (bytes - 1) delays and line times later,
        // and the run ends one of each after it.
        state.counters["span_ratio"] = s / (double(bytes) * double(delayUs + lineUs) / 1e6);
        state.counters["cpu_percent"] = cpu / s * 100.0;
        fprintf(stderr, "PacedPty/%d/%d span_ratio=%.4f cpu_percent=%.1f\n", int(state.range(0)), baud,
                state.counters["span_ratio"].value, state.counters["cpu_percent"].value);
    }
}
BENCHMARK(BM_PacedPty)
    ->Args({0, 1000000000})
    ->Args({1, 1000000000})
    ->Args({0, 115200})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The floor of PacedPty on this machine: the same 1000 bytes, 1 ms apart, written into the
// same kind of pty by a bare kernel timer and socket notifier in this event loop, with no
// window (percent of one core). One pass of the event loop per byte costs at least this.
void BM_PacedFloor(benchmark::State& state)
{
    const int bytes = 1000;
    const qint64 delayNs = 1000000;
    for (auto _ : state) {
        SocatPtys ptys;
        const int out = ::open(QFile::encodeName(ptys.a()).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (out < 0 || timer < 0) {
            state.SkipWithError("no pty or timer");
            break;
        }
        QProcess head;
        startHead(head, ptys, bytes);
        QEventLoop loop;
        int written = 0;
        const qint64 start = bench::monotonicNs();
        auto arm = [&] {
            const qint64 due = start + written * delayNs;
            itimerspec spec{};
            spec.it_value.tv_sec = time_t(due / 1000000000);
            spec.it_value.tv_nsec = long(due % 1000000000);
            ::timerfd_settime(timer, TFD_TIMER_ABSTIME, &spec, nullptr);
        };
        QSocketNotifier notifier(qintptr(timer), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            quint64 expirations = 0;
            if (::read(timer, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
                return;
            [[maybe_unused]] const ssize_t n = ::write(out, "p", 1);
            if (++written == bytes)
                loop.quit();
            else
                arm();
        });
        const double cpu0 = cpuSeconds();
        arm();
        loop.exec();
        const double s = double(bench::monotonicNs() - start + delayNs) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        runUntil([&] { return head.state() == QProcess::NotRunning; }, 5000);
        ::close(timer);
        ::close(out);
        state.SetIterationTime(s);
        state.counters["span_ratio"] = s / (double(bytes) * double(delayNs) / 1e9);
        state.counters["cpu_percent"] = cpu / s * 100.0;
        fprintf(stderr, "PacedFloor span_ratio=%.4f cpu_percent=%.1f\n", state.counters["span_ratio"].value,
                state.counters["cpu_percent"].value);
    }
}
BENCHMARK(BM_PacedFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MacroRead(benchmark::State& state)
{
    // Arg 1: a tag or escape every few bytes; arg 0: data with a line end escape and a tag per 4 KB.
    const QByteArray dense("AT+CMD=\\x41\\101 \\<x\\> line\\r\\n<delay 0><rts on><hello> ");
    QByteArray line(4000, 'd');
    line += "\\r\\n<delay 0>";
    const QByteArray& unit = state.range(0) ? dense : line;
    QByteArray text;
    while (text.size() < 10 * 1024 * 1024)
        text += unit;
    for (auto _ : state) {
        const MacroProgram p = parseMacro(text);
        qsizetype total = 0;
        for (const MacroPart& part : p.parts)
            if (part.Type() == MacroPart::MacroText)
                total += expandMacroEscapes(part.Value()).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MacroRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object answers the windows' port lookups; its files go to a temporary home.
    QTemporaryDir home;
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(v, home.path().toLocal8Bit());
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
