// Files whose reported size is not their length, as every Linux machine has them: the
// environment of a child process under /proc (size 0, holding as many bytes as the
// environment it was started with), the memory map of a child under /proc (size 0, holding
// megabytes: a line of about 3.6 KB per mapping of a file with a long path), its detailed
// memory map made to a length chosen to the page, and a network attribute under /sys (size
// 4096, holding a few bytes; absent where /sys is not mounted).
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

// An idle python child that makes mappings in a folder of its own and then waits until its
// standard input ends: what its /proc files show stays as it was made.
class MappingChild {
public:
    MappingChild() = default;
    ~MappingChild()
    {
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(5000))
            m_child.kill();
        m_child.waitForFinished(5000);
    }
    MappingChild(const MappingChild&) = delete;
    MappingChild& operator=(const MappingChild&) = delete;

    // Runs the script with the folder and `arguments`; its first line once it has made its
    // mappings, empty when it could not.
    QByteArray start(const char* script, const QStringList& arguments, const QString& python)
    {
        m_child.start(python, QStringList{QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(script), m_dir.path()}
                                  + arguments);
        if (!m_child.waitForStarted(10000))
            return {};
        // Making the mappings takes a while on a busy machine.
        if (!waitOnChild(m_child.processId(), QStringLiteral("the child's mappings"),
                         [&] { return m_child.canReadLine() || m_child.state() == QProcess::NotRunning; }))
            return {};
        return m_child.readLine().trimmed();
    }
    // The child's file under /proc of that name.
    QString procFile(const char* name) const { return QStringLiteral("/proc/%1/%2").arg(m_child.processId()).arg(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_child;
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
        if (m_child.start(script, {QString::number(bytes), QString::number(depth)}, python) != "ready")
            return;
        m_path = m_child.procFile("maps");
        if (content().size() < bytes)
            m_path.clear();
    }

    // Empty when the child could not make its mappings.
    QString path() const { return m_path; }
    QByteArray content() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    MappingChild m_child;
    QString m_path;
};

// /proc/<pid>/smaps of an idle python child that maps one page of a file often enough for
// the file to hold between `atMost` - `within` and `atMost` bytes: a file without a true
// size of a length chosen to the page. The mappings of a file with a path of 16 folders of
// 250 characters (about 4.8 KB of text each) bring it near; those of a file with a short
// path (about 750 bytes each, so `within` must be more) bring it within the window.
class ProcSmaps {
public:
    ProcSmaps(qint64 atMost, qint64 within, const QString& python = testPython())
    {
        static const char* const script = R"(
import ctypes, mmap, os, sys
base, at_most, within = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
libc = ctypes.CDLL(None, use_errno=True)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
def page(depth):
    path = base
    for i in range(depth):
        path = os.path.join(path, chr(97 + i) * 250)
    os.makedirs(path, exist_ok=True)
    name = os.path.join(path, 'page')
    with open(name, 'wb') as f:
        f.write(bytes(4096))
    return os.open(name, os.O_RDONLY)
def add(fd, count):
    for _ in range(count):
        if libc.mmap(None, 4096, mmap.PROT_READ, mmap.MAP_SHARED, fd, 0) in (None, ctypes.c_void_p(-1).value):
            sys.exit('mmap: ' + os.strerror(ctypes.get_errno()))
# Read into one buffer made first: a buffer made per read would be a mapping of its own.
buf = bytearray(1 << 20)
def size():
    n = 0
    with open('/proc/self/smaps', 'rb', buffering=0) as f:
        while True:
            k = f.readinto(buf)
            if not k:
                return n
            n += k
long_fd, short_fd = page(16), page(0)
s0 = size(); add(long_fd, 1); s1 = size(); add(short_fd, 1); s = size()
long_entry, short_entry = s1 - s0, s - s1
add(long_fd, max(0, (at_most - within - s) // long_entry - 1))
s = size()
while s + long_entry <= at_most - within:
    add(long_fd, 1)
    s += long_entry
while s <= at_most - within:
    add(short_fd, 1)
    s += short_entry
print('ready', size(), flush=True)
sys.stdin.read()
)";
        const QList<QByteArray> said = m_child.start(script, {QString::number(atMost), QString::number(within)}, python).split(' ');
        m_path = m_child.procFile("smaps");
        m_size = said.size() == 2 && said[0] == "ready" ? said[1].toLongLong() : -1;
        // What this process reads of it is what the child saw.
        if (m_size <= atMost - within || m_size > atMost || measure() != m_size)
            m_path.clear();
    }

    // Empty when the child could not make its mappings or the file holds another length.
    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    // Its length now, read through without being kept.
    qint64 measure() const
    {
        QFile f(m_path);
        if (m_path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return -1;
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        qint64 n = 0;
        for (qint64 got; (got = f.read(buffer.data(), buffer.size())) > 0;)
            n += got;
        return n;
    }

private:
    MappingChild m_child;
    QString m_path;
    qint64 m_size = -1;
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
