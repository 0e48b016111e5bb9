/*
 * Looks at a path, opens it and looks again, keeping the descriptor together with the status,
 * error and file information. The object owns the descriptor: a move leaves -1 behind, the
 * destructor closes what is left, and release() passes that duty to the caller.
 */
#include "files/NamedFile.h"

#include "files/FileError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

bool kindTaken(mode_t mode, int kinds)
{
    return (S_ISREG(mode) && (kinds & NamedFile::Regular)) || (S_ISCHR(mode) && (kinds & NamedFile::CharDevice));
}

}  // namespace

NamedFile NamedFile::open(const QString& path, int flags, int kinds, mode_t mode, Links links)
{
    NamedFile f;
    const QByteArray name = QFile::encodeName(path);
    // The C calls stop at a NUL byte, so a name holding one would open a different, shorter path.
    if (name.isEmpty() || name.contains('\0')) {
        f.m_status = OpenFailed;
        f.m_error = ENOENT;
        return f;
    }
    const auto failed = [&f](int error) {
        f.m_error = error;
        f.m_status = error == ENOENT ? Missing : OpenFailed;
        // f is captured by reference and cannot be copied, so it has to be moved out explicitly.
        return std::move(f);
    };
    struct stat named {};
    const int looked = links == FollowLinks ? ::stat(name.constData(), &named) : ::lstat(name.constData(), &named);
    if (looked != 0 && (errno != ENOENT || !(flags & O_CREAT)))
        return failed(errno);
    if (looked == 0 && !kindTaken(named.st_mode, kinds)) {
        f.m_status = Refused;
        f.m_info = named;
        return f;
    }
    // O_NOFOLLOW covers the time since lstat(): a link put at the path in between makes the open
    // fail.
    const int extra = O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (links == RefuseLinks ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags | extra, mode);
    if (fd < 0)
        return failed(errno);
    // What was opened may not be what the path named a moment before; a new file is regular.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        // Saved first, as close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    if (!kindTaken(opened.st_mode, looked == 0 ? kinds : Regular)) {
        ::close(fd);
        f.m_status = Refused;
        f.m_info = opened;
        return f;
    }
    f.m_fd = fd;
    f.m_info = opened;
    f.m_status = Opened;
    return f;
}

QString NamedFile::reason() const
{
    if (isOpen())
        return {};
    return fileErrorReason(m_error, m_status == Refused ? notRegularReason(m_info.st_mode) : QString());
}

NamedFile::NamedFile(NamedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status), m_error(other.m_error), m_info(other.m_info)
{
}

NamedFile& NamedFile::operator=(NamedFile&& other) noexcept
{
    // Without this test a move onto itself would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_error = other.m_error;
        m_info = other.m_info;
    }
    return *this;
}

NamedFile::~NamedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int NamedFile::release()
{
    return std::exchange(m_fd, -1);
}
