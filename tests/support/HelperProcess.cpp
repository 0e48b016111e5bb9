/*
 * Runs a helper program as the leader of its own process group and hands out its output line by
 * line. start() keeps the child's pid as the group id, which stop() signals and then looks up in
 * /proc until no live member is left. Output read past one line stays in m_out for the next
 * waitForLine(), while error text gathers in m_err across restarts.
 */
#include "HelperProcess.h"

#include "FailureRecord.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Whether a live (not zombie) process of the group is left: /proc/<pid>/stat holds
// "pid (name) state ppid pgrp ...".
bool groupAlive(qint64 group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.read(4096);
        // The name may itself hold spaces or parentheses, so fields count from the last ')': "12
        // (a) b) S 1 12" leaves "S 1 12", with the state at 0 and the group at 2.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[0] != "X" && fields[2].toLongLong() == group)
            return true;
    }
    return false;
}

}  // namespace

HelperProcess::HelperProcess() : m_env(QProcessEnvironment::systemEnvironment())
{
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
    m_process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        // A test killed outright (a time-out) takes its helpers with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

HelperProcess::~HelperProcess()
{
    stop();
}

bool HelperProcess::start(const QString& program, const QStringList& arguments)
{
    m_out.clear();
    m_process.setProcessEnvironment(m_env);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    m_group = m_process.processId();
    return true;
}

QByteArray HelperProcess::waitForLine(ChildBound bound)
{
    (void)waitOnChild(m_process.processId(), QStringLiteral("a line from %1").arg(m_process.program()), [this] {
        m_out += m_process.readAllStandardOutput();
        return m_out.contains('\n') || m_process.state() == QProcess::NotRunning;
    }, bound);
    // A partial line stays buffered and gives an empty result, as a blank line does.
    const qsizetype end = m_out.indexOf('\n');
    if (end < 0)
        return {};
    const QByteArray line = m_out.left(end);
    m_out.remove(0, end + 1);
    return line;
}

QByteArray HelperProcess::errors()
{
    if (m_process.isOpen())
        m_err += m_process.readAllStandardError();
    return m_err;
}

void HelperProcess::stop()
{
    if (m_group <= 0)
        return;
    FailureRecord::saveIfFailed();  // what it shows, before it goes
    const qint64 group = m_group;
    // Cleared before the waits below, which run the event loop, so a further stop() returns at
    // once.
    m_group = 0;
    ::kill(pid_t(-group), SIGTERM);
    if (!QTest::qWaitFor([group] { return !groupAlive(group); }, 5000)) {
        ::kill(pid_t(-group), SIGKILL);
        (void)QTest::qWaitFor([group] { return !groupAlive(group); }, 5000);
    }
    m_process.waitForFinished(1000);
    errors();
}
