// ReceiveState: the terminal window's fields that govern how received data is taken in
// and prepared for display: the ring buffer and its size, the data-waiting flag, the
// special-character and escape options, receive time stamps, keyword highlighting, the
// receive sound and loopback, and the state carried from one chunk to the next.
// winTerm inherits it; the receive pipeline and the settings code use the fields directly.
//
// RXDataTimeStampFormat: 0 date and time, 1 time, 2 time with milliseconds.
// The field FormatTABtext keeps its name (a settings key); the expansion itself is
// winTerm::ExpandTABtext.
#pragma once

#include "terminal/receive/CircularStringBuffer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <memory>

class KeywordFormatSet;
class MyStyleRun;
struct ReceiveViewCache;

struct ReceiveState {
    bool LoopbackRXData = false;
    bool ConvertNonPrint = true;
    bool EnableBackspace = false;
    int RXBufferSize = 10000;            // bytes; equal to RXBuffer's capacity once it exists
    bool EnableBell = false;
    bool RefreshDisplay = false;
    std::unique_ptr<CircularStringBuffer> RXBuffer;
    bool ReplaceTAB = false;
    int TABSpaces = 4;
    QByteArray ReceivedData;             // unused
    bool RXDataAvailable = false;
    bool EnableFormFeed = false;
    bool EnableEOT = false;
    bool FilterASCIIescapeSequences = false;
    QString PlainTextEncoding;           // set by the settings reset when the window opens
    bool IgnoreLineFeed = false;
    bool ReplaceSpacesWithTAB = false;
    bool FormatTABtext = false;
    int ReplaceSpacesWithTABthreshold = 2;
    int FormatTABtextColumnWidth = 8;
    bool RemoveHighBit = true;
    bool RXDataTimeStamp = false;
    int RXDataTimeStampFormat = 0;
    int MillisecondReference_ = 0;       // unused
    bool CombineCR = false;
    bool UseRealCR = false;
    bool HandleEscHome = false;
    bool RXDataTimeStampWaitForEOL = false;
    bool addStamp = false;
    bool HandleEscEnd = false;
    bool HandleEscClear = false;
    bool EnableETX = false;
    bool HandleANSIFormatting = false;
    QByteArray tempRXdataStorage;
    bool DirectRXtoTextDisplay = false;
    bool PlayRXsound = false;
    qint64 RXSoundPlayTime = 0;          // ms of the microsecond clock
    QList<std::shared_ptr<KeywordFormatSet>> KeywordFormats;  // settings key "KeywordFormat"
    bool UseKeywordFormatting = false;
    bool KeywordUpdatePending = false;
    QByteArray RXDataTimeStampSeparator;
    std::shared_ptr<MyStyleRun> LastStyleRun;
    QByteArray RXDataTimeStampTerminationString;
    bool RXDataTimeStampRetainTerminationString = false;
    bool RXDataTimeStampWaitForTerminationString = false;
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
