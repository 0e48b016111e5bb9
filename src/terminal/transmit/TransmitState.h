// TransmitState: the run state of sending: the transmit queue, remote-echo and driver
// waits, the line-mode history position, the send-string and send-progress windows. The
// transmit settings (pacing, keys, macros, the history lines) are in TerminalSettings.
// The window's TransmitQueue owns it.
#pragma once

#include "terminal/transmit/SendData.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

struct TransmitState {
    QList<QPointer<QWidget>> SendStringWindows;  // each adds and removes itself
    int TXHistoryIndex = -1;             // -1: the line being typed is shown
    int MaxTXHistorySize = 31;
    QString CurrentLine;
    SendData TxBuffer;                   // queued for the transmit task
    QPointer<QWidget> mWinSendProgress;
    qint64 BytesLeftToSend = 0;
    QString LastSendTextFolder;
    bool TxDataWaiting = false;
    bool SuppressProgress = false;
    bool WaitingForRemoteEcho = false;
    QString CurrentSendFile;             // empty: none
};
