// CrashReport: the text of a crash report. The information lines (date, exception type,
// system, version, build date, system ID, then each open terminal with its connection state
// and settings), the call-stack lines, and the file text: both lists, one line each,
// and two empty lines after the report, appended to "crash_report.txt".
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class CrashReport {
public:
    struct Terminal {
        QString title;
        bool portOpen = false;
        bool hasConnection = true;
        QString settings;  // the full settings text; may span several lines
    };

    QDateTime date;
    QString exceptionType;
    QString os;
    QString version;
    QDateTime buildDate;
    QString systemId;  // empty: the system has no network interface
    QList<Terminal> terminals;
    QStringList callStack;

    QStringList informationLines() const;
    QStringList callStackLines() const;
    QByteArray fileText() const;
    // Appends the file text in one write; false when the file cannot be opened or written.
    bool appendTo(const QString& file) const;

    static QString fileName() { return QStringLiteral("crash_report.txt"); }
};
