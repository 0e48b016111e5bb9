// XferSender: the sending side of one file over XMODEM (checksum or CRC, 128 or 1024-byte
// blocks) or YMODEM. It waits for the receiver's request (NAK: checksum, "C": CRC), sends
// the blocks one at a time until each is acknowledged, then EOT. In YMODEM the first block
// is block 0 with the file's name and length; a call without a file sends the empty block 0
// that ends a batch.
//
// The file's length is the SendFile's, which block 0 announces and which the blocks carry:
// a file that changes or cannot be read while it is sent ends the call as failed.
//
// Results: the bytes sent (data fields with fill and block 0) once EOT (or the closing
// block 0) was acknowledged; 0 when the receiver cancelled or an XMODEM call has no file;
// -1 after too many errors or a failed read (5 CAN sent) or when the line was lost; -10 on
// the user's cancel.
#pragma once

#include <qcoro/qcorotask.h>

class SendFile;
class XferCore;

class XferSender {
public:
    explicit XferSender(XferCore& core) : c(core) {}
    // `file` is the open file (mFilename, mFileSize and mFileMTime describe it), or none.
    QCoro::Task<qint64> mSend(const SendFile* file);

private:
    XferCore& c;
};
