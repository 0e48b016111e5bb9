/*
 * Serves the bytes of a file to be sent, from memory when they are held there and otherwise from
 * an open descriptor, and words the refusals. openSendFile() makes a SendFileOpening, waits for
 * its turn when there is something to read, and lets sendFileOpened() move the result into a
 * SendFile; checkSendFile() gives the outcome without a file. Reads from the descriptor are
 * checked against the state recorded at opening, so a file that changes partway makes read() fail
 * with a reason.
 */
#include "files/SendFile.h"

#include "files/FileError.h"
#include "files/SendFileOpening.h"
#include "files/SendFileReads.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <unistd.h>

SendFile::SendFile(int fd, const struct stat& opened, const QString& path, qint64 size, SendFileBytes content, bool held)
    : m_fd(fd), m_opened(opened), m_path(path), m_size(size), m_content(std::move(content)), m_held(held)
{
}

SendFile::~SendFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SendFile::unchanged() const
{
    // The status change time moves on every write and every change of the other times, so a
    // file rewritten in place with its old modification time put back is told too.
    struct stat now {};
    if (::fstat(m_fd, &now) != 0 || now.st_size != m_opened.st_size || now.st_mtim.tv_sec != m_opened.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != m_opened.st_mtim.tv_nsec || now.st_ctim.tv_sec != m_opened.st_ctim.tv_sec
        || now.st_ctim.tv_nsec != m_opened.st_ctim.tv_nsec)
        return false;
    // The descriptor still shows the old file after another one takes its path, so the path must
    // also lead to the same device and inode.
    struct stat named {};
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 && named.st_dev == m_opened.st_dev
           && named.st_ino == m_opened.st_ino;
}

bool SendFile::fail(const QString& why) const
{
    m_failure = why;
    return false;
}

bool SendFile::read(qint64 pos, qint64 n, QByteArray& out) const
{
    // With a size of 100, asking for 20 bytes at 90 gives 10. At 100 nothing is left, which
    // succeeds and adds nothing; at 101 n becomes -1 and the read fails.
    n = std::min(n, m_size - pos);
    if (pos < 0 || n <= 0)
        return n == 0 && pos >= 0 ? true : fail(QStringLiteral("a read past the file's end"));
    if (m_held) {
        m_content.copy(pos, n, out);
        return true;
    }
    // The bytes are appended to what out already holds; start lets a failure cut it back to
    // exactly that.
    const qsizetype start = out.size();
    out.resize(start + n);
    qint64 done = 0;
    int error = 0;
    while (done < n) {
        // pread() may return fewer bytes than asked for, so the loop goes on from done. A return
        // of 0 is an early end and leaves error at 0.
        const ssize_t got = ::pread(m_fd, out.data() + start + done, size_t(n - done), off_t(pos + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        done += got;
    }
    // Past the announced length nothing may follow: a file that holds more is not the one
    // that was announced.
    char beyond = 0;
    // Only a read that reaches the end looks one byte further: with a size of 100, reading 10
    // bytes at 90 also tries position 100.
    const bool more = done == n && pos + n == m_size && ::pread(m_fd, &beyond, 1, off_t(m_size)) > 0;
    if (done == n && !more && unchanged())
        return true;
    out.resize(start);
    // A change is reported ahead of the other reasons, since it can be the cause of a read error,
    // a short file or extra bytes.
    if (!unchanged())
        return fail(QStringLiteral("the file changed or was moved while it was sent"));
    if (error)
        return fail(QStringLiteral("the file could not be read: ") + QString::fromLocal8Bit(std::strerror(error)));
    return fail(more ? QStringLiteral("the file holds more than its size") : QStringLiteral("the file ended before its size"));
}

namespace {

// Whether a read must end: its task must stop, or the caller says so.
std::function<bool()> sendFileStopped(std::optional<CoopToken> task, std::function<bool()> stop)
{
    // Both are optional: without a task there is nothing to watch, and calling an empty stop
    // function would throw.
    return [task = std::move(task), stop = std::move(stop)] { return (task && !task->alive()) || (stop && stop()); };
}

// The outcome of an opening, without the file.
SendFileOpened sendFileOutcome(const SendFileOpening& opening)
{
    SendFileOpened opened;
    opened.result = opening.result();
    opened.type = opening.type();
    opened.noTrueSize = opening.noTrueSize();
    return opened;
}

} // namespace

// The outcome is copied for every result, but take() is called only after Ok. The descriptor then
// belongs to the new SendFile, whose destructor closes it.
SendFileOpened sendFileOpened(SendFileOpening& opening)
{
    SendFileOpened opened = sendFileOutcome(opening);
    if (opened.result == SendFileRead::Ok) {
        SendFileOpening::Taken t = opening.take();
        opened.file.reset(new SendFile(t.fd, t.opened, t.path, t.size, std::move(t.content), t.held));
    }
    return opened;
}

// The parameters are taken by value because the coroutine may still be waiting when the caller's
// own arguments are gone.
QCoro::Task<SendFileOpened> openSendFile(QString path, qint64 maxBytes, std::optional<CoopToken> task,
                                         std::function<bool()> stop)
{
    SendFileOpening opening(path, maxBytes, true);
    if (opening.reading()) {
        SendFileReadTurn turn(opening, sendFileStopped(std::move(task), std::move(stop)));
        // A turn that ends with false gives a default outcome that carries no file.
        if (!co_await turn)
            co_return SendFileOpened{};
    }
    co_return sendFileOpened(opening);
}

SendFileOpened checkSendFile(const QString& path, qint64 maxBytes)
{
    return sendFileOutcome(SendFileOpening(path, maxBytes, false));
}

// Gives a clause without a capital or a full stop, as sendFileRefusal() sets it into sentences of
// its own.
QString sendFileRefusalReason(const SendFileOpened& refused)
{
    const qint64 mb = kMaxSendFileBytes / (1024 * 1024);
    switch (refused.result) {
    case SendFileRead::Ok:
        return {};
    case SendFileRead::NotRegular:
        return QStringLiteral("it is %1, not a regular file").arg(fileKindName(refused.type));
    case SendFileRead::TooLarge:
        if (!refused.noTrueSize)
            return QStringLiteral("it is larger than %1 MB").arg(mb);
        return QStringLiteral("it does not report its true size and holds more than %1 MB").arg(mb);
    // This limit is on all held files together, so a file that is small enough by itself can still
    // be refused.
    case SendFileRead::NoRoom:
        return QStringLiteral("the files read into memory to be sent already hold close to %1 MB, the most they may "
                              "hold together")
            .arg(kMaxHeldSendFileBytes / (1024 * 1024));
    case SendFileRead::NotOpened:
        break;
    }
    return QStringLiteral("it is gone or cannot be read");
}

QString sendFileRefusal(const SendFileOpened& refused)
{
    const qint64 mb = kMaxSendFileBytes / (1024 * 1024);
    switch (refused.result) {
    case SendFileRead::NotRegular:
        return QStringLiteral("The selected file was not opened: %1.").arg(sendFileRefusalReason(refused));
    case SendFileRead::TooLarge:
        if (!refused.noTrueSize)
            return QStringLiteral("The selected file is larger than %1 MB and cannot be sent as text.").arg(mb);
        return QStringLiteral("The selected file does not report its true size and holds more than %1 MB: it cannot be "
                              "sent.")
            .arg(mb);
    case SendFileRead::NoRoom:
        return QStringLiteral("The selected file cannot be sent now: %1. Send it again once they have been sent.")
            .arg(sendFileRefusalReason(refused));
    // Ok shares the text for a file that could not be opened, so this is to be called only for a
    // refusal; sendFileRefusalReason() gives an empty string for Ok instead.
    case SendFileRead::Ok:
    case SendFileRead::NotOpened:
        break;
    }
    return QStringLiteral("The selected file could not be opened.");
}

QString sendFileStoppedMidway(const QString& reason)
{
    // An empty reason is replaced, so that the sentence does not break off after its colon.
    return QStringLiteral("Only part of the selected file was sent: %1.")
        .arg(reason.isEmpty() ? QStringLiteral("the file could not be read") : reason);
}
