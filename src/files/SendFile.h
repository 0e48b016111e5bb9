// SendFile: a file to send, read the same way by text sends and by XMODEM/YMODEM transfers.
// openSendFile is the one way to open it: a regular file only (never a FIFO or a device,
// which could block or never end), opened without blocking, at most `maxBytes`.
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
// it is read in pieces between passes of the event loop, all such reads of the program in
// turn within one budget per pass (SendFileReads.h). What such files hold in memory (read
// whole, waiting to be sent; counted in SendFileHeld.h) is at most kMaxHeldSendFileBytes
// together: one that would pass
// it is refused (NoRoom), the files that came first going first. Only they count: a file
// with a true size is streamed, and one whose whole content came with its first read holds
// at most that read; neither ever waits for the bound's room, so one stuck send of a large
// file without a true size never refuses another window's files.
//
//   const SendFileOpened opened = co_await openSendFile(path, kMaxSendFileBytes);
//   if (opened.result == SendFileRead::Ok) queue.append(opened.file);
//   else report(sendFileRefusal(opened));
#pragma once

#include "files/SendFileHeld.h"
#include "platform/CoopTask.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>
#include <sys/types.h>

class SendFileOpening;
struct SendFileOpened;

class SendFile {
public:
    // A file that reports at most this many bytes is read whole when opened.
    static constexpr qint64 kWholeReadBytes = kSendFileWholeReadBytes;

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
    // Made of what an opening took: its descriptor (a streamed file's) and its bytes.
    friend SendFileOpened sendFileOpened(SendFileOpening& opening);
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
    mode_t type = 0;                       // on NotRegular: what it is (st_mode)
    bool noTrueSize = false;               // it reported less than it held (TooLarge: past the limit)
};

// Checks and opens a file to send, of at most `maxBytes` (kMaxSendFileBytes for text, which
// goes through memory in pieces; kSendFileNoLimit for a transfer). A file without a true size
// is read in turn with the program's other such reads, a piece per pass of the event loop
// (a timer's, so the loop's timers run between any two); any other file is opened before
// the first suspension. After each pass the read ends (NotOpened) once the task, when one
// is given, must stop, or once `stop`, when given, says so.
QCoro::Task<SendFileOpened> openSendFile(QString path, qint64 maxBytes, std::optional<CoopToken> task = std::nullopt,
                                         std::function<bool()> stop = {});
// The checks that need no more than the file's first bytes: whether the file would be
// taken. A file without a true size is not read to its end here, so one that holds more
// than the limit passes and is refused when it is opened.
SendFileOpened checkSendFile(const QString& path, qint64 maxBytes);
// Why a file was refused, as a clause for a log ("it is a folder, not a regular file").
QString sendFileRefusalReason(const SendFileOpened& refused);
// What the user is told of a refusal.
QString sendFileRefusal(const SendFileOpened& refused);
// What the user is told of a file whose send stopped midway: `reason` is SendFile::failure().
QString sendFileStoppedMidway(const QString& reason);
