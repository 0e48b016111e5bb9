// CaptureSettings: the capture of a terminal window's data to a text file: its format, time
// stamps and termination, the automatic start and its file, and the start and stop triggers.
// A group of TerminalSettings; its defaults are the settings key table's (a group made on its
// own is blank).
#pragma once

#include <QByteArray>
#include <QString>

struct CaptureSettings {
    // CaptureFormat: 0 raw, 1 hex, 2 plain. CaptureTimeStampFormat: 0 date and time, 1 time,
    // 2 time with milliseconds.
    int CaptureFormat{};
    bool CaptureFormatHexData{};
    bool CaptureTimeStamp{};
    int CaptureTimeStampFormat{};
    bool CaptureWaitForTerminationString{};
    QByteArray CaptureTerminationString;
    bool CaptureRetainTerminationString{};
    bool CaptureLocalEcho{};
    bool CaptureLabelRXTX{};
    bool CaptureFileStaysOpen{};
    bool CaptureAutostart{};
    bool CaptureAutoAppend{};
    QString CaptureAutoFilename;
    QString CapturePath;
    bool CaptureAskForFilename{};
    bool CaptureStartTriggerEnable{};
    QByteArray CaptureStartTrigger;
    bool CaptureStopTriggerEnable{};
    QByteArray CaptureStopTrigger;
};
