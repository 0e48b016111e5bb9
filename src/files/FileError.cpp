/*
 * Turns an errno value or a file mode into the words of a message. The longer error forms are
 * built on fileErrorReason(), and in each of them a number other than 0 wins over the caller's own
 * reason.
 */
#include "files/FileError.h"

#include <cstring>
#include <sys/stat.h>

QString fileKindName(mode_t type)
{
    if (S_ISDIR(type))
        return QStringLiteral("a folder");
    if (S_ISCHR(type))
        return QStringLiteral("a character device (such as a terminal)");
    if (S_ISBLK(type))
        return QStringLiteral("a block device");
    if (S_ISFIFO(type))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISSOCK(type))
        return QStringLiteral("a socket");
    if (S_ISLNK(type))
        return QStringLiteral("a symbolic link");
    // A regular file ends up here too, as no test above matches one.
    return QStringLiteral("something else");
}

QString notRegularReason(mode_t type)
{
    return QStringLiteral("It is %1, not a regular file.").arg(fileKindName(type));
}

QString fileErrorReason(int number, const QString& ownReason)
{
    // strerror() gives bytes in the locale's encoding, not always UTF-8.
    return number != 0 ? QString::fromLocal8Bit(std::strerror(number)) : ownReason;
}

QString fileErrorLine(int number, const QString& ownReason)
{
    if (number != 0)
        return QStringLiteral("Error: %1 (%2)").arg(number).arg(fileErrorReason(number));
    return ownReason;
}

QString fileErrorTextLine(int number, const QString& ownReason)
{
    if (number != 0)
        return QStringLiteral("Error: ") + fileErrorReason(number);
    return ownReason;
}

QString fileErrorSuffix(int number, const QString& ownReason)
{
    const QString line = fileErrorLine(number, ownReason);
    // Without a line there is no line break either, so the message does not end in an empty line.
    return line.isEmpty() ? QString() : u'\n' + line;
}

QString withReasonLine(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + u'\n' + reason;
}
