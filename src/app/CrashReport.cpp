/*
 * Builds the report as plain lists of lines from the object's fields and turns them into bytes
 * only at the end: the file text joins both lists, and the append step hands those bytes to the
 * file helper. The line builders read the fields afresh on each call, so the fields must be filled
 * in first.
 */
#include "app/CrashReport.h"

#include "files/BoundedFile.h"

namespace {

QString stamp(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QStringList CrashReport::informationLines() const
{
    QStringList lines{QStringLiteral("Date: ") + stamp(date), QStringLiteral("Exception Type: ") + exceptionType,
                      QStringLiteral("OS: ") + os, QStringLiteral("App Name: Quillmar"),
                      QStringLiteral("App Version: ") + version, QStringLiteral("App Build Date: ") + stamp(buildDate)};
    if (!systemId.isEmpty())
        lines << QStringLiteral("System ID: ") + systemId;
    lines << QString() << QStringLiteral("Open Terminals:");
    for (const Terminal& t : terminals) {
        lines << t.title;
        // The mark follows the port state, so a window without a connection and with its port
        // closed reads "PortOpen = False (NIL)".
        lines << QStringLiteral("PortOpen = ") + (t.portOpen ? QStringLiteral("True") : QStringLiteral("False"))
                     + (t.hasConnection ? QString() : QStringLiteral(" (NIL)"));
        // Settings that span several lines stay one list entry, so the list's size is not the
        // number of printed lines.
        lines << t.settings << QString();
    }
    return lines;
}

QStringList CrashReport::callStackLines() const
{
    return QStringList{QStringLiteral("Call Stack:")} + callStack;
}

QByteArray CrashReport::fileText() const
{
    const QString eol = QStringLiteral("\n");
    // Joining puts no newline after a list's last entry, so the first one added here ends that
    // line; the two more at the end make the empty lines.
    return (informationLines().join(eol) + eol + callStackLines().join(eol) + eol + eol + eol).toUtf8();
}

bool CrashReport::appendTo(const QString& file) const
{
    // It holds every window's settings: the user's alone, like the rest of the folder.
    return appendToFile(file, fileText(), true);
}
