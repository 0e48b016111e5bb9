// Reading a text file to send whole: only a regular file (never a FIFO or a device, which
// could block or never end), opened without blocking, and only up to kMaxSendFileBytes.
#pragma once

#include <QByteArray>
#include <QString>

constexpr qint64 kMaxSendFileBytes = qint64(256) * 1024 * 1024;

enum class SendFileRead { Ok, NotOpened, TooLarge };

SendFileRead readSendFile(const QString& path, QByteArray& content);
// The same checks without reading: whether the file would be sent.
SendFileRead checkSendFile(const QString& path);
