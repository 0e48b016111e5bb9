// Crowds of HTTP clients of the real program. The program runs offscreen with its HTTP server
// on and one window, a TCP server whose client (here) has sent it 64 KiB, its receive
// buffer. CLIENTS clients then ask for SECONDS, each on a connection of its own:
//  - pages: a LookAhead (a page of 64 KiB), again as soon as it is answered;
//  - quick: a WindowCount, again 0.1 s after each answer, 503 or not;
//  - fields: a WindowCount with a megabyte in a field of its own, again at once.
// Meanwhile this account asks a WindowCount on a new connection every 0.2 s. Reported for
// each crowd: the answers the clients had (200, 503, anything else or none), the program's
// processor time per answer, the owner's answers (median, worst, failed), and the program's
// peak resident memory.
// QUILLMAR_BENCH_PROGRAM runs another build of the program: run two builds in turns.
//
//   bench_httpcrowd [SECONDS=10] [CLIENTS...=150 600 2000]
#include "BenchProgram.h"
#include "BenchRemote.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kCrowd = R"PY(
import errno, resource, selectors, socket, statistics, sys, threading, time
http_port, line_port, count, mode, seconds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], float(sys.argv[5])
HELD = 64 * 1024
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 1024)), hard))

window, peer = held_window(HELD)
print('HELD', flush=True)
sys.stdin.readline()

form = b'WINID=%d&CMD=LookAhead' % window if mode == 'pages' else b'WINID=-1&CMD=WindowCount'
if mode == 'fields':
    form += b'&NOTE=' + b'n' * 1000000
request = b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form
sel = selectors.DefaultSelector()
counts = {'ok': 0, 'busy': 0, 'other': 0}
later = []
def ask():
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex(('127.0.0.1', http_port))
    sel.register(s, selectors.EVENT_WRITE, [b'', 0])
def done(key):
    sel.unregister(key.fileobj)
    key.fileobj.close()
    out = key.data[0]
    if out.startswith(b'HTTP/1.1 200') and (mode != 'pages' or len(response(out)) == HELD):
        counts['ok'] += 1
    elif out.startswith(b'HTTP/1.1 503'):
        counts['busy'] += 1
    else:
        counts['other'] += 1
    if mode == 'quick':
        later.append(time.monotonic() + 0.1)
    else:
        ask()

owner, stop = [], False
def ask_owner():
    while not stop:
        t = time.monotonic()
        try:
            ok = response(http(b'WINID=-1&CMD=WindowCount', 30)) == b'1'
        except OSError:
            ok = False
        owner.append(((time.monotonic() - t) * 1000, ok))
        time.sleep(0.2)
for i in range(count):
    ask()
print('GO', flush=True)
thread = threading.Thread(target=ask_owner)
thread.start()
began = time.monotonic()
while time.monotonic() - began < seconds:
    now = time.monotonic()
    while later and later[0] <= now:
        later.pop(0)
        ask()
    for key, events in sel.select(0.01):
        if events & selectors.EVENT_WRITE:
            if key.fileobj.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR):
                done(key)
                continue
            try:
                sent = key.fileobj.send(request[key.data[1]:])
            except BlockingIOError:
                continue
            except OSError:
                done(key)
                continue
            key.data[1] += sent
            if key.data[1] == len(request):
                sel.modify(key.fileobj, selectors.EVENT_READ, key.data)
            continue
        try:
            c = key.fileobj.recv(1 << 20)
        except BlockingIOError:
            continue
        except OSError:
            c = b''
        if c:
            key.data[0] += c
        else:
            done(key)
stop = True
thread.join()
times = [ms for ms, ok in owner]
print('%d %d %d %d %.1f %.1f %d' % (counts['ok'], counts['busy'], counts['other'], len(owner), statistics.median(times),
      max(times), sum(not ok for ms, ok in owner)), flush=True)
)PY";

quint16 freePort()
{
    bench::LoopbackListener probe;
    return probe.port;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 10.0;
    std::vector<int> crowds;
    for (int i = 2; i < argc; ++i)
        crowds.push_back(std::max(1, atoi(argv[i])));
    if (crowds.empty())
        crowds = {150, 600, 2000};
    std::printf("%s; load %.1f, %d cores; each crowd asks for %.0f s\n", qPrintable(bench::programPath()),
                bench::loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)), seconds);
    std::printf("  %6s %5s | %8s %8s %6s | %10s | %6s %10s %9s %6s | %8s\n", "mode", "crowd", "200", "503", "other",
                "CPU ms/ans", "owner", "median ms", "worst ms", "failed", "peak MiB");
    for (const char* mode : {"pages", "quick", "fields"}) {
        for (const int clients : crowds) {
            bench::ProgramChild program;
            const quint16 httpPort = freePort(), linePort = freePort();
            program.setPreference(QStringLiteral("Pref_HTTPSocketEnable"), true);
            program.setPreference(QStringLiteral("Pref_HTTPSocketPort"), qint64(httpPort));
            const QString settings = program.filePath(QStringLiteral("line.QuillmarSettings"));
            QFile file(settings);
            file.open(QIODevice::WriteOnly);
            file.write(QStringLiteral("Port = TCPSERVER:%1\nRXBufferSize = 65536\n").arg(linePort).toUtf8());
            file.close();
            if (!program.start({settings})) {
                std::printf("  the program did not start\n");
                return 1;
            }
            QProcess crowd;
            bench::startPython(crowd, QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(bench::kPythonHeldWindow) + QString::fromUtf8(kCrowd),
                               {QString::number(httpPort), QString::number(linePort), QString::number(clients),
                                QString::fromLatin1(mode), QString::number(seconds)});
            if (!bench::runUntil([&] { return crowd.state() == QProcess::NotRunning || crowd.canReadLine(); }, 120000)
                || !crowd.readLine().startsWith("HELD")) {
                std::printf("  not ready: %s %s\n", crowd.readAllStandardError().constData(), program.logTail().constData());
                return 1;
            }
            program.resetPeakResident();
            crowd.write("go\n");
            if (!bench::runUntil([&] { return crowd.state() == QProcess::NotRunning || crowd.canReadLine(); }, 120000)
                || !crowd.readLine().startsWith("GO")) {
                std::printf("  no crowd: %s\n", crowd.readAllStandardError().constData());
                return 1;
            }
            const double cpuBefore = program.cpuSeconds();
            const QList<QByteArray> f = bench::pythonOutput(crowd, int(seconds * 1000) + 120000).trimmed().split(' ');
            const double cpu = program.cpuSeconds() - cpuBefore;
            const double answers = f.value(0).toDouble() + f.value(1).toDouble() + f.value(3).toDouble();
            std::printf("  %6s %5d | %8s %8s %6s | %10.3f | %6s %10s %9s %6s | %8.1f\n", mode, clients, f.value(0).constData(),
                        f.value(1).constData(), f.value(2).constData(), answers > 0 ? cpu * 1000.0 / answers : -1.0,
                        f.value(3).constData(), f.value(4).constData(), f.value(5).constData(), f.value(6).constData(),
                        double(program.peakResidentBytes()) / 1048576.0);
            if (f.size() < 7)
                std::printf("      %s\n", crowd.readAllStandardError().constData());
            std::fflush(stdout);
            program.stop();
        }
    }
    return 0;
}
