// The memory the program keeps after a flood: the real program (offscreen, default settings)
// with twenty windows on real lines and one idle window (the NULL port), 10 MiB of text lines
// pushed into each of the twenty at once, then the twenty closed by a script (the packet
// server's CloseWindow), as a user closes them. Its resident memory (MiB):
//  - before: idle, the windows open and connected, before the flood;
//  - peak: the most during the flood (VmHWM, set back just before it);
//  - flooded: idle once the flood is taken in, the windows still open;
//  - closed: idle after the twenty closed, the one window left;
// each idle figure read once the program has used next to no processor for a few seconds.
// The lines: socat pty pairs (the program reads one end through its serial readers, a thread
// here writes into the other), or TCP clients of listeners here on 127.0.0.1.
// QUILLMAR_BENCH_PROGRAM runs another build of the program in the same cases: run the two
// builds in turns (old, new, old, ...), so the machine's own load falls on both alike.
//
//   bench_floodmemory [--benchmark_filter=Pty|Tcp] [--benchmark_repetitions=N]
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "automation/ScriptCommands.h"
#include "remote/Remote_Packet.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWindows = 20;
constexpr qint64 kFloodBytes = 10 << 20;
// Idle: the program used less than this share of a processor over kQuietMs, kQuietRounds
// times in a row (twenty-one idle windows' ticks take 1 to 3%).
constexpr double kQuietShare = 0.05;
constexpr int kQuietMs = 1000;
constexpr int kQuietRounds = 3;

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// Text lines of 80 bytes, about 64 KB of them.
QByteArray lineText()
{
    QByteArray text(819 * 80, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = (i % 80 == 79) ? '\n' : char((i * 7 + 13) % 94 + 32);
    return text;
}

// Writes `total` bytes of `text` into a descriptor as fast as it takes them, from a thread of
// its own.
class Writer {
public:
    Writer(int fd, const QByteArray& text, qint64 total)
    {
        m_thread = std::thread([this, fd, text, total] {
            qint64 written = 0;
            while (written < total) {
                const qsizetype at = qsizetype(written % text.size());
                const size_t n = size_t(std::min<qint64>(text.size() - at, total - written));
                const ssize_t w = ::write(fd, text.constData() + at, n);
                if (w > 0) {
                    written += w;
                } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                    pollfd p{fd, POLLOUT, 0};
                    ::poll(&p, 1, 100);
                } else {
                    break;  // the reader went
                }
            }
            m_written = written;
            m_done = true;
        });
    }
    ~Writer() { m_thread.join(); }
    bool done() const { return m_done; }
    qint64 written() const { return m_written; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_written{0};
    std::thread m_thread;
};

// The client of the program's packet server: one command at a time, its reply's data.
class PacketClient {
public:
    bool connectTo(quint16 port)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        timeval limit{30, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~PacketClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The reply's data; "<no reply>" when none came.
    QByteArray ask(QStringView command, int window = 255, const QByteArray& data = {})
    {
        Remote_Packet p(quint8(++m_id % 255));
        p.OPCode = ScriptCommands::byName(command)->opCode;
        p.TerminalID = quint8(window);
        p.Data = data;
        const QByteArray wire = p.toWire();
        if (::send(m_fd, wire.constData(), size_t(wire.size()), MSG_NOSIGNAL) != wire.size())
            return "<no reply>";
        QByteArray in;
        char buf[4096];
        while (true) {
            if (in.size() >= Remote_Packet::HeaderSize) {
                const qsizetype length = quint8(in[1]) | (quint8(in[2]) << 8);
                if (in.size() >= Remote_Packet::HeaderSize + length)
                    return in.mid(Remote_Packet::HeaderSize, length);
            }
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                return "<no reply>";
            in.append(buf, n);
        }
    }

private:
    int m_fd = -1;
    int m_id = 0;
};

quint16 freePort()
{
    bench::LoopbackListener probe;
    return probe.port;
}

// Until the program has been idle kQuietRounds times in a row; false after timeoutMs.
bool waitQuiet(bench::ProgramChild& program, int timeoutMs = 300000)
{
    int quiet = 0;
    for (int waited = 0; waited < timeoutMs; waited += kQuietMs) {
        const double cpu0 = program.cpuSeconds();
        bench::runEvents(kQuietMs);
        const double used = program.cpuSeconds() - cpu0;
        if (cpu0 < 0 || used < 0)
            return false;
        quiet = used < kQuietShare * kQuietMs / 1000.0 ? quiet + 1 : 0;
        if (quiet >= kQuietRounds)
            return true;
    }
    return false;
}

// The lines of one case: the port names for the windows, and once they are connected the
// descriptors a writer pushes into.
struct Lines {
    virtual ~Lines() = default;
    virtual QStringList ports() const = 0;
    // The descriptors, once every window is connected; empty until then.
    virtual std::vector<int> connected(PacketClient& client, const std::vector<int>& windows) = 0;
};

struct PtyLines final : Lines {
    std::vector<std::unique_ptr<bench::SocatPtyPair>> pairs;
    std::vector<int> fds;
    bool start()
    {
        for (int i = 0; i < kWindows; ++i) {
            pairs.push_back(std::make_unique<bench::SocatPtyPair>());
            if (!pairs.back()->start())
                return false;
            const int fd = ::open(QFile::encodeName(pairs.back()->b()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                return false;
            fds.push_back(fd);
        }
        return true;
    }
    ~PtyLines() override
    {
        for (int fd : fds)
            ::close(fd);
    }
    QStringList ports() const override
    {
        QStringList names;
        for (const auto& pair : pairs)
            names << pair->a();
        return names;
    }
    std::vector<int> connected(PacketClient& client, const std::vector<int>& windows) override
    {
        for (int id : windows)
            if (client.ask(u"IsConnected", id) != "True")
                return {};
        return fds;
    }
};

struct TcpLines final : Lines {
    std::vector<std::unique_ptr<bench::LoopbackListener>> listeners;
    TcpLines()
    {
        for (int i = 0; i < kWindows; ++i)
            listeners.push_back(std::make_unique<bench::LoopbackListener>());
    }
    QStringList ports() const override
    {
        QStringList names;
        for (const auto& l : listeners)
            names << QStringLiteral("TCP:127.0.0.1:%1").arg(l->port);
        return names;
    }
    std::vector<int> connected(PacketClient&, const std::vector<int>&) override
    {
        std::vector<int> fds;
        for (const auto& l : listeners) {
            if (!l->acceptNow())
                return {};
            fds.push_back(l->peer);
        }
        return fds;
    }
};

void measure(benchmark::State& state, const char* name, Lines& lines)
{
    bench::ProgramChild program;
    const quint16 packetPort = freePort();
    program.setPreference(QStringLiteral("Pref_RemoteSocketEnable"), true);
    program.setPreference(QStringLiteral("Pref_RemoteSocketPort"), qint64(packetPort));
    // The flooded windows' settings files, and the one that stays: named so a script finds them.
    QStringList files;
    const QStringList ports = lines.ports();
    for (int i = 0; i < ports.size(); ++i) {
        const QString path = program.filePath(QStringLiteral("flood%1.QuillmarSettings").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("Port = %1\nAutoConnect = true\n").arg(ports[i]).toUtf8());
        files << path;
    }
    const QString stays = program.filePath(QStringLiteral("stays.QuillmarSettings"));
    {
        QFile f(stays);
        f.open(QIODevice::WriteOnly);
        f.write("Port = NULL\n");
    }
    files << stays;
    if (!program.start(files)) {
        state.SkipWithError("the program did not start");
        return;
    }
    PacketClient client;
    if (!bench::runUntil([&] { return client.connectTo(packetPort) && client.ask(u"WindowCount") == QByteArray::number(ports.size() + 1); },
                         60000, 200)) {
        state.SkipWithError(("the windows did not all open; the program's log: " + program.logTail()).constData());
        return;
    }
    std::vector<int> flooded;
    for (int i = 0; i < ports.size(); ++i)
        flooded.push_back(client.ask(u"WindowIDfromName", 255, QStringLiteral("flood%1.QuillmarSettings").arg(i).toUtf8()).toInt());
    std::vector<int> fds;
    if (!bench::runUntil([&] { return !(fds = lines.connected(client, flooded)).empty(); }, 60000, 200)) {
        state.SkipWithError(("the windows did not all connect; the program's log: " + program.logTail()).constData());
        return;
    }
    if (!waitQuiet(program)) {
        state.SkipWithError("the program did not settle before the flood");
        return;
    }
    const qint64 before = program.residentBytes();

    program.resetPeakResident();
    const qint64 t0 = bench::monotonicNs();
    {
        const QByteArray text = lineText();
        std::vector<std::unique_ptr<Writer>> writers;
        for (int fd : fds)
            writers.push_back(std::make_unique<Writer>(fd, text, kFloodBytes));
        bench::runUntil([&] { return std::all_of(writers.begin(), writers.end(), [](const auto& w) { return w->done(); }); },
                        600000, 50);
    }
    const double floodSeconds = double(bench::monotonicNs() - t0) / 1e9;
    if (!waitQuiet(program)) {
        state.SkipWithError("the program did not settle after the flood");
        return;
    }
    const qint64 peak = program.peakResidentBytes();
    const qint64 flooded0 = program.residentBytes();

    for (int id : flooded)
        client.ask(u"CloseWindow", id);
    if (!bench::runUntil([&] { return client.ask(u"WindowCount") == "1"; }, 60000, 200)) {
        state.SkipWithError("the windows did not close");
        return;
    }
    if (!waitQuiet(program)) {
        state.SkipWithError("the program did not settle after the close");
        return;
    }
    const qint64 closed = program.residentBytes();

    state.counters["before_MiB"] = mib(before);
    state.counters["peak_MiB"] = mib(peak);
    state.counters["flooded_MiB"] = mib(flooded0);
    state.counters["closed_MiB"] = mib(closed);
    state.counters["flood_s"] = floodSeconds;
    fprintf(stderr,
            "%s %d windows x %lld MiB (%s): before %.1f MiB, peak %.1f MiB, flooded %.1f MiB, closed %.1f MiB; "
            "flood taken in %.1f s\n",
            name, kWindows, static_cast<long long>(kFloodBytes >> 20),
            qPrintable(bench::programPath()), mib(before), mib(peak), mib(flooded0), mib(closed), floodSeconds);
}

void BM_Pty(benchmark::State& state)
{
    for (auto _ : state) {
        PtyLines lines;
        if (!lines.start()) {
            state.SkipWithError("socat's pty pairs did not start");
            return;
        }
        measure(state, "Pty", lines);
    }
}
BENCHMARK(BM_Pty)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench::worstOfRuns);

void BM_Tcp(benchmark::State& state)
{
    for (auto _ : state) {
        TcpLines lines;
        measure(state, "Tcp", lines);
    }
}
BENCHMARK(BM_Tcp)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench::worstOfRuns);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, {}, 1);
}
