/*
 * Gives the benchmarks their waits, figures and test peers. The waits rest on runUntil, which
 * spins a local event loop around a condition; the timed, fixed-length and quiet waits, the socat
 * start and the python results go through it. Process figures are read afresh from the system at
 * each call. Listeners and python children take whatever port the system gives, so a caller makes
 * the peer first and then reads its port.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

// A condition that already holds returns before any loop exists, without calling wake. Otherwise
// poll ticks, hooked signals and the timeout all end the same local loop.
bool runUntil(const std::function<bool()>& done, int timeoutMs, int pollMs, const WakeHook& wake)
{
    if (done())
        return true;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    if (wake)
        wake(loop, check);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(pollMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more because the timeout quits the loop too; a condition met at the last moment
    // still counts.
    return done();
}

double timeUntil(const std::function<bool()>& done, int timeoutMs, int pollMs)
{
    QElapsedTimer t;
    t.start();
    runUntil(done, timeoutMs, pollMs);
    return double(t.nsecsElapsed()) / 1e6;
}

void runEvents(int ms)
{
    runUntil([] { return false; }, ms);
}

void runUntilQuiet(int timeoutMs)
{
    // A check every 2 ms that comes more than 1.5 ms late saw a busy pass; the loop sleeps
    // between checks, so the wait itself costs no processor time.
    QElapsedTimer clock;
    clock.start();
    qint64 lastNs = 0;
    qint64 quietFromNs = 0;
    runUntil(
        [&] {
            const qint64 now = clock.nsecsElapsed();
            // Checks at 10, 12 and 17 ms leave a gap of 5 ms, over the 3.5 allowed, so the quiet
            // span restarts at 17 and ends at 317 ms at the earliest.
            if (now - lastNs > 3'500'000)
                quietFromNs = now;
            lastNs = now;
            return now - quietFromNs >= 300'000'000;
        },
        timeoutMs, 2);
}

StallMeter::StallMeter()
{
    const auto threadCpuNs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    };
    m_clock.start();
    // From now: what runs before the event loop first ticks (a step the caller takes at
    // once, such as a change of options applied) is a stall as well.
    m_last = m_clock.nsecsElapsed();
    m_lastCpu = threadCpuNs();
    // The two maxima are kept apart, so they may come from different ticks. Even an idle loop
    // shows gaps of about 1 ms, the timer's own period.
    QObject::connect(&m_timer, &QTimer::timeout, [this, threadCpuNs] {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_worst = std::max(m_worst, now - m_last);
        m_worstCpu = std::max(m_worstCpu, cpu - m_lastCpu);
        m_gapsMs.push_back(double(now - m_last) / 1e6);
        m_last = now;
        m_lastCpu = cpu;
    });
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.start(1);
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Sums the threads of that name alive now, so the total can fall when one ends. Linux keeps 15
// characters of a thread name; a longer one matches nothing.
double threadCpuSeconds(const QByteArray& name)
{
    double seconds = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name || !stat.open(QIODevice::ReadOnly))
            continue;
        // Fields after the name in parentheses: utime and stime are the 12th and 13th.
        const QByteArray line = stat.readAll();
        // The name may itself hold spaces or parentheses, so the split starts after the last ')'
        // and its space. The times are then at indexes 11 and 12, in clock ticks: at 100 a second,
        // 150 + 50 ticks give 2 s.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        seconds += double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // No interpolation: 50 values at 0.95 give index 47 (47.5 cut down). The clamp serves p = 1,
    // whose index would be past the end.
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    qsizetype i = 0;
    // Size 10 takes two words and two bounded() calls, so the same seed at size 12 is sure to
    // agree only in the first 8 bytes.
    for (; i + 4 <= size; i += 4) {
        const quint32 word = gen.generate();
        std::memcpy(out.data() + i, &word, 4);
    }
    for (; i < size; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

QByteArray StallMeter::summary() const
{
    return QByteArray::number(worstMs(), 'f', 1) + " ms (99th percentile " + QByteArray::number(percentile(m_gapsMs, 0.99), 'f', 1)
           + " ms)";
}

QString systemPython()
{
    for (const char* path : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return QStringLiteral("python3");
}

bool otherAccountAvailable()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

QByteArray pythonOutput(QProcess& p, int timeoutMs)
{
    // The finished signal ends the wait at once; the 1000 ms poll is a slow backstop that hardly
    // disturbs what is measured meanwhile.
    runUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs, 1000,
             [&](QEventLoop&, const std::function<void()>& check) { QObject::connect(&p, &QProcess::finished, &p, check); });
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    const QByteArray errors = p.readAllStandardError();
    if (!errors.isEmpty())
        std::fprintf(stderr, "%s", errors.constData());
    return p.readAllStandardOutput().trimmed();
}

// The socket already listens when the port is printed, so a client may connect as soon as it has
// read the line. serve_forever keeps the script running until it is ended from outside.
const char* const kPythonHttpServer = R"PY(
def serve_http(size):
    from http.server import BaseHTTPRequestHandler, HTTPServer
    body = b'x' * size
    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        def log_message(self, *args):
            pass
    server = HTTPServer(('127.0.0.1', 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
)PY";

// Arguments land in sys.argv from index 1 on. For the other account the whole python command
// becomes the tail of a setpriv command. The start is not waited for.
void startPython(QProcess& p, const QString& script, const QStringList& arguments, bool asOtherAccount)
{
    QStringList args = QStringList{QStringLiteral("-u"), QStringLiteral("-c"), script} + arguments;
    if (asOtherAccount) {
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                           systemPython()}
               + args;
        p.start(QStringLiteral("setpriv"), args);
    } else {
        p.start(systemPython(), args);
    }
}

QList<QPair<QByteArray, QString>> homeFolders(const QTemporaryDir& home)
{
    const struct {
        const char* variable;
        const char* folder;
    } places[] = {{"HOME", ""}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                  {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}};
    QList<QPair<QByteArray, QString>> folders;
    for (const auto& p : places) {
        const QString path = home.filePath(QLatin1String(p.folder));
        QDir().mkpath(path);
        folders.append({QByteArray(p.variable), path});
    }
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folders;
}

// Changes the environment of the whole process, so it belongs before the application object is
// made, and home has to outlive that object.
void useTemporaryHome(const QTemporaryDir& home)
{
    for (const auto& [variable, path] : homeFolders(home))
        qputenv(variable.constData(), QFile::encodeName(path));
}

LoopbackListener::LoopbackListener()
{
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The bind asks for port 0, so the kernel picks one and getsockname writes it back into a. If
    // a step fails, port stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 1) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (peer >= 0)
        ::close(peer);
    ::close(fd);
}

bool LoopbackListener::acceptNow()
{
    if (peer >= 0)
        return true;
    // The listening socket itself blocks, so accept4 waits for poll, given no timeout, to report a
    // connection. Once taken, a peer counts as present even after it closes.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return peer >= 0;
}

// Takes at most 4096 bytes a call, so draining means calling until 0. That 0 also stands for a
// closed connection or no peer yet.
qint64 LoopbackListener::readNow()
{
    char buf[4096];
    const ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? n : 0;
}

bool SocatPtyPair::start()
{
    socat.setStandardErrorFile(QProcess::nullDevice());
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a(),
                                          QStringLiteral("pty,raw,echo=0,link=") + b()});
    return socat.waitForStarted(5000)
           && runUntil([this] { return QFileInfo::exists(a()) && QFileInfo::exists(b()); }, 5000);
}

SocatPtyPair::~SocatPtyPair()
{
    // Runs before the members are destroyed, so socat is asked to stop and given 2 s before its
    // folder is removed.
    socat.terminate();
    socat.waitForFinished(2000);
}

QByteArray mixOf(const QList<QByteArray>& parts, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    QRandomGenerator gen(5);
    // Needs at least one non-empty part, or the size never grows. With parts of 10 bytes and size
    // 25, three picks make 30 and the cut leaves 25.
    while (out.size() < size)
        out += parts[gen.bounded(parts.size())];
    out.truncate(size);
    return out;
}

namespace {

// Prints the port line, then one line with both stamps and the byte count. The first stamp marks
// the first data received, not the connect; an early close leaves the count below n.
const char* const kStampReader = R"PY(
import socket, sys, time
n = int(sys.argv[1])
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
buf = bytearray(1 << 20); got = 0; first = 0
while got < n:
    k = c.recv_into(buf)
    if k == 0: break
    if got == 0: first = time.monotonic_ns()
    got += k
print(first, time.monotonic_ns(), got, flush=True)
)PY";

}  // namespace

StampReader::StampReader(qint64 n)
{
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kStampReader), QString::number(n)});
    p.waitForStarted(5000);
    // Blocks, without an event loop here, until the port line is complete. If python ends or stays
    // silent for 20 s, port becomes 0.
    while (!p.canReadLine() && p.waitForReadyRead(20000)) {
    }
    port = quint16(p.readLine().trimmed().toUInt());
}

bool StampReader::result(qint64 n, qint64& first, qint64& last, int timeoutMs)
{
    runUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    const QList<QByteArray> f = p.readAll().trimmed().split(' ');
    // Without the closing line there are not three fields, and first and last stay untouched. n
    // has to be the constructor's count.
    if (f.size() != 3 || f[2].toLongLong() != n)
        return false;
    first = f[0].toLongLong();
    last = f[1].toLongLong();
    return true;
}

}  // namespace bench
