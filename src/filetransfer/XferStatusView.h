// XferStatusView: what a terminal window shows of a transfer's status records: the four
// lines and the bar of the progress window, the outcome message at the end and the name
// of the log file. Keys of the records are matched without regard to letter case.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace XferStatusView {

// The value under `key`, whatever the letter case of the record's key; invalid when absent.
QVariant value(const QVariantMap& record, const QString& key);
qint64 number(const QVariantMap& record, const QString& key);
bool isSnapshot(const QVariantMap& record);

struct Progress {
    QString desc, prog, info, errors;
    qint64 value = 0;
    qint64 maximum = 0;  // below 1: an indeterminate bar
};

// "Mode: XMODEM, CRC, Packet Size: 128"; empty until a packet size is agreed.
QString infoLine(const QVariantMap& snapshot);
// "Errors: 3", or empty without errors.
QString errorsLine(const QVariantMap& snapshot);
// The "Connecting..." state (status -3).
Progress connecting(const QVariantMap& snapshot);
// The progress of a running transfer (status -2).
Progress transferring(const QVariantMap& snapshot);

// The outcome of a final status: the message ("" for the user's own cancel) and its style
// (0 plain, 16 failure, 48 cancelled by the peer). The two parts of a message are joined
// by an empty line.
struct Outcome {
    QString message;
    int style = 0;
};
Outcome outcome(const QVariantMap& snapshot);

// "Quillmar_YMODEM_2024-05-01 13-45-10.txt"
QString logFileName(int mode, const QDateTime& when);

} // namespace XferStatusView
