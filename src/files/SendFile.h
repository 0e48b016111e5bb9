// SendFile: a file to send, read the same way by text sends and by XMODEM/YMODEM transfers.
// openSendFile is the one check before a send: a regular file only (never a FIFO or a
// device, which could block or never end), opened without blocking, at most `maxBytes`.
//
// No size the kernel reports is trusted. A file that reports at most kWholeReadBytes (files
// under /proc report 0, under /sys 4096, whatever they hold) is read to its end when it is
// opened, at most kMaxSendFileBytes, and sent from memory: its length is what it held then.
// A larger one is streamed: read in pieces as it goes out, so it never sits in memory whole,
// and its length is the size it reported when opened (what a YMODEM header announces). It
// must stay as it was opened: a read that finds it changed (size, modification or status
// change time), no longer at its path, ending before its length or going on past it fails,
// which ends the send as failed. A growing log or a file cut short is therefore never sent as another
// length than the one announced, and never reported as sent whole. Every file's first bytes
// are read when it is opened, so one that cannot be read is refused before anything is sent.
// What is not a regular file by its path is refused without being opened: opening a tty
// changes its modem lines (many boards reset when DTR drops).
//
// A file without a true size may hold up to kMaxSendFileBytes, which takes seconds to read:
// openSendFileInPieces reads it a piece at a time with a pass of the event loop between
// pieces.
//
//   std::shared_ptr<const SendFile> file;
//   if (openSendFile(path, kMaxSendFileBytes, &file) == SendFileRead::Ok) queue.append(file);
//   const SendFileOpened opened = co_await openSendFileInPieces(path, kMaxSendFileBytes);
#pragma once

#include "platform/CoopTask.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>
#include <vector>

// A text send's limit, and the most a file without a true size is read into memory.
constexpr qint64 kMaxSendFileBytes = qint64(256) * 1024 * 1024;
// A transfer streams a regular file of any size.
constexpr qint64 kSendFileNoLimit = std::numeric_limits<qint64>::max();

enum class SendFileRead { Ok, NotOpened, TooLarge };

// The bytes of a file read whole, held in pieces of kPiece: growing never copies what was
// read, and what was read is never held twice.
class SendFileBytes {
public:
    static constexpr qsizetype kPiece = 1024 * 1024;
    void append(const char* data, qsizetype n);
    qint64 size() const { return m_size; }
    // Appends the bytes [pos, pos + n) to `out`; the range lies within size().
    void copy(qint64 pos, qint64 n, QByteArray& out) const;
    void clear();

private:
    std::vector<QByteArray> m_pieces;
    qint64 m_size = 0;
};

class SendFile {
public:
    // A file that reports at most this many bytes is read whole when opened.
    static constexpr qint64 kWholeReadBytes = 64 * 1024;

    ~SendFile();
    SendFile(const SendFile&) = delete;
    SendFile& operator=(const SendFile&) = delete;

    const QString& path() const { return m_path; }
    // The bytes that are sent.
    qint64 size() const { return m_size; }
    // Modification time when opened, seconds since 1970 UTC.
    qint64 mtimeSecs() const { return qint64(m_opened.st_mtim.tv_sec); }
    // Read whole when opened (not streamed).
    bool held() const { return m_held; }
    // Appends the bytes [pos, pos + n) (cut at the end) to `out`; false when the file changed,
    // went from its path or could not be read (failure() tells which).
    bool read(qint64 pos, qint64 n, QByteArray& out) const;
    // Why the last read failed, for a log.
    QString failure() const { return m_failure; }

private:
    friend class SendFileOpening;
    SendFile(int fd, const struct stat& opened, const QString& path, qint64 size, SendFileBytes content, bool held);
    bool unchanged() const;
    bool fail(const QString& why) const;

    int m_fd;  // a streamed file's; -1 for a held one
    struct stat m_opened;
    QString m_path;
    qint64 m_size;
    SendFileBytes m_content;  // a held file's bytes
    bool m_held;
    mutable QString m_failure;
};

struct SendFileOpened {
    SendFileRead result = SendFileRead::NotOpened;
    std::shared_ptr<const SendFile> file;  // on Ok
};

// The work of opening a file to send, a step at a time: made, it has checked the file and
// read its first bytes; a file without a true size that holds more is then read on by
// readPiece() while reading() holds. finish() tells the outcome.
class SendFileOpening {
public:
    // A piece is at most this many bytes, and ends once it took kPieceMs.
    static constexpr qint64 kPieceBytes = 1024 * 1024;
    static constexpr qint64 kPieceMs = 10;

    // `keep`: hold the bytes read, for a SendFile; without it only the outcome is made.
    SendFileOpening(const QString& path, qint64 maxBytes, bool keep);
    ~SendFileOpening();
    SendFileOpening(const SendFileOpening&) = delete;
    SendFileOpening& operator=(const SendFileOpening&) = delete;

    // A file without a true size has more to read.
    bool reading() const { return m_reading; }
    // Reads on, at most `bytes` (and kPieceMs unless `bytes` is unbounded).
    void readPiece(qint64 bytes = kPieceBytes);
    // The outcome, and the file on Ok when its bytes are kept. A file still being read is
    // read to its end first when kept; when not, it is taken as it stands (its length is
    // found when it is opened).
    SendFileOpened finish();

private:
    void measured(qint64 size);
    void closeFd();

    QString m_path;
    qint64 m_maxBytes;
    bool m_keep;
    int m_fd = -1;
    struct stat m_st {};
    SendFileBytes m_content;
    qint64 m_size = 0;  // bytes read
    SendFileRead m_result = SendFileRead::NotOpened;
    bool m_reading = false;
    bool m_held = false;
};

// Checks and opens a file to send, of at most `maxBytes` (kMaxSendFileBytes for text, which
// goes through memory in pieces; kSendFileNoLimit for a transfer); on Ok `file` (when given)
// holds it open.
SendFileRead openSendFile(const QString& path, qint64 maxBytes, std::shared_ptr<const SendFile>* file = nullptr);
// The same, reading a file without a true size in pieces with a pass of the event loop
// between them (a timer's, so that the loop's timers run between any two pieces). After
// each pass the read ends (NotOpened) once the task, when one is given, must stop, or once
// `stop`, when given, says so.
QCoro::Task<SendFileOpened> openSendFileInPieces(QString path, qint64 maxBytes, std::optional<CoopToken> task = std::nullopt,
                                                 std::function<bool()> stop = {});
// The checks that need no more than the file's first bytes: whether the file would be
// taken. A file without a true size is not read to its end here, so one that holds more
// than the limit passes and is refused when it is opened.
inline SendFileRead checkSendFile(const QString& path, qint64 maxBytes)
{
    return SendFileOpening(path, maxBytes, false).finish().result;
}
// What the user is told of a refusal under `maxBytes`.
QString sendFileRefusal(SendFileRead refusal, qint64 maxBytes);
