// Small file helpers shared by the tests: whole-file reads and writes, the permission bits,
// this process's own counts under /proc, a watch that counts the opens of a file (a device
// node or FIFO too) and how far this process has read one.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>
#include <algorithm>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestFiles {

// The file's bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes, making the folder first; fails the test when it cannot.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A count of this process's file under /proc/self: the number after `name` ("VmRSS:" in
// "status", in KiB; "rchar:" or "syscr:" in "io"); -1 when there is none.
inline qint64 selfCount(const char* file, const QByteArray& name)
{
    for (const QByteArray& line : readBytes(QStringLiteral("/proc/self/") + QLatin1String(file)).split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// This process's resident memory, in bytes.
inline qint64 residentBytes()
{
    return selfCount("status", "VmRSS:") * 1024;
}

// The permission bits as the system has them (Qt's "user" bits depend on who asks); -1 when
// the file is missing.
inline int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Counts the opens of the file a path names (links followed) from its making on, by anyone:
// a test proves that the program never opened a path, which for a tty would change its lines.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The opens so far; -1 without a watch.
    int opens()
    {
        if (m_fd < 0)
            return -1;
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
        return m_opens;
    }

private:
    int m_fd = -1;
    int m_opens = 0;
};

// How far this process has read the file at path: the largest offset of its descriptors
// open on it (/proc/self/fdinfo), -1 while none is. How a read of a file whose size says
// nothing (PseudoFiles) moves.
inline qint64 readOffset(const QString& path)
{
    qint64 offset = -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) != path)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = info.read(4096);
        if (text.startsWith("pos:"))
            offset = std::max(offset, text.mid(4, text.indexOf('\n') - 4).trimmed().toLongLong());
    }
    return offset;
}

} // namespace TestFiles
