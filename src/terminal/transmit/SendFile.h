// Text files to send. openSendFile is the one check before a send: a regular file only
// (never a FIFO or a device, which could block or never end), opened without blocking, at
// most kMaxSendFileBytes. The opened file is read in pieces as its bytes go out, so it never
// sits in memory whole; it must stay as it was opened: a read that finds it changed (size,
// modification time) or no longer at its path fails, which ends the send. A file that
// reports no size but has bytes (those under /proc and /sys) is read to its end when
// opened, still at most kMaxSendFileBytes, and those bytes are sent.
//
//   std::shared_ptr<const SendFile> file;
//   if (openSendFile(path, &file) == SendFileRead::Ok) queue.append(file);
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/stat.h>

constexpr qint64 kMaxSendFileBytes = qint64(256) * 1024 * 1024;

enum class SendFileRead { Ok, NotOpened, TooLarge };

class SendFile {
public:
    ~SendFile();
    SendFile(const SendFile&) = delete;
    SendFile& operator=(const SendFile&) = delete;

    const QString& path() const { return m_path; }
    qint64 size() const { return m_size; }
    // Appends the bytes [pos, pos + n) (cut at the end) to `out`; false when the file changed,
    // went from its path or could not be read.
    bool read(qint64 pos, qint64 n, QByteArray& out) const;

private:
    friend SendFileRead openSendFile(const QString&, std::shared_ptr<const SendFile>*);
    SendFile(int fd, const struct stat& opened, const QString& path, QByteArray content);
    bool unchanged() const;

    int m_fd;
    struct stat m_opened;
    QString m_path;
    qint64 m_size;
    QByteArray m_content;  // a file without a size: its bytes, read when it was opened
    bool m_read = false;   // m_content holds the file
};

// Checks and opens a file to send; on Ok `file` (when given) holds it open.
SendFileRead openSendFile(const QString& path, std::shared_ptr<const SendFile>* file = nullptr);
// The same checks alone: whether the file would be sent.
inline SendFileRead checkSendFile(const QString& path)
{
    return openSendFile(path);
}
