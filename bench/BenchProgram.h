// The built program run as a child process, for benchmarks that measure it from outside as a
// user meets it: offscreen, in a home of its own (with a preferences file, so it does not stop
// to ask for its first preferences), held to one processor when asked, and asked for answers
// on its single-instance channel at a steady pace from a thread of its own (the event loop's
// answer as another copy of the program, or any local client, sees it).
//
//   bench::ProgramChild program;
//   program.start({settingsFile});
//   bench::ChannelProber prober(program.channelPath(), 50);
//   ...
//   std::vector<double> ms = prober.answersMs();
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// The program a benchmark runs: QUILLMAR_BENCH_PROGRAM when set (another build, for a side
// by side of two builds with the same benchmark), else the one built with the benchmark.
QString programPath();

class ProgramChild {
public:
    ProgramChild();
    ~ProgramChild();  // kills a program still running
    ProgramChild(const ProgramChild&) = delete;
    ProgramChild& operator=(const ProgramChild&) = delete;

    // A path in the program's home.
    QString filePath(const QString& name) const { return m_home.filePath(name); }
    // Its single-instance channel (a local socket in its runtime folder).
    QString channelPath() const { return m_home.filePath(QStringLiteral("run/Quillmar")); }
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    // A preference the program reads at its start, written into its preferences file.
    void setPreference(const QString& key, const QVariant& value);
    // Its resident memory and the peak of it (VmRSS, VmHWM), in bytes; -1 once it is gone.
    qint64 residentBytes() const;
    qint64 peakResidentBytes() const;
    // Sets the peak back to the resident memory of now.
    void resetPeakResident();
    // Starts the program with `arguments`; held to processor `cpu` when it is >= 0. Its
    // output goes to program.log in its home.
    bool start(const QStringList& arguments, int cpu = -1);
    QProcess& process() { return m_process; }
    // Processor time the program has used, in seconds; -1 once it is gone.
    double cpuSeconds() const;
    // The end of its log, for a failure's message.
    QByteArray logTail(qsizetype bytes = 2000) const;
    void stop();

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_process;
};

// Asks the program's single-instance channel every `everyMs` (a connection, "?front?" and
// the wait for its answer), from a thread of its own, until destroyed.
class ChannelProber {
public:
    ChannelProber(const QString& path, int everyMs);
    ~ChannelProber();
    ChannelProber(const ChannelProber&) = delete;
    ChannelProber& operator=(const ChannelProber&) = delete;
    // The answers so far, in ms; a question the program did not answer within 10 s counts
    // as 10 s.
    std::vector<double> answersMs();

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<double> m_answersMs;
    std::thread m_thread;
};

}  // namespace bench
