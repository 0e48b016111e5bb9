#include "terminal/transmit/SendFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a file to send without blocking: a regular file within the size limit. fd is open
// only when the result is Ok.
SendFileRead openChecked(const QString& path, int& fd)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SendFileRead::NotOpened;
    struct stat st {};
    const SendFileRead result = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? SendFileRead::NotOpened
                                : st.st_size > kMaxSendFileBytes          ? SendFileRead::TooLarge
                                                                          : SendFileRead::Ok;
    if (result != SendFileRead::Ok)
        ::close(fd);
    return result;
}

}  // namespace

SendFileRead checkSendFile(const QString& path)
{
    int fd = -1;
    const SendFileRead result = openChecked(path, fd);
    if (result == SendFileRead::Ok)
        ::close(fd);
    return result;
}

SendFileRead readSendFile(const QString& path, QByteArray& content)
{
    int fd = -1;
    if (const SendFileRead opened = openChecked(path, fd); opened != SendFileRead::Ok)
        return opened;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SendFileRead::NotOpened;
    }
    content = file.read(kMaxSendFileBytes + 1);
    if (content.size() > kMaxSendFileBytes)
        return SendFileRead::TooLarge;
    return file.error() == QFileDevice::NoError ? SendFileRead::Ok : SendFileRead::NotOpened;
}
