// Crowds of HTTP clients of the real program, held to one processor (--cpu, the last one by
// default); the clients (bench/BenchHttpClients.h: C++, every answer read into one buffer)
// and everything else of the benchmark run on the others. The program runs offscreen with its
// HTTP server on, and each row has a program of its own. Modes:
//  - threads: the program's threads (their count and names), its HTTP server on and idle.
//  - pages, quick, fields: one window, a TCP server whose client (here) has sent it 1 MiB,
//    its whole receive buffer. CLIENTS clients ask for SECONDS, each on a connection of its
//    own: pages, a LookAhead (a page of 1 MiB), again as soon as it is answered, 503 or not;
//    quick, a WindowCount, again 0.1 s after each answer; fields, a WindowCount with a
//    megabyte in a field of its own, again at once. Reported: the whole answers (a page of
//    the whole buffer, as long as it says; WindowCount's page), 503 and anything else (or
//    none), whole answers a second, the program's processor time per whole answer (503s not
//    counted), and its resident memory before the crowd, its peak during it and AFTER
//    seconds after the crowd has gone.
//  - slow: K clients each announce a body of 1,000 bytes and send it a byte a second, each
//    at a point of its own in the second (the server gives a request 10 s: the figures are
//    taken within that). Reported: the program's processor time a second while they alone
//    send; then, the same K in place again, 16 quick clients asking a WindowCount again at
//    once: their answers a second.
//  - heads: 20 clients send a WindowCount whose head (padded with header lines of HEAD_LINE
//    bytes, 1,000 by default) is KB kilobytes, 16 bytes of it every millisecond, the body at
//    once after it; again at once when answered. Reported: the head bytes sent a second and the program's processor
//    time per kilobyte of them (with the answers' cost).
//  - display: ROUNDS times, 16 clients hand the program's window a text of 750 KB each at
//    once (DisplayAppend): the time until all are answered and the processor time it took.
// In every crowd this account (the owner) asks a WindowCount on a new connection every 0.2 s:
// its answers' median and worst, and those that failed, beside each figure. Beside each row:
// the load average, and the clients' processor time (all their threads together, and the
// busiest thread, in % of one processor: they should never be the limit).
// QUILLMAR_BENCH_PROGRAM runs another build of the program: run two builds in turns.
//
//   bench_httpcrowd [--modes=threads,pages,quick,fields,slow,heads,display] [--seconds=6]
//                   [--after=10] [--rounds=3] [--cpu=N] [--client-threads=3]
//                   [--pages=16,150,600,2000] [--quick=1,16,150,600,2000]
//                   [--fields=16,150,600,2000] [--slow=500,2000,4000] [--slow-seconds=4]
//                   [--heads=3,12,24] [--head-line=1000]
//   bench_httpcrowd --serve=SECONDS   (only serves, and prints its port: for a probe from outside)
#include "BenchHttpClients.h"
#include "BenchProgram.h"
#include "BenchRemote.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

struct Options {
    QList<QByteArray> modes{"threads", "pages", "quick", "fields", "slow", "heads", "display"};
    double seconds = 6;
    double slowSeconds = 4;
    int afterSeconds = 10;
    int rounds = 3;
    int cpu = int(sysconf(_SC_NPROCESSORS_ONLN)) - 1;
    int clientThreads = 3;
    int headLine = 1000;
    QMap<QByteArray, std::vector<int>> counts{{"pages", {16, 150, 600, 2000}},
                                              {"quick", {1, 16, 150, 600, 2000}},
                                              {"fields", {16, 150, 600, 2000}},
                                              {"slow", {500, 2000, 4000}},
                                              {"heads", {3, 12, 24}}};
};
Options options;

// python3; arguments: HTTP port, line port. Connects the program's first window, hands it
// 1 MiB as its TCP client, prints "HELD <window>" and holds the connection until a line comes.
const char* const kHeld = R"PY(
http_port, line_port = int(sys.argv[1]), int(sys.argv[2])
window, peer = held_window(1024 * 1024)
print('HELD %d' % window, flush=True)
sys.stdin.readline()
)PY";

// python3; arguments: port, rounds. 16 clients at once hand the program's first window a text
// of 750 KB each (DisplayAppend); once all are answered, the next round. Prints "READY", then
// waits for a line before each round, and prints "<ms> <answered>" after it.
const char* const kDisplayAppends = R"PY(
import sys, threading, time
http_port, rounds = int(sys.argv[1]), int(sys.argv[2])
window = first_window()
body = b'WINID=%d&CMD=DisplayAppend&DATA=' % window + (b'abcdefghi\n' * 75000)
print('READY', flush=True)
for r in range(rounds):
    sys.stdin.readline()
    answered = []
    def one():
        answered.append(http(body).startswith(b'HTTP/1.1 200'))
    clients = [threading.Thread(target=one) for i in range(16)]
    began = time.monotonic()
    for c in clients:
        c.start()
    for c in clients:
        c.join()
    print('%.1f %d' % ((time.monotonic() - began) * 1000, sum(answered)), flush=True)
)PY";

const QByteArray kWindowCount = "WINID=-1&CMD=WindowCount";
const QByteArray kOneWindow = "<pre>1</pre>";
constexpr qint64 kMs = 1000000;

quint16 freePort()
{
    bench::LoopbackListener probe;
    return probe.port;
}

bool readLine(QProcess& p, QByteArray& line, int timeoutMs)
{
    if (!bench::runUntil([&] { return p.state() == QProcess::NotRunning || p.canReadLine(); }, timeoutMs) || !p.canReadLine())
        return false;
    line = p.readLine().trimmed();
    return true;
}

// Starts the program, held to the chosen processor, with its HTTP server on httpPort and a
// window of `settings`; waits until the server answers.
bool startProgram(bench::ProgramChild& program, quint16 httpPort, const QString& settings)
{
    program.setPreference(QStringLiteral("Pref_HTTPSocketEnable"), true);
    program.setPreference(QStringLiteral("Pref_HTTPSocketPort"), qint64(httpPort));
    const QString path = program.filePath(QStringLiteral("window.QuillmarSettings"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(settings.toUtf8());
    file.close();
    if (program.start({path}, options.cpu) && !bench::httpFirstAnswer(httpPort, kWindowCount, 60000).isEmpty())
        return true;
    std::printf("  the program did not start or answer: %s\n", program.logTail().constData());
    return false;
}

// The same with one window, a TCP server no one connects to.
bool startPlain(bench::ProgramChild& program, quint16 httpPort)
{
    return startProgram(program, httpPort, QStringLiteral("Port = TCPSERVER:%1\n").arg(freePort()));
}

// What the program and the clients had done at one moment.
struct Snapshot {
    qint64 ns = 0;
    double programCpu = 0;
    std::vector<double> clientCpu;
    std::vector<bench::HttpCrowd::Counts> counts;
};

Snapshot snapshot(bench::ProgramChild& program, bench::HttpCrowd& crowd, int groups)
{
    Snapshot s;
    s.ns = bench::monotonicNs();
    s.programCpu = program.cpuSeconds();
    s.clientCpu = crowd.threadCpuSeconds();
    for (int g = 0; g < groups; ++g)
        s.counts.push_back(crowd.counts(g));
    return s;
}

// A measured stretch of a crowd.
struct Window {
    Snapshot begin, end;
    bench::HttpOwner::Figures owner;
    double seconds() const { return double(end.ns - begin.ns) / 1e9; }
    double programCpuMs() const { return (end.programCpu - begin.programCpu) * 1000.0; }
    bench::HttpCrowd::Counts counts(int group) const
    {
        const auto& a = begin.counts[size_t(group)];
        const auto& b = end.counts[size_t(group)];
        return {b.whole - a.whole, b.busy - a.busy, b.other - a.other, b.pacedBytes - a.pacedBytes, b.inPlace};
    }
    // The clients' processor time, all threads and the busiest, in % of one processor.
    QByteArray clients() const
    {
        double all = 0, busiest = 0;
        for (size_t t = 0; t < begin.clientCpu.size(); ++t) {
            const double used = end.clientCpu[t] - begin.clientCpu[t];
            all += used;
            busiest = std::max(busiest, used);
        }
        return QByteArray::number(all * 100 / seconds(), 'f', 0) + "%/" + QByteArray::number(busiest * 100 / seconds(), 'f', 0) + "%";
    }
    QByteArray ownerFigures() const
    {
        return QByteArray::number(owner.asked) + " " + QByteArray::number(owner.medianMs, 'f', 1) + " "
               + QByteArray::number(owner.worstMs, 'f', 1) + " " + QByteArray::number(owner.failed);
    }
};

Window measure(bench::ProgramChild& program, bench::HttpCrowd& crowd, bench::HttpOwner& owner, int groups, double seconds)
{
    Window w;
    w.begin = snapshot(program, crowd, groups);
    bench::runEvents(int(seconds * 1000));
    w.end = snapshot(program, crowd, groups);
    w.owner = owner.between(w.begin.ns, w.end.ns);
    return w;
}

bench::HttpOwner* newOwner(quint16 httpPort)
{
    return new bench::HttpOwner(httpPort, bench::httpPost(kWindowCount), kOneWindow, 200, options.cpu);
}

// Only serves, for a probe from outside: prints the program's HTTP port and process ID.
bool serve(int seconds)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort();
    if (!startPlain(program, httpPort))
        return false;
    std::printf("  serving on %d, process %lld, for %d s\n", httpPort, program.process().processId(), seconds);
    std::fflush(stdout);
    bench::runEvents(seconds * 1000);
    return true;
}

bool threads()
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort();
    if (!startPlain(program, httpPort))
        return false;
    bench::runEvents(2000);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(program.process().processId());
    QMap<QByteArray, int> names;
    int count = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            ++names[comm.readAll().trimmed()];
            ++count;
        }
    }
    QByteArray list;
    for (auto i = names.cbegin(); i != names.cend(); ++i)
        list += " " + i.key() + (i.value() > 1 ? " x" + QByteArray::number(i.value()) : QByteArray());
    std::printf("  threads, HTTP server on and idle: %d:%s\n", count, list.constData());
    std::fflush(stdout);
    return true;
}

// One crowd of pages, quick commands or large fields against a program of its own.
bool crowd(const QByteArray& mode, int clients)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort(), linePort = freePort();
    if (!startProgram(program, httpPort, QStringLiteral("Port = TCPSERVER:%1\nRXBufferSize = 1048576\n").arg(linePort)))
        return false;
    QProcess held;
    bench::startPython(held, QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(bench::kPythonHeldWindow) + QString::fromUtf8(kHeld),
                       {QString::number(httpPort), QString::number(linePort)});
    QByteArray line;
    if (!readLine(held, line, 120000) || !line.startsWith("HELD ")) {
        std::printf("  not ready: %s %s\n", held.readAllStandardError().constData(), program.logTail().constData());
        return false;
    }
    QByteArray form = mode == "pages" ? "WINID=" + line.mid(5) + "&CMD=LookAhead" : kWindowCount;
    if (mode == "fields")
        form += "&NOTE=" + QByteArray(1000000, 'n');
    bench::HttpClientGroup group;
    group.request = bench::httpPost(form);
    group.clients = clients;
    group.againNs = mode == "quick" ? 100 * kMs : 0;
    // The whole answer, as one client alone has it.
    const QByteArray alone = bench::httpAsk(httpPort, group.request, 60000);
    if (mode == "pages" && bench::httpResponseText(alone).size() != 1024 * 1024) {
        std::printf("  no whole page alone\n");
        return false;
    }
    group.wholeBytes = alone.size();
    const double before = double(program.residentBytes()) / 1048576.0;
    program.resetPeakResident();
    std::unique_ptr<bench::HttpOwner> owner(newOwner(httpPort));
    auto crowd = std::make_unique<bench::HttpCrowd>(httpPort, std::vector<bench::HttpClientGroup>{group}, options.clientThreads, options.cpu);
    bench::runEvents(1000);  // the crowd in place
    const Window w = measure(program, *crowd, *owner, 1, options.seconds);
    const double peak = double(program.peakResidentBytes()) / 1048576.0;
    const qint64 ownFailures = crowd->ownFailures();
    crowd.reset();
    owner.reset();
    bench::runEvents(options.afterSeconds * 1000);  // the crowd has gone; the program rests
    const double after = double(program.residentBytes()) / 1048576.0;
    held.write("end\n");
    held.waitForFinished(10000);
    const auto n = w.counts(0);
    std::printf("  %6s %5d | %7lld %7lld %5lld | %7.0f | %8.3f | %-22s | %6.1f %7.1f %7.1f | %-9s %4.1f%s\n", mode.constData(), clients,
                n.whole, n.busy, n.other, double(n.whole) / w.seconds(), n.whole > 0 ? w.programCpuMs() / double(n.whole) : -1.0,
                w.ownerFigures().constData(), before, peak, after, w.clients().constData(), bench::loadAverage(),
                ownFailures ? qPrintable(QStringLiteral(" (%1 clients' own failures)").arg(ownFailures)) : "");
    std::fflush(stdout);
    program.stop();
    return true;
}

// Waits until every client of group 0 sends its paced bytes, at most timeoutMs.
bool allInPlace(bench::HttpCrowd& crowd, int clients, int timeoutMs)
{
    return bench::runUntil([&] { return crowd.counts(0).inPlace >= clients; }, timeoutMs, 10);
}

bool slowBodies(int clients)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort();
    if (!startPlain(program, httpPort))
        return false;
    bench::HttpClientGroup slow;
    const QByteArray body = kWindowCount + "&NOTE=";
    slow.request = bench::httpPost(body + QByteArray(1000 - body.size(), 'n'));
    slow.clients = clients;
    slow.pacedFrom = slow.request.indexOf("\r\n\r\n") + 4;
    slow.pacedTo = slow.request.size();
    slow.pieceBytes = 1;
    slow.pieceEveryNs = 1000 * kMs;
    slow.againNs = -1;
    bench::HttpClientGroup quick;
    quick.request = bench::httpPost(kWindowCount);
    quick.clients = 16;
    quick.wholeBytes = bench::httpAsk(httpPort, quick.request, 10000).size();
    Window alone, beside;
    double ended[2] = {};
    qint64 inPlace[2] = {};
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            bench::runEvents(2000);  // the first round's connections closed
        std::unique_ptr<bench::HttpOwner> owner(newOwner(httpPort));
        std::vector<bench::HttpClientGroup> groups{slow};
        if (round == 1)
            groups.push_back(quick);
        const qint64 began = bench::monotonicNs();
        bench::HttpCrowd crowd(httpPort, groups, options.clientThreads, options.cpu);
        allInPlace(crowd, clients, 30000);
        inPlace[round] = crowd.counts(0).inPlace;
        bench::runEvents(500);
        (round == 0 ? alone : beside) = measure(program, crowd, *owner, int(groups.size()), options.slowSeconds);
        ended[round] = double(bench::monotonicNs() - began) / 1e9;
    }
    const auto a = alone.counts(0), b = beside.counts(0), q = beside.counts(1);
    // A slow client answered or dropped within the stretch is "cut".
    std::printf("  %4d slow | in place %4lld/%4lld, ended %4.1f/%4.1f s | %7.1f | %-22s | cut %3lld | %7.0f %4lld %4lld | %7.1f | %-22s | %-9s %-9s %4.1f\n",
                clients, inPlace[0], inPlace[1], ended[0], ended[1], alone.programCpuMs() / alone.seconds(),
                alone.ownerFigures().constData(), a.busy + a.other + b.busy + b.other, double(q.whole) / beside.seconds(), q.busy,
                q.other, beside.programCpuMs() / beside.seconds(), beside.ownerFigures().constData(), alone.clients().constData(),
                beside.clients().constData(), bench::loadAverage());
    std::fflush(stdout);
    program.stop();
    return true;
}

bool headsInPieces(int kilobytes)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort();
    if (!startPlain(program, httpPort))
        return false;
    bench::HttpClientGroup heads;
    heads.request = bench::httpPost(kWindowCount, kilobytes * 1024, options.headLine);
    heads.clients = 20;
    heads.pacedTo = heads.request.indexOf("\r\n\r\n") + 4;
    heads.pieceBytes = 16;
    heads.pieceEveryNs = kMs;
    heads.wholeBytes = bench::httpAsk(httpPort, bench::httpPost(kWindowCount), 10000).size();
    std::unique_ptr<bench::HttpOwner> owner(newOwner(httpPort));
    bench::HttpCrowd crowd(httpPort, {heads}, options.clientThreads, options.cpu);
    bench::runEvents(2000);  // every client on its second head or later
    const Window w = measure(program, crowd, *owner, 1, options.seconds);
    const auto n = w.counts(0);
    const double kb = double(n.pacedBytes) / 1024.0;
    std::printf("  %2d KB heads (%5lld bytes) | %5lld %4lld %4lld | %6.1f | %7.3f | %-22s | %-9s %4.1f\n", kilobytes,
                qint64(heads.pacedTo), n.whole, n.busy, n.other, kb / w.seconds(), kb > 0 ? w.programCpuMs() / kb : -1.0,
                w.ownerFigures().constData(), w.clients().constData(), bench::loadAverage());
    std::fflush(stdout);
    program.stop();
    return true;
}

bool displayAppends(int rounds)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort();
    if (!startPlain(program, httpPort))
        return false;
    QProcess clients;
    bench::startPython(clients, QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(bench::kPythonHeldWindow) + QString::fromUtf8(kDisplayAppends),
                       {QString::number(httpPort), QString::number(rounds)});
    QByteArray line;
    if (!readLine(clients, line, 120000) || line != "READY") {
        std::printf("  not ready: %s %s\n", clients.readAllStandardError().constData(), program.logTail().constData());
        return false;
    }
    for (int r = 0; r < rounds; ++r) {
        bench::runEvents(1000);  // the last round's drawing is over
        const double cpuBefore = program.cpuSeconds();
        clients.write("go\n");
        if (!readLine(clients, line, 120000)) {
            std::printf("  no answers: %s\n", clients.readAllStandardError().constData());
            return false;
        }
        const double cpu = program.cpuSeconds() - cpuBefore;
        const QList<QByteArray> f = line.split(' ');
        std::printf("  16 DisplayAppends of 750 KB: all answered in %7s ms, %2s of 16; %6.0f ms of processor time\n",
                    f.value(0).constData(), f.value(1).constData(), cpu * 1000.0);
        std::fflush(stdout);
    }
    clients.waitForFinished(10000);
    program.stop();
    return true;
}

std::vector<int> numbers(const QByteArray& list)
{
    std::vector<int> out;
    for (const QByteArray& n : list.split(','))
        if (n.toInt() > 0)
            out.push_back(n.toInt());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype equals = arg.indexOf('=');
        const QByteArray name = arg.left(equals), value = arg.mid(equals + 1);
        if (name == "--modes")
            options.modes = value.split(',');
        else if (name == "--seconds")
            options.seconds = std::max(1.0, value.toDouble());
        else if (name == "--slow-seconds")
            options.slowSeconds = std::max(1.0, value.toDouble());
        else if (name == "--after")
            options.afterSeconds = std::max(0, value.toInt());
        else if (name == "--rounds")
            options.rounds = std::max(1, value.toInt());
        else if (name == "--cpu")
            options.cpu = value.toInt();
        else if (name == "--serve")
            return serve(value.toInt()) ? 0 : 1;
        else if (name == "--head-line")
            options.headLine = value.toInt();
        else if (name == "--client-threads")
            options.clientThreads = std::max(1, value.toInt());
        else if (name.startsWith("--") && options.counts.contains(name.mid(2)))
            options.counts[name.mid(2)] = numbers(value);
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // Nothing of the benchmark runs on the program's processor.
    bench::avoidCpu(options.cpu);
    std::printf("%s; load %.1f, %d cores, the program on processor %d; crowds ask for %.0f s\n", qPrintable(bench::programPath()),
                bench::loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)), options.cpu, options.seconds);
    std::fflush(stdout);
    if (options.modes.contains("threads") && !threads())
        return 1;
    bool header = true;
    for (const char* mode : {"pages", "quick", "fields"}) {
        if (!options.modes.contains(mode))
            continue;
        if (header)
            std::printf("  %6s %5s | %7s %7s %5s | %7s | %8s | %-22s | %6s %7s %7s | %-9s %4s\n", "mode", "crowd", "whole", "503",
                        "other", "whole/s", "CPU ms/whole", "owner n median worst failed", "MiB then", "peak", "after",
                        "clients%", "load");
        header = false;
        for (const int clients : options.counts[mode])
            if (!crowd(mode, clients))
                return 1;
    }
    if (options.modes.contains("slow")) {
        std::printf("  slow bodies | in place (alone/beside quick), stretch ended s after the first connect | program CPU ms/s alone | "
                    "owner n median worst failed | slow cut | 16 quick: answers/s 503 other | program CPU ms/s beside | owner beside | "
                    "clients%% alone, beside | load\n");
        for (const int clients : options.counts["slow"])
            if (!slowBodies(clients))
                return 1;
    }
    if (options.modes.contains("heads")) {
        std::printf("  heads in pieces | whole 503 other | head KB/s | program CPU ms/KB | owner n median worst failed | clients%% | load\n");
        for (const int kilobytes : options.counts["heads"])
            if (!headsInPieces(kilobytes))
                return 1;
    }
    if (options.modes.contains("display") && !displayAppends(options.rounds))
        return 1;
    return 0;
}
