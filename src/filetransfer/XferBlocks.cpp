/*
 * Builds and takes apart the byte strings of XMODEM and YMODEM blocks, keeping no state between
 * calls. On the way out, data is first padded to the block size, then framed either piecewise by
 * makeSendHeader and makeSendChecksum or in one go by makeBlock; both routes must give the same
 * bytes. On the way in, the header has to be off before VerifyChecksum strips and tests the check
 * bytes, because the check covers the data field alone. parsePacket0 then reads that data when the
 * block is a block 0.
 */
#include "filetransfer/XferBlocks.h"

#include <array>

namespace {

// CRC-16/XMODEM table: entry n is the CRC of the single byte n (poly 0x1021, no reflection).
constexpr std::array<quint16, 256> makeXferCrcTable()
{
    std::array<quint16, 256> table{};
    for (int n = 0; n < 256; ++n) {
        // The byte starts in the high half because bits leave at the top. For n = 1, 0x0100 shifts
        // seven times to 0x8000; the eighth step drops that bit and leaves 0x1021.
        quint16 crc = quint16(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[n] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> kXferCrcTable = makeXferCrcTable();
static_assert(kXferCrcTable[1] == 0x1021 && kXferCrcTable[255] == 0x1EF0);

struct XferCodeName {
    quint8 code;
    const char* name;
};

constexpr XferCodeName kXferCodeNames[] = {
    {XferBlocks::SOH, "SOH"}, {XferBlocks::STX, "STX"}, {XferBlocks::EOT, "EOT"},
    {XferBlocks::ACK, "ACK"}, {XferBlocks::NAK, "NAK"}, {XferBlocks::CAN, "CAN"},
    {XferBlocks::CRCREQ, "CRC"}, {XferBlocks::SUB, "EOF"}, {XferBlocks::NUL, "NUL"},
    {XferBlocks::DLE, "DLE"},
};

QString xferHex(quint32 value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

namespace XferBlocks {

QByteArray makeSendHeader(int size, quint8 block)
{
    QByteArray h(3, Qt::Uninitialized);
    // Any size but 1024 gets SOH. Block 1 of 128 bytes gives 01 01 FE.
    h[0] = char(size == 1024 ? STX : SOH);
    h[1] = char(block);
    h[2] = char(255 - block);
    return h;
}

void pad(QByteArray& data, int size, char fill)
{
    if (data.size() < size)
        data.append(size - data.size(), fill);
}

quint8 calc_chksum(QByteArrayView data)
{
    quint8 sum = 0;
    for (char c : data)
        sum = quint8(sum + quint8(c));
    return sum;
}

quint16 calc_crc(QByteArrayView data)
{
    quint16 crc = 0;
    // The top byte of the running CRC, mixed with the data byte, picks the table entry, while the
    // low byte moves up. A single 0x01 gives entry 1, 0x1021.
    for (char c : data)
        crc = quint16((crc << 8) ^ kXferCrcTable[((crc >> 8) ^ quint8(c)) & 0xFF]);
    return crc;
}

QByteArray makeSendChecksum(bool crc, QByteArrayView data)
{
    if (!crc)
        return QByteArray(1, char(calc_chksum(data)));
    const quint16 c = calc_crc(data);
    QByteArray out(2, Qt::Uninitialized);
    out[0] = char(c >> 8);
    out[1] = char(c & 0xFF);
    return out;
}

QByteArray makeBlock(int size, quint8 block, bool crc, QByteArrayView data)
{
    // `size` only picks the header byte and is not compared with data.size(), so the caller must
    // have padded the data.
    QByteArray out;
    out.reserve(3 + data.size() + (crc ? 2 : 1));
    out.append(char(size == 1024 ? STX : SOH)).append(char(block)).append(char(255 - block)).append(data);
    if (crc) {
        const quint16 c = calc_crc(data);
        out.append(char(c >> 8)).append(char(c & 0xFF));
    } else {
        out.append(char(calc_chksum(data)));
    }
    return out;
}

QByteArray makePacket0(const QByteArray& name, qint64 length, qint64 mtimeSecs, int packetSize)
{
    QByteArray text = name;
    text.replace(' ', '~');
    text.append('\0');
    text.append(QByteArray::number(length));
    text.append(' ');
    text.append(QByteArray::number(mtimeSecs, 8));
    text.append(" 0 0");
    // Leaves room for a closing NUL, which is why 128 bytes of text already need the 1024 size.
    // Name "a b", length 5 and time 8 give "a~b", NUL, "5 10 0 0": 12 bytes, filled to 128.
    text.truncate(std::max(0, packetSize - 1));
    pad(text, text.size() < 128 ? 128 : 1024, '\0');
    return text;
}

QByteArray makeEmptyPacket0()
{
    return QByteArray(128, '\0');
}

Packet0 parsePacket0(QByteArrayView data)
{
    Packet0 p;
    const qsizetype nul = data.indexOf('\0');
    p.name = (nul < 0 ? data : data.first(nul)).toByteArray();
    if (nul < 0)
        return p;
    const QByteArrayView rest = data.sliced(nul + 1);
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    // The length field ends at a blank, a NUL or the end of the data. Comparing that end with
    // `digits` rejects "12x" (3 against 2) as a whole instead of reading it as 12.
    const qsizetype fieldEnd = [&] {
        qsizetype i = 0;
        while (i < rest.size() && rest[i] != ' ' && rest[i] != '\0')
            ++i;
        return i;
    }();
    // A length field of digits only; an empty field is the length 0.
    if (digits == fieldEnd && digits <= 18) {
        // Eighteen digits always fit a qint64, so the conversion cannot overflow; a longer field
        // leaves the length unknown.
        p.hasLength = true;
        p.length = digits == 0 ? 0 : rest.first(digits).toByteArray().toLongLong();
    }
    return p;
}

QString LookupCode(quint8 byte)
{
    for (const XferCodeName& c : kXferCodeNames)
        if (c.code == byte)
            return QString::fromLatin1(c.name);
    // The prefix stays outside toUpper so that its x remains lower case, as in 0x1B.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

bool VerifyChecksum(bool crc, QByteArray& block, QString* failure)
{
    const int checkLen = crc ? 2 : 1;
    if (block.size() < checkLen) {
        if (failure)
            *failure = QStringLiteral("recv error: checksum fail (theirs=, ours=)");
        block.clear();
        return false;
    }
    const QByteArray check = block.right(checkLen);
    block.chop(checkLen);
    quint32 theirs = 0;
    quint32 ours = 0;
    if (crc) {
        // The casts matter where char is signed: 0xA0 would otherwise count as -96. Bytes 10 21
        // give 16 * 256 + 33 = 4129, which is 0x1021.
        theirs = quint32(quint8(check[0])) * 256 + quint8(check[1]);
        ours = calc_crc(block);
    } else {
        theirs = quint8(check[0]);
        ours = calc_chksum(block);
    }
    if (theirs == ours)
        return true;
    if (failure)
        *failure = QStringLiteral("recv error: checksum fail (theirs=%1, ours=%2)").arg(xferHex(theirs), xferHex(ours));
    return false;
}

} // namespace XferBlocks
