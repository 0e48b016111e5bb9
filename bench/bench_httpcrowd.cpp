// Crowds of HTTP clients of the real program. The program runs offscreen with its HTTP server
// on and one window, a TCP server whose client (here) has sent it 1 MiB, its whole receive
// buffer. CLIENTS clients then ask for SECONDS, each on a connection of its own:
//  - pages: a LookAhead (a page of 1 MiB), again as soon as it is answered, 503 or not;
//  - quick: a WindowCount, again 0.1 s after each answer, 503 or not;
//  - fields: a WindowCount with a megabyte in a field of its own, again at once.
// Meanwhile this account asks a WindowCount on a new connection every 0.2 s. Reported for
// each crowd: the whole answers the clients had (a page of the whole buffer, as long as it
// says; WindowCount's page), 503 and anything else (or none), the program's processor time
// per whole answer (503s not counted), the owner's answers (median, worst, failed), and the
// program's resident memory before the crowd, its peak during it, and for the quick crowds its
// resident memory 30 s after the crowd has gone (AFTER, seconds).
// Then, ROUNDS times, 16 clients hand the program's window a text of 750 KB each at once
// (DisplayAppend): the time until all are answered and the processor time it took.
// QUILLMAR_BENCH_PROGRAM runs another build of the program: run two builds in turns.
//
//   bench_httpcrowd [--modes=pages,quick,fields,display] [--after=30] [--rounds=3] [SECONDS=6] [CLIENTS...=16 150 600 2000]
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
HELD = 1024 * 1024
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 1024)), hard))

window, peer = held_window(HELD)
form = b'WINID=%d&CMD=LookAhead' % window if mode == 'pages' else b'WINID=-1&CMD=WindowCount'
if mode == 'fields':
    form += b'&NOTE=' + b'n' * 1000000
# The whole answer, as one client alone has it.
alone = http(form)
if mode == 'pages' and len(response(alone)) != HELD:
    sys.exit('no whole page')
WHOLE = len(alone)
print('HELD', flush=True)
sys.stdin.readline()

request = b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form
sel = selectors.DefaultSelector()
# One buffer for every read: the clients cost little beside the program.
chunk = bytearray(1 << 20)
counts = {'ok': 0, 'busy': 0, 'other': 0}
later = []
def ask():
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex(('127.0.0.1', http_port))
    # sent so far, the answer's first bytes, its length so far
    sel.register(s, selectors.EVENT_WRITE, [0, b'', 0])
def done(key):
    sel.unregister(key.fileobj)
    key.fileobj.close()
    first, size = key.data[1], key.data[2]
    if first.startswith(b'HTTP/1.1 200') and size == WHOLE:
        counts['ok'] += 1
    elif first.startswith(b'HTTP/1.1 503'):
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
                sent = key.fileobj.send(request[key.data[0]:])
            except BlockingIOError:
                continue
            except OSError:
                done(key)
                continue
            key.data[0] += sent
            if key.data[0] == len(request):
                sel.modify(key.fileobj, selectors.EVENT_READ, key.data)
            continue
        try:
            n = key.fileobj.recv_into(chunk)
        except BlockingIOError:
            continue
        except OSError:
            n = 0
        if n:
            if len(key.data[1]) < 64:
                key.data[1] += bytes(chunk[:64 - len(key.data[1])])
            key.data[2] += n
        else:
            done(key)
stop = True
thread.join()
for key in list(sel.get_map().values()):
    key.fileobj.close()
times = [ms for ms, ok in owner]
print('%d %d %d %d %.1f %.1f %d' % (counts['ok'], counts['busy'], counts['other'], len(owner), statistics.median(times),
      max(times), sum(not ok for ms, ok in owner)), flush=True)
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

// Starts the program with its HTTP server on httpPort and a window of `settings`.
bool startProgram(bench::ProgramChild& program, quint16 httpPort, const QString& settings)
{
    program.setPreference(QStringLiteral("Pref_HTTPSocketEnable"), true);
    program.setPreference(QStringLiteral("Pref_HTTPSocketPort"), qint64(httpPort));
    const QString path = program.filePath(QStringLiteral("window.QuillmarSettings"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(settings.toUtf8());
    file.close();
    if (program.start({path}))
        return true;
    std::printf("  the program did not start\n");
    return false;
}

// One crowd against a program of its own; false when it could not be run.
bool crowd(const char* mode, int clients, double seconds, int afterSeconds)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort(), linePort = freePort();
    if (!startProgram(program, httpPort, QStringLiteral("Port = TCPSERVER:%1\nRXBufferSize = 1048576\n").arg(linePort)))
        return false;
    QProcess crowd;
    bench::startPython(crowd, QString::fromUtf8(bench::kPythonRemoteAsks) + QString::fromUtf8(bench::kPythonHeldWindow) + QString::fromUtf8(kCrowd),
                       {QString::number(httpPort), QString::number(linePort), QString::number(clients),
                        QString::fromLatin1(mode), QString::number(seconds)});
    QByteArray line;
    if (!readLine(crowd, line, 120000) || !line.startsWith("HELD")) {
        std::printf("  not ready: %s %s\n", crowd.readAllStandardError().constData(), program.logTail().constData());
        return false;
    }
    const double before = double(program.residentBytes()) / 1048576.0;
    program.resetPeakResident();
    crowd.write("go\n");
    if (!readLine(crowd, line, 120000) || !line.startsWith("GO")) {
        std::printf("  no crowd: %s\n", crowd.readAllStandardError().constData());
        return false;
    }
    const double cpuBefore = program.cpuSeconds();
    if (!readLine(crowd, line, int(seconds * 1000) + 120000)) {
        std::printf("  no figures: %s\n", crowd.readAllStandardError().constData());
        return false;
    }
    const double cpu = program.cpuSeconds() - cpuBefore;
    const double peak = double(program.peakResidentBytes()) / 1048576.0;
    const QList<QByteArray> f = line.split(' ');
    // The crowd has gone (its connections closed); the program rests.
    double after = -1;
    if (qstrcmp(mode, "quick") == 0 && afterSeconds > 0) {
        bench::runEvents(afterSeconds * 1000);
        after = double(program.residentBytes()) / 1048576.0;
    }
    crowd.write("end\n");
    crowd.waitForFinished(10000);
    const double whole = f.value(0).toDouble();
    std::printf("  %6s %5d | %8s %8s %6s | %11.3f | %6s %10s %9s %6s | %8.1f %8.1f %8s\n", mode, clients,
                f.value(0).constData(), f.value(1).constData(), f.value(2).constData(), whole > 0 ? cpu * 1000.0 / whole : -1.0,
                f.value(3).constData(), f.value(4).constData(), f.value(5).constData(), f.value(6).constData(), before, peak,
                after < 0 ? "" : qPrintable(QString::number(after, 'f', 1)));
    std::fflush(stdout);
    program.stop();
    return true;
}

bool displayAppends(int rounds)
{
    bench::ProgramChild program;
    const quint16 httpPort = freePort();
    if (!startProgram(program, httpPort, QStringLiteral("Port = TCPSERVER:%1\n").arg(freePort())))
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<QByteArray> modes{"pages", "quick", "fields", "display"};
    int afterSeconds = 30;
    int rounds = 3;
    double seconds = 0;
    std::vector<int> crowds;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--modes="))
            modes = arg.mid(8).split(',');
        else if (arg.startsWith("--after="))
            afterSeconds = arg.mid(8).toInt();
        else if (arg.startsWith("--rounds="))
            rounds = std::max(1, arg.mid(9).toInt());
        else if (seconds == 0)
            seconds = std::max(1.0, arg.toDouble());
        else
            crowds.push_back(std::max(1, arg.toInt()));
    }
    if (seconds == 0)
        seconds = 6;
    if (crowds.empty())
        crowds = {16, 150, 600, 2000};
    std::printf("%s; load %.1f, %d cores; each crowd asks for %.0f s\n", qPrintable(bench::programPath()),
                bench::loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)), seconds);
    std::printf("  %6s %5s | %8s %8s %6s | %11s | %6s %10s %9s %6s | %8s %8s %8s\n", "mode", "crowd", "whole", "503",
                "other", "CPU ms/whole", "owner", "median ms", "worst ms", "failed", "MiB then", "peak MiB", "MiB after");
    for (const char* mode : {"pages", "quick", "fields"}) {
        if (!modes.contains(mode))
            continue;
        for (const int clients : crowds)
            if (!crowd(mode, clients, seconds, afterSeconds))
                return 1;
    }
    if (modes.contains("display") && !displayAppends(rounds))
        return 1;
    return 0;
}
