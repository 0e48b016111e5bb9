// What the window shows of a transfer's snapshots: progress lines and bar, outcome
// messages, the log file's name; keys in any letter case.
#include "TestRegistry.h"
#include "filetransfer/XferStatusView.h"

#include <QTest>

namespace V = XferStatusView;

// Feeds hand-made transfer snapshots to the XferStatusView functions and compares the texts, bar
// values and message styles they return. The two table-driven tests get their rows from the
// matching _data slot, which Qt Test runs first, and then run once per row. Their snapshots come
// from xferSnap, which fills in the full set of keys so that a row names just the values that
// matter. The other two tests use small literal inputs.
class tst_XferStatusView : public QObject {
    Q_OBJECT
private slots:
    void progress_data();
    void progress();
    void outcomes_data();
    void outcomes();
    void keysInAnyCase();
    void logFileName();
};

namespace {
// Writes packet under both CurPacketSize and PacketSize, and done under both TotalPackets and
// SuccessCount, so these tests do not show which key of a pair is read. CRCmode is false for mode
// 1 alone, which is why the mode 1 row with a packet size expects CHKSUM and the others CRC.
QVariantMap xferSnap(int mode, int task, qint64 size, qint64 packet, qint64 done, qint64 fileNo, qint64 files,
                     qint64 errors = 0)
{
    return {{"Mode", mode}, {"Task", task}, {"Status", -2}, {"CurFileName", "f.bin"}, {"CurFileSize", size},
            {"CurFileNo", fileNo}, {"CRCmode", mode != 1}, {"CurPacketSize", packet}, {"PacketSize", packet},
            {"TotalPackets", done}, {"SuccessCount", done}, {"NumFiles", files}, {"ErrorCount", errors},
            {"LastMsg", "x"}};
}
} // namespace

void tst_XferStatusView::progress_data()
{
    QTest::addColumn<QVariantMap>("snap");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("maximum");
    // 300 bytes in packets of 128 need 3 packets, the last one partly filled, so the total must be
    // rounded up.
    QTest::newRow("xmodem send") << xferSnap(1, 1, 300, 128, 2, 1, 1) << "Sending: f.bin" << "Pkt 2/3"
                                 << "Mode: XMODEM, CHKSUM, Packet Size: 128" << "" << qint64(2) << qint64(3);
    // With size 0 there is no total to show: the packet number stands alone and the maximum is 0,
    // while the value still counts up.
    QTest::newRow("no size yet") << xferSnap(2, 2, 0, 128, 7, 1, 0, 2) << "Receiving: f.bin" << "Pkt 7"
                                 << "Mode: XMODEM, CRC, Packet Size: 128" << "Errors: 2" << qint64(7) << qint64(0);
    // The bar spans the whole batch, counting each file as long as the current one: 2048 / 1024 =
    // 2 packets, so value is (2 - 1) * 2 + 1 = 3 and maximum is 3 * 2 = 6.
    QTest::newRow("ymodem batch") << xferSnap(4, 1, 2048, 1024, 1, 2, 3) << "Sending: f.bin" << "Pkt 1/2, File 2/3"
                                  << "Mode: YMODEM, CRC, Packet Size: 1024" << "" << qint64(3) << qint64(6);
    // A file count of 0 leaves out the "/n" after the file number, and the bar falls back to the
    // current file, 1 of 2.
    QTest::newRow("ymodem count unknown") << xferSnap(4, 2, 2048, 1024, 1, 2, 0) << "Receiving: f.bin"
                                          << "Pkt 1/2, File 2" << "Mode: YMODEM, CRC, Packet Size: 1024" << ""
                                          << qint64(1) << qint64(2);
    // File 4 of 3 makes the count useless, so it is treated like an unknown one.
    QTest::newRow("ymodem file past count") << xferSnap(4, 2, 0, 1024, 0, 4, 3) << "Receiving: f.bin"
                                            << "Pkt 0, File 4" << "Mode: YMODEM, CRC, Packet Size: 1024" << ""
                                            << qint64(0) << qint64(0);
    // Packet size 0 must not be divided by; the mode line stays empty too.
    QTest::newRow("not negotiated") << xferSnap(1, 1, 300, 0, 0, 1, 1) << "Sending: f.bin" << "Pkt 0" << "" << ""
                                    << qint64(0) << qint64(0);
}

void tst_XferStatusView::progress()
{
    QFETCH(QVariantMap, snap);
    const V::Progress p = V::transferring(snap);
    QTEST(p.desc, "desc");
    QTEST(p.prog, "prog");
    QTEST(p.info, "info");
    QTEST(p.errors, "errors");
    QTEST(p.value, "value");
    QTEST(p.maximum, "maximum");
    // The same snapshot goes through connecting(), which shares the mode line but must keep
    // maximum at 0 even where the size is known.
    const V::Progress c = V::connecting(snap);
    QCOMPARE(c.desc, QString("Connecting..."));
    QCOMPARE(c.maximum, qint64(0));
    QTEST(c.info, "info");
}

void tst_XferStatusView::outcomes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("task");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::newRow("failed") << 1 << 1 << qint64(-1) << "Transmission failed.\n\nlast" << 16;
    QTest::newRow("peer cancelled") << 4 << 2 << qint64(0) << "Transmission canceled.\n\nlast" << 48;
    // The message is empty although LastMsg is set, unlike the row above.
    QTest::newRow("user cancelled") << 4 << 2 << qint64(-10) << "" << 0;
    // In mode 3 the status is a byte count; in mode 4 below it is a number of files.
    QTest::newRow("sent bytes") << 3 << 1 << qint64(1024) << "Transmission successful.\n\n1024 byte(s) sent successfully."
                                << 0;
    // The first 3 is the status, the second is NumFiles, which outcomes() sets to 3 for each row.
    QTest::newRow("received files") << 4 << 2 << qint64(3)
                                    << "Transmission successful.\n\n3/3 files(s) received successfully." << 0;
    // Task 0 is neither sending nor receiving, so the text keeps the literal @@@@ in place of a
    // verb.
    QTest::newRow("no task") << 1 << 0 << qint64(5) << "Transmission successful.\n\n5 byte(s) @@@@ successfully." << 0;
}

void tst_XferStatusView::outcomes()
{
    QFETCH(int, mode);
    QFETCH(int, task);
    QFETCH(qint64, status);
    QVariantMap s = xferSnap(mode, task, 0, 128, 0, 1, 3);
    // Replaces the -2 and "x" that xferSnap put in.
    s["Status"] = status;
    s["LastMsg"] = "last";
    const V::Outcome o = V::outcome(s);
    QTEST(o.message, "message");
    QTEST(o.style, "style");
}

void tst_XferStatusView::keysInAnyCase()
{
    // QVariantMap compares keys case-sensitively, so a plain lookup of "TXBytes" would miss
    // "TXbytes".
    const QVariantMap record{{"TXbytes", 5}, {"mode", 1}};
    QCOMPARE(V::number(record, "TXBytes"), qint64(5));
    QVERIFY(V::isSnapshot(record));
    QVERIFY(!V::isSnapshot({{"RXbytes", 0}}));
    // A missing key gives an invalid QVariant, which a caller can tell from a stored 0.
    QVERIFY(!V::value(record, "RXBytes").isValid());
}

void tst_XferStatusView::logFileName()
{
    // The time is written with hyphens because Windows does not allow colons in file names.
    const QDateTime when(QDate(2024, 5, 1), QTime(13, 45, 10));
    QCOMPARE(V::logFileName(4, when), QString("Quillmar_YMODEM_2024-05-01 13-45-10.txt"));
    QCOMPARE(V::logFileName(3, when), QString("Quillmar_XMODEM_2024-05-01 13-45-10.txt"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_XferStatusView)
#include "tst_xferstatusview.moc"
