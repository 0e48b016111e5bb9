/*
 * Opens and names the files a transfer writes, leaving the test for an existing name to the system
 * call that claims it, so nothing can slip in between test and use. createTarget and createNew
 * pass their descriptor through adoptXferFd, which lets only regular files become a QFile.
 * writeNewFile builds on renameNoReplace to make a finished text appear under its final name in
 * one step.
 */
#include "filetransfer/XferFiles.h"

#include "files/NamedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wraps an open descriptor of a regular file; closes it and gives null otherwise.
std::unique_ptr<QFile> adoptXferFd(int fd, QIODevice::OpenMode mode, struct stat* st)
{
    // Owns `fd` from here on: a failing path closes it, and on success AutoCloseHandle makes the
    // QFile close it. Callers must not close it themselves.
    if (fd < 0)
        return nullptr;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace

namespace XferFiles {

std::unique_ptr<QFile> createTarget(const QString& path)
{
    // Looked at before opening, so a FIFO or device is never opened (or emptied).
    NamedFile named = NamedFile::open(path, O_RDWR | O_CREAT | O_TRUNC);
    struct stat st {};
    return adoptXferFd(named.release(), QIODevice::ReadWrite | QIODevice::Unbuffered, &st);
}

std::unique_ptr<QFile> createNew(const QString& folder, const QString& base, QString* name)
{
    // Tries base, base_2 and so on up to base_1000; the number follows the whole name, so "a.txt"
    // becomes "a.txt_2". `base` must be a plain, non-empty name, since QDir::filePath returns an
    // absolute path unchanged.
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n);
        const QByteArray native = QFile::encodeName(QDir(folder).filePath(candidate));
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a taken name is worth another try; other errors, such as a missing folder, end
            // the search.
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        struct stat st {};
        auto file = adoptXferFd(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, &st);
        if (file && name)
            *name = candidate;
        return file;
    }
    return nullptr;
}

bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails on an existing name.
    if (::link(f.constData(), t.constData()) != 0)
        return false;
    ::unlink(f.constData());
    return true;
}

QString safeName(const QString& peerName)
{
    QString name = peerName;
    // lastIndexOf gives -1 for a missing separator, so the larger index is the last separator of
    // either kind. "x/y\z.txt" has them at 1 and 3 and yields "z.txt"; "dir/" yields an empty
    // name.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name == u"." || name == u"..")
        return {};
    return name;
}

QString writeNewFile(const QString& folder, const QString& name, const QByteArray& text)
{
    // Written in full under a name of its own first, then renamed to the first free name.
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral("Quillmar_log_XXXXXX")));
    // The file has to outlast this object once renamed, so the failing path below removes it by
    // hand.
    temp.setAutoRemove(false);
    if (!temp.open())
        return {};
    // write may only fill the buffer; flush brings a full disk to light before the file gets its
    // final name.
    const bool written = temp.write(text) == text.size() && temp.flush();
    temp.close();
    if (written) {
        const QDir dir(folder);
        // A dot in first place starts no extension: ".log" becomes ".log_2", while "a.tar.gz"
        // becomes "a.tar_2.gz".
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        for (int n = 1; n < 100; ++n) {
            const QString path = dir.filePath(n == 1 ? name : stem + QStringLiteral("_%1").arg(n) + extension);
            if (renameNoReplace(temp.fileName(), path))
                return path;
        }
    }
    temp.remove();
    return {};
}

} // namespace XferFiles
