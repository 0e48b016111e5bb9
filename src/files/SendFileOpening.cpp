#include "files/SendFileOpening.h"

#include "files/NamedFile.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <utility>

namespace {

struct SendFileReadOn {
    qint64 count = 0;  // -1: a read failed, or no memory for what it read
    bool atEnd = false;
};

// Reads on from the descriptor's position until its end, until at least `atLeast` bytes were
// read or, with a time limit, until `limitMs` passed; the first `keepAtMost` bytes go to
// `keep` when given.
SendFileReadOn sendFileReadOn(int fd, qint64 atLeast, SendFileBytes* keep, qint64 keepAtMost, qint64 limitMs = -1)
{
    // One buffer for all reads: a read every pass should not cost an allocation.
    static thread_local QByteArray scratch(SendFileOpening::kReadBytes, Qt::Uninitialized);
    QElapsedTimer elapsed;
    elapsed.start();
    SendFileReadOn done;
    while (done.count < atLeast && (limitMs < 0 || done.count == 0 || elapsed.elapsed() < limitMs)) {
        const ssize_t got = ::read(fd, scratch.data(), size_t(scratch.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {-1, false};
        if (got == 0) {
            done.atEnd = true;
            break;
        }
        const qint64 kept = std::clamp<qint64>(keepAtMost - done.count, 0, got);
        if (keep && kept > 0 && !keep->append(scratch.constData(), qsizetype(kept)))
            return {-1, false};
        done.count += got;
    }
    return done;
}

} // namespace

SendFileOpening::SendFileOpening(const QString& path, qint64 maxBytes, bool keep)
    : m_path(path), m_maxBytes(maxBytes), m_keep(keep)
{
    // Only a regular file is opened: a device or FIFO is refused by its path alone.
    NamedFile named = NamedFile::open(path, O_RDONLY);
    if (!named.isOpen()) {
        if (named.status() == NamedFile::Refused) {
            m_result = SendFileRead::NotRegular;
            m_type = named.info().st_mode;
        }
        return;
    }
    m_st = named.info();
    m_fd = named.release();
    const qint64 reported = qint64(m_st.st_size);
    if (reported > maxBytes) {
        m_result = SendFileRead::TooLarge;
        closeFd();
        return;
    }
    const SendFileReadOn first = sendFileReadOn(m_fd, kSendFileWholeReadBytes + 1, keep ? &m_content : nullptr,
                                                std::numeric_limits<qint64>::max());
    m_read = std::max<qint64>(first.count, 0);
    if (first.count > kSendFileWholeReadBytes && reported <= kSendFileWholeReadBytes) {
        // It reported a short length and holds more: it is read to its end, within the limit
        // and within the program's bound, which a newcomer to memory that is full gives way to
        // at once.
        m_size = first.count;
        m_reading = true;
        m_held = true;
        m_noTrueSize = true;
        m_content.countHeld();
        if (m_keep && sendFileBytesHeld() > kMaxHeldSendFileBytes)
            refuse(SendFileRead::NoRoom);
    } else {
        m_held = first.count >= 0 && first.count <= kSendFileWholeReadBytes;
        measured(first.count < 0 ? -1 : m_held ? first.count : reported);
    }
}

qint64 SendFileOpening::mostHeld() const
{
    // Its bytes are counted in whole pages, at most its limit's worth.
    const qint64 page = SendFileBytes::kPage;
    const qint64 limit = std::min(m_maxBytes, kMaxSendFileBytes);
    return m_keep ? (limit + page - 1) / page * page : 0;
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
    if (!m_held || m_result != SendFileRead::Ok)
        m_content.clear();
    if (m_result != SendFileRead::Ok || m_held || !m_keep)
        closeFd();  // a held file needs no descriptor
}

void SendFileOpening::refuse(SendFileRead refusal)
{
    m_reading = false;
    m_held = false;
    m_content.clear();
    m_result = refusal;
    closeFd();
}

void SendFileOpening::readPiece(qint64 bytes, qint64 ms)
{
    if (!m_reading)
        return;
    // One byte past the limit tells a file that holds more than a file without a true size
    // may; what passes the limit is not kept.
    const qint64 limit = std::min(m_maxBytes, kMaxSendFileBytes);
    const SendFileReadOn more =
        sendFileReadOn(m_fd, std::min(bytes, limit + 1 - m_size), m_keep ? &m_content : nullptr, limit - m_size, ms);
    if (more.count < 0) {
        refuse(SendFileRead::NotOpened);
        return;
    }
    m_read += more.count;
    if (m_size + more.count > limit) {
        refuse(SendFileRead::TooLarge);  // its bytes freed as soon as it is known too big
        return;
    }
    m_size += more.count;
    if (more.atEnd)
        measured(m_size);
}

SendFileRead SendFileOpening::result() const
{
    return m_reading ? (m_keep ? SendFileRead::NotOpened : SendFileRead::Ok) : m_result;
}

SendFileOpening::Taken SendFileOpening::take()
{
    Taken taken;
    taken.fd = std::exchange(m_fd, -1);
    taken.opened = m_st;
    taken.path = m_path;
    taken.size = m_size;
    taken.content = std::move(m_content);
    taken.held = m_held;
    return taken;
}
