// Software flow control in a batch of received bytes: only the last XON (0x11) or XOFF
// (0x13) counts. The receive pipeline scans each chunk; the send path acts on the verdict.
#pragma once

#include <QByteArrayView>

enum class XonXoffVerdict { None, Resume, Halt };

inline XonXoffVerdict scanXonXoff(QByteArrayView received)
{
    const qsizetype off = received.lastIndexOf('\x13');
    const qsizetype on = received.lastIndexOf('\x11');
    if (on > off)
        return XonXoffVerdict::Resume;
    if (off > on)
        return XonXoffVerdict::Halt;
    return XonXoffVerdict::None;
}
