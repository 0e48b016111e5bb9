// BoundedFile: reads and appends the program's own text files (settings files, sessions,
// preferences, list files, logs) without trusting what lies at the path. A path may name a
// FIFO (whose open would wait for a writer), a device such as /dev/zero (endless), or a
// file of gigabytes: only a regular file is read, the open never waits, and at most maxBytes
// are read; anything else is refused with a reason. What is no regular file by its path is
// never opened (opening a tty changes its modem lines).
//
//   const BoundedRead r = readBoundedFile(path);
//   if (r.status == BoundedRead::Ok) parse(r.bytes);
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

struct BoundedRead {
    enum Status { Ok, Missing, OpenFailed, NotRegular, TooLarge, ReadFailed };
    Status status = Missing;
    QByteArray bytes;
    int error = 0;  // errno of the failing call; 0 when the refusal is the program's own
    mode_t type = 0;  // NotRegular: what the path names (st_mode)

    bool ok() const { return status == Ok; }
    // Why it failed, in a message's words: the system's text for error, or what the path
    // names (FileError.h); ownReason: only the latter.
    QString reason() const;
    QString ownReason() const;
};

// Settings, sessions and preferences are kilobytes; this leaves room for any real one.
inline constexpr qint64 kMaxTextFileBytes = 16LL * 1024 * 1024;

BoundedRead readBoundedFile(const QString& path, qint64 maxBytes = kMaxTextFileBytes);

// Appends bytes to a regular file (created when missing); never opens anything else, and
// never writes through a symbolic link unless followLinks. privateFile makes the file 0600,
// also when it existed. On failure why (when given) says why (FileError.h).
bool appendToFile(const QString& path, const QByteArray& bytes, bool privateFile, bool followLinks = false,
                  QString* why = nullptr);
