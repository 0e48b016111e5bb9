#include "files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeSpecialFileInPlace(const QString& path, const QByteArray& bytes, QString* error, int* errorNumber)
{
    const auto fail = [&](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        if (errorNumber)
            *errorNumber = code;
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(code);
        }
        done += n;
    }
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool privateFile, QString* error,
                         int* errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return writeSpecialFileInPlace(path, bytes, error, errorNumber);

    QSaveFile file(path);
    const auto fail = [&](const QString& reason, int code) {
        if (error)
            *error = reason;
        if (errorNumber)
            *errorNumber = code;
        file.cancelWriting();
        return false;
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString(), errno);
    if (privateFile && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return fail(file.errorString(), errno);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString(), errno);
    // A short write is not reported as an error; the size on disk tells.
    if (file.size() != bytes.size())
        return fail(QStringLiteral("The file could not be written completely."), errno);
    errno = 0;
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        if (errorNumber)
            *errorNumber = errno;
        return false;
    }
    return true;
}
