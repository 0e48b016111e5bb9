/*
 * Runs the measured program as a child process in a temporary home and observes it from outside.
 * ProgramChild prepares the environment and preferences, starts the program, and reads its memory
 * and processor time from /proc by process ID. Changes to the environment or preferences must come
 * before start(), which hands the environment over. ChannelProber works independently of it: its
 * thread asks a local socket at a steady pace and collects the answer times under a lock.
 */
#include "BenchProgram.h"

#include "BenchSupport.h"
#include "prefs/PreferencesNew.h"

#include <QFile>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace bench {

QString programPath()
{
    const QString given = qEnvironmentVariable("QUILLMAR_BENCH_PROGRAM");
    return given.isEmpty() ? QStringLiteral(QUILLMAR_PROGRAM) : given;
}

ProgramChild::ProgramChild() : m_env(QProcessEnvironment::systemEnvironment())
{
    for (const auto& [variable, path] : homeFolders(m_home))
        m_env.insert(QString::fromLatin1(variable), path);
    // Set just when the caller's environment has no platform of its own, so a benchmark can still
    // be run on a real display.
    if (!m_env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    PreferencesNew pref(QStringLiteral("Quillmar"), m_home.filePath(QStringLiteral("config")));
    pref.Put(QStringLiteral("Pref_AllowNotifications"), false);  // a store with no key is not written
    pref.WriteFile();
}

ProgramChild::~ProgramChild()
{
    stop();
}

void ProgramChild::setPreference(const QString& key, const QVariant& value)
{
    PreferencesNew pref(QStringLiteral("Quillmar"), m_home.filePath(QStringLiteral("config")));
    // Read first, so that writing the file back keeps the preferences set earlier.
    pref.ReadFile();
    pref.Put(key, value);
    pref.WriteFile();
}

namespace {

// A count of /proc/<pid>/status in bytes ("VmRSS:", given in kB); -1 when there is none.
qint64 statusBytes(qint64 pid, const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:  2048 kB" loses its name and padding, leaving 2048, which becomes
    // 2097152 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}  // namespace

qint64 ProgramChild::residentBytes() const
{
    return statusBytes(m_process.processId(), "VmRSS:");
}

qint64 ProgramChild::peakResidentBytes() const
{
    return statusBytes(m_process.processId(), "VmHWM:");
}

void ProgramChild::resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_process.processId()));
    if (m_process.processId() > 0 && clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool ProgramChild::start(const QStringList& arguments, int cpu)
{
    m_process.setProcessEnvironment(m_env);
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("program.log")));
    m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("program.log")), QIODevice::Append);
    if (cpu >= 0)
        m_process.setChildProcessModifier([cpu] {
            // Runs in the child between fork and exec. The affinity survives the exec and is
            // inherited by new threads, so the program is held from its first instruction.
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
        });
    m_process.start(programPath(), arguments);
    return m_process.waitForStarted(10000);
}

double ProgramChild::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (m_process.processId() <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.read(4096);
    // The program's name stands in brackets and may itself hold spaces or brackets, so the split
    // starts after the last one. Field 0 is then the state, and fields 11 and 12 are the user and
    // system ticks: 150 and 50 at 100 ticks a second make 2 s.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

QByteArray ProgramChild::logTail(qsizetype bytes) const
{
    QFile log(m_home.filePath(QStringLiteral("program.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return log.readAll().right(bytes);
}

void ProgramChild::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Killed without a chance to shut down, then waited for, so that the process is gone before
    // the destructor removes its home.
    m_process.kill();
    m_process.waitForFinished(10000);
}

ChannelProber::ChannelProber(const QString& path, int everyMs)
{
    const QByteArray name = QFile::encodeName(path);
    m_thread = std::thread([this, name, everyMs] {
        while (!m_stop) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // The structure is zeroed and one byte is left over, so the path stays terminated; a
            // longer one is cut.
            std::strncpy(a.sun_path, name.constData(), sizeof a.sun_path - 1);
            timeval limit{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            const qint64 t0 = monotonicNs();
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
                && ::write(fd, "?front?\n", 8) == 8) {
                // The answer is one line ("?quit?").
                char reply[64];
                // A stream may deliver the line in parts, so reading goes on until the line end, a
                // close, an error or a full buffer.
                qsizetype got = 0;
                ssize_t n;
                while ((n = ::read(fd, reply + got, sizeof reply - size_t(got))) > 0) {
                    got += n;
                    if (std::memchr(reply, '\n', size_t(got)))
                        break;
                }
                // A timeout with nothing received is recorded with the time it took, about 10 s. A
                // refused connect or a close without an answer leaves no entry.
                const bool timedOut = got == 0 && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                if (got > 0 || timedOut) {
                    std::lock_guard g(m_lock);
                    m_answersMs.push_back(double(monotonicNs() - t0) / 1e6);
                }
            }
            ::close(fd);
            for (int slept = 0; !m_stop && slept < everyMs; slept += 10)
                ::usleep(10000);
        }
    });
}

ChannelProber::~ChannelProber()
{
    // The thread looks at the flag between questions and in each 10 ms step of its pause, so a
    // question under way is finished first.
    m_stop = true;
    m_thread.join();
}

std::vector<double> ChannelProber::answersMs()
{
    std::lock_guard g(m_lock);
    return m_answersMs;
}

}  // namespace bench
