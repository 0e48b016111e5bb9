#include "platform/NamedMutex.h"

#include "platform/PrefsFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString NamedMutex::runtimeFolder()
{
    // Whoever put a lock and a socket in a shared folder would be handed this user's documents.
    return privateRuntimeFolder();
}

NamedMutex::NamedMutex(const QString& name)
{
    const QString folder = runtimeFolder();
    if (!folder.isEmpty())
        m_path = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

NamedMutex::~NamedMutex()
{
    leave();
}

bool NamedMutex::tryEnter()
{
    if (m_held)
        return true;
    if (m_path.isEmpty()) {
        // No private folder to elect in: this copy runs on its own.
        m_held = true;
        return true;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // The lock is the kernel's flock on the file, which ends with its holder: a file left by
    // a killed copy, empty or unreadable, never keeps the next copy out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd < 0) {
            // Unreadable or not a plain file: in the user's private folder nothing else can
            // need it, so it is replaced.
            if (attempt == 0 && (errno == EACCES || errno == ELOOP || errno == EISDIR || errno == ENXIO)) {
                if (::unlink(path.constData()) != 0)
                    ::rmdir(path.constData());
                continue;
            }
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            if (attempt == 0 && ::unlink(path.constData()) == 0)
                continue;
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;  // held by a running copy
        }
        ::fchmod(fd, 0600);
        if (::ftruncate(fd, 0) == 0) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            [[maybe_unused]] const ssize_t n = ::write(fd, pid.constData(), size_t(pid.size()));
        }
        m_fd = fd;
        m_held = true;
        return true;
    }
    return false;
}

void NamedMutex::leave()
{
    if (!m_held)
        return;
    if (m_fd >= 0) {
        // The file stays: removing it could let two copies lock two different files.
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_held = false;
}
