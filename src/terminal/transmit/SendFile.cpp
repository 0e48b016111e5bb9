#include "terminal/transmit/SendFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SendFileRead readSendFile(const QString& path, QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SendFileRead::NotOpened;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return SendFileRead::NotOpened;
    }
    if (st.st_size > kMaxSendFileBytes) {
        ::close(fd);
        return SendFileRead::TooLarge;
    }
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
