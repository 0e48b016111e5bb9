/*
 * Looks for a list file in two folders and splits its text into lines. The empty path of a failed
 * find() may go straight to readListFileLines(), which then gives an empty list.
 */
#include "files/ListFile.h"

#include "files/BoundedFile.h"
#include "platform/PrefsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ListFileLocations ListFileLocations::standard()
{
    return {QCoreApplication::applicationDirPath(), prefsFolderPath()};
}

QString ListFileLocations::find(const QString& fileName) const
{
    for (const QString& folder : {programFolder, prefsFolder}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QStringList readListFileLines(const QString& path)
{
    if (path.isEmpty())
        return {};
    const BoundedRead read = readBoundedFile(path);
    if (!read.ok())
        return {};
    QString text = QString::fromLocal8Bit(read.bytes);
    // CR LF must go first: after the lone CR step it would count as two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Only one empty entry is dropped, so "a" followed by two line ends gives "a" and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
