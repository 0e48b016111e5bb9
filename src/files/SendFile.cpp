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

} // namespace

SendFile::SendFile(int fd, const struct stat& opened, const QString& path, qint64 size, QByteArray content, bool held)
    : m_fd(fd), m_opened(opened), m_path(path), m_size(size), m_content(std::move(content)), m_held(held)
{
}

SendFile::~SendFile()
{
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SendFileRead::NotOpened;
    struct stat st {};
    const auto closeWith = [fd](SendFileRead why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return closeWith(SendFileRead::NotOpened);
    if (qint64(st.st_size) > maxBytes)
        return closeWith(SendFileRead::TooLarge);
    // The head tells whether the file holds what it reports: a short file is kept whole, and
    // a file that cannot be read is refused before anything is sent.
    QByteArray content;
    qint64 size = sendFileReadOn(fd, SendFile::kWholeReadBytes + 1, &content);
    bool held = size <= SendFile::kWholeReadBytes;
    if (size >= 0 && !held && qint64(st.st_size) <= SendFile::kWholeReadBytes) {
        // It reported a short length and holds more: it is read to its end, within the limit.
        const qint64 limit = std::min(maxBytes, kMaxSendFileBytes);
        const qint64 more = sendFileReadOn(fd, limit + 1 - size, file ? &content : nullptr);
        size = more < 0 ? -1 : size + more;
        held = true;
        if (size > limit)
            return closeWith(SendFileRead::TooLarge);
    }
    if (size < 0)
        return closeWith(SendFileRead::NotOpened);
    if (!held) {
        size = qint64(st.st_size);
        content.clear();
    }
    if (size > maxBytes)
        return closeWith(SendFileRead::TooLarge);
    if (!file)
        return closeWith(SendFileRead::Ok);
    file->reset(new SendFile(fd, st, path, size, held ? std::move(content) : QByteArray(), held));
    return SendFileRead::Ok;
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
