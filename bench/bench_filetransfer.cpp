// File-transfer throughput: 1 MB by YMODEM and by XMODEM-1K over a socat pty pair, the
// engine against lrzsz, and lrzsz against lrzsz on the same pair in the same run.
//
// The far end (always lrzsz) sits behind a second socat on pty B that joins the pty to its
// standard input and output through a socket pair: on a tty lrzsz flushes its output queue
// right after its last acknowledgement, which a pty loses when the reader is late. The near
// end on pty A is either the engine or lrzsz opened on the pty directly. A run's time is
// from the start until the receiving side has finished (for the near lrzsz receiver: its
// exit, which follows its last acknowledgement). Each benchmark's time is the engine's;
// its counters give both throughputs and "engine/lrzsz", the engine's throughput over
// lrzsz's for the same case, the runs taken in turns.
//
//   build/bench/bench_filetransfer --benchmark_counters_tabular=true
#include "connection/DataConnection.h"
#include "filetransfer/multiModem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kFileSize = 1024 * 1024;

// Runs the event loop until `done` holds or the time is up. `wake` lists signals after
// which `done` is looked at; a slow poll covers anything else.
bool runUntil(const std::function<bool()>& done, int timeoutMs,
              const std::function<void(QEventLoop&, const std::function<void()>&)>& wake = {})
{
    if (done())
        return true;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    if (wake)
        wake(loop, check);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(100);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

struct BenchPty {
    QTemporaryDir dir;
    QProcess socat;
    QString a() const { return dir.filePath("A"); }
    QString b() const { return dir.filePath("B"); }
    bool start()
    {
        socat.start("socat", {"pty,raw,echo=0,link=" + a(), "pty,raw,echo=0,link=" + b()});
        return socat.waitForStarted(5000) &&
               runUntil([this] { return QFileInfo::exists(a()) && QFileInfo::exists(b()); }, 5000);
    }
    ~BenchPty()
    {
        socat.terminate();
        socat.waitForFinished(2000);
    }
};

QString benchQuote(const QString& s)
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
            w = benchQuote(w);
        QFile f(scratch.filePath("run.sh"));
        if (f.open(QIODevice::WriteOnly))
            f.write(("cd " + benchQuote(workDir) + " && exec " + words.join(' ') + "\n").toUtf8());
        f.close();
        hold = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
    bool ymodem;
    bool engineSends;  // otherwise the engine (or near lrzsz) receives
};

// One transfer of the 1 MB file; returns the seconds taken, or a negative value on failure.
double runOnce(const Case& c, bool useEngine, const QString& source, QTemporaryDir& work)
{
    BenchPty pty;
    if (!pty.start())
        return -1;
    const QString in = work.filePath(QStringLiteral("in%1").arg(QRandomGenerator::global()->generate()));
    QDir().mkpath(in);
    const QString sourceName = QFileInfo(source).fileName();
    const QString sourceDir = QFileInfo(source).absolutePath();

    // The far end's command (behind the bridge on B) and the near lrzsz's (on A).
    QStringList far, near;
    if (c.engineSends) {
        far = c.ymodem ? QStringList{"rb", "-q", "-b"} : QStringList{"rx", "-q", "-b", "-c", "got.bin"};
        near = c.ymodem ? QStringList{"sb", "-q", "-b", "-k", sourceName} : QStringList{"sx", "-q", "-b", "-k", sourceName};
    } else {
        far = c.ymodem ? QStringList{"sb", "-q", "-b", "-k", sourceName} : QStringList{"sx", "-q", "-b", "-k", sourceName};
        near = c.ymodem ? QStringList{"rb", "-q", "-b"} : QStringList{"rx", "-q", "-b", "-c", "got.bin"};
    }
    const int mode = c.ymodem ? multiModem::YMODEM : multiModem::XMODEM1K;

    DataConnection connection;
    std::shared_ptr<multiModem> xm;
    Direct direct;
    Bridged bridged;
    QElapsedTimer t;
    if (useEngine) {
        connection.setConnectionType(DataConnection::Serial);
        connection.Device = pty.a();
        connection.Settings.baud = 115200;
        try {
            connection.Connect();
        } catch (...) {
            return -1;
        }
        xm = multiModem::create(&connection, mode, 16, 20);
    }
    bridged.start(pty.b(), c.engineSends ? in : sourceDir, far);
    t.start();
    if (useEngine) {
        if (c.engineSends)
            xm->Send({source});
        else
            xm->Receive(c.ymodem ? in : QDir(in).filePath("got.bin"));
    } else {
        direct.start(pty.a(), c.engineSends ? sourceDir : in, near);
    }
    const auto receiverDone = [&] {
        if (c.engineSends)
            return bridged.finished();
        return useEngine ? !xm->isRunning() : direct.finished();
    };
    const auto wake = [&](QEventLoop& loop, const std::function<void()>& check) {
        QObject::connect(&bridged.process, &QProcess::finished, &loop, check);
        QObject::connect(&direct.process, &QProcess::finished, &loop, check);
        if (xm)
            QObject::connect(xm.get(), &multiModem::finished, &loop, check);
    };
    if (!runUntil(receiverDone, 120000, wake))
        return -1;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    QFile got(QDir(in).filePath(c.ymodem ? sourceName : QStringLiteral("got.bin")));
    if (!got.open(QIODevice::ReadOnly) || got.size() < kFileSize)
        return -1;
    return seconds;
}

// Each iteration runs lrzsz and the engine one after the other, so both meet the same
// load on a shared machine.
void runCase(benchmark::State& state, const Case& c)
{
    QTemporaryDir work;
    const QString source = work.filePath("onemeg.bin");
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    QByteArray data(kFileSize, Qt::Uninitialized);
    QRandomGenerator gen(1);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(gen.bounded(256));
    f.write(data);
    f.close();

    double lrzsz = 0, engine = 0;
    for (auto _ : state) {
        const double l = runOnce(c, false, source, work);
        const double e = runOnce(c, true, source, work);
        if (l < 0 || e < 0) {
            state.SkipWithError("transfer failed");
            return;
        }
        state.SetIterationTime(e);
        lrzsz += l;
        engine += e;
    }
    const double n = double(state.iterations()) * double(kFileSize) / 1e6;
    state.counters["engine_MB_per_s"] = n / engine;
    state.counters["lrzsz_MB_per_s"] = n / lrzsz;
    state.counters["engine/lrzsz"] = lrzsz / engine;  // throughput ratio
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

} // namespace

static void BM_SendYmodem1MB(benchmark::State& s) { runCase(s, {true, true}); }
static void BM_SendXmodem1K1MB(benchmark::State& s) { runCase(s, {false, true}); }
static void BM_ReceiveYmodem1MB(benchmark::State& s) { runCase(s, {true, false}); }
static void BM_ReceiveXmodem1K1MB(benchmark::State& s) { runCase(s, {false, false}); }
BENCHMARK(BM_SendYmodem1MB)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendXmodem1K1MB)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveYmodem1MB)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveXmodem1K1MB)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
