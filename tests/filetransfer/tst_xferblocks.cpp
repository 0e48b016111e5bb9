// Block format: checks, headers, fill, YMODEM block 0 both ways and the log names.
#include "TestRegistry.h"
#include "filetransfer/XferBlocks.h"

#include <QTest>

namespace B = XferBlocks;

// Pins the byte layout of XMODEM and YMODEM blocks by calling the functions of XferBlocks
// directly, with no line and no running transfer. Most expected bytes are written out by hand;
// where a builder's output goes into the parser or the verifier, the test shows that both
// directions agree. The _data slots fill the tables that Qt Test feeds row by row to the slot of
// the same name. The slots share no state, so their order does not matter.
class tst_XferBlocks : public QObject {
    Q_OBJECT
private slots:
    void checks();
    void headerAndFill();
    void wholeBlock();
    void packet0Sizes_data();
    void packet0Sizes();
    void parsePacket0_data();
    void parsePacket0();
    void verifyTakesTheCheckOff();
    void logNames();
};

void tst_XferBlocks::checks()
{
    QCOMPARE(B::calc_crc("123456789"), quint16(0x31C3));
    // The CRC goes out high byte first.
    QCOMPARE(B::makeSendChecksum(true, "123456789"), QByteArray("\x31\xC3"));
    // 128 x 0x1A is 3328, which is 13 x 256, so the low byte kept is 0.
    QCOMPARE(B::calc_chksum(QByteArray(128, char(0x1A))), quint8(0));
    // 0xFF + 0x02 is 0x101; the sum wraps to 0x01.
    QCOMPARE(B::makeSendChecksum(false, QByteArray("\xFF\x02", 2)), QByteArray(1, '\x01'));
}

void tst_XferBlocks::headerAndFill()
{
    QCOMPARE(B::makeSendHeader(128, 1), QByteArray("\x01\x01\xFE"));
    // Number and complement add up to 0xFF, so block 255 carries 0x00. The size is given because
    // the array would otherwise end before that NUL.
    QCOMPARE(B::makeSendHeader(1024, 255), QByteArray("\x02\xFF\x00", 3));
    QCOMPARE(B::makeSendHeader(128, 0), QByteArray("\x01\x00\xFF", 3));
    QByteArray one("z");
    B::pad(one, 128, char(B::SUB));
    QCOMPARE(one, "z" + QByteArray(127, char(0x1A)));
    QByteArray full(130, 'q');
    // Data already longer than the block is neither cut nor filled up to the next multiple of 128.
    B::pad(full, 128, char(B::SUB));
    QCOMPARE(full.size(), 130);
}

void tst_XferBlocks::wholeBlock()
{
    // The size only picks the start byte: the nine data bytes go out unpadded. The literal is
    // split so that the digits do not join the \xF8 escape.
    QCOMPARE(B::makeBlock(128, 7, true, "123456789"), QByteArray("\x01\x07\xF8" "123456789" "\x31\xC3"));
    QCOMPARE(B::makeBlock(1024, 5, false, QByteArray("\xFF\x02", 2)), QByteArray("\x02\x05\xFA\xFF\x02\x01", 6));
    QByteArray data("tail");
    B::pad(data, 1024, char(B::SUB));
    const QByteArray block = B::makeBlock(1024, 0, true, data);
    QCOMPARE(block, B::makeSendHeader(1024, 0) + data + B::makeSendChecksum(true, data));
    // The verifier takes data and check only, so the three header bytes come off first.
    QByteArray body = block.mid(3);
    QVERIFY(B::VerifyChecksum(true, body));
    QCOMPARE(body, data);
}

void tst_XferBlocks::packet0Sizes_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("blockSize");
    // The text is name, NUL, "0 0 0 0" (length 0, time 0): name + 8 bytes.
    QTest::newRow("text of 127") << 119 << 128;
    // 120 + 8 fills 128 bytes and leaves no room for the closing NUL, so the larger block is
    // taken.
    QTest::newRow("text of 128") << 120 << 1024;
    QTest::newRow("cut at 1023") << 2000 << 1024;
}

void tst_XferBlocks::packet0Sizes()
{
    QFETCH(int, nameLength);
    QFETCH(int, blockSize);
    const QByteArray data = B::makePacket0(QByteArray(nameLength, 'n'), 0, 0, 1024);
    QCOMPARE(data.size(), blockSize);
    QCOMPARE(data.at(data.size() - 1), '\0');
}

void tst_XferBlocks::parsePacket0_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("hasLength");
    QTest::addColumn<qint64>("length");
    // The text the sender of this program writes, 300 bytes modified at 512 s.
    QByteArray ours = B::makePacket0("my data.bin", 300, 512, 1024);
    // 512 is 1000 in octal, and the blank in the name goes out as a tilde. 11 + 1 + 12 bytes make
    // the 24 compared.
    QCOMPARE(ours.left(24), QByteArray("my~data.bin\0" "300 1000 0 0", 24));
    QCOMPARE(ours.size(), 128);
    QTest::newRow("ours") << ours << QByteArray("my~data.bin") << true << qint64(300);
    QTest::newRow("blank kept") << QByteArray("my data.bin\0" "12 14567 100644 0 1 12", 34)
                                << QByteArray("my data.bin") << true << qint64(12);
    QTest::newRow("length then NUL") << QByteArray("f\0" "77\0\0", 6) << QByteArray("f") << true << qint64(77);
    // A NUL after the name with nothing behind it still counts as a length, of 0; without that NUL
    // there is none.
    QTest::newRow("empty length") << QByteArray("f\0\0", 3) << QByteArray("f") << true << qint64(0);
    QTest::newRow("no length") << QByteArray("f") << QByteArray("f") << false << qint64(0);
    // One wrong character drops the whole length; it is not read as 12.
    QTest::newRow("length not digits") << QByteArray("f\0" "12x 5", 7) << QByteArray("f") << false << qint64(0);
    QTest::newRow("end of batch") << QByteArray(128, '\0') << QByteArray() << true << qint64(0);
}

void tst_XferBlocks::parsePacket0()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, name);
    QFETCH(bool, hasLength);
    QFETCH(qint64, length);
    const B::Packet0 p = B::parsePacket0(data);
    QCOMPARE(p.name, name);
    QCOMPARE(p.hasLength, hasLength);
    QCOMPARE(p.length, length);
}

void tst_XferBlocks::verifyTakesTheCheckOff()
{
    const QByteArray data(128, 'd');
    for (bool crc : {true, false}) {
        QByteArray good = data + B::makeSendChecksum(crc, data);
        QVERIFY(B::VerifyChecksum(crc, good));
        // Success also shortens the argument, by two bytes for a CRC and one for a sum.
        QCOMPARE(good, data);
        QByteArray bad = data + B::makeSendChecksum(crc, data);
        bad[0] = 'e';
        QString failure;
        QVERIFY(!B::VerifyChecksum(crc, bad, &failure));
        QVERIFY(failure.startsWith("recv error: checksum fail (theirs="));
    }
    // One byte cannot hold a CRC of two, so the answer has to be false.
    QByteArray tooShort("\x01", 1);
    QVERIFY(!B::VerifyChecksum(true, tooShort));
}

void tst_XferBlocks::logNames()
{
    // Codes without a name come out as 0x and two upper-case digits, also above 0x7F.
    const QList<QPair<int, QString>> names = {
        {0x01, "SOH"}, {0x02, "STX"}, {0x04, "EOT"}, {0x06, "ACK"}, {0x15, "NAK"}, {0x18, "CAN"},
        {0x43, "CRC"}, {0x1A, "EOF"}, {0x00, "NUL"}, {0x10, "DLE"}, {0x05, "0x05"}, {0x80, "0x80"}, {0xAB, "0xAB"},
    };
    for (const auto& [code, name] : names)
        QCOMPARE(B::LookupCode(quint8(code)), name);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_XferBlocks)
#include "tst_xferblocks.moc"
