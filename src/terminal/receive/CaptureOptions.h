// What a capture is written with (CaptureOptions) and what it carries from one block to the
// next (CaptureProgress); CaptureWriter turns a block into the bytes to write.
#pragma once

#include <QByteArray>
#include <QString>

struct CaptureOptions {
    int format = 0;                  // 0 Raw, 1 Hex, 2 Plain
    bool formatHexData = false;      // Hex: lines of hexBytesPerLine bytes
    int hexBytesPerLine = 16;
    bool timeStamp = false;
    bool waitForTermination = false;
    QByteArray termination;
    bool retainTermination = false;
    qsizetype maxHeld = 1 << 20;
};

struct CaptureProgress {
    QByteArray remainder;   // CaptureRemainder
    int hexByteCount = 0;   // HexByteCount
    QString lastLabel;      // LastCaptureLabel
    quint64 byteCount = 0;  // ByteCount
};
