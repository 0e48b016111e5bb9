// This account's HTTP command beside its packet ping while slow or stalled clients of this
// account hold the HTTP server. For each attack (none, as the machine's own figure; half
// requests, each client connecting again as soon as it is dropped; clients that took part of
// a 200 kB page and read no more, the rest of it waiting with the server; clients reading
// such a page a byte a second) and each number of clients (16, the server's places, and
// 600), once the clients are in place this account asks every 0.1 s for PHASE_SECONDS, each
// on a new connection: an HTTP command (POST, its page read to the end), then a packet ping
// (one request, its reply). For each it reports those answered and failed (closed or reset
// by the server, or no answer within 10 s) with the median and worst time to the answer.
// Also the most descriptors the server's process held meanwhile beyond those before, and the
// event loop's longest stall. A row whose clients could not all be put in place (the server
// turned one away) says how many were and why; it then ran with those.
//
//   bench_slowclients [PHASE_SECONDS=5] [ATTACKS=none,half,stalled,slow] [COUNTS=16,600]
#include "BenchRemote.h"
#include "BenchSupport.h"
#include "SlowHttpClients.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/Remote_Socket.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kOwner = R"PY(
import statistics, sys, time
http_port, packet_port, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])

def command():
    s = socket.create_connection(('127.0.0.1', http_port), timeout=10)
    try:
        s.sendall(b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
        head, _, body = read_all(s).partition(b'\r\n\r\n')
        return head.startswith(b'HTTP/1.1 200') and b'Content-Length: %d' % len(body) in head
    finally:
        s.close()

def ping():
    return packet_request('127.0.0.1', packet_port, 10)

times = {command: [], ping: []}
failed = {command: 0, ping: 0}
start = time.monotonic()
n = 0
while time.monotonic() - start < seconds:
    time.sleep(max(0, start + n * 0.1 - time.monotonic()))
    n += 1
    for ask in (command, ping):
        began = time.monotonic()
        try:
            ok = ask()
        except OSError:
            ok = False
        if ok:
            times[ask].append((time.monotonic() - began) * 1000)
        else:
            failed[ask] += 1
for ask in (command, ping):
    t = sorted(times[ask])
    print('%d %d %s %s' % (len(t), failed[ask], '%.1f' % statistics.median(t) if t else '-', '%.1f' % t[-1] if t else '-'))
)PY";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 5;
    const QList<QByteArray> attacks = QByteArray(argc > 2 ? argv[2] : "none,half,stalled,slow").split(',');
    const QList<QByteArray> counts = QByteArray(argc > 3 ? argv[3] : "16,600").split(',');
    std::printf("load %.1f, %d cores; %d s a phase, an HTTP command and a packet ping every 0.1 s\n", bench::loadAverage(),
                int(sysconf(_SC_NPROCESSORS_ONLN)), seconds);

    QMHTTPServerSocket http;
    http.PlatformText = [] { return QByteArray("bench"); };
    bool narrow = false;
    http.setCommandHandler([&](QString command, qint64, QList<QByteArray>) -> QCoro::Task<HTTPCommandReply> {
        if (command != u"Page")
            co_return HTTPCommandReply("ok");
        if (narrow)
            narrowSendBuffers(http.Port(), 16 * 1024);
        co_return HTTPCommandReply(QByteArray(200000, 'p'));
    });
    Remote_Socket packet;
    bench::echoPackets(packet);
    quint16 base = quint16(20000 + ::getpid() % 20000);
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));

    std::printf("  %-10s %7s | %-8s %6s %9s %9s | %-8s %6s %9s %9s | %8s %8s\n", "clients", "count", "HTTP ok", "failed",
                "median ms", "worst ms", "ping ok", "failed", "median ms", "worst ms", "fds more", "stall ms");
    for (const QByteArray& attack : attacks) {
        for (const QByteArray& count : attack == "none" ? QList<QByteArray>{"0"} : counts) {
            bench::listenFrom(http, QHostAddress(QHostAddress::LocalHost), base);
            bench::listenFrom(packet, QHostAddress(QHostAddress::LocalHost), base);
            narrow = attack == "stalled";
            QFile::remove(stop);
            const int descriptorsBefore = openDescriptors();
            int mostDescriptors = descriptorsBefore;
            QTimer sample;
            QObject::connect(&sample, &QTimer::timeout, [&] { mostDescriptors = std::max(mostDescriptors, openDescriptors()); });
            sample.start(20);
            QProcess clients;
            if (attack != "none") {
                bench::startPython(clients, QString::fromUtf8(kSlowHttpClients),
                                   {QString::number(http.Port()), QString::fromLatin1(attack), QString::fromLatin1(count), stop});
                bench::runUntil([&] { return clients.state() == QProcess::NotRunning || clients.canReadLine(); }, 300000);
            }
            bench::StallMeter stall;
            QProcess owner;
            bench::startPython(owner, QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(kOwner),
                               {QString::number(http.Port()), QString::number(packet.Port()), QString::number(seconds)});
            const QList<QByteArray> o = bench::pythonOutput(owner, (seconds + 120) * 1000).split('\n');
            const double worstStall = stall.worstMs();
            QFile(stop).open(QIODevice::WriteOnly);
            QByteArray note;
            if (attack != "none") {
                bench::runUntil([&] { return clients.state() == QProcess::NotRunning; }, 300000);
                // A dot for each client in place, then whatever made it stop; the row says so.
                QByteArray said = clients.readAllStandardError();
                qsizetype placed = 0;
                while (placed < said.size() && said[placed] == '.')
                    ++placed;
                said = said.mid(placed).trimmed();
                if (!clients.readAllStandardOutput().contains("READY"))
                    note = " (" + QByteArray::number(placed) + " clients in place: " + said.split('\n').last() + ")";
            }
            const QList<QByteArray> c = o.value(0).split(' ');
            const QList<QByteArray> p = o.value(1).split(' ');
            std::printf("  %-10s %7s | %-8s %6s %9s %9s | %-8s %6s %9s %9s | %8d %8.1f%s\n", attack.constData(), count.constData(),
                        c.value(0).constData(), c.value(1).constData(), c.value(2).constData(), c.value(3).constData(),
                        p.value(0).constData(), p.value(1).constData(), p.value(2).constData(), p.value(3).constData(),
                        mostDescriptors - descriptorsBefore, worstStall, note.constData());
            std::fflush(stdout);
            http.Close();
            packet.Close();
            bench::runEvents(200);
        }
    }
    return 0;
}
