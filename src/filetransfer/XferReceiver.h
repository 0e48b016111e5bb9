// XferReceiver: the receiving side of one file over XMODEM (checksum or CRC) or YMODEM. It
// asks for blocks ("C" for CRC, NAK for the checksum; after half the error limit only NAK),
// checks each block's number and check, writes accepted data to the file and acknowledges
// it. A block repeated because its ACK was lost is acknowledged again and not written
// twice; a bad or unexpected block is drained and answered with NAK. In YMODEM block 0
// gives the file's name and length; the file is written up to that length. A YMODEM sender
// that starts with block 1 is taken as XMODEM-1K.
//
// Results: the bytes received (data fields with fill and block 0, at least 1) once EOT or
// the closing block 0 was acknowledged; 0 when the sender cancelled or sent no data (empty
// XMODEM file); -1 after too many errors or a failed write (5 CAN sent) or when the line
// was lost; -10 on the user's cancel.
#pragma once

#include <qcoro/qcorotask.h>

class QFile;
class XferCore;

class XferReceiver {
public:
    explicit XferReceiver(XferCore& core) : c(core) {}
    // `out` is open for writing; it is not closed here. retryDelaySec: the pause after a
    // request that could not be written.
    QCoro::Task<qint64> mReceive(QFile* out, int retryDelaySec);

private:
    QCoro::Task<qint64> errorLimitAbort();
    XferCore& c;
};
