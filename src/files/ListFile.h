// List files: the user's own additions to the program's lists ("ports.ini", "baudrates.ini"),
// one entry a line. A list file is looked for next to the program first, then in the
// preferences folder; only the first one found is used. Lines are split at CR, LF or CR LF.
//
//   const QString path = ListFileLocations::standard().find(u"ports.ini"_s);
//   const QStringList lines = readListFileLines(path);
#pragma once

#include <QString>
#include <QStringList>

struct ListFileLocations {
    QString programFolder;  // the executable's folder; only read
    QString prefsFolder;    // may be empty when there is none

    // The executable's folder and prefsFolderPath().
    static ListFileLocations standard();
    // The first existing file of that name, or "" when neither folder has one.
    QString find(const QString& fileName) const;
};

// The file's lines; a missing or unreadable file gives none. The line after a final line
// end is not a line.
QStringList readListFileLines(const QString& path);
