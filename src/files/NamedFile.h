// NamedFile: opens what a path names only after looking at it. A tty's open raises and
// drops its DTR (many boards reset), and without O_NOCTTY can make it the program's
// controlling terminal; a FIFO's open waits for its other end. So the path is looked at
// first (stat, or lstat where links are refused) and only a kind the caller takes is opened,
// always with O_NOCTTY, O_NONBLOCK and O_CLOEXEC; what was opened is looked at again
// (fstat), as the path may have changed in between. A missing path is opened only when the
// flags create it, and must then be a regular file.
//
//   NamedFile f = NamedFile::open(path, O_WRONLY | O_APPEND | O_CREAT);
//   if (f.isOpen()) ::write(f.fd(), ...);
#pragma once

#include <QString>
#include <sys/stat.h>

class NamedFile {
public:
    enum Status { Opened, Missing, OpenFailed, Refused };
    enum Kind { Regular = 1, CharDevice = 2 };
    enum Links { FollowLinks, RefuseLinks };

    // flags: access and creation flags (O_NOCTTY, O_NONBLOCK and O_CLOEXEC are added);
    // kinds: the Kinds that may be opened.
    static NamedFile open(const QString& path, int flags, int kinds = Regular, mode_t mode = 0666,
                          Links links = FollowLinks);

    NamedFile() = default;
    NamedFile(NamedFile&& other) noexcept;
    NamedFile& operator=(NamedFile&& other) noexcept;
    NamedFile(const NamedFile&) = delete;
    NamedFile& operator=(const NamedFile&) = delete;
    ~NamedFile();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The descriptor, now the caller's to close.
    int release();
    Status status() const { return m_status; }
    // errno of the failing call; 0 when the path was refused for what it names.
    int error() const { return m_error; }
    // What was opened; for a path refused, what it named.
    const struct stat& info() const { return m_info; }
    // Why it is not open, in a message's words (FileError.h); empty when it is.
    QString reason() const;

private:
    int m_fd = -1;
    Status m_status = Missing;
    int m_error = 0;
    struct stat m_info {};
};
