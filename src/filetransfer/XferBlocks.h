// XferBlocks: the bytes XMODEM and YMODEM put on the line: control bytes, block headers,
// the 8-bit checksum and the CRC-16/XMODEM, fill bytes, the YMODEM file-information block
// (block 0) and the log names of control bytes. Plain functions, no connection.
//
//   QByteArray data = file.read(1024);
//   XferBlocks::pad(data, 1024, XferBlocks::SUB);
//   QByteArray block = XferBlocks::makeSendHeader(1024, n) + data + XferBlocks::makeSendChecksum(true, data);
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace XferBlocks {

enum : quint8 {
    NUL = 0x00,
    SOH = 0x01,   // 128-byte block
    STX = 0x02,   // 1024-byte block
    EOT = 0x04,
    ACK = 0x06,
    DLE = 0x10,
    NAK = 0x15,   // reject; as the first request: 8-bit checksum
    CAN = 0x18,
    SUB = 0x1A,   // fill of data blocks
    CRCREQ = 0x43 // "C": CRC-16 requested
};

// Header: SOH (size 128) or STX (size 1024), the block number, 255 minus it.
QByteArray makeSendHeader(int size, quint8 block);
// Appends `fill` until data is `size` bytes long; longer data is left alone.
void pad(QByteArray& data, int size, char fill);
// Two CRC bytes (high first) or the one checksum byte over data.
QByteArray makeSendChecksum(bool crc, QByteArrayView data);
quint8 calc_chksum(QByteArrayView data);
// The whole block in one allocation: header, data (already filled to `size`), check bytes.
QByteArray makeBlock(int size, quint8 block, bool crc, QByteArrayView data);
quint16 calc_crc(QByteArrayView data);

// The data field of YMODEM block 0: name (blanks written "~"), NUL, length, " ",
// modification time in octal, " 0 0", cut at packetSize - 1 bytes and filled with NUL to
// 128 bytes, or to 1024 when the text has 128 bytes or more. No file (end of batch): 128 NUL.
QByteArray makePacket0(const QByteArray& name, qint64 length, qint64 mtimeSecs, int packetSize);
QByteArray makeEmptyPacket0();

// What a received block 0 says. The name is the bytes before the first NUL (blanks kept);
// the length the decimal digits after it. An empty name ends the batch.
struct Packet0 {
    QByteArray name;
    bool hasLength = false;
    qint64 length = 0;
};
Packet0 parsePacket0(QByteArrayView data);

// The log name of a control byte ("SOH", "CRC", "EOF", ...); any other byte "0x" and two
// upper-case hex digits.
QString LookupCode(quint8 byte);

// Takes the check bytes off `block` (leaving the data) and compares them with the check
// computed over the data. On a mismatch fills `failure` with the log line.
bool VerifyChecksum(bool crc, QByteArray& block, QString* failure = nullptr);

} // namespace XferBlocks
