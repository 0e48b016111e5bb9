// This account's requests to both servers while another account floods them with
// connections. For each server (HTTP, packet) and each way of reaching it (127.0.0.1 on the
// loopback listener; 127.0.0.1, ::ffff:127.0.0.1 and ::1 on the every-interface listener),
// and for each flood:
//  - none, as the machine's own figure;
//  - two non-blocking connect loops (each keeps its last 256 sockets, then closes them);
//  - two blocking connect loops (connect, close, again);
// the flood starts half a second before this account's requests and lasts until they end;
// this account sends a request every 0.25 s, one at a time (a slow one delays the next),
// each on a new connection (HTTP: a GET; packet: one request, its reply, close), for
// PHASE_SECONDS (a request under way then still ends) and counts those answered and failed, with the median and worst time to the
// answer. A failure is a connection the server closed or reset ("closed") or no answer
// within 10 s ("timeout").
// Also: the flood's connections a second (attempts) and those the accepting thread reset a
// second (another account's, refused at once: with as many as the flood makes the queue is
// kept drained), how many the kernel dropped at listen
// queues (TcpExtListenDrops, for the whole machine: mostly full queues), the event loop's
// longest stall (a 1 ms timer's longest gap), and the CPU time of the accepting
// thread ("remote-accept") per connection it reset.
// The flood runs as "nobody" through setpriv, which needs root; otherwise as this account,
// which the servers then take as the owner's (and say so).
//
//   bench_ownerflood [PHASE_SECONDS=8] [FLOODS=none,nonblocking,blocking]
#include "BenchRemote.h"
#include "BenchSupport.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteListener.h"
#include "remote/Remote_Socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QHostAddress>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kScript = R"PY(
import collections, errno, os, socket, statistics, sys, time

def http_request(host, port, timeout):
    s = socket.socket(family(host))
    s.settimeout(timeout)
    try:
        s.connect((host, port))
        s.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
        return read_all(s).startswith(b'HTTP/1.1 200')
    finally:
        s.close()

mode = sys.argv[1]
if mode == 'owner':
    kind, host, port, seconds = sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
    ask = http_request if kind == 'http' else packet_request
    ok, closed, timeouts = [], 0, 0
    start = time.monotonic()
    n = 0
    while time.monotonic() - start < seconds:
        time.sleep(max(0, start + n * 0.25 - time.monotonic()))
        n += 1
        began = time.monotonic()
        try:
            if ask(host, port, 10):
                ok.append((time.monotonic() - began) * 1000)
            else:
                closed += 1
        except socket.timeout:
            timeouts += 1
        except OSError:
            closed += 1
    ok.sort()
    print('%d %d %s %s %d %d' % (len(ok), closed + timeouts, '%.1f' % statistics.median(ok) if ok else '-',
                                  '%.1f' % ok[-1] if ok else '-', closed, timeouts), flush=True)
elif mode == 'flood':
    # Until the stop file appears (at most 120 s); prints the connections made a second.
    style, host, port, stop, loops = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], int(sys.argv[6])
    read_end, write_end = os.pipe()
    children = []
    start = time.monotonic()
    for k in range(loops):
        pid = os.fork()
        if pid == 0:
            made = 0
            end = time.monotonic() + 120
            kept = collections.deque()
            fam = family(host)
            while time.monotonic() < end and not os.path.exists(stop):
                for i in range(200):
                    if style == 'nonblocking':
                        s = socket.socket(fam, socket.SOCK_STREAM | socket.SOCK_NONBLOCK)
                        e = s.connect_ex((host, port))
                        if e in (0, errno.EINPROGRESS):
                            made += 1
                        kept.append(s)
                        if len(kept) > 256:
                            kept.popleft().close()
                    else:
                        s = socket.socket(fam)
                        s.settimeout(3)
                        try:
                            s.connect((host, port))
                            made += 1
                        except OSError:
                            pass
                        s.close()
            for s in kept:
                s.close()
            os.write(write_end, b'%d\n' % made)
            os._exit(0)
        children.append(pid)
    for pid in children:
        os.waitpid(pid, 0)
    os.close(write_end)
    made = sum(int(n) for n in os.read(read_end, 4096).split())
    print('%.0f' % (made / (time.monotonic() - start)), flush=True)
)PY";

// The kernel's count of connections dropped at listen queues, mostly full ones (whole
// machine).
qint64 listenDrops()
{
    QFile f(QStringLiteral("/proc/net/netstat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        if (!lines[i].startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        qint64 drops = 0;
        for (qsizetype k = 0; k < names.size() && k < values.size(); ++k)
            if (names[k] == "ListenDrops")  // overflows of full queues among them
                drops += values[k].toLongLong();
        return drops;
    }
    return -1;
}

struct Target {
    const char* name;
    QHostAddress listen;
    const char* host;
};

struct Flood {
    const char* name;
    const char* style;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 8;
    const bool other = bench::otherAccountAvailable();
    std::printf("load %.1f, %d cores; flood by %s; %d s a phase, a request every 0.25 s\n", bench::loadAverage(),
                int(sysconf(_SC_NPROCESSORS_ONLN)), other ? "another account (nobody)" : "THIS account (no root)", seconds);

    QMHTTPServerSocket http;
    http.PlatformText = [] { return QByteArray("bench"); };
    Remote_Socket packet;
    bench::echoPackets(packet);
    const QList<Target> targets{{"127.0.0.1, loopback listener", QHostAddress(QHostAddress::LocalHost), "127.0.0.1"},
                                {"127.0.0.1, every interface", QHostAddress(QHostAddress::Any), "127.0.0.1"},
                                {"::ffff:127.0.0.1, every interface", QHostAddress(QHostAddress::Any), "::ffff:127.0.0.1"},
                                {"::1, every interface", QHostAddress(QHostAddress::Any), "::1"}};
    const QList<Flood> all{{"no flood", "none"}, {"two non-blocking connect loops", "nonblocking"},
                           {"two blocking connect loops", "blocking"}};
    const QList<QByteArray> wanted = QByteArray(argc > 2 ? argv[2] : "none,nonblocking,blocking").split(',');
    QList<Flood> floods;
    for (const Flood& f : all)
        if (wanted.contains(f.style))
            floods << f;
    const QString script = QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(kScript);
    // Where the flood looks for the file that stops it: readable by the other account.
    QTemporaryDir stopDir;
    QFile::setPermissions(stopDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther);
    quint16 base = quint16(20000 + ::getpid() % 20000);

    for (const Flood& flood : floods) {
        std::printf("%s:\n  %-6s %-34s %8s %8s %8s %6s %9s %9s %6s %7s %9s %8s %7s\n", flood.name, "server", "reached over",
                    "flood/s", "reset/s", "answered", "failed", "median ms", "worst ms", "closed", "timeout", "q drops", "stall ms",
                    "us/conn");
        for (const Target& target : targets) {
            for (const bool httpServer : {true, false}) {
                // A fresh port for each phase: nothing of the last flood is left in its queue.
                const auto listen = [&](auto& server) { bench::listenFrom(server, target.listen, base); };
                if (httpServer)
                    listen(http);
                else
                    listen(packet);
                const int port = httpServer ? http.Port() : packet.Port();
                QProcess floodProcess;
                QProcess owner;
                const qint64 dropsBefore = listenDrops();
                const RemoteListener& listener = httpServer ? http.listener() : packet.listener();
                const qint64 resetBefore = listener.resetAtOnce();
                const double acceptCpuBefore = bench::threadCpuSeconds("remote-accept");
                bench::StallMeter stall;
                            QElapsedTimer phase;
                phase.start();
                const bool flooding = qstrcmp(flood.style, "none") != 0;
                const QString stop = stopDir.filePath(QStringLiteral("stop"));
                QFile::remove(stop);
                if (flooding)
                    bench::startPython(floodProcess, script,
                                       {QStringLiteral("flood"), QString::fromLatin1(flood.style), QString::fromLatin1(target.host),
                                        QString::number(port), stop, QStringLiteral("2")},
                                       other);
                // The flood first fills the queue.
                bench::runEvents(flooding ? 500 : 0);
                bench::startPython(owner, script,
                                   {QStringLiteral("owner"), QLatin1String(httpServer ? "http" : "packet"),
                                    QString::fromLatin1(target.host), QString::number(port), QString::number(seconds)});
                bench::runUntil([&] { return owner.state() == QProcess::NotRunning; }, (seconds + 60) * 1000);
                const qint64 phaseMs = phase.elapsed();
                QFile(stop).open(QIODevice::WriteOnly);
                bench::runUntil([&] { return floodProcess.state() == QProcess::NotRunning; }, 60000);
                const double worstStall = stall.worstMs();
                const qint64 drops = listenDrops() - dropsBefore;
                const double acceptCpu = bench::threadCpuSeconds("remote-accept") - acceptCpuBefore;
                const qint64 refused = listener.resetAtOnce() - resetBefore;
                const double rate = flooding ? floodProcess.readAllStandardOutput().trimmed().toDouble() : 0;
                const QList<QByteArray> o = owner.readAllStandardOutput().trimmed().split(' ');
                std::printf("  %-6s %-34s %8.0f %8.0f %8s %6s %9s %9s %6s %7s %9lld %8.1f %7s\n", httpServer ? "HTTP" : "packet",
                            target.name, rate, double(refused) / double(phaseMs) * 1000, o.value(0).constData(), o.value(1).constData(),
                            o.value(2).constData(), o.value(3).constData(), o.value(4).constData(), o.value(5).constData(),
                            drops, worstStall,
                            refused > 0 ? QByteArray::number(acceptCpu * 1e6 / refused, 'f', 1).constData() : "-");
                const QByteArray errors = (flooding ? floodProcess.readAllStandardError() : QByteArray()) + owner.readAllStandardError();
                if (!errors.isEmpty())
                    std::fprintf(stderr, "%s", errors.constData());
                std::fflush(stdout);
                if (httpServer)
                    http.Close();
                else
                    packet.Close();
            }
        }
    }
    return 0;
}
