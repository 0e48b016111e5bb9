#include "files/SendFile.h"

#include "files/FileError.h"
#include "files/SendFileOpening.h"
#include "files/SendFileReads.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<qint64> g_sendFileBytesHeld{0};

qint64 sendFilePages(qint64 bytes)
{
    return (bytes + SendFileBytes::kPage - 1) / SendFileBytes::kPage * SendFileBytes::kPage;
}

} // namespace

qint64 sendFileBytesHeld()
{
    return g_sendFileBytesHeld.load(std::memory_order_relaxed);
}

SendFileBytes::SendFileBytes(SendFileBytes&& other) noexcept
    : m_pieces(std::move(other.m_pieces)), m_size(other.m_size), m_counted(other.m_counted), m_counting(other.m_counting)
{
    other.m_pieces.clear();
    other.m_size = 0;
    other.m_counted = 0;
    other.m_counting = false;
}

SendFileBytes& SendFileBytes::operator=(SendFileBytes&& other) noexcept
{
    if (this != &other) {
        clear();
        m_pieces = std::move(other.m_pieces);
        m_size = other.m_size;
        m_counted = other.m_counted;
        m_counting = other.m_counting;
        other.m_pieces.clear();
        other.m_size = 0;
        other.m_counted = 0;
        other.m_counting = false;
    }
    return *this;
}

void SendFileBytes::account(qint64 size)
{
    m_size = size;
    const qint64 counted = m_counting ? sendFilePages(size) : 0;
    g_sendFileBytesHeld.fetch_add(counted - m_counted, std::memory_order_relaxed);
    m_counted = counted;
}

void SendFileBytes::countHeld()
{
    m_counting = true;
    account(m_size);
}

bool SendFileBytes::append(const char* data, qsizetype n)
{
    qint64 size = m_size;
    while (n > 0) {
        if (size == qint64(m_pieces.size()) * kPiece) {
            // A mapping of its own: what is freed goes back to the system at once, where
            // the allocator would keep it.
            void* piece = ::mmap(nullptr, size_t(kPiece), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (piece == MAP_FAILED) {
                account(size);
                return false;
            }
            m_pieces.push_back(static_cast<char*>(piece));
        }
        const qsizetype at = qsizetype(size % kPiece);
        const qsizetype take = std::min(n, kPiece - at);
        std::memcpy(m_pieces.back() + at, data, size_t(take));
        data += take;
        n -= take;
        size += take;
    }
    account(size);
    return true;
}

void SendFileBytes::copy(qint64 pos, qint64 n, QByteArray& out) const
{
    // No exact reserve: a caller that appends many small reads would copy all it has each time.
    while (n > 0) {
        const char* piece = m_pieces[size_t(pos / kPiece)];
        const qsizetype at = qsizetype(pos % kPiece);
        const qsizetype take = qsizetype(std::min<qint64>(n, kPiece - at));
        out.append(piece + at, take);
        pos += take;
        n -= take;
    }
}

void SendFileBytes::clear()
{
    std::vector<char*> pieces = std::exchange(m_pieces, {});
    account(0);
    // Giving back hundreds of megabytes takes the system a tenth of a second and more: a
    // thread of its own does it, so the event loop does not wait (the memory goes all the
    // same, at once).
    if (pieces.size() > kReleasedInPlace) {
        try {
            std::thread([pieces = std::move(pieces)] {
                for (char* piece : pieces)
                    ::munmap(piece, size_t(kPiece));
            }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread: given back here.
        }
    }
    for (char* piece : pieces)
        ::munmap(piece, size_t(kPiece));
}

SendFile::SendFile(int fd, const struct stat& opened, const QString& path, qint64 size, SendFileBytes content, bool held)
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
    // The status change time moves on every write and every change of the other times, so a
    // file rewritten in place with its old modification time put back is told too.
    struct stat now {};
    if (::fstat(m_fd, &now) != 0 || now.st_size != m_opened.st_size || now.st_mtim.tv_sec != m_opened.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != m_opened.st_mtim.tv_nsec || now.st_ctim.tv_sec != m_opened.st_ctim.tv_sec
        || now.st_ctim.tv_nsec != m_opened.st_ctim.tv_nsec)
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
        m_content.copy(pos, n, out);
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

namespace {

// Whether a read must end: its task must stop, or the caller says so.
std::function<bool()> sendFileStopped(std::optional<CoopToken> task, std::function<bool()> stop)
{
    return [task = std::move(task), stop = std::move(stop)] { return (task && !task->alive()) || (stop && stop()); };
}

} // namespace

QCoro::Task<SendFileOpened> openSendFile(QString path, qint64 maxBytes, std::optional<CoopToken> task,
                                         std::function<bool()> stop)
{
    SendFileOpening opening(path, maxBytes, true);
    if (opening.reading()) {
        SendFileReadTurn turn(opening, sendFileStopped(std::move(task), std::move(stop)));
        if (!co_await turn)
            co_return SendFileOpened{};
    }
    co_return opening.finish();
}

SendFileOpened checkSendFile(const QString& path, qint64 maxBytes)
{
    return SendFileOpening(path, maxBytes, false).finish();
}

QString sendFileRefusalReason(const SendFileOpened& refused)
{
    const qint64 mb = kMaxSendFileBytes / (1024 * 1024);
    switch (refused.result) {
    case SendFileRead::Ok:
        return {};
    case SendFileRead::NotRegular:
        return QStringLiteral("it is %1, not a regular file").arg(fileKindName(refused.type));
    case SendFileRead::TooLarge:
        if (!refused.noTrueSize)
            return QStringLiteral("it is larger than %1 MB").arg(mb);
        return QStringLiteral("it does not report its true size and holds more than %1 MB").arg(mb);
    case SendFileRead::NoRoom:
        return QStringLiteral("the files read into memory to be sent already hold close to %1 MB, the most they may "
                              "hold together")
            .arg(kMaxHeldSendFileBytes / (1024 * 1024));
    case SendFileRead::NotOpened:
        break;
    }
    return QStringLiteral("it is gone or cannot be read");
}

QString sendFileRefusal(const SendFileOpened& refused)
{
    const qint64 mb = kMaxSendFileBytes / (1024 * 1024);
    switch (refused.result) {
    case SendFileRead::NotRegular:
        return QStringLiteral("The selected file was not opened: %1.").arg(sendFileRefusalReason(refused));
    case SendFileRead::TooLarge:
        if (!refused.noTrueSize)
            return QStringLiteral("The selected file is larger than %1 MB and cannot be sent as text.").arg(mb);
        return QStringLiteral("The selected file does not report its true size and holds more than %1 MB: it cannot be "
                              "sent.")
            .arg(mb);
    case SendFileRead::NoRoom:
        return QStringLiteral("The selected file cannot be sent now: %1. Send it again once they have been sent.")
            .arg(sendFileRefusalReason(refused));
    case SendFileRead::Ok:
    case SendFileRead::NotOpened:
        break;
    }
    return QStringLiteral("The selected file could not be opened.");
}
