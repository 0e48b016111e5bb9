// What the benchmarks share: running the event loop until a condition holds, a socat pty
// pair, a private home for the application object, and small figures (CPU time, load,
// medians, resident memory).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <vector>

class QEventLoop;

namespace bench {

// Connects the signals after which `check` should look at the condition again.
using WakeHook = std::function<void(QEventLoop&, const std::function<void()>& check)>;

// Runs the event loop (idle between events) until `done` holds or `timeoutMs` passed. The
// condition is looked at every `pollMs` and after each signal `wake` hooks. True when it holds.
bool runUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 2, const WakeHook& wake = {});
// The same, returning the milliseconds it ran.
double timeUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 2);
// Runs the event loop for `ms`.
void runEvents(int ms);

// Runs the event loop until for 300 ms no pass of it took more than about 1.5 ms (the work a
// view left to the event loop is done), at most `timeoutMs`; idle between its checks.
void runUntilQuiet(int timeoutMs = 120000);

// Processor time of this process (user and system), in seconds.
double cpuSeconds();
// Processor time of this process's threads named `name` (their names in /proc), in seconds.
double threadCpuSeconds(const QByteArray& name);
// The one-minute load average; -1 when unknown.
double loadAverage();
// The median; 0 for none.
double median(std::vector<double> values);
// The value below which the fraction `p` (0..1) of values lie; 0 for none.
double percentile(std::vector<double> values, double p);
// CLOCK_MONOTONIC in nanoseconds, comparable across threads and processes.
qint64 monotonicNs();
// Resident memory of this process, in bytes.
qint64 residentBytes();
// The peak resident memory (VmHWM) of this process, in bytes, since the last reset.
qint64 peakResidentBytes();
// Sets the peak back to the resident memory of now.
void resetPeakResident();
// `size` pseudo-random bytes, the same for the same seed.
QByteArray randomBytes(qsizetype size, quint32 seed);
// `size` bytes of `parts` picked in a fixed pseudo-random order (the last one cut at the end).
QByteArray mixOf(const QList<QByteArray>& parts, qsizetype size);

// The system's python3, which another account may run too.
QString systemPython();
// Whether a child can run as another account ("nobody" through setpriv): root only.
bool otherAccountAvailable();
// Starts `python3 -u -c script arguments...`, as this account or as "nobody".
void startPython(QProcess& p, const QString& script, const QStringList& arguments, bool asOtherAccount = false);

// Runs the event loop until the script ends (killed after timeoutMs), idle but for what else
// waits on it (no polling timer); its standard output, trimmed. Its errors go to stderr.
QByteArray pythonOutput(QProcess& p, int timeoutMs);

// A python function for the scripts above, put before them: serve_http(size) runs python's
// http.server on 127.0.0.1, answering each GET with `size` bytes, and first prints its port.
extern const char* const kPythonHttpServer;

// Makes server (the program's HTTP or packet server) listen on address at the first free port
// from base on, base then past it: a fresh port, with nothing of an earlier run in its queue.
template <class Server, class Address>
void listenFrom(Server& server, const Address& address, quint16& base)
{
    server.Close();
    for (;; ++base) {
        server.setAddress(address);
        server.setPort(base);
        server.Listen();
        runEvents(20);
        if (server.IsListening())
            break;
    }
    ++base;
}

// HOME and the XDG folders in `home` (the runtime folder private), so the application
// object's preferences and sockets stay there.
void useTemporaryHome(const QTemporaryDir& home);
// The same folders made in `home`, each with the variable that names it.
QList<QPair<QByteArray, QString>> homeFolders(const QTemporaryDir& home);

// A plain listening socket on 127.0.0.1 (an ephemeral port) whose one accepted connection the
// benchmark reads or writes itself, non-blocking.
struct LoopbackListener {
    int fd = -1;
    int peer = -1;  // the accepted connection
    quint16 port = 0;
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    // Takes the connection once it came; true while there is one.
    bool acceptNow();
    // What arrived, counted and dropped; 0 when nothing did.
    qint64 readNow();
};

// The longest gap between the ticks of a 1 ms timer in this thread's event loop, while it
// lives, the first from its making: the event loop's longest stall, in wall time and in this
// thread's processor time (on a loaded machine the wall time also holds the time the thread
// waited for a processor).
class StallMeter {
public:
    StallMeter();
    double worstMs() const { return double(m_worst) / 1e6; }
    double worstCpuMs() const { return double(m_worstCpu) / 1e6; }
    // "<longest> ms (99th percentile <p99> ms)" of the gaps so far.
    QByteArray summary() const;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_worst = 0;
    qint64 m_worstCpu = 0;
    std::vector<double> m_gapsMs;
};

// socat's pty pair, linked at <dir>/A and <dir>/B; stopped when destroyed.
struct SocatPtyPair {
    QTemporaryDir dir;
    QProcess socat;
    QString a() const { return dir.filePath(QStringLiteral("A")); }
    QString b() const { return dir.filePath(QStringLiteral("B")); }
    // Starts socat and waits for both links; false when they did not appear.
    bool start();
    ~SocatPtyPair();
};

// A python reader on 127.0.0.1 in its own process: it takes one connection, reads `n`
// bytes and stamps the first and the last (monotonic clock, comparable with monotonicNs()).
struct StampReader {
    QProcess p;
    quint16 port = 0;  // where it listens
    explicit StampReader(qint64 n);
    // First and last byte (ns) once it ended; false when it did not get all n bytes.
    bool result(qint64 n, qint64& first, qint64& last, int timeoutMs = 120000);
};

}  // namespace bench
