#include "prefs/SettingsFileReader.h"

#include "files/BoundedFile.h"
#include "files/FileError.h"

#include <QDir>
#include <QFileInfo>

bool readSettingsFile(const QString& file, QString& text, SettingsReadError* error)
{
    // Only a regular file of a sensible size is read: a FIFO or a device at the path would
    // otherwise stop the program in open() or fill its memory.
    const BoundedRead r = readBoundedFile(file);
    if (!r.ok()) {
        const bool opened = r.status == BoundedRead::NotRegular || r.status == BoundedRead::TooLarge
                            || r.status == BoundedRead::ReadFailed;
        if (error)
            *error = {opened ? QStringLiteral(" could not be read.") : QStringLiteral(" could not be opened."), r.error, r.ownReason()};
        return false;
    }
    text = (text + QLatin1Char('\n') + QString::fromUtf8(r.bytes)).trimmed();
    return true;
}

QString settingsReadExplanation(const QString& file, const SettingsReadError& error)
{
    return QDir::toNativeSeparators(file) + error.phrase + fileErrorSuffix(error.number, error.reason);
}

QString defaultSettingsFile(const QString& programDir, const QString& prefsDir)
{
    static const char* const names[] = {"default.QuillmarSettings", "default.stc"};
    for (const QString& dir : {programDir, prefsDir}) {
        if (dir.isEmpty())
            continue;
        for (const char* name : names) {
            const QString candidate = QDir(dir).filePath(QString::fromLatin1(name));
            if (QFileInfo::exists(candidate))
                return candidate;
        }
    }
    return {};
}
