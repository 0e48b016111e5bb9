/*
 * Opens, checks and reads files through a descriptor that a SendFile owns and closes in its
 * destructor. openSendFile loads the bytes at once when the file reports size zero, and otherwise
 * leaves them on disk. SendFile::read then serves from memory, or checks that the file is
 * unchanged and uses pread, which takes its own offset and so does not depend on the descriptor's
 * position.
 */
#include "terminal/transmit/SendFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads a file that reports no size to its end, into `content` when given; its length, or
// -1 when a read failed. Past kMaxSendFileBytes it stops and gives one byte more.
qint64 sendFileReadWhole(int fd, QByteArray* content)
{
    QByteArray scratch(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    // Leaving the loop means the limit was passed; the total returned is then above it, which the
    // caller turns into TooLarge.
    while (total <= kMaxSendFileBytes) {
        const ssize_t got = ::read(fd, scratch.data(), size_t(scratch.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return total;
        total += got;
        if (content && total <= kMaxSendFileBytes)
            content->append(scratch.constData(), got);
    }
    return total;
}

} // namespace

// Takes over fd. A reported size of zero selects the in-memory mode, where the size must come from
// the bytes actually read.
SendFile::SendFile(int fd, const struct stat& opened, const QString& path, QByteArray content)
    : m_fd(fd), m_opened(opened), m_path(path), m_size(qint64(opened.st_size)), m_content(std::move(content)),
      m_read(opened.st_size == 0)
{
    if (m_read)
        m_size = m_content.size();
}

SendFile::~SendFile()
{
    ::close(m_fd);
}

// fstat on the descriptor notices edits to the opened file; stat on the path notices that another
// file, by device and inode, or none is there now.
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

bool SendFile::read(qint64 pos, qint64 n, QByteArray& out) const
{
    // With size 100, pos 90 and n 50 this leaves 10. At pos 100 it leaves 0, which succeeds; a pos
    // beyond that fails.
    n = std::min(n, m_size - pos);
    if (pos < 0 || n <= 0)
        return n == 0 && pos >= 0;
    if (m_read) {
        out.append(m_content.constData() + pos, n);
        return true;
    }
    if (!unchanged())
        return false;
    const qsizetype start = out.size();
    // Grown first so that pread writes straight into it; a failure cuts it back, leaving no
    // partial bytes of this read.
    out.resize(start + n);
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, out.data() + start + done, size_t(n - done), off_t(pos + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            out.resize(start);
            return false;  // an error, or the file ended before its size
        }
        done += got;
    }
    return true;
}

SendFileRead openSendFile(const QString& path, std::shared_ptr<const SendFile>* file)
{
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type is checked afterwards on the descriptor, so it
    // is that of the very file opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SendFileRead::NotOpened;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return SendFileRead::NotOpened;
    }
    // No size is no proof of no bytes: such a file is read whole now.
    QByteArray content;
    const qint64 size = st.st_size > 0 ? qint64(st.st_size) : sendFileReadWhole(fd, file ? &content : nullptr);
    if (size < 0 || size > kMaxSendFileBytes) {
        ::close(fd);
        return size < 0 ? SendFileRead::NotOpened : SendFileRead::TooLarge;
    }
    if (!file) {
        ::close(fd);
        return SendFileRead::Ok;
    }
    // The descriptor passes to the SendFile here; the earlier returns after the open close it
    // themselves.
    file->reset(new SendFile(fd, st, path, std::move(content)));
    return SendFileRead::Ok;
}
