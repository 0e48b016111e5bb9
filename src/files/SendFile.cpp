#include "files/SendFile.h"

#include "files/NamedFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <qcoro/qcorotimer.h>
#include <unistd.h>

namespace {

// Reads on from the descriptor's position until its end, until at least `atLeast` bytes were
// read or, with a time limit, until `limitMs` passed; appends them to `keep` when given.
// The count read, or -1 when a read failed. Every read asks for 64 KB: some files under /proc
// take only whole records.
qint64 sendFileReadOn(int fd, qint64 atLeast, SendFileBytes* keep, qint64 limitMs = -1)
{
    QByteArray scratch(64 * 1024, Qt::Uninitialized);
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 total = 0;
    while (total < atLeast && (limitMs < 0 || total == 0 || elapsed.elapsed() < limitMs)) {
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

void SendFileBytes::append(const char* data, qsizetype n)
{
    m_size += n;
    while (n > 0) {
        if (m_pieces.empty() || m_pieces.back().size() == kPiece) {
            // The first piece grows as a small file needs; a later one is whole at once.
            m_pieces.emplace_back();
            if (m_pieces.size() > 1)
                m_pieces.back().reserve(kPiece);
        }
        QByteArray& last = m_pieces.back();
        const qsizetype take = std::min(n, kPiece - last.size());
        last.append(data, take);
        data += take;
        n -= take;
    }
}

void SendFileBytes::copy(qint64 pos, qint64 n, QByteArray& out) const
{
    out.reserve(out.size() + n);
    while (n > 0) {
        const QByteArray& piece = m_pieces[size_t(pos / kPiece)];
        const qsizetype at = qsizetype(pos % kPiece);
        const qsizetype take = qsizetype(std::min<qint64>(n, piece.size() - at));
        out.append(piece.constData() + at, take);
        pos += take;
        n -= take;
    }
}

void SendFileBytes::clear()
{
    m_pieces = {};
    m_size = 0;
}

SendFileOpening::SendFileOpening(const QString& path, qint64 maxBytes, bool keep)
    : m_path(path), m_maxBytes(maxBytes), m_keep(keep)
{
    // Only a regular file is opened: a device or FIFO is refused by its path alone.
    NamedFile named = NamedFile::open(path, O_RDONLY);
    if (!named.isOpen())
        return;
    m_st = named.info();
    m_fd = named.release();
    const qint64 reported = qint64(m_st.st_size);
    if (reported > maxBytes) {
        m_result = SendFileRead::TooLarge;
        closeFd();
        return;
    }
    const qint64 size = sendFileReadOn(m_fd, SendFile::kWholeReadBytes + 1, keep ? &m_content : nullptr);
    if (size > SendFile::kWholeReadBytes && reported <= SendFile::kWholeReadBytes) {
        // It reported a short length and holds more: it is read to its end, within the limit.
        m_size = size;
        m_reading = true;
        m_held = true;
        return;
    }
    m_held = size >= 0 && size <= SendFile::kWholeReadBytes;
    measured(size < 0 ? -1 : m_held ? size : reported);
}

SendFileOpening::~SendFileOpening()
{
    closeFd();
}

void SendFileOpening::closeFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void SendFileOpening::measured(qint64 size)
{
    m_reading = false;
    if (size < 0) {
        m_result = SendFileRead::NotOpened;
    } else {
        m_size = size;
        m_result = size > m_maxBytes ? SendFileRead::TooLarge : SendFileRead::Ok;
    }
    if (!m_held)
        m_content.clear();
    if (m_result != SendFileRead::Ok || m_held || !m_keep)
        closeFd();  // a held file needs no descriptor
}

void SendFileOpening::readPiece(qint64 bytes)
{
    if (!m_reading)
        return;
    const qint64 limit = std::min(m_maxBytes, kMaxSendFileBytes);
    const bool bounded = bytes < limit + 1 - m_size;
    const qint64 more = sendFileReadOn(m_fd, std::min(bytes, limit + 1 - m_size), m_keep ? &m_content : nullptr,
                                       bounded ? kPieceMs : -1);
    if (more < 0 || m_size + more > limit) {
        // A read failed, or it holds more than a file without a true size may.
        m_reading = false;
        m_held = false;
        m_content.clear();
        m_result = more < 0 ? SendFileRead::NotOpened : SendFileRead::TooLarge;
        closeFd();
        return;
    }
    m_size += more;
    if (more == 0 || !bounded)
        measured(m_size);  // at its end
}

SendFileOpened SendFileOpening::finish()
{
    while (m_reading && m_keep)
        readPiece(std::numeric_limits<qint64>::max());
    SendFileOpened opened;
    opened.result = m_reading ? SendFileRead::Ok : m_result;
    if (opened.result == SendFileRead::Ok && m_keep) {
        opened.file.reset(new SendFile(m_fd, m_st, m_path, m_size, std::move(m_content), m_held));
        m_fd = -1;
    }
    return opened;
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

SendFileRead openSendFile(const QString& path, qint64 maxBytes, std::shared_ptr<const SendFile>* file)
{
    SendFileOpening opening(path, maxBytes, file != nullptr);
    while (opening.reading())
        opening.readPiece(std::numeric_limits<qint64>::max());
    SendFileOpened opened = opening.finish();
    if (file)
        *file = std::move(opened.file);
    return opened.result;
}

QCoro::Task<SendFileOpened> openSendFileInPieces(QString path, qint64 maxBytes, std::optional<CoopToken> task,
                                                 std::function<bool()> stop)
{
    SendFileOpening opening(path, maxBytes, true);
    while (opening.reading()) {
        opening.readPiece();
        if (!opening.reading())
            break;
        // A timer's pass of the event loop, so the loop's own timers run between pieces too.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if ((task && !task->alive()) || (stop && stop()))
            co_return SendFileOpened{};
    }
    co_return opening.finish();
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
