// Sending a whole block without typing it: a text file byte for byte as stored, a file or
// text dropped on a view, and the clipboard's text (read as hex in the hex view when it is
// nothing but hex pairs). All three go through Send with local echo and the usual start.
//
// A file to send is opened only when it is a regular file (never a FIFO or a device, which
// could block or never end) and only up to kMaxSendFileBytes.
#include "terminal/window/winTerm.h"

#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/transmit/PasteData.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/Globals.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxSendFileBytes = qint64(256) * 1024 * 1024;

enum class SendFileRead { Ok, NotOpened, TooLarge };

// Reads a regular file whole; never blocks on a FIFO or device and never reads past the limit.
SendFileRead readSendFile(const QString& path, QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SendFileRead::NotOpened;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return SendFileRead::NotOpened;
    }
    if (st.st_size > kMaxSendFileBytes) {
        ::close(fd);
        return SendFileRead::TooLarge;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SendFileRead::NotOpened;
    }
    content = file.read(kMaxSendFileBytes + 1);
    if (content.size() > kMaxSendFileBytes)
        return SendFileRead::TooLarge;
    return file.error() == QFileDevice::NoError ? SendFileRead::Ok : SendFileRead::NotOpened;
}

bool macroThreadBusy(winTerm* w)
{
    return w->txMacroThread() && w->txMacroThread()->isRunning();
}

}  // namespace

void winTerm::SendTextFile(const QString& file)
{
    auto report = [&](const QString& explanation) {
        if (AppServices* app = AppServices::current(); !ScriptIsRunning && app)
            app->ErrorMessage(QStringLiteral("Send Text File (%1)").arg(WindowTitle()), QStringLiteral("An Error occured."),
                              explanation, nullptr, false, 3);
    };
    const QString cannotOpen = QStringLiteral("The selected file could not be opened.");
    if (file.isEmpty()) {
        report(cannotOpen);
        return;
    }
    const QString folder = QFileInfo(file).absolutePath();
    LastSendTextFolder = folder;
    if (AppPrefs* app = AppPrefs::current())
        app->LastSendTextFolder = folder;
    CurrentSendFile = file;

    QByteArray content;
    switch (readSendFile(file, content)) {
    case SendFileRead::NotOpened:
        report(cannotOpen);
        return;
    case SendFileRead::TooLarge:
        report(QStringLiteral("The selected file is larger than %1 MB and cannot be sent as text.")
                   .arg(kMaxSendFileBytes / (1024 * 1024)));
        return;
    case SendFileRead::Ok:
        break;
    }
    Send(content, true, false, false, false);
}

void winTerm::ProcessFileDrop(const QMimeData* item)
{
    if (!PortOpen || macroThreadBusy(this)) {
        seams().desktop().beep();
        return;
    }
    if (!item)
        return;
    QStringList dropped;
    for (const QUrl& url : item->urls())
        if (url.isLocalFile())
            dropped << url.toLocalFile();
    if (!dropped.isEmpty()) {
        if (dropped.size() > 1) {
            Globals::MsgBoxNew(QStringLiteral("Only single file drops are allowed."));
            return;
        }
        files = dropped;
        settings().FileXferMode = 0;
        SendTextFile(dropped.first());
        return;
    }
    if (item->hasText())
        Send(item->text().toUtf8(), true, false, false, false);
}

void winTerm::PasteText()
{
    if (macroThreadBusy(this) || !PortOpen) {
        seams().desktop().beep();
        return;
    }
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    if (!clip || !clip->hasText())
        return;
    const QString text = clip->text();
    if (settings().ViewerMode == 1) {
        if (std::optional<QByteArray> bytes = hexPasteBytes(text)) {
            Send(*bytes, true, false, false, false);
            return;
        }
    }
    Send(text.toUtf8(), true, false, false, false);
}
