// The servers' peer check, in one run:
//  1. the cost of one check, asked of the kernel and read from the socket tables, with the
//     number of lines in the tables;
//  2. the HTTP round trip of the command server against a minimal python HTTP server on the
//     same loopback, both asked by one python client in turn, request by request (median,
//     90th percentile, worst, and the median of the pair-by-pair ratio);
//  3. both again once a python script has left TIME_WAIT_SOCKETS sockets in TIME_WAIT;
//  4. while that table is still full, another account floods both servers with connections
//     (four processes of four threads, each keeping its last 200 open) for FLOOD_SECONDS: the event loop's
//     longest stall (a 1 ms timer's longest gap), the flood's connections, how
//     many connections reached the event loop, and the round trips of this account's own
//     requests made meanwhile.
// The event loop's longest stall (and its 99th percentile gap) is also given for phases 2
// and 3, as the machine's own noise. Another account is
// "nobody" through setpriv, which needs root; otherwise the flood runs as this account and
// says so (the HTTP server then takes its connections instead of refusing them).
//
//   bench_peercheck [PAIRS=1000] [FLOOD_SECONDS=5] [TIME_WAIT_SOCKETS=40000]
#include "BenchSupport.h"
#include "platform/TcpPeerOwner.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteListener.h"
#include "remote/Remote_Socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const char* const kClientScript = R"PY(
import collections, socket, statistics, sys, threading, time
mode = sys.argv[1]
REQUEST = b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'

def get(port):
    start = time.perf_counter()
    s = socket.create_connection(('127.0.0.1', port), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.sendall(REQUEST)
    out = b''
    while True:
        c = s.recv(65536)
        if not c:
            break
        out += c
    s.close()
    if not out.startswith(b'HTTP/1.'):
        raise OSError('no reply')
    return (time.perf_counter() - start) * 1000, len(out)

def spread(ms):
    ms = sorted(ms)
    return '%.3f %.3f %.3f' % (statistics.median(ms), ms[int(0.9 * (len(ms) - 1))], ms[-1])

def timewait():
    n = 0
    for table in ('/proc/net/tcp', '/proc/net/tcp6'):
        with open(table) as f:
            next(f)
            n += sum(1 for line in f if line.split()[3] == '06')
    return n

if mode == 'serve':
    serve_http(int(sys.argv[2]))
elif mode == 'size':
    print(get(int(sys.argv[2]))[1], flush=True)
elif mode == 'pairs':
    ours, theirs, pairs = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    for i in range(20):
        get(ours); get(theirs)
    a, b, ratio, failed = [], [], [], 0
    for i in range(pairs):
        try:
            x = get(ours)[0]
        except OSError:
            failed += 1
            continue
        y = get(theirs)[0]
        a.append(x); b.append(y); ratio.append(x / y)
    print('ours', spread(a), flush=True)
    print('python', spread(b), flush=True)
    print('ratio %.2f failed %d' % (statistics.median(ratio), failed), flush=True)
elif mode == 'timewait':
    wanted = int(sys.argv[2])
    listeners = []
    for i in range(8):
        l = socket.socket()
        l.bind(('127.0.0.1', 0))
        l.listen(4096)
        listeners.append(l)
    def serve(l):
        while True:
            c, _ = l.accept()
            c.close()
    for l in listeners:
        threading.Thread(target=serve, args=(l,), daemon=True).start()
    ports = [l.getsockname()[1] for l in listeners]
    # Some of them the kernel reuses at once: go on until the table holds enough.
    made = 0
    while made < 3 * wanted and (made < wanted or timewait() < wanted):
        for i in range(2000):
            c = socket.socket()
            c.connect(('127.0.0.1', ports[made % len(ports)]))
            c.close()
            made += 1
    print(timewait(), flush=True)
elif mode == 'count':
    print(timewait(), flush=True)
elif mode == 'flood':
    ports, seconds = [int(p) for p in sys.argv[2].split(',')], float(sys.argv[3])
    made = [0] * 4
    def flood(k):
        kept = collections.deque()
        end = time.time() + seconds
        while time.time() < end:
            s = socket.socket()
            s.settimeout(3)
            try:
                s.connect(('127.0.0.1', ports[made[k] % len(ports)]))
                made[k] += 1
                kept.append(s)
            except OSError:
                s.close()
            while len(kept) > 200:
                kept.popleft().close()
        for s in kept:
            s.close()
    import os
    children, reader = [], None
    read_end, write_end = os.pipe()
    for p in range(4):
        pid = os.fork()
        if pid == 0:
            threads = [threading.Thread(target=flood, args=(k,)) for k in range(4)]
            for t in threads: t.start()
            for t in threads: t.join()
            os.write(write_end, b'%d\n' % sum(made))
            os._exit(0)
        children.append(pid)
    for pid in children:
        os.waitpid(pid, 0)
    os.close(write_end)
    print(sum(int(n) for n in os.read(read_end, 4096).split()), flush=True)
elif mode == 'owner':
    port, seconds = int(sys.argv[2]), float(sys.argv[3])
    times, failed = [], 0
    end = time.time() + seconds
    while time.time() < end:
        try:
            times.append(get(port)[0])
        except OSError:
            failed += 1
        time.sleep(0.01)
    print('%d %d %s' % (len(times), failed, spread(times) if times else '- - -'), flush=True)
)PY";

// The client script in `mode`, as this account or as "nobody"; started at once.
void startClient(QProcess& p, const QStringList& arguments, bool asOtherAccount = false)
{
    bench::startPython(p, QString::fromUtf8(bench::kPythonHttpServer) + QString::fromUtf8(kClientScript), arguments,
                       asOtherAccount);
}

// Runs the script with the event loop going; its standard output.
QList<QByteArray> runClient(const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess p;
    startClient(p, arguments);
    return bench::pythonOutput(p, timeoutMs).split('\n');
}

qint64 tableLines()
{
    qint64 lines = 0;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly))
            lines += f.readAll().count('\n') - 1;
    }
    return lines;
}

// Microseconds one check takes (the median of `runs`) on a live loopback connection.
double checkMicroseconds(TcpPeerLookup how, int runs)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    bench::runUntil([&] { return server.hasPendingConnections(); }, 5000);
    QTcpSocket* accepted = server.nextPendingConnection();
    if (!accepted)
        return -1;
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const auto owner = tcpPeerOwner(how, accepted->localAddress(), accepted->localPort(), accepted->peerAddress(),
                                        accepted->peerPort());
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (owner != std::optional<uint>(::geteuid()))
            return -1;
    }
    delete accepted;
    return bench::median(us);
}

void printChecks(int tableRuns)
{
    std::printf("  socket table lines: %lld\n", tableLines());
    std::printf("  one check, kernel: %.1f us   tables: %.1f us\n", checkMicroseconds(TcpPeerLookup::Kernel, 200),
                checkMicroseconds(TcpPeerLookup::Tables, tableRuns));
}

void printRoundTrips(quint16 ours, const QByteArray& python, int pairs)
{
    bench::StallMeter stall;
    const QList<QByteArray> lines = runClient({QStringLiteral("pairs"), QString::number(ours), QString::fromLatin1(python),
                                               QString::number(pairs)});
    const QByteArray worst = stall.summary();
    std::printf("  HTTP round trip, ms (median p90 worst), %d pairs:\n", pairs);
    for (const QByteArray& line : lines)
        std::printf("    %s\n", line.constData());
    std::printf("  event loop's longest stall meanwhile: %s\n", worst.constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    const int floodSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int timeWait = argc > 3 ? std::max(0, atoi(argv[3])) : 40000;

    QMHTTPServerSocket http;
    http.PlatformText = [] { return QByteArray("bench"); };
    Remote_Socket packet;
    for (quint16 port = 20000 + quint16(::getpid() % 20000);; ++port) {
        http.setPort(port);
        packet.setPort(port + 1);
        http.Listen();
        packet.Listen();
        bench::runEvents(20);
        if (http.IsListening() && packet.IsListening())
            break;
        http.Close();
        packet.Close();
    }
    QProcess python;
    const QList<QByteArray> size = runClient({QStringLiteral("size"), QString::number(http.Port())});
    startClient(python, {QStringLiteral("serve"), QString::fromLatin1(size.value(0))});
    bench::runUntil([&] { return python.canReadLine(); }, 10000);
    const QByteArray pythonPort = python.readLine().trimmed();
    std::printf("load %.1f, %d cores; our page and python's: %s bytes\n", bench::loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)),
                size.value(0).constData());

    std::printf("as the machine is:\n");
    printChecks(200);
    printRoundTrips(quint16(http.Port()), pythonPort, pairs);

    std::printf("with %d more sockets in TIME_WAIT:\n", timeWait);
    const QList<QByteArray> made = runClient({QStringLiteral("timewait"), QString::number(timeWait)});
    std::printf("  TIME_WAIT sockets: %s\n", made.value(0).constData());
    printChecks(20);
    printRoundTrips(quint16(http.Port()), pythonPort, pairs);

    const bool other = bench::otherAccountAvailable();
    std::printf("connect flood for %d s by %s, %s TIME_WAIT sockets at its start:\n", floodSeconds,
                other ? "another account (nobody)" : "this account (no other account without root)",
                runClient({QStringLiteral("count")}).value(0).constData());
    QProcess flood;
    QProcess owner;
    bench::StallMeter stall;
    const qint64 handedBefore = http.listener().handedOver() + packet.listener().handedOver();
    const double cpuBefore = bench::cpuSeconds();
    startClient(flood, {QStringLiteral("flood"), QStringLiteral("%1,%2").arg(http.Port()).arg(packet.Port()), QString::number(floodSeconds)},
                other);
    startClient(owner, {QStringLiteral("owner"), QString::number(http.Port()), QString::number(floodSeconds)});
    bench::runUntil([&] { return flood.state() == QProcess::NotRunning && owner.state() == QProcess::NotRunning; },
                    (floodSeconds + 60) * 1000);
    const QByteArray worst = stall.summary();
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const QByteArray connections = flood.readAllStandardOutput().trimmed();
    std::printf("  flood's connections: %s; this process's CPU meanwhile: %.0f ms (%.0f us a connection)\n",
                connections.constData(), cpu * 1000, cpu * 1e6 / std::max(1.0, connections.toDouble()));
    std::printf("  connections handed to the event loop: %lld\n",
                http.listener().handedOver() + packet.listener().handedOver() - handedBefore);
    std::printf("  event loop's longest stall: %s\n", worst.constData());
    std::printf("  this account's requests meanwhile (answered failed; ms median p90 worst): %s\n",
                owner.readAllStandardOutput().trimmed().constData());
    const QByteArray errors = flood.readAllStandardError() + owner.readAllStandardError();
    if (!errors.isEmpty())
        std::fprintf(stderr, "%s", errors.constData());
    python.kill();
    python.waitForFinished();
    return 0;
}
