// A request on a new connection each, side by side with a minimal python server on the same
// loopback: one python client asks the two in turn, request by request, and gives the median
// of each, of the pair-by-pair ratio, and where the client's time went (connect() returned,
// the first byte of the answer, the server's close), and the CPU time this process (the
// servers, their listener's thread) spent per request to ours. Rows:
//  - HTTP: a GET of the form page from the command server (the pages' tags as in the
//    program) against python's http.server answering the same number of bytes; on the
//    loopback listener (127.0.0.1) and on the every-interface listener (127.0.0.1,
//    ::ffff:127.0.0.1, ::1);
//  - packet: one request and its reply from the packet server (echo) against a python
//    socket server that echoes the same bytes, on the loopback listener.
// Each row is measured ROUNDS times, so an outlier of the shared machine shows; ONLY (HTTP
// or packet) measures that server's rows alone.
// `bench_httpconnect serve SECONDS` only serves, on the loopback listener, and prints its
// ports (HTTP, packet): for strace or perf from outside.
//
//   bench_httpconnect [PAIRS=2000] [ROUNDS=3] [ONLY]
//   bench_httpconnect serve SECONDS
#include "BenchRemote.h"
#include "BenchSupport.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/Remote_Socket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kScript = R"PY(
import socket, statistics, sys, threading, time

GET = b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
PACKET = bytes([0x1F, 2, 0, 7, 50, 0]) + b'hi'

def family(host):
    return socket.AF_INET6 if ':' in host else socket.AF_INET

def ask(host, port, request, want):
    # Seconds to connect() returning, to the first byte of the answer, to its end.
    start = time.perf_counter()
    s = socket.socket(family(host))
    s.settimeout(10)
    try:
        s.connect((host, port))
        connected = time.perf_counter()
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.sendall(request)
        out = s.recv(65536)
        first = time.perf_counter()
        while out and (want is None or len(out) < want):
            c = s.recv(65536)
            if not c:
                break
            out += c
    finally:
        s.close()
    end = time.perf_counter()
    return out, (connected - start, first - start, end - start)

mode = sys.argv[1]
if mode == 'serve-http':
    serve_http(int(sys.argv[2]))
elif mode == 'serve-packet':
    l = socket.socket()
    l.bind(('127.0.0.1', 0))
    l.listen(128)
    print(l.getsockname()[1], flush=True)
    while True:
        c, _ = l.accept()
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        data = b''
        while len(data) < 6 or len(data) < 6 + (data[1] | (data[2] << 8)):
            d = c.recv(65536)
            if not d:
                break
            data += d
        c.sendall(data)
        c.close()
elif mode == 'size':
    print(len(ask('127.0.0.1', int(sys.argv[2]), GET, None)[0]), flush=True)
elif mode == 'pairs':
    kind, host, ours, theirs, pairs = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    # The packet server's connection stays open after the reply: the client closes it.
    request, want, ok = (GET, None, b'HTTP/1.') if kind == 'http' else (PACKET, 8, b'\x1f\x02\x00\x07')
    def one(h, port):
        out, t = ask(h, port, request, want)
        if not out.startswith(ok):
            raise OSError('no answer')
        return t
    for i in range(50):
        one(host, ours); one('127.0.0.1', theirs)
    a, b, ratio, failed = [], [], [], 0
    for i in range(pairs):
        try:
            x = one(host, ours)
        except OSError:
            failed += 1
            continue
        y = one('127.0.0.1', theirs)
        a.append(x); b.append(y); ratio.append(x[2] / y[2])
    def med(rows, k):
        return statistics.median(r[k] for r in rows) * 1000
    print('%.3f %.3f %.3f %.3f %.3f %.3f %.2f %d' % (med(a, 2), med(b, 2), med(a, 0), med(a, 1), med(b, 0), med(b, 1),
                                                   statistics.median(ratio), failed), flush=True)
)PY";

struct Row {
    const char* server;
    const char* name;
    QHostAddress listen;
    const char* host;
};

// Runs the script with the event loop going, idle but for the servers (no polling timer
// beside them); its standard output.
QByteArray runPython(const QStringList& arguments, int timeoutMs = 300000)
{
    QProcess p;
    bench::startPython(p, QString::fromUtf8(bench::kPythonHttpServer) + QString::fromUtf8(kScript), arguments);
    return bench::pythonOutput(p, timeoutMs);
}

// A python server of that mode, started; its port.
QByteArray startServer(QProcess& p, const QStringList& arguments)
{
    bench::startPython(p, QString::fromUtf8(bench::kPythonHttpServer) + QString::fromUtf8(kScript), arguments);
    bench::runUntil([&] { return p.canReadLine(); }, 10000);
    return p.readLine().trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool serveOnly = argc > 1 && std::strcmp(argv[1], "serve") == 0;
    const int pairs = !serveOnly && argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    const int rounds = !serveOnly && argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QByteArray only = !serveOnly && argc > 3 ? QByteArray(argv[3]) : QByteArray();

    QMHTTPServerSocket http;
    Remote_Socket packet;
    bench::echoPackets(packet);
    quint16 base = quint16(20000 + ::getpid() % 20000);
    if (serveOnly) {
        bench::listenFrom(http, QHostAddress(QHostAddress::LocalHost), base);
        bench::listenFrom(packet, QHostAddress(QHostAddress::LocalHost), base);
        std::printf("%d %d\n", http.Port(), packet.Port());
        std::fflush(stdout);
        QTimer::singleShot(1000 * (argc > 2 ? std::max(1, atoi(argv[2])) : 60), &app, &QCoreApplication::quit);
        return app.exec();
    }

    bench::listenFrom(http, QHostAddress(QHostAddress::LocalHost), base);
    const QByteArray size = runPython({QStringLiteral("size"), QString::number(http.Port())});
    QProcess pythonHttp;
    QProcess pythonPacket;
    const QByteArray httpPort = startServer(pythonHttp, {QStringLiteral("serve-http"), QString::fromLatin1(size)});
    const QByteArray packetPort = startServer(pythonPacket, {QStringLiteral("serve-packet")});
    std::printf("load %.1f, %d cores; page of %s bytes; %d pairs a round, one python client asking both in turn\n",
                bench::loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)), size.constData(), pairs);
    std::printf("  %-6s %-34s %8s %8s %6s  %-22s %-22s %8s\n", "server", "reached over", "ours ms", "python", "ratio",
                "ours: connect, 1st byte", "python: connect, 1st byte", "CPU us");

    const QList<Row> rows{{"HTTP", "127.0.0.1, loopback listener", QHostAddress(QHostAddress::LocalHost), "127.0.0.1"},
                          {"HTTP", "127.0.0.1, every interface", QHostAddress(QHostAddress::Any), "127.0.0.1"},
                          {"HTTP", "::ffff:127.0.0.1, every interface", QHostAddress(QHostAddress::Any), "::ffff:127.0.0.1"},
                          {"HTTP", "::1, every interface", QHostAddress(QHostAddress::Any), "::1"},
                          {"packet", "127.0.0.1, loopback listener", QHostAddress(QHostAddress::LocalHost), "127.0.0.1"}};
    for (const Row& row : rows) {
        const bool isHttp = std::strcmp(row.server, "HTTP") == 0;
        if (!only.isEmpty() && only != row.server)
            continue;
        if (isHttp)
            bench::listenFrom(http, row.listen, base);
        else
            bench::listenFrom(packet, row.listen, base);
        for (int round = 0; round < rounds; ++round) {
            const double cpuBefore = bench::cpuSeconds();
            const QList<QByteArray> f =
                runPython({QStringLiteral("pairs"), QLatin1String(isHttp ? "http" : "packet"), QString::fromLatin1(row.host),
                           QString::number(isHttp ? http.Port() : packet.Port()),
                           QString::fromLatin1(isHttp ? httpPort : packetPort), QString::number(pairs)})
                    .split(' ');
            // The script's 50 warm-up pairs ask ours too.
            const double cpuUs = (bench::cpuSeconds() - cpuBefore) * 1e6 / (pairs + 50);
            if (f.size() < 8) {
                std::printf("  %-6s %-34s no figures\n", row.server, row.name);
                continue;
            }
            std::printf("  %-6s %-34s %8s %8s %6s  %-22s %-22s %8.1f%s\n", row.server, row.name, f[0].constData(),
                        f[1].constData(), f[6].constData(), (f[2] + ", " + f[3]).constData(),
                        (f[4] + ", " + f[5]).constData(), cpuUs, f[7] == "0" ? "" : (" failed " + f[7]).constData());
            std::fflush(stdout);
        }
    }
    std::printf("load afterwards %.1f\n", bench::loadAverage());
    pythonHttp.kill();
    pythonPacket.kill();
    pythonHttp.waitForFinished();
    pythonPacket.waitForFinished();
    return 0;
}
