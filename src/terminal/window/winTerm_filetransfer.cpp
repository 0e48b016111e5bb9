// The terminal window's file-transfer commands, forwarded to its FileTransfer part (the
// questions, the repeats and the transfers are the part's; winTerm_filexferstatus.cpp
// gives it the window's side), the progress window of a transfer, and the settings text
// of the transfer mode.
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

bool winTerm::FileXferRunning() const
{
    // No part yet: no transfer.
    return m_fileTransfer && m_fileTransfer->running();
}

bool& winTerm::fileXferAbort()
{
    return fileTransfer()->state().FileXferAbort;
}

QWidget* winTerm::OpenFileXferProgress()
{
    auto* progress = new WinFileXferProgress(this, WindowTitle());
    connect(progress, &WinFileXferProgress::cancelRequested, this, [this] { fileTransfer()->cancel(); });
    connect(progress, &WinFileXferProgress::opened, this, [this, progress] {
        fileTransfer()->state().mWinFileXferProgress = progress;
        if (Globals::TopMostWindowsExist())
            Globals::TopMost(progress, true);
    });
    connect(progress, &WinFileXferProgress::closed, this, [this, progress] {
        QPointer<QWidget>& shown = fileTransfer()->state().mWinFileXferProgress;
        if (shown == progress)
            shown = nullptr;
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
    fileTransfer()->sendFiles(list, mode);
}

void winTerm::ReceiveFiles(const QString& target, int mode)
{
    fileTransfer()->receiveFiles(target, mode);
}

void winTerm::DoSendFiles(bool again)
{
    fileTransfer()->sendCommand(again);
}

void winTerm::DoReceiveFiles(bool again)
{
    fileTransfer()->receiveCommand(again);
}
