#include "platform/PrefsFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString prefsFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quillmar");
}

bool ensurePrefsFolder()
{
    return ensurePrivateFolder(prefsFolderPath());
}

bool ensurePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir()) {
        // A folder left readable by others (an older copy, a backup restore) is closed
        // again, as long as it is this user's own.
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
            ::chmod(native.constData(), 0700);
        return true;
    }
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool makeFilePrivate(const QString& path)
{
    // Only a regular file: a link would hand the mode to whatever it points at.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::chmod(name.constData(), 0600) == 0;
}

namespace {

// A folder only this user can enter: the user's own, not a link, no rights for others.
bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString privateRuntimeFolder()
{
    // Qt gives XDG_RUNTIME_DIR, or makes a "runtime-<user>" folder in the temporary folder;
    // either is used only when it is private to this user. Someone else may have made the
    // latter first, and the shared temporary folder itself is never used.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isPrivateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString own = cache + QStringLiteral("/Quillmar/runtime");
    if (!ensurePrivateFolder(own) || !isPrivateFolder(own))
        return {};
    return own;
}
