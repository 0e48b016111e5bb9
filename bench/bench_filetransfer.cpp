// File-transfer throughput against lrzsz over a socat pty pair: every mode (XMODEM,
// XMODEM-CRC, XMODEM-1K, YMODEM), both directions, 1 and 4 MiB. Each case runs, in turns on
// the same kind of link, lrzsz against lrzsz and a terminal window (the program's own send
// and receive commands, progress window and status lights included) against lrzsz.
//
// The far end (always lrzsz) sits behind a second socat on pty B that joins the pty to its
// standard input and output through a socket pair: on a tty lrzsz flushes its output queue
// right after its last acknowledgement, which a pty loses when the reader is late. The near
// end on pty A is either the window or lrzsz opened on the pty directly. A run lasts from
// the start until the receiving side has finished (the near lrzsz receiver: its exit,
// which follows its last acknowledgement).
//
// Counters per case (medians over the runs): ours_MBps and lrzsz_MBps, ratio (lrzsz's time
// over ours, pair by pair: 1.0 is as fast as lrzsz, higher is faster), ours_core (processor
// time of this process over the run's wall time) and load1 (the one-minute load average at
// the end). bench/transfers.sh runs it and prints the machine's load.
//
// LostLastAck: the window sends 64 KiB by XMODEM to rx opened on the pty directly, which
// flushes its tty's output queue as it exits, so its last ACK is often lost. Counters: the
// time from rx's exit to the transfer's outcome (median and largest, seconds), the runs whose
// ACK was lost (the outcome is then a failure after the end wait) and those that succeeded.
//
//   QUILLMAR_BENCH_RUNS=5 build-bench/bench/bench_filetransfer --benchmark_counters_tabular=true
#include "BenchWindow.h"
#include "BenchSupport.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/multiModem.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString quote(const QString& s)
{
    return "'" + QString(s).replace("'", "'\\''") + "'";
}

// lrzsz behind a socat bridge on a pty.
struct Bridged {
    QTemporaryDir scratch;
    QProcess process;
    int hold = -1;
    void start(const QString& device, const QString& workDir, const QStringList& command)
    {
        QStringList words = command;
        for (QString& w : words)
            w = quote(w);
        QFile f(scratch.filePath("run.sh"));
        if (f.open(QIODevice::WriteOnly))
            f.write(("cd " + quote(workDir) + " && exec " + words.join(' ') + "\n").toUtf8());
        f.close();
        hold = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start("socat", {"-t", "0.1", "FILE:" + device + ",raw,echo=0", "EXEC:/bin/sh " + f.fileName()});
        process.waitForStarted(5000);
    }
    bool finished() const { return process.state() == QProcess::NotRunning; }
    ~Bridged()
    {
        if (!finished()) {
            process.terminate();
            process.waitForFinished(2000);
        }
        if (hold >= 0)
            ::close(hold);
    }
};

// lrzsz opened on the pty directly.
struct Direct {
    QProcess process;
    void start(const QString& device, const QString& workDir, const QStringList& command)
    {
        process.setWorkingDirectory(workDir);
        process.setStandardInputFile(device);
        process.setStandardOutputFile(device, QIODevice::Append);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(command.first(), command.mid(1));
        process.waitForStarted(5000);
    }
    bool finished() const { return process.state() == QProcess::NotRunning; }
    ~Direct()
    {
        if (!finished()) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

struct Case {
    int mode;
    bool oursSends;  // otherwise ours (or the near lrzsz) receives
    qint64 size;
};

// lrzsz's command lines for a mode: sender and receiver.
QStringList senderArgs(int mode, const QString& file)
{
    switch (mode) {
    case multiModem::YMODEM: return {"sb", "-q", "-b", "-k", file};
    case multiModem::XMODEM1K: return {"sx", "-q", "-b", "-k", file};
    default: return {"sx", "-q", "-b", file};
    }
}

QStringList receiverArgs(int mode)
{
    switch (mode) {
    case multiModem::YMODEM: return {"rb", "-q", "-b"};
    case multiModem::XMODEM: return {"rx", "-q", "-b", "got.bin"};
    default: return {"rx", "-q", "-b", "-c", "got.bin"};
    }
}

struct RunResult {
    double seconds = -1;
    double cpu = 0;
};

// One transfer of the file; seconds < 0 on failure.
// A window connected to `port` at 115200 baud, telling outcomes by notification rather than
// by message box; null when the port did not open.
TerminalControl* connectedWindow(const QString& port)
{
    TerminalControl* w = TestTerminal::create();
    TestTerminal::connection(w).BaudRates = {115200};
    w->settings<ConnectionSettings>().BaudRate = 115200;
    w->settings<ConnectionSettings>().PortName = port;
    w->connectPort();
    if (!w->portOpen()) {
        delete w->widget();
        return nullptr;
    }
    w->setScripted(true);
    return w;
}

RunResult runOnce(const Case& c, bool ours, const QString& source, QTemporaryDir& work)
{
    RunResult result;
    bench::SocatPtyPair pty;
    if (!pty.start())
        return result;
    const QString in = work.filePath(QStringLiteral("in%1").arg(QRandomGenerator::global()->generate()));
    QDir().mkpath(in);
    const QString sourceName = QFileInfo(source).fileName();
    const QString sourceDir = QFileInfo(source).absolutePath();
    const QStringList far = c.oursSends ? receiverArgs(c.mode) : senderArgs(c.mode, sourceName);
    const QStringList near = c.oursSends ? senderArgs(c.mode, sourceName) : receiverArgs(c.mode);

    TerminalControl* w = nullptr;
    Direct direct;
    Bridged bridged;
    if (ours) {
        w = connectedWindow(pty.a());
        if (!w)
            return result;
    }
    bridged.start(pty.b(), c.oursSends ? in : sourceDir, far);
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::cpuSeconds();
    if (w) {
        if (c.oursSends)
            w->sendFiles({source}, c.mode);
        else
            w->receiveFiles(c.mode == multiModem::YMODEM ? in : QDir(in).filePath("got.bin"), c.mode);
    } else {
        direct.start(pty.a(), c.oursSends ? sourceDir : in, near);
    }
    const auto receiverDone = [&] {
        if (c.oursSends)
            return bridged.finished();
        return w ? !w->transferRunning() : direct.finished();
    };
    const bench::WakeHook wake = [&](QEventLoop& loop, const std::function<void()>& check) {
        QObject::connect(&bridged.process, &QProcess::finished, &loop, check);
        QObject::connect(&direct.process, &QProcess::finished, &loop, check);
        if (w && TestTerminal::fileTransfer(w)->state().xm)
            QObject::connect(TestTerminal::fileTransfer(w)->state().xm.get(), &multiModem::finished, &loop, check);
    };
    const bool done = bench::runUntil(receiverDone, 600000, 100, wake);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const double cpu = bench::cpuSeconds() - cpu0;
    if (w)
        delete w->widget();
    if (!done)
        return result;
    QFile got(QDir(in).filePath(c.mode == multiModem::YMODEM ? sourceName : QStringLiteral("got.bin")));
    if (!got.open(QIODevice::ReadOnly) || got.size() < c.size)
        return result;
    result.seconds = seconds;
    result.cpu = cpu / seconds;
    return result;
}

int runsPerCase()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUILLMAR_BENCH_RUNS", &ok);
    return ok ? std::clamp(n, 1, 50) : 5;
}

// Each iteration runs lrzsz and the window one after the other, the order alternating, so
// both meet the same load on a shared machine.
void runCase(benchmark::State& state, const Case& c)
{
    QTemporaryDir work;
    const QString source = work.filePath("source.bin");
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    QByteArray data(c.size, Qt::Uninitialized);
    QRandomGenerator gen(1);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(gen.bounded(256));
    f.write(data);
    f.close();

    std::vector<double> oursTimes, lrzszTimes, ratios, cores;
    int round = 0;
    for (auto _ : state) {
        RunResult l, o;
        if (round++ % 2 == 0) {
            l = runOnce(c, false, source, work);
            o = runOnce(c, true, source, work);
        } else {
            o = runOnce(c, true, source, work);
            l = runOnce(c, false, source, work);
        }
        if (l.seconds < 0 || o.seconds < 0) {
            state.SkipWithError(l.seconds < 0 ? "lrzsz transfer failed" : "transfer failed");
            return;
        }
        state.SetIterationTime(o.seconds);
        oursTimes.push_back(o.seconds);
        lrzszTimes.push_back(l.seconds);
        ratios.push_back(l.seconds / o.seconds);
        cores.push_back(o.cpu);
    }
    const double mb = double(c.size) / (1024.0 * 1024.0);
    state.counters["ours_MBps"] = mb / bench::median(oursTimes);
    state.counters["lrzsz_MBps"] = mb / bench::median(lrzszTimes);
    state.counters["ratio"] = bench::median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ours_core"] = bench::median(cores);
    state.counters["load1"] = bench::loadAverage();
}

void lostLastAck(benchmark::State& state)
{
    QTemporaryDir work;
    const QString source = work.filePath("source.bin");
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    QByteArray data(64 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(2);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(gen.bounded(256));
    f.write(data);
    f.close();
    std::vector<double> afterExit;
    int lost = 0;
    int succeeded = 0;
    for (auto _ : state) {
        bench::SocatPtyPair pty;
        if (!pty.start()) {
            state.SkipWithError("no pty pair");
            return;
        }
        const QString in = work.filePath(QStringLiteral("in%1").arg(QRandomGenerator::global()->generate()));
        QDir().mkpath(in);
        TerminalControl* w = connectedWindow(pty.a());
        if (!w) {
            state.SkipWithError("port did not open");
            return;
        }
        Direct rx;
        rx.start(pty.b(), in, receiverArgs(multiModem::XMODEM));
        w->sendFiles({source}, multiModem::XMODEM);
        const bench::WakeHook wake = [&](QEventLoop& loop, const std::function<void()>& check) {
            QObject::connect(&rx.process, &QProcess::finished, &loop, check);
            if (TestTerminal::fileTransfer(w)->state().xm)
                QObject::connect(TestTerminal::fileTransfer(w)->state().xm.get(), &multiModem::finished, &loop, check);
        };
        const bool exited = bench::runUntil([&] { return rx.finished(); }, 120000, 100, wake);
        QElapsedTimer since;
        since.start();
        const bool ended = exited && bench::runUntil([&] { return !w->transferRunning(); }, 120000, 100, wake);
        const double seconds = double(since.nsecsElapsed()) / 1e9;
        const qint64 status = TestTerminal::fileTransfer(w)->state().xm ? TestTerminal::fileTransfer(w)->state().xm->Status : 0;
        delete w->widget();
        if (!ended) {
            state.SkipWithError("the transfer did not end");
            return;
        }
        state.SetIterationTime(seconds);
        afterExit.push_back(seconds);
        if (status > 0)
            ++succeeded;
        else
            ++lost;
    }
    state.counters["after_exit_s"] = bench::median(afterExit);
    state.counters["after_exit_max_s"] = *std::max_element(afterExit.begin(), afterExit.end());
    state.counters["lost"] = lost;
    state.counters["succeeded"] = succeeded;
    state.counters["load1"] = bench::loadAverage();
}

void registerCases()
{
    const struct {
        int mode;
        const char* name;
    } modes[] = {
        {multiModem::XMODEM, "Xmodem"},
        {multiModem::XMODEMCRC, "XmodemCrc"},
        {multiModem::XMODEM1K, "Xmodem1K"},
        {multiModem::YMODEM, "Ymodem"},
    };
    const int runs = runsPerCase();
    for (const bool sends : {true, false})
        for (const auto& m : modes)
            for (const int mib : {1, 4}) {
                const Case c{m.mode, sends, qint64(mib) * 1024 * 1024};
                const std::string name = std::string(sends ? "Send" : "Receive") + "/" + m.name + "/" +
                                         std::to_string(mib) + "MiB";
                benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& s) { runCase(s, c); })
                    ->Iterations(runs)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::RegisterBenchmark("LostLastAck/Xmodem", lostLastAck)
        ->Iterations(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object answers the windows' port lookups.
    return bench::runWithApplication(argc, argv, registerCases);
}
