#include "files/BoundedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FdCloser {
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

BoundedRead readBoundedFile(const QString& path, qint64 maxBytes)
{
    BoundedRead r;
    if (path.isEmpty())
        return r;
    const QByteArray name = QFile::encodeName(path);
    // What is no regular file by its path is refused without being opened: opening a tty
    // raises and drops its DTR.
    struct stat named {};
    if (::stat(name.constData(), &named) != 0) {
        r.error = errno;
        r.status = r.error == ENOENT ? BoundedRead::Missing : BoundedRead::OpenFailed;
        return r;
    }
    if (!S_ISREG(named.st_mode)) {
        r.status = BoundedRead::NotRegular;
        return r;
    }
    // O_NONBLOCK: a FIFO put at the path since returns at once instead of waiting.
    FdCloser f{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        r.error = errno;
        r.status = r.error == ENOENT ? BoundedRead::Missing : BoundedRead::OpenFailed;
        return r;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        r.error = errno;
        r.status = BoundedRead::ReadFailed;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = BoundedRead::NotRegular;
        return r;
    }
    if (st.st_size > maxBytes) {
        r.status = BoundedRead::TooLarge;
        r.error = EFBIG;
        return r;
    }
    // The file may grow while it is read: one byte past the limit tells.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (true) {
        if (total == bytes.size()) {
            if (total > maxBytes) {
                r.status = BoundedRead::TooLarge;
                r.error = EFBIG;
                return r;
            }
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, std::max<qint64>(total * 2, 4096))));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.error = errno;
            r.status = BoundedRead::ReadFailed;
            return r;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes) {
        r.status = BoundedRead::TooLarge;
        r.error = EFBIG;
        return r;
    }
    bytes.truncate(qsizetype(total));
    r.bytes = std::move(bytes);
    r.status = BoundedRead::Ok;
    return r;
}

bool appendToFile(const QString& path, const QByteArray& bytes, bool privateFile)
{
    if (path.isEmpty())
        return false;
    const mode_t mode = privateFile ? 0600 : 0666;
    const QByteArray name = QFile::encodeName(path);
    // Something there that is no regular file (a device, a FIFO, a link) is never opened.
    struct stat named {};
    if (::lstat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode))
        return false;
    FdCloser f{::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode)};
    if (f.fd < 0)
        return false;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (privateFile && (st.st_mode & 077) != 0 && ::fchmod(f.fd, 0600) != 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(f.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}
