/*
 * Names the "Quillmar" folder under the user's configuration folder and creates it when missing;
 * only a newly made folder is limited to its owner.
 */
#include "prefs/PrefsFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString prefsFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quillmar");
}

bool ensurePrefsFolder()
{
    const QString path = prefsFolderPath();
    if (QDir(path).exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
