// Many large HTTP replies asked of the real program at once. The program runs offscreen with
// its HTTP and packet servers on and one window, a TCP server whose client (here) has sent it
// 1 MiB, a full receive buffer. Then CLIENTS clients each POST LookAhead on one connection
// apiece and read their pages; meanwhile this account asks a packet ping (WindowCount, on a
// new connection) every 20 ms, and once every client has sent its request, one HTTP command
// (WindowCount). Reported for each run: the time from the first request until every client
// had its answer, how many had their whole page (1 MiB of text) or were told the server was
// busy (503) or something else; the owner's HTTP answer; the pings' median and worst; the
// worst answer of the program's single-instance channel (asked every 50 ms from a thread
// here: the event loop's answer, which every window waits on too); the program's resident
// memory once the window holds its buffer, and its peak.
// QUILLMAR_BENCH_PROGRAM runs another build of the program: run two builds in turns.
//
//   bench_bigreplies [CLIENTS=600] [RUNS=3]
#include "BenchProgram.h"
#include "BenchRemote.h"
#include "BenchSupport.h"
#include "SlowHttpClients.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kFlood = R"PY(
import socket, statistics, sys, threading, time
http_port, packet_port, line_port, count = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
HELD = 1 << 20

def ping():
    s = socket.create_connection(('127.0.0.1', packet_port), timeout=30)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.sendall(bytes([0x1F, 0, 0, 7, 23, 255]))
    out = b''
    while len(out) < 6 or len(out) < 6 + out[1] + (out[2] << 8):
        c = s.recv(64)
        if not c:
            break
        out += c
    s.close()

window, peer = held_window(HELD)
print('HELD', flush=True)
sys.stdin.readline()

pings, stop = [], False
def pinger():
    while not stop:
        began = time.monotonic()
        ping()
        pings.append((time.monotonic() - began) * 1000)
        time.sleep(0.02)
thread = threading.Thread(target=pinger)
thread.start()
time.sleep(0.2)
began = time.monotonic()
connections = ask_pages(http_port, count, b'WINID=%d&CMD=LookAhead' % window)
owner = {}
def ask_owner():
    t = time.monotonic()
    out = http(b'WINID=-1&CMD=WindowCount')
    owner['ms'] = (time.monotonic() - t) * 1000
    owner['ok'] = out.startswith(b'HTTP/1.1 200') and response(out) == b'1'
owner_thread = threading.Thread(target=ask_owner)
owner_thread.start()
whole, busy, other = pages_answered(connections, lambda head, body: len(response(body)) == HELD)
answered = time.monotonic() - began
owner_thread.join()
stop = True
thread.join()
print('%.2f %d %d %d %d %.1f %s %d %.1f %.1f' % (answered, whole, busy, other, count, owner.get('ms', -1),
      owner.get('ok', False), len(pings), statistics.median(pings), max(pings)), flush=True)
)PY";

quint16 freePort()
{
    bench::LoopbackListener probe;
    return probe.port;
}

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    std::printf("%s; load %.1f, %d cores; %d clients each POST LookAhead of 1 MiB\n", qPrintable(bench::programPath()),
                bench::loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)), clients);
    std::printf("  %3s | %8s %6s %6s %6s | %9s %5s | %6s %9s %9s | %10s | %8s %8s\n", "run", "all in s", "whole", "503",
                "other", "owner ms", "ok", "pings", "median ms", "worst ms", "channel ms", "RSS MiB", "peak MiB");
    for (int run = 1; run <= runs; ++run) {
        bench::ProgramChild program;
        const quint16 httpPort = freePort(), packetPort = freePort(), linePort = freePort();
        program.setPreference(QStringLiteral("Pref_HTTPSocketEnable"), true);
        program.setPreference(QStringLiteral("Pref_HTTPSocketPort"), qint64(httpPort));
        program.setPreference(QStringLiteral("Pref_RemoteSocketEnable"), true);
        program.setPreference(QStringLiteral("Pref_RemoteSocketPort"), qint64(packetPort));
        const QString settings = program.filePath(QStringLiteral("line.QuillmarSettings"));
        QFile file(settings);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("Port = TCPSERVER:%1\nRXBufferSize = 1048576\n").arg(linePort).toUtf8());
        file.close();
        if (!program.start({settings})) {
            std::printf("  the program did not start\n");
            return 1;
        }
        QProcess flood;
        const QString script = QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(bench::kPythonHeldWindow) + QString::fromUtf8(kPageClients)
                               + QString::fromUtf8(kFlood);
        bench::startPython(flood, script,
                           {QString::number(httpPort), QString::number(packetPort), QString::number(linePort),
                            QString::number(clients)});
        if (!bench::runUntil([&] { return flood.state() == QProcess::NotRunning || flood.canReadLine(); }, 120000)
            || !flood.readLine().startsWith("HELD")) {
            std::printf("  not ready: %s %s\n", flood.readAllStandardError().constData(), program.logTail().constData());
            return 1;
        }
        const qint64 resident = program.residentBytes();
        program.resetPeakResident();
        std::vector<double> channel;
        {
            bench::ChannelProber prober(program.channelPath(), 50);
            flood.write("go\n");
            const QList<QByteArray> f = bench::pythonOutput(flood, 600000).trimmed().split(' ');
            channel = prober.answersMs();
            const qint64 peak = program.peakResidentBytes();
            std::printf("  %3d | %8s %6s %6s %6s | %9s %5s | %6s %9s %9s | %10.1f | %8.1f %8.1f\n", run, f.value(0).constData(),
                        f.value(1).constData(), f.value(2).constData(), f.value(3).constData(), f.value(5).constData(),
                        f.value(6).constData(), f.value(7).constData(), f.value(8).constData(), f.value(9).constData(),
                        channel.empty() ? -1.0 : *std::max_element(channel.begin(), channel.end()), mib(resident), mib(peak));
            if (f.size() < 10)
                std::printf("      %s\n", flood.readAllStandardError().constData());
        }
        std::fflush(stdout);
        program.stop();
    }
    return 0;
}
