#include "prefs/SettingsFileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

bool readSettingsFile(const QString& file, QString& text, SettingsReadError* error)
{
    QFile in(file);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = {QStringLiteral(" could not be opened."), errno};
        return false;
    }
    errno = 0;
    const QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = {QStringLiteral(" could not be read."), errno};
        return false;
    }
    in.close();
    text = (text + QLatin1Char('\n') + QString::fromUtf8(content)).trimmed();
    return true;
}

QString settingsReadExplanation(const QString& file, const SettingsReadError& error)
{
    QString explanation = QDir::toNativeSeparators(file) + error.phrase;
    if (error.number != 0)
        explanation += QStringLiteral("\nError: ") + QString::number(error.number);
    return explanation;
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
