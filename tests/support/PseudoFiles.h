// Files whose reported size is not their length, as every Linux machine has them: the
// environment of a child process under /proc (size 0, holding as many bytes as the
// environment it was started with), the memory map of a child under /proc (size 0, holding
// megabytes: a line of about 3.6 KB per mapping of a file with a long path) and a network
// attribute under /sys (size 4096, holding a few bytes; absent where /sys is not mounted).
//
//   PseudoFiles::ProcEnviron env(100 * 1024);
//   send(env.path());  ...  QCOMPARE(received, env.content());
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "TestProgress.h"
#include "TestPython.h"

namespace PseudoFiles {

// /proc/<pid>/environ of a sleeping child whose environment holds about `bytes` bytes.
class ProcEnviron {
public:
    explicit ProcEnviron(qsizetype bytes)
    {
        QProcessEnvironment env;
        // Each variable stays below the kernel's limit of one argument string (128 KiB).
        for (int i = 0, left = int(bytes); left > 0; ++i) {
            const int n = std::min(left, 60000);
            env.insert(QStringLiteral("QUILLMAR_FILL_%1").arg(i), QString(n, QChar(u'a' + i % 26)));
            left -= n;
        }
        m_child.setProcessEnvironment(env);
        m_child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (!m_child.waitForStarted(10000))
            return;
        m_path = QStringLiteral("/proc/%1/environ").arg(m_child.processId());
        // The new program's environment shows only once its exec has set it up.
        if (!QTest::qWaitFor([&] { return content().size() >= bytes; }, 10000))
            m_path.clear();
    }
    ~ProcEnviron()
    {
        m_child.kill();
        m_child.waitForFinished(5000);
    }
    ProcEnviron(const ProcEnviron&) = delete;
    ProcEnviron& operator=(const ProcEnviron&) = delete;

    // Empty when the child could not start.
    QString path() const { return m_path; }
    // Its bytes, read to the end (QFile reads a file of size 0 until it ends).
    QByteArray content() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QProcess m_child;
    QString m_path;
};

// /proc/<pid>/maps of an idle python child that maps one page of a file with a long path
// (`depth` folders of 250 characters; 16 is about the longest a path may be) often enough
// for the map to hold at least `bytes` bytes. The benchmarks give their own python.
class ProcMaps {
public:
    explicit ProcMaps(qint64 bytes, int depth = 14, const QString& python = testPython())
    {
        static const char* const script = R"(
import ctypes, mmap, os, sys
path = sys.argv[1]
for i in range(int(sys.argv[3])):
    path = os.path.join(path, chr(97 + i) * 250)
os.makedirs(path)
name = os.path.join(path, 'page')
with open(name, 'wb') as f:
    f.write(bytes(4096))
fd = os.open(name, os.O_RDONLY)
# libc's mmap: python's own keeps a descriptor per mapping.
libc = ctypes.CDLL(None, use_errno=True)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
for _ in range(int(sys.argv[2]) // (len(name) + 60) + 1):  # a line is longer: errs upwards
    if libc.mmap(None, 4096, mmap.PROT_READ, mmap.MAP_SHARED, fd, 0) in (None, ctypes.c_void_p(-1).value):
        sys.exit('mmap: ' + os.strerror(ctypes.get_errno()))
print('ready', flush=True)
sys.stdin.read()
)";
        m_child.start(python, {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(script), m_dir.path(),
                               QString::number(bytes), QString::number(depth)});
        if (!m_child.waitForStarted(10000))
            return;
        // Making the mappings takes a while on a busy machine.
        if (!waitOnChild(m_child.processId(), QStringLiteral("the child's mappings"),
                         [&] { return m_child.canReadLine() || m_child.state() == QProcess::NotRunning; })
            || !m_child.readAll().startsWith("ready"))
            return;
        m_path = QStringLiteral("/proc/%1/maps").arg(m_child.processId());
        if (content().size() < bytes)
            m_path.clear();
    }
    ~ProcMaps()
    {
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(5000))
            m_child.kill();
        m_child.waitForFinished(5000);
    }
    ProcMaps(const ProcMaps&) = delete;
    ProcMaps& operator=(const ProcMaps&) = delete;

    // Empty when the child could not make its mappings.
    QString path() const { return m_path; }
    QByteArray content() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_child;
    QString m_path;
};

// A file under /sys that reports more bytes than it holds; empty where there is none.
inline QString shortSysfsFile()
{
    const QString path = QStringLiteral("/sys/class/net/lo/mtu");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray held = f.readAll();
    return !held.isEmpty() && QFileInfo(path).size() > held.size() ? path : QString();
}

} // namespace PseudoFiles
