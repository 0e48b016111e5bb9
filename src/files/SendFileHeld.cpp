#include "files/SendFileHeld.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <sys/mman.h>
#include <system_error>
#include <thread>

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
