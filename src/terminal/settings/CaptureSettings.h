// CaptureSettings: the capture of a terminal window's data to a text file: its format, time
// stamps and termination, the automatic start and its file, and the start and stop triggers.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QByteArray>
#include <QString>

struct CaptureSettings {
    CaptureSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit CaptureSettings(SettingsBlank) {}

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
