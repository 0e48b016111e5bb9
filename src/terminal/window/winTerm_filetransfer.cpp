// The terminal window's file-transfer commands: Send File(s) and Receive File(s) with
// their repeats and the questions before them, the progress window of a transfer, and the
// settings text of the transfer mode. The transfers themselves are the window's
// FileTransfer (winTerm_filexferstatus.cpp gives it the window's side).
#include "filetransfer/FileTransfer.h"
#include "filetransfer/WinFileXferProgress.h"
#include "filetransfer/multiModem.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"

#include <QDialog>
#include <QFileInfo>
#include <algorithm>

namespace {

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

QString fileXferStartFolder(const QString& own, const QString AppPrefs::*shared)
{
    if (!own.isEmpty())
        return own;
    AppPrefs* app = AppPrefs::current();
    return app ? app->*shared : QString();
}

void fileXferRemember(QString& own, QString AppPrefs::*shared, const QString& folder)
{
    own = folder;
    if (AppPrefs* app = AppPrefs::current())
        app->*shared = folder;
}

} // namespace

bool winTerm::FileXferRunning() const
{
    // The part's own test, also before the part is made.
    return xm && xm->isRunning();
}

QWidget* winTerm::OpenFileXferProgress()
{
    auto* progress = new WinFileXferProgress(this, WindowTitle());
    connect(progress, &WinFileXferProgress::cancelRequested, this, [this] { fileTransfer()->cancel(); });
    connect(progress, &WinFileXferProgress::opened, this, [this, progress] {
        mWinFileXferProgress = progress;
        if (Globals::TopMostWindowsExist())
            Globals::TopMost(progress, true);
    });
    connect(progress, &WinFileXferProgress::closed, this, [this, progress] {
        if (mWinFileXferProgress == progress)
            mWinFileXferProgress = nullptr;
        HideInvisibleCanvas();
        if (CurrentModalWindow == progress)
            CurrentModalWindow = nullptr;
    });
    ShowLocalModalWindow(progress, false);
    return progress;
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
    if (!fileXferRefuseSecond(*this))
        fileTransfer()->send(list, mode);
}

void winTerm::ReceiveFiles(const QString& target, int mode)
{
    if (!fileXferRefuseSecond(*this))
        fileTransfer()->receive(target, mode);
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
        request.directory = fileXferStartFolder(LastSendTextFolder, &AppPrefs::LastSendTextFolder);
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
        fileXferRemember(LastSendTextFolder, &AppPrefs::LastSendTextFolder,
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
        request.directory = fileXferStartFolder(LastReceiveFolder, &AppPrefs::LastReceiveFolder);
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
        fileXferRemember(LastReceiveFolder, &AppPrefs::LastReceiveFolder, QFileInfo(chosen).absolutePath());
        ReceiveFolderitem = chosen;
    }
    if (settings().FileXferMode == multiModem::Raw)
        return;
    ReceiveFiles(ReceiveFolderitem, settings().FileXferMode);
}
