// SendFileHeld: the memory that files read whole to be sent hold, and its bounds. A file is
// read whole when it reports at most kSendFileWholeReadBytes; one that then holds more has no
// true size, and what all such files hold together (sendFileBytesHeld) stays within
// kMaxHeldSendFileBytes. The opening of a file (SendFileOpening.h), the scheduler of the
// reads (SendFileReads.h) and the file itself (SendFile.h) count and check it here.
//
//   SendFileBytes bytes;  bytes.countHeld();  bytes.append(data, n);
//   if (sendFileBytesHeld() > kMaxHeldSendFileBytes) ... give way
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <limits>
#include <vector>

class QByteArray;

// A text send's limit, and the most a file without a true size is read into memory.
constexpr qint64 kMaxSendFileBytes = qint64(256) * 1024 * 1024;
// A transfer streams a regular file of any size.
constexpr qint64 kSendFileNoLimit = std::numeric_limits<qint64>::max();
// The most the files without a true size read into memory to be sent hold together, in the
// whole program.
constexpr qint64 kMaxHeldSendFileBytes = kMaxSendFileBytes;
// A file that reports at most this many bytes is read whole when opened.
constexpr qint64 kSendFileWholeReadBytes = 64 * 1024;

// NotRegular: a folder, device, FIFO or socket, never opened. NoRoom: the files without a
// true size held in memory to be sent would hold more than kMaxHeldSendFileBytes with it.
enum class SendFileRead { Ok, NotOpened, NotRegular, TooLarge, NoRoom };

// The bytes of a file read whole, held in pieces of kPiece mapped of their own: growing never
// copies what was read, what was read is never held twice, and freed pieces go back to the
// system at once (many of them from a thread of their own, so the event loop does not wait).
// What those of files without a true size hold (countHeld) is sendFileBytesHeld().
class SendFileBytes {
public:
    static constexpr qsizetype kPiece = 1024 * 1024;
    // What it holds is counted in pages of this size.
    static constexpr qint64 kPage = 4096;
    // Freeing more pieces than this is left to a thread of its own.
    static constexpr size_t kReleasedInPlace = 8;
    SendFileBytes() = default;
    SendFileBytes(SendFileBytes&& other) noexcept;
    SendFileBytes& operator=(SendFileBytes&& other) noexcept;
    SendFileBytes(const SendFileBytes&) = delete;
    SendFileBytes& operator=(const SendFileBytes&) = delete;
    ~SendFileBytes() { clear(); }

    // False when no memory could be had.
    bool append(const char* data, qsizetype n);
    qint64 size() const { return m_size; }
    // From now on what it holds counts in sendFileBytesHeld().
    void countHeld();
    // Its part of sendFileBytesHeld().
    qint64 held() const { return m_counted; }
    // Appends the bytes [pos, pos + n) to `out`; the range lies within size().
    void copy(qint64 pos, qint64 n, QByteArray& out) const;
    void clear();

private:
    void account(qint64 size);

    std::vector<char*> m_pieces;
    qint64 m_size = 0;
    qint64 m_counted = 0;  // its part of sendFileBytesHeld(): its pages, once counted
    bool m_counting = false;
};

// The memory the files without a true size read to be sent hold now (their pages), in bytes.
qint64 sendFileBytesHeld();
