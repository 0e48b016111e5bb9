/*
 * Runs a python3 script on one end of a pty and turns what it prints into two parallel lists: the
 * received bytes, and a microsecond time for each of them. The child stamps a read as it happens
 * and the parent parses the stamp later, when its event loop runs, so a late parent does not
 * change the times. Both constructors end in start(); bytes to send go the other way, as hex lines
 * on the child's stdin. Call waitReady() first, since the pty is in raw mode only once the script
 * has said "ready".
 */
#include "PtyStampPeer.h"

#include "TestProgress.h"
#include "TestPython.h"

#include <QTest>
#include <fcntl.h>
#include <time.h>

namespace {
// Opens the pty at argv[1] (or takes the inherited descriptor "fd:<n>") and reads it raw;
// prints "<ns> <hex>" per read (and echoes it in echo mode); lines from stdin ("<hex>") are
// written to the pty.
const char kStampPeerScript[] = R"PY(
import os, sys, time, tty, select
fd = int(sys.argv[1][3:]) if sys.argv[1].startswith("fd:") else os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
echo = sys.argv[2] == "echo"
print("ready", flush=True)
time.sleep(int(sys.argv[3]) / 1000.0)
pending = b""
while True:
    r, _, _ = select.select([fd, 0], [], [])
    if fd in r:
        data = os.read(fd, 4096)
        t = time.monotonic_ns()
        if echo:
            os.write(fd, data)
        print(t, data.hex(), flush=True)
    if 0 in r:
        chunk = os.read(0, 65536)
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            os.write(fd, bytes.fromhex(line.decode().strip()))
)PY";
}  // namespace

PtyStampPeer::PtyStampPeer(const QString& path, Mode mode, int readDelayMs) : m_proc(std::make_unique<QProcess>())
{
    start(path, mode, readDelayMs);
}

PtyStampPeer::PtyStampPeer(int masterFd, Mode mode, int readDelayMs) : m_proc(std::make_unique<QProcess>())
{
    // The descriptor is kept from other children; this one inherits it across exec.
    m_proc->setChildProcessModifier([masterFd] { ::fcntl(masterFd, F_SETFD, 0); });
    // The "fd:" prefix makes the script take the number as an open descriptor instead of a path.
    // The modifier above has to be set before this call, because it runs in the child between fork
    // and exec.
    start(QStringLiteral("fd:%1").arg(masterFd), mode, readDelayMs);
}

void PtyStampPeer::start(const QString& end, Mode mode, int readDelayMs)
{
    // Python's error text stays out of the stamp lines that readLines() parses, and waitReady()
    // can still print it.
    m_proc->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(m_proc.get(), &QProcess::readyReadStandardOutput, m_proc.get(), [this] { readLines(); });
    m_proc->start(testPython(), {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromLatin1(kStampPeerScript),
                                      end, mode == Echo ? QStringLiteral("echo") : QStringLiteral("silent"),
                                      QString::number(readDelayMs)});
}

PtyStampPeer::~PtyStampPeer()
{
    if (m_proc->state() != QProcess::NotRunning) {
        m_proc->kill();
        m_proc->waitForFinished(2000);
    }
}

void PtyStampPeer::readLines()
{
    m_pending += m_proc->readAllStandardOutput();
    // A chunk from the pipe may end inside a line. Complete lines are taken here, and the rest
    // stays in m_pending until the next call.
    for (qsizetype nl; (nl = m_pending.indexOf('\n')) >= 0;) {
        const QByteArray line = m_pending.left(nl).trimmed();
        m_pending.remove(0, nl + 1);
        if (line == "ready") {
            m_ready = true;
            continue;
        }
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        // Nanoseconds become microseconds: "5000000 41420d" adds three bytes to m_bytes and 5000
        // three times to m_times, so one index fits both lists.
        const qint64 us = line.left(blank).toLongLong() / 1000;
        const QByteArray data = QByteArray::fromHex(line.mid(blank + 1));
        m_bytes += data;
        for (qsizetype i = 0; i < data.size(); ++i)
            m_times << us;
    }
}

bool PtyStampPeer::waitReady(int timeoutMs)
{
    if (QTest::qWaitFor([this] { return m_ready; }, timeoutMs))
        return true;
    qWarning() << "pty peer did not start:" << m_proc->state() << m_proc->readAllStandardError();
    return false;
}

bool PtyStampPeer::waitForBytes(qsizetype count, int stallMs)
{
    return waitOnProgress([this, count] { return m_bytes.size() >= count; }, [this] { return m_bytes.size(); }, stallMs);
}

void PtyStampPeer::send(const QByteArray& bytes)
{
    // Hex keeps a newline in the data from ending the script's input line: "\r\n" travels as
    // "0d0a".
    m_proc->write(bytes.toHex() + '\n');
}

qint64 PtyStampPeer::nowUs()
{
    // The peer stamps with time.monotonic_ns(), which reads CLOCK_MONOTONIC.
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Rounded down to whole microseconds, as readLines() does with the peer's stamps, so the two
    // can be subtracted.
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
