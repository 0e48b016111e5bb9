// FileTransferState: the run state of a terminal's file transfers: the latest transfer,
// its progress window, the protocol dialog's answer and what the repeat commands and the
// file questions remember. The mode is in TerminalSettings. The terminal's FileTransfer
// owns it (FileTransfer::state()).
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class multiModem;

struct FileTransferState {
    std::shared_ptr<multiModem> xm;      // the latest file transfer
    QPointer<QWidget> mWinFileXferProgress;
    bool FileXferAbort = false;          // the protocol dialog ended without OK
    QString LastReceiveFolder;
    QStringList files;                   // paths of the latest send
    QString ReceiveFolderitem;           // target of the latest receive; empty: none
};
