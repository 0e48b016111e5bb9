// The terminal window's file-transfer commands: Send File(s) and Receive File(s) with
// their repeats, the start of a transfer with its progress window, and the settings text
// of the transfer mode.
#include "filetransfer/WinFileXferProgress.h"
#include "filetransfer/multiModem.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"

#include <QDialog>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr int kFileXferRetry = 16;
constexpr int kFileXferTimeoutSeconds = 20;

// Asks for the protocol in the protocol dialog. Leaves FileXferAbort set when nothing was
// chosen (also when no dialog can be made).
void fileXferAskProtocol(winTerm& w, const QString& task)
{
    w.FileXferAbort = true;
    if (!winTerm::createFileXferConfig)
        return;
    QPointer<QDialog> dialog = winTerm::createFileXferConfig(&w, task);
    if (dialog)
        w.ShowLocalModalWindow(dialog, true);
    delete dialog.data();
}

// One transfer at a time per window: a second is refused while the first runs.
bool fileXferRefuseSecond(winTerm& w)
{
    if (!w.FileXferRunning())
        return false;
    if (w.mWinFileXferProgress)
        w.mWinFileXferProgress->raise();
    if (!w.ScriptIsRunning)
        Globals::MsgBoxNew(QStringLiteral("A file transfer is already running in this window.\n\n"
                                          "Wait for it to end, or cancel it, before starting another one."),
                           48, QStringLiteral("Quillmar - File Transfer (") + w.WindowTitle() + QStringLiteral(")"));
    return true;
}

QString fileXferStartFolder(const QString& own, const QString AppContext::*shared)
{
    if (!own.isEmpty())
        return own;
    AppContext* app = AppContext::current();
    return app ? app->*shared : QString();
}

void fileXferRemember(QString& own, QString AppContext::*shared, const QString& folder)
{
    own = folder;
    if (AppContext* app = AppContext::current())
        app->*shared = folder;
}

template <typename Go>
void fileXferStart(winTerm& w, int mode, Go go)
{
    if (fileXferRefuseSecond(w))
        return;
    w.xm = multiModem::create(w.tPort(), mode, kFileXferRetry, kFileXferTimeoutSeconds, &w);
    QPointer<winTerm> self(&w);
    w.xm->setUpdateHandler([self](multiModem* transfer, const QList<QVariantMap>& updates) {
        if (self)
            self->FileXferStatusUpdateHandler(transfer, updates);
    });
    w.xm->StripPadding = false;
    w.xm->Verbose = false;
    auto* progress = new WinFileXferProgress(&w);
    w.ShowLocalModalWindow(progress, false);
    progress->Update(QStringLiteral("Connecting..."), QString(), QString(), QString(), 0, 0);
    // What arrived before the transfer still goes through the receive pipeline.
    w.GetReceivedData(QByteArray());
    go(*w.xm);
}

} // namespace

bool winTerm::FileXferRunning() const
{
    return xm && xm->isRunning();
}

int winTerm::c_FileXferMode_str2val(const QString& text)
{
    return SettingConverters::FileXferMode.fromText(text);
}

QString winTerm::c_FileXferMode_val2str(int mode)
{
    return SettingConverters::FileXferMode.toText(mode);
}

void winTerm::SendFiles(const QStringList& list, int mode)
{
    fileXferStart(*this, mode, [&list](multiModem& transfer) { transfer.Send(list); });
}

void winTerm::ReceiveFiles(const QString& target, int mode)
{
    fileXferStart(*this, mode, [&target](multiModem& transfer) { transfer.Receive(target); });
}

void winTerm::DoSendFiles(bool again)
{
    if (fileXferRefuseSecond(*this))
        return;
    if (again) {
        const bool usable = !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [](const QString& f) {
            return QFileInfo::exists(f);
        });
        if (!usable) {
            seams().desktop().beep();
            return;
        }
    } else {
        QPointer<winTerm> self(this);
        fileXferAskProtocol(*this, QStringLiteral("SEND"));
        if (!self || FileXferAbort || isClosing)
            return;
        Prompter::FileRequest request;
        request.directory = fileXferStartFolder(LastSendTextFolder, &AppContext::LastSendTextFolder);
        request.filter = QStringLiteral("All Files (*)");
        request.parent = this;
        QStringList chosen;
        if (settings().FileXferMode == multiModem::YMODEM) {
            request.title = QStringLiteral("Send File(s)");
            chosen = seams().prompter().openFiles(request);
        } else {
            request.title = QStringLiteral("Send File");
            const QString one = seams().prompter().openFile(request);
            if (!one.isEmpty())
                chosen << one;
        }
        if (!self || chosen.isEmpty() || isClosing)
            return;
        files = chosen;
        fileXferRemember(LastSendTextFolder, &AppContext::LastSendTextFolder,
                         QFileInfo(chosen.first()).absolutePath());
    }
    if (settings().FileXferMode == multiModem::Raw)
        SendTextFile(files.first());
    else
        SendFiles(files, settings().FileXferMode);
}

void winTerm::DoReceiveFiles(bool again)
{
    if (fileXferRefuseSecond(*this))
        return;
    if (again) {
        if (ReceiveFolderitem.isEmpty() || !QFileInfo::exists(ReceiveFolderitem)) {
            seams().desktop().beep();
            return;
        }
    } else {
        QPointer<winTerm> self(this);
        fileXferAskProtocol(*this, QStringLiteral("RECV"));
        if (!self || FileXferAbort || isClosing)
            return;
        Prompter::FileRequest request;
        request.directory = fileXferStartFolder(LastReceiveFolder, &AppContext::LastReceiveFolder);
        request.parent = this;
        QString chosen;
        if (settings().FileXferMode == multiModem::YMODEM) {
            request.title = QStringLiteral("Receive Files");
            chosen = seams().prompter().selectFolder(request);
        } else {
            request.title = QStringLiteral("Receive File");
            chosen = seams().prompter().saveFile(request);
        }
        if (!self || chosen.isEmpty() || isClosing)
            return;
        fileXferRemember(LastReceiveFolder, &AppContext::LastReceiveFolder, QFileInfo(chosen).absolutePath());
        ReceiveFolderitem = chosen;
    }
    if (settings().FileXferMode == multiModem::Raw)
        return;
    ReceiveFiles(ReceiveFolderitem, settings().FileXferMode);
}
