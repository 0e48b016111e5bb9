#include "connection/transport/SerialReader.h"

#include "platform/WakeFd.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One read takes at most this much; a pty gives at most 4 KB per read anyway.
constexpr qint64 kScratchBytes = 64 * 1024;

}  // namespace

SerialReader::SerialReader(int fd, qint64 limit, std::function<void()> arrived)
    : m_fd(fd), m_limit(qMax<qint64>(limit, 1)), m_arrived(std::move(arrived)),
      m_scratch(std::make_unique<char[]>(kScratchBytes))
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0 || m_wakeFd < 0)
        return;
    steadyHeapWatch(&m_heapMark);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

SerialReader::~SerialReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
    steadyHeapThreadGone(&m_heapMark);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void SerialReader::wake()
{
    signalWakeFd(m_wakeFd);
}

void SerialReader::run()
{
    ::pthread_setname_np(::pthread_self(), "serial-read");
    // Behind the GUI thread for the processor: the reader only moves bytes, and twenty of them
    // flooded at once left the event loop waiting as long for a processor as it ran.
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), niceness + kNicerBy);
    for (;;) {
        bool watch;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // While the buffer is full only a wake-up is awaited; the line waits in the driver.
            watch = !m_direct && !m_lost && m_held < m_limit;
        }
        pollfd p[2] = {{watch ? m_fd : -1, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            p[0].revents = POLLERR;
        }
        if (p[1].revents & POLLIN) {
            drainWakeFd(m_wakeFd);
            continue;
        }
        if (p[0].revents == 0)
            continue;
        if (readOnce(p[0].revents, true) == Read::Lost)
            return;
    }
}

SerialReader::Read SerialReader::readOnce(short revents, bool fromThread)
{
    // The device is read by one side at a time, and what a read got is in the buffer before
    // the other side reads again: the bytes keep their order across a change of mode.
    std::lock_guard reading(m_readMutex);
    qint64 room;
    {
        std::lock_guard lock(m_mutex);
        if (m_lost)
            return Read::Lost;
        if (fromThread && m_direct)
            return Read::Nothing;
        room = m_limit - m_held;
    }
    if (room <= 0)
        return Read::Full;
    ssize_t n = -1;
    if (!(revents & POLLNVAL))
        n = ::read(m_fd, m_scratch.get(), size_t(qMin(room, kScratchBytes)));
    bool lost = false;
    if (n > 0) {
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return Read::Nothing;
    } else if (n == 0 && !(revents & (POLLHUP | POLLERR))) {
        // The device is read without a minimum, so an empty driver gives 0 as well: only
        // a hung-up line (an unplugged adapter, a pty whose other end closed) is a loss.
        return Read::Nothing;
    } else {
        lost = true;  // hung up, or EIO, ENODEV, ...
    }
    bool call = false;
    if (fromThread && n > 0 && !m_heapMark.load(std::memory_order_relaxed))
        m_heapMark = steadyHeapMarkArena();
    {
        std::lock_guard lock(m_mutex);
        if (n > 0) {
            if (m_blocks.empty() || m_blocks.back().size() + n > kBlockBytes) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(kBlockBytes);
            }
            m_blocks.back().append(m_scratch.get(), qsizetype(n));
            m_held += n;
        }
        m_lost = m_lost || lost;
        if (fromThread) {
            call = !m_called;
            m_called = true;
        }
    }
    if (call)
        m_arrived();
    return lost ? Read::Lost : Read::Data;
}

SerialReader::Read SerialReader::readNow(short revents)
{
    return readOnce(revents, false);
}

void SerialReader::setDirect(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_direct == on)
            return;
        m_direct = on;
    }
    wake();  // the thread stops or starts watching the device
}

qint64 SerialReader::available() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void SerialReader::copyFront(char* to, qint64 n) const
{
    qsizetype at = m_frontAt;
    for (auto block = m_blocks.cbegin(); n > 0; ++block, at = 0) {
        const qsizetype part = qsizetype(qMin<qint64>(block->size() - at, n));
        std::memcpy(to, block->constData() + at, size_t(part));
        to += part;
        n -= part;
    }
}

void SerialReader::dropFront(qint64 n)
{
    m_held -= n;
    while (n > 0) {
        const qsizetype part = qsizetype(qMin<qint64>(m_blocks.front().size() - m_frontAt, n));
        n -= part;
        m_frontAt += part;
        if (m_frontAt == m_blocks.front().size()) {
            m_blocks.pop_front();
            m_frontAt = 0;
        }
    }
}

QByteArray SerialReader::take(qint64 count)
{
    QByteArray out;
    bool wasFull;
    {
        std::lock_guard lock(m_mutex);
        wasFull = m_held >= m_limit;
        const qint64 n = qBound<qint64>(0, count, m_held);
        if (n == 0)
            return out;
        if (m_frontAt == 0 && n == m_blocks.front().size()) {
            out = std::move(m_blocks.front());
            m_blocks.pop_front();
            m_held -= n;
        } else {
            out.resize(qsizetype(n));
            copyFront(out.data(), n);
            dropFront(n);
        }
    }
    if (wasFull)
        wake();
    return out;
}

QByteArray SerialReader::peek(qint64 count) const
{
    std::lock_guard lock(m_mutex);
    const qint64 n = qBound<qint64>(0, count, m_held);
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    copyFront(out.data(), n);
    return out;
}

void SerialReader::acknowledge()
{
    std::lock_guard lock(m_mutex);
    m_called = false;
}

bool SerialReader::takeLoss()
{
    std::lock_guard lock(m_mutex);
    if (!m_lost || m_lossTaken)
        return false;
    m_lossTaken = true;
    return true;
}
