// ReceiveViewCache: what a terminal window's views drew last, so that a redraw from the
// receive buffer only touches what changed. The plain view keeps the stream range of the
// bytes it shows, the buffer they came from and the settings their text depends on; the
// buffer only ever loses bytes at its front and gains them at its end, so the view reads
// just the bytes after its end, deletes the text of the lost bytes and appends the text of
// the new ones instead of being rebuilt.
#pragma once

#include "terminal/receive/AnsiStyler.h"

#include <QByteArray>
#include <QPointer>
#include <QStringDecoder>
#include <QWidget>

struct ReceiveViewCache {
    // ---- plain view ----
    QPointer<QWidget> plainView;  // the text area the cache describes; none: rebuild
    QByteArray plainKey;          // the settings its text was made with
    qint64 plainStart = 0;        // stream position of the first byte shown
    QByteArray plainBytes;        // the bytes whose text the view holds
    QStringDecoder plainDecoder;  // decodes the bytes after plainBytes
    MyStyleRun plainLastRun;      // the style in force after plainBytes
    bool plainLastRunSet = false;
    quint64 plainBufferId = 0;    // CircularStringBuffer::id() of the buffer drawn from

    // Bytes of the buffer before the plain view's first byte (negative: the view also shows
    // bytes the buffer has dropped). While each byte shows as one character, a buffer
    // position is a view position plus this.
    qint64 plainOffset(qint64 bufferStart) const { return plainView ? plainStart - bufferStart : 0; }

    // ---- direct-append mode ----
    QStringDecoder appendDecoder;
    QString appendEncoding;
};
