#include "platform/PrefsFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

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
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool makeFilePrivate(const QString& path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
