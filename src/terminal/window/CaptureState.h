// CaptureState: the terminal window's run state of a capture to a text file: the open file,
// whether it is running and what the trigger search carries. The capture settings are in
// TerminalSettings. winTerm inherits it.
//
// No capture: CaptureFile empty, no CaptureStream, CaptureEnabled false; capturing: both
// set and CaptureEnabled true; paused: both set and CaptureEnabled false.
#pragma once

#include "terminal/receive/CaptureTriggers.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

struct CaptureState {
    std::unique_ptr<QFile> CaptureStream;
    bool CaptureEnabled = false;
    QString CaptureFile;                 // empty: none
    QByteArray CaptureRemainder;
    QString LastCaptureFolder;
    QString LastCaptureLabel;
    QString CustomCaptureName;
    CaptureTriggers captureTriggers;     // what the trigger search carries from call to call
};
