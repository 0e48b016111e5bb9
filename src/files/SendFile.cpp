#include "files/SendFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads on from the descriptor's position until its end or until at least `atLeast` bytes
// were read, appending them to `keep` when given; the count read, or -1 when a read failed.
// Every read asks for 64 KB: some files under /proc take only whole records.
qint64 sendFileReadOn(int fd, qint64 atLeast, QByteArray* keep)
{
    QByteArray scratch(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (total < atLeast) {
        const ssize_t got = ::read(fd, scratch.data(), size_t(scratch.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
        if (keep)
            keep->append(scratch.constData(), got);
    }
    return total;
}

struct SendFileLength {
    SendFileRead result = SendFileRead::NotOpened;
    qint64 size = 0;
    bool held = false;  // read whole into `content`
};

// The length a file opened on `fd` is sent with: what it holds when it reports at most
// kWholeReadBytes or holds no more, its reported size otherwise. Its first bytes are read
// either way, so a file that cannot be read is refused before anything is sent.
SendFileLength sendFileMeasure(int fd, qint64 maxBytes, struct stat& st, QByteArray* content)
{
    SendFileLength length;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return length;
    const qint64 reported = qint64(st.st_size);
    if (reported > maxBytes) {
        length.result = SendFileRead::TooLarge;
        return length;
    }
    qint64 size = sendFileReadOn(fd, SendFile::kWholeReadBytes + 1, content);
    if (size > SendFile::kWholeReadBytes && reported <= SendFile::kWholeReadBytes) {
        // It reported a short length and holds more: it is read to its end, within the limit.
        const qint64 limit = std::min(maxBytes, kMaxSendFileBytes);
        const qint64 more = sendFileReadOn(fd, limit + 1 - size, content);
        if (more >= 0 && size + more > limit) {
            length.result = SendFileRead::TooLarge;
            return length;
        }
        size = more < 0 ? -1 : size + more;
        length.held = true;
    } else {
        length.held = size <= SendFile::kWholeReadBytes;
    }
    if (size < 0)
        return length;
    if (!length.held && content)
        content->clear();
    length.size = length.held ? size : reported;
    length.result = length.size > maxBytes ? SendFileRead::TooLarge : SendFileRead::Ok;
    return length;
}

} // namespace

SendFile::SendFile(int fd, const struct stat& opened, const QString& path, qint64 size, QByteArray content, bool held)
    : m_fd(fd), m_opened(opened), m_path(path), m_size(size), m_content(std::move(content)), m_held(held)
{
}

SendFile::~SendFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SendFile::unchanged() const
{
    struct stat now {};
    if (::fstat(m_fd, &now) != 0 || now.st_size != m_opened.st_size || now.st_mtim.tv_sec != m_opened.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != m_opened.st_mtim.tv_nsec)
        return false;
    struct stat named {};
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 && named.st_dev == m_opened.st_dev
           && named.st_ino == m_opened.st_ino;
}

bool SendFile::fail(const QString& why) const
{
    m_failure = why;
    return false;
}

bool SendFile::read(qint64 pos, qint64 n, QByteArray& out) const
{
    n = std::min(n, m_size - pos);
    if (pos < 0 || n <= 0)
        return n == 0 && pos >= 0 ? true : fail(QStringLiteral("a read past the file's end"));
    if (m_held) {
        out.append(m_content.constData() + pos, n);
        return true;
    }
    const qsizetype start = out.size();
    out.resize(start + n);
    qint64 done = 0;
    int error = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, out.data() + start + done, size_t(n - done), off_t(pos + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        done += got;
    }
    // Past the announced length nothing may follow: a file that holds more is not the one
    // that was announced.
    char beyond = 0;
    const bool more = done == n && pos + n == m_size && ::pread(m_fd, &beyond, 1, off_t(m_size)) > 0;
    if (done == n && !more && unchanged())
        return true;
    out.resize(start);
    if (!unchanged())
        return fail(QStringLiteral("the file changed or was moved while it was sent"));
    if (error)
        return fail(QStringLiteral("the file could not be read: ") + QString::fromLocal8Bit(std::strerror(error)));
    return fail(more ? QStringLiteral("the file holds more than its size") : QStringLiteral("the file ended before its size"));
}

SendFileRead openSendFile(const QString& path, qint64 maxBytes, std::shared_ptr<const SendFile>* file)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SendFileRead::NotOpened;
    struct stat st {};
    QByteArray content;
    const SendFileLength length = sendFileMeasure(fd, maxBytes, st, file ? &content : nullptr);
    if (length.result != SendFileRead::Ok || length.held || !file) {
        ::close(fd);  // a held file needs no descriptor
        fd = -1;
    }
    if (length.result == SendFileRead::Ok && file)
        file->reset(new SendFile(fd, st, path, length.size, std::move(content), length.held));
    return length.result;
}

QString sendFileRefusal(SendFileRead refusal, qint64 maxBytes)
{
    const qint64 mb = kMaxSendFileBytes / (1024 * 1024);
    if (refusal != SendFileRead::TooLarge)
        return QStringLiteral("The selected file could not be opened.");
    if (maxBytes <= kMaxSendFileBytes)
        return QStringLiteral("The selected file is larger than %1 MB and cannot be sent as text.").arg(mb);
    return QStringLiteral("The selected file does not report its true size and holds more than %1 MB: it cannot be sent.")
        .arg(mb);
}
