// Many fast lines at once into the real program (offscreen, default settings, plain view),
// each window's line flooded by its own writer: a thread of this process that writes text
// lines as fast as the line takes them (non-blocking, waiting in poll while it is full).
//  - Pty: N ptys made here (raw), read first by N cats, then by the program with N windows
//    (a settings file each, on the command line). The program falls behind, so its readers'
//    buffers fill and each writer then waits on its window. Per window the rate (MB/s: the
//    slowest window and the median) and the longest time its writer stood blocked (the
//    worst window), beside cat's on the same ptys; the program's answers on its
//    single-instance channel meanwhile (median, worst, the share over 100 ms) and its
//    processor time. Arguments: windows (1: a line alone), line length (80: many short
//    lines; 8000: long lines in the plain view).
//  - Tcp: N windows, each a TCP client of its own listener here, the program held to one
//    processor: the channel's answers (an answer waits for the pass of the event loop under
//    way, so the share over 100 ms shows the long passes) and the windows' rates. Arguments:
//    windows, and 1 to run Qt's event loop without glib (QT_NO_GLIB=1), which tells the
//    dispatcher's share.
//  - IdleAnswers: the same answers from the program with one window and nothing arriving,
//    the floor the machine's own load sets.
// Each case runs three times (--benchmark_repetitions=N for another count) and reports the
// worst of the runs (_max, and _min where less is worse) beside the median.
// QUILLMAR_BENCH_PROGRAM runs another build of the program in the same cases: run the two
// builds in turns (old, new, old, ...), so the machine's own load falls on both alike.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "BenchWindow.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kMeasureSeconds = 10;
// What a writer wrote before the measure starts: its window is open and reading.
constexpr qint64 kStartedBytes = 1 << 20;

// Lines of `length` bytes (the last one LF) of printable text, whole lines, about 64 KB.
QByteArray lineText(int length)
{
    const qsizetype lines = qMax<qsizetype>(1, (64 * 1024 + length - 1) / length);
    QByteArray text(lines * length, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = (i % length == length - 1) ? '\n' : char((i * 7 + 13) % 94 + 32);
    return text;
}

// Writes `text` over and over into a non-blocking descriptor as fast as it takes it, from a
// thread of its own; counts what it wrote and how long it stood blocked (from the first
// write refused to the next one taken), both from the last measureFrom() on.
class Writer {
public:
    Writer(int fd, QByteArray text) : m_fd(fd), m_text(std::move(text))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Writer()
    {
        m_stop = true;
        m_thread.join();
    }
    void measureFrom(qint64 ns)
    {
        m_fromNs = ns;
        m_base = m_written.load();
        m_longestNs = 0;
    }
    qint64 written() const { return m_written.load(); }
    qint64 writtenSince() const { return m_written.load() - m_base.load(); }
    // The longest wait since measureFrom(), one still going on up to `now` included.
    qint64 longestWaitNs(qint64 now) const
    {
        const qint64 since = m_waitingSince.load();
        return std::max(m_longestNs.load(), since > 0 ? now - std::max(since, m_fromNs.load()) : 0);
    }

private:
    void run()
    {
        qsizetype at = 0;
        while (!m_stop) {
            const ssize_t n = ::write(m_fd, m_text.constData() + at, size_t(m_text.size() - at));
            if (n > 0) {
                if (const qint64 since = m_waitingSince.exchange(0))
                    m_longestNs = std::max(m_longestNs.load(), bench::monotonicNs() - std::max(since, m_fromNs.load()));
                m_written += n;
                at = (at + n) % m_text.size();
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (m_waitingSince.load() == 0)
                    m_waitingSince = bench::monotonicNs();
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            break;  // the reader went
        }
    }

    const int m_fd;
    const QByteArray m_text;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_written{0};
    std::atomic<qint64> m_base{0};
    std::atomic<qint64> m_fromNs{0};
    std::atomic<qint64> m_waitingSince{0};
    std::atomic<qint64> m_longestNs{0};
    std::thread m_thread;
};

// N writers flooding their lines at once, and what the measure saw of them.
struct Flood {
    std::vector<std::unique_ptr<Writer>> writers;
    qint64 fromNs = 0;
    Flood(const std::vector<int>& fds, const QByteArray& text)
    {
        for (int fd : fds)
            writers.push_back(std::make_unique<Writer>(fd, text));
    }
    // Until every writer has written `bytes` (its reader is there and reading).
    bool allStarted(int timeoutMs)
    {
        return bench::runUntil(
            [&] {
                return std::all_of(writers.begin(), writers.end(),
                                   [](const auto& w) { return w->written() >= kStartedBytes; });
            },
            timeoutMs, 50);
    }
    void measureFrom()
    {
        fromNs = bench::monotonicNs();
        for (auto& w : writers)
            w->measureFrom(fromNs);
    }
    struct Figures {
        double slowestMBps = 0, medianMBps = 0, longestWaitMs = 0, medianWaitMs = 0;
    };
    Figures figures() const
    {
        const qint64 now = bench::monotonicNs();
        const double seconds = double(now - fromNs) / 1e9;
        std::vector<double> rates, waits;
        for (const auto& w : writers) {
            rates.push_back(double(w->writtenSince()) / 1048576.0 / seconds);
            waits.push_back(double(w->longestWaitNs(now)) / 1e6);
        }
        Figures f;
        f.slowestMBps = *std::min_element(rates.begin(), rates.end());
        f.medianMBps = bench::median(rates);
        f.longestWaitMs = *std::max_element(waits.begin(), waits.end());
        f.medianWaitMs = bench::median(waits);
        return f;
    }
};

// A pty made here, raw, its master non-blocking; the slave stays open here too, so the
// line outlives each of its readers.
struct Pty {
    int master = -1;
    int slave = -1;
    QString slavePath;
    Pty()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slavePath = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

// Settings files for the program's windows, one per port name, in its home.
QStringList windowFiles(bench::ProgramChild& program, const QStringList& ports)
{
    QStringList files;
    for (int i = 0; i < ports.size(); ++i) {
        const QString path = program.filePath(QStringLiteral("w%1.QuillmarSettings").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("Port = %1\nAutoConnect = true\n").arg(ports[i]).toUtf8());
        files << path;
    }
    return files;
}

void answerCounters(benchmark::State& state, const std::vector<double>& answers)
{
    const double over = double(std::count_if(answers.begin(), answers.end(), [](double ms) { return ms > 100; }));
    state.counters["answer_median_ms"] = bench::median(answers);
    state.counters["answer_max_ms"] = answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end());
    state.counters["answers_over_100ms_pct"] = answers.empty() ? 0 : 100.0 * over / double(answers.size());
    state.counters["answers"] = double(answers.size());
}

// The program with a window on each port, flooded from `fds` while the program works:
// the flood's figures and the channel's answers over the measure. False (and the case
// skipped) when the windows did not all take in their lines.
bool measureProgram(benchmark::State& state, const QStringList& ports, const std::vector<int>& fds,
                    const QByteArray& text, int cpu, bool noGlib, const std::function<bool()>& connected,
                    Flood::Figures& figures)
{
    bench::ProgramChild program;
    if (noGlib)
        program.setEnv(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    if (!program.start(windowFiles(program, ports), cpu)) {
        state.SkipWithError("the program did not start");
        return false;
    }
    if (!bench::runUntil(connected, 60000, 20)) {
        state.SkipWithError(("the windows did not all connect; the program's log: " + program.logTail()).constData());
        return false;
    }
    Flood flood(fds, text);
    if (!flood.allStarted(60000)) {
        state.SkipWithError(("the windows did not all read; the program's log: " + program.logTail()).constData());
        return false;
    }
    bench::runEvents(1000);  // the windows' first draws are done
    flood.measureFrom();
    const double cpu0 = program.cpuSeconds();
    std::vector<double> answers;
    {
        bench::ChannelProber prober(program.channelPath(), 50);
        bench::runEvents(kMeasureSeconds * 1000);
        answers = prober.answersMs();
    }
    figures = flood.figures();
    state.counters["program_cpu_pct"] = (program.cpuSeconds() - cpu0) * 100.0 / kMeasureSeconds;
    answerCounters(state, answers);
    return true;
}

void BM_PtyLines(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray text = lineText(int(state.range(1)));
    for (auto _ : state) {
        std::vector<std::unique_ptr<Pty>> ptys;
        std::vector<int> fds;
        QStringList ports;
        for (int i = 0; i < n; ++i) {
            ptys.push_back(std::make_unique<Pty>());
            fds.push_back(ptys.back()->master);
            ports << ptys.back()->slavePath;
        }
        if (ports.contains(QString())) {
            state.SkipWithError("no pty");
            return;
        }
        // cat on each line.
        Flood::Figures cat;
        {
            std::vector<std::unique_ptr<QProcess>> cats;
            for (const QString& port : ports) {
                cats.push_back(std::make_unique<QProcess>());
                cats.back()->setStandardOutputFile(QProcess::nullDevice());
                cats.back()->start(QStringLiteral("cat"), {port});
            }
            Flood flood(fds, text);
            flood.allStarted(60000);
            flood.measureFrom();
            bench::runEvents(kMeasureSeconds * 1000);
            cat = flood.figures();
            for (auto& c : cats) {
                c->kill();
                c->waitForFinished();
            }
        }
        Flood::Figures program;
        if (!measureProgram(state, ports, fds, text, -1, false, [] { return true; }, program))
            return;
        state.counters["window_slowest_MBps"] = program.slowestMBps;
        state.counters["window_median_MBps"] = program.medianMBps;
        state.counters["window_blocked_max_ms"] = program.longestWaitMs;
        state.counters["window_blocked_median_ms"] = program.medianWaitMs;
        state.counters["cat_slowest_MBps"] = cat.slowestMBps;
        state.counters["cat_median_MBps"] = cat.medianMBps;
        state.counters["cat_blocked_max_ms"] = cat.longestWaitMs;
        fprintf(stderr,
                "PtyLines %d x %lld-byte lines: window MB/s slowest %.2f median %.2f, blocked at most %.0f ms "
                "(median window %.0f); cat slowest %.2f median %.2f, blocked at most %.0f ms; answers median "
                "%.1f max %.1f ms, %.1f%% over 100 ms; program cpu %.0f%%\n",
                n, static_cast<long long>(state.range(1)), program.slowestMBps, program.medianMBps,
                program.longestWaitMs, program.medianWaitMs, cat.slowestMBps, cat.medianMBps, cat.longestWaitMs,
                state.counters["answer_median_ms"].value, state.counters["answer_max_ms"].value,
                state.counters["answers_over_100ms_pct"].value, state.counters["program_cpu_pct"].value);
    }
}
BENCHMARK(BM_PtyLines)
    ->Args({1, 80})
    ->Args({20, 80})
    ->Args({20, 8000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Apply(bench::worstOfRuns);

void BM_TcpFloodOneCore(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool noGlib = state.range(1) != 0;
    const QByteArray text = lineText(80);
    const int cpu = int(std::thread::hardware_concurrency()) - 1;
    for (auto _ : state) {
        std::vector<std::unique_ptr<bench::LoopbackListener>> listeners;
        QStringList ports;
        for (int i = 0; i < n; ++i) {
            listeners.push_back(std::make_unique<bench::LoopbackListener>());
            ports << QStringLiteral("TCP:127.0.0.1:%1").arg(listeners.back()->port);
        }
        std::vector<int> fds;
        const auto connected = [&] {
            if (!std::all_of(listeners.begin(), listeners.end(), [](const auto& l) { return l->acceptNow(); }))
                return false;
            fds.clear();
            for (const auto& l : listeners)
                fds.push_back(l->peer);
            return true;
        };
        Flood::Figures program;
        if (!measureProgram(state, ports, fds, text, cpu, noGlib, connected, program))
            return;
        state.counters["window_slowest_MBps"] = program.slowestMBps;
        state.counters["window_median_MBps"] = program.medianMBps;
        fprintf(stderr,
                "TcpFloodOneCore %d windows%s: answers median %.1f max %.1f ms, %.1f%% over 100 ms (%d); window "
                "MB/s slowest %.2f median %.2f; program cpu %.0f%%\n",
                n, noGlib ? " (QT_NO_GLIB)" : "", state.counters["answer_median_ms"].value,
                state.counters["answer_max_ms"].value, state.counters["answers_over_100ms_pct"].value,
                int(state.counters["answers"].value), program.slowestMBps, program.medianMBps,
                state.counters["program_cpu_pct"].value);
    }
}
BENCHMARK(BM_TcpFloodOneCore)
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Apply(bench::worstOfRuns);

// The floor: the program with one window and nothing arriving, asked the same way while the
// machine does whatever else it does; what its answers take here, the flooded ones above take
// without the floods' part.
void BM_IdleAnswers(benchmark::State& state)
{
    for (auto _ : state) {
        bench::ProgramChild program;
        if (!program.start({})) {
            state.SkipWithError("the program did not start");
            return;
        }
        std::vector<double> answers;
        {
            bench::ChannelProber prober(program.channelPath(), 50);
            bench::runUntil([&] { return !prober.answersMs().empty(); }, 60000, 50);  // up and answering
            bench::runEvents(1000);
            const qsizetype before = qsizetype(prober.answersMs().size());
            bench::runEvents(kMeasureSeconds * 1000);
            answers = prober.answersMs();
            answers.erase(answers.begin(), answers.begin() + before);
        }
        answerCounters(state, answers);
        fprintf(stderr, "IdleAnswers: answers median %.1f max %.1f ms, %.1f%% over 100 ms (%d)\n",
                state.counters["answer_median_ms"].value, state.counters["answer_max_ms"].value,
                state.counters["answers_over_100ms_pct"].value, int(state.counters["answers"].value));
    }
}
BENCHMARK(BM_IdleAnswers)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench::worstOfRuns);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, {}, 3);
}
