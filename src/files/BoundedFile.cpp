#include "files/BoundedFile.h"

#include "files/FileError.h"
#include "files/NamedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString BoundedRead::reason() const
{
    return fileErrorReason(error, ownReason());
}

QString BoundedRead::ownReason() const
{
    return status == NotRegular ? notRegularReason(type) : QString();
}

BoundedRead readBoundedFile(const QString& path, qint64 maxBytes)
{
    BoundedRead r;
    if (path.isEmpty())
        return r;
    // What is no regular file by its path is refused without being opened: opening a tty
    // raises and drops its DTR. The open never waits: a FIFO put at the path since fails.
    const NamedFile f = NamedFile::open(path, O_RDONLY);
    switch (f.status()) {
    case NamedFile::Opened: break;
    case NamedFile::Missing: r.status = BoundedRead::Missing; r.error = f.error(); return r;
    case NamedFile::OpenFailed: r.status = BoundedRead::OpenFailed; r.error = f.error(); return r;
    case NamedFile::Refused: r.status = BoundedRead::NotRegular; r.type = f.info().st_mode; return r;
    }
    const struct stat& st = f.info();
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
        const ssize_t n = ::read(f.fd(), bytes.data() + total, size_t(bytes.size() - total));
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

bool appendToFile(const QString& path, const QByteArray& bytes, bool privateFile, bool followLinks, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (path.isEmpty())
        return fail(fileErrorReason(ENOENT));
    // Something there that is no regular file (a device, a FIFO, a link unless followed) is
    // never opened.
    NamedFile f = NamedFile::open(path, O_WRONLY | O_APPEND | O_CREAT, NamedFile::Regular,
                                        privateFile ? 0600 : 0666,
                                        followLinks ? NamedFile::FollowLinks : NamedFile::RefuseLinks);
    if (!f.isOpen())
        return fail(f.reason());
    if (privateFile && (f.info().st_mode & 077) != 0 && ::fchmod(f.fd(), 0600) != 0)
        return fail(fileErrorReason(errno));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(f.fd(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return fail(fileErrorReason(n < 0 ? errno : ENOSPC));
        }
        done += n;
    }
    // Some file systems tell a failed write only at the close.
    if (::close(f.release()) != 0)
        return fail(fileErrorReason(errno));
    return true;
}
