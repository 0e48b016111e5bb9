// CaptureState: the terminal window's fields for capture to a text file and the error
// log: the capture settings, the state of a capture in progress and the two switches that
// copy connection errors into the view and the capture file. winTerm inherits it.
//
// CaptureFormat: 0 raw, 1 hex, 2 plain. CaptureTimeStampFormat as RXDataTimeStampFormat.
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
    bool CaptureTimeStamp = false;
    bool CaptureLocalEcho = false;
    bool CaptureFileStaysOpen = true;
    QString CaptureFile;                 // empty: none
    int CaptureFormat = 0;
    QByteArray CaptureTerminationString;
    bool CaptureWaitForTerminationString = false;
    QByteArray CaptureRemainder;
    bool CaptureRetainTerminationString = false;
    int CaptureTimeStampFormat = 0;
    QString LastCaptureFolder;
    QString CapturePath;
    bool CaptureAutostart = false;
    bool CaptureAutoAppend = false;
    QString CaptureAutoFilename;
    bool CaptureFormatHexData = false;
    bool CaptureLabelRXTX = false;
    QString LastCaptureLabel;
    QString CustomCaptureName;
    bool CaptureAskForFilename = false;
    bool ShowCaptureFileName = false;
    bool ErrorsLogToWindow = false;
    bool ErrorsLogToCaptureFile = false;
    bool CaptureStopTriggerEnable = false;
    QByteArray CaptureStopTrigger;
    QByteArray CaptureStartTrigger;
    bool CaptureStartTriggerEnable = false;
    CaptureTriggers captureTriggers;     // what the trigger search carries from call to call
};
