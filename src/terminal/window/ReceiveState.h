// ReceiveState: the terminal window's run state of receiving: the ring buffer, the
// data-waiting flag, what is carried from one chunk to the next and the display updates not
// yet drawn. How received data is handled (special characters, time stamps, keywords, the
// buffer size) is in TerminalSettings. winTerm inherits it.
#pragma once

#include "terminal/receive/CircularStringBuffer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <memory>

class MyStyleRun;
struct ReceiveViewCache;

struct ReceiveState {
    bool RefreshDisplay = false;
    std::unique_ptr<CircularStringBuffer> RXBuffer;
    QByteArray ReceivedData;             // unused
    bool RXDataAvailable = false;
    int MillisecondReference_ = 0;       // unused
    bool addStamp = false;
    QByteArray tempRXdataStorage;
    qint64 RXSoundPlayTime = 0;          // ms of the microsecond clock
    bool KeywordUpdatePending = false;
    std::shared_ptr<MyStyleRun> LastStyleRun;
    QByteArray RXDataRemainder;

    // Work the intake has not finished yet: a follow-up read while a flood is drained, and
    // display updates collected since the last one was drawn (one redraw, or the pieces to
    // append, and whether to scroll home afterwards).
    bool intakeRunning = false;
    bool intakeQueued = false;
    bool displayQueued = false;
    bool displayPending = false;
    bool homePending = false;
    QByteArrayList appendPending;
    qint64 lastDisplayUs = 0;            // microsecond clock at the last drawn update
    qint64 lastDisplayCostUs = 0;        // and how long it took
    std::shared_ptr<ReceiveViewCache> viewCache;  // what the views drew last (receive/)
};
