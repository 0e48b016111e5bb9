#include "files/AtomicFile.h"

#include "files/FileError.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>

bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool privateFile, QString* error,
                         int* errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    // Only a regular file is replaced: a device, FIFO or socket at the path is never opened
    // (a tty's open changes its lines) nor replaced by a file.
    struct stat named {};
    if (::stat(QFile::encodeName(path).constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
        if (error)
            *error = notRegularReason(named.st_mode);
        return false;
    }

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
