// Pacing decisions without a connection: which bytes go out together and how long to wait
// after each write, the schedule those waits keep and the timer margin it learns, the block split with its progress lines, one character's line time (at its transport's rate),
// software flow control in received batches, and the capture label of sent data.
#include "TestRegistry.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "terminal/transmit/TransmitPacing.h"

#include <QTest>

using PacedWrites = QList<QPair<QByteArray, qint64>>;  // chunk, wait after it (µs)
// Lets PacingSettings travel through the data table as a QVariant, which addColumn and QFETCH need
// for a type of the test's own.
Q_DECLARE_METATYPE(PacingSettings)

class tst_TransmitPacing : public QObject {
    Q_OBJECT
private slots:
    void bytewiseChunksAndWaits_data();
    void bytewiseChunksAndWaits();
    void blocksAndProgress();
    void symbolTime_data();
    void symbolTime();
    void xonXoff_data();
    void xonXoff();
    void captureLabel();
    void scheduleKeepsItsDueTimes();
    void wakeMarginFollowsTheWakeUps();
};

// Runs the byte-wise decisions over `data` as the transmit task does.
static PacedWrites paceBytewise(const QByteArray& data, const PacingSettings& s, qsizetype blockSize, double symbolUs)
{
    PacedWrites out;
    // The pacer is told the total size up front so that it can release the last, partly filled
    // chunk at the final byte; nothing flushes it after the loop.
    BytewisePacer pacer(data.size(), blockSize);
    for (qsizetype j = 0; j < data.size(); ++j) {
        const BytewisePacer::Step step = pacer.feed(data[j], j, s);
        if (step.send) {
            // The chunk already includes the byte just fed. Its wait is the configured delay plus
            // the chunk's own time on the line, cut to whole microseconds.
            out.append({pacer.chunk(), step.delayUs + lineTimeUs(pacer.chunk().size(), symbolUs)});
            // Must come after the chunk was read for both the bytes and the size; without it the
            // next write would repeat bytes already sent.
            pacer.clearChunk();
        }
    }
    return out;
}

void tst_TransmitPacing::bytewiseChunksAndWaits_data()
{
    QTest::addColumn<PacingSettings>("settings");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qsizetype>("blockSize");
    QTest::addColumn<PacedWrites>("writes");

    // Ten bits per character at 9600 baud. The fraction is dropped only after multiplying by the
    // chunk size, so two bytes take 2083 µs, not 2 * 1041 = 2082.
    const double t = 1e6 * 10 / 9600;  // 1041.67 µs
    PacingSettings lineAny;
    lineAny.lineDelayEnabled = true;
    lineAny.lineDelayUs = 3000;
    lineAny.lineDelayChars = "\r\n";
    // Either character ends a chunk, so a CR LF pair costs the line delay twice. "C" goes out
    // because the data ends, without a line delay.
    QTest::newRow("line delay, any of CR LF") << lineAny << QByteArray("AB\r\nC") << qsizetype(256)
        << PacedWrites{{"AB\r", 3000 + 3125}, {"\n", 3000 + 1041}, {"C", 1041}};

    PacingSettings lineAll = lineAny;
    lineAll.lineDelayMatchAll = true;
    QTest::newRow("line delay, all of CR LF") << lineAll << QByteArray("AB\r\nC") << qsizetype(256)
        << PacedWrites{{"AB\r\n", 3000 + qint64(4 * t)}, {"C", 1041}};
    // The second CR breaks the match begun by the first and does not begin a new one, so the LF
    // completes nothing and all four bytes go out without a line delay.
    QTest::newRow("CR CR LF is no line end") << lineAll << QByteArray("\r\r\nX") << qsizetype(256)
        << PacedWrites{{"\r\r\nX", qint64(4 * t)}};
    // With no line end in the data the block size still caps each chunk, and a chunk cut by it
    // gets line time only.
    QTest::newRow("line delay ends blocks too") << lineAll << QByteArray("abcde") << qsizetype(2)
        << PacedWrites{{"ab", 2083}, {"cd", 2083}, {"e", 1041}};

    PacingSettings chars;
    chars.charDelayEnabled = true;
    chars.charDelayUs = 3000;
    QTest::newRow("character delay: one byte per write") << chars << QByteArray("xyz") << qsizetype(256)
        << PacedWrites{{"x", 4041}, {"y", 4041}, {"z", 4041}};

    PacingSettings negative = chars;
    negative.charDelayUs = -500;
    // Were the -500 added as it stands, each wait would be 541 µs instead of 1041.
    QTest::newRow("a negative delay counts as 0") << negative << QByteArray("xy") << qsizetype(256)
        << PacedWrites{{"x", 1041}, {"y", 1041}};

    PacingSettings charsAndPackets = chars;
    charsAndPackets.packetDelayEnabled = true;
    charsAndPackets.packetDelayUs = 10000;
    // The two delays add up: 3000 + 10000 + 1041 = 14041 after "b" and "d". The short last block,
    // "e", gets no packet delay.
    QTest::newRow("packet delay after each block's last byte") << charsAndPackets << QByteArray("abcde")
        << qsizetype(2)
        << PacedWrites{{"a", 4041}, {"b", 14041}, {"c", 4041}, {"d", 14041}, {"e", 4041}};

    PacingSettings echo;
    echo.waitForRemoteEcho = true;
    QTest::newRow("remote echo alone: byte-wise, line time only") << echo << QByteArray("ab") << qsizetype(256)
        << PacedWrites{{"a", 1041}, {"b", 1041}};
}

void tst_TransmitPacing::bytewiseChunksAndWaits()
{
    QFETCH(PacingSettings, settings);
    QFETCH(QByteArray, data);
    QFETCH(qsizetype, blockSize);
    QFETCH(PacedWrites, writes);
    // The rows only mean something for settings that select the byte-wise path; others are sent in
    // blocks.
    QVERIFY(pacingIsBytewise(settings));
    QCOMPARE(paceBytewise(data, settings, blockSize, 1e6 * 10 / 9600), writes);
}

void tst_TransmitPacing::blocksAndProgress()
{
    QVERIFY(!pacingIsBytewise(PacingSettings{}));
    // A partly filled last block counts: 1000 bytes are three full blocks of 256 and one of 232.
    QCOMPARE(blockCount(1000, 256), qsizetype(4));
    QCOMPARE(blockCount(0, 256), qsizetype(0));
    // A packet size below 1 sends everything as one block instead of nothing.
    QCOMPARE(effectiveBlockSize(0, 1000), qsizetype(1000));
    // Even with no data the block size stays at least 1, so it never becomes zero or negative.
    QCOMPARE(effectiveBlockSize(-5, 0), qsizetype(1));
    QCOMPARE(blockCount(1000, effectiveBlockSize(0, 1000)), qsizetype(1));

    QStringList texts;
    QList<int> values;
    for (int k = 1; k <= 4; ++k) {
        texts << progressText(k, 4, true);
        values << progressValue(k, 4);
    }
    QCOMPARE(texts, QStringList({"Sending...  25%", "Sending...  50%", "Sending...  75%", "Sending...  100%"}));
    QCOMPARE(values, QList<int>({250, 500, 750, 1000}));
    // The flag decides the spacing: one space before the number here, two with true, even for
    // 100%. The percentage is rounded, 66.7 to 67, while the bar's value out of 1000 is cut to
    // 666.
    QCOMPARE(progressText(2, 3, false), QString("Sending... 67%"));
    QCOMPARE(progressValue(2, 3), 666);
}

void tst_TransmitPacing::symbolTime_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("port");
    QTest::addColumn<double>("us");
    QTest::newRow("9600 8N1") << 8 << false << 1 << 9600 << "/dev/ttyS0" << 1e7 / 9600;
    QTest::newRow("115200 8N1") << 8 << false << 1 << 115200 << "/dev/ttyS0" << 1e7 / 115200;
    // One start bit, seven data bits, parity and two stop bits make 11 bits per character.
    QTest::newRow("7E2") << 7 << true << 2 << 9600 << "/dev/ttyS0" << 1.1e7 / 9600;
    // A rate of 0 gives no line time rather than a division by zero.
    QTest::newRow("no rate") << 8 << false << 1 << 0 << "/dev/ttyS0" << 0.0;
    // The configured 9600 baud is ignored: 10 bits in 0.01 µs correspond to 1e9 bits per second.
    QTest::newRow("TCP") << 8 << false << 1 << 9600 << "TCP:127.0.0.1:23" << 0.01;
    QTest::newRow("NULL") << 8 << false << 1 << 9600 << "NULL" << 0.0;
}

void tst_TransmitPacing::symbolTime()
{
    QFETCH(int, dataBits);
    QFETCH(bool, parity);
    QFETCH(int, stopBits);
    QFETCH(int, baud);
    QFETCH(QString, port);
    QFETCH(double, us);
    // The line's rate is its transport's.
    DataConnection connection;
    // The port name alone selects the transport; the port need not be opened to ask for its rate.
    connection.usePortName(port);
    QVERIFY(qAbs(symbolTimeUs(dataBits, parity, stopBits, connection.transport().bitsPerSecond(baud)) - us) < 1e-9);
}

void tst_TransmitPacing::xonXoff_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<int>("verdict");
    // The last control character in a batch decides, so an XOFF that is lifted within the same
    // batch does not halt sending.
    QTest::newRow("XOFF text XON resumes") << QByteArray("\x13text\x11") << int(XonXoffVerdict::Resume);
    QTest::newRow("XON text XOFF halts") << QByteArray("\x11text\x13") << int(XonXoffVerdict::Halt);
    QTest::newRow("neither") << QByteArray("plain") << int(XonXoffVerdict::None);
    QTest::newRow("XOFF at the start") << QByteArray("\x13") << int(XonXoffVerdict::Halt);
}

void tst_TransmitPacing::xonXoff()
{
    QFETCH(QByteArray, batch);
    QFETCH(int, verdict);
    QCOMPARE(int(scanXonXoff(batch)), verdict);
}

void tst_TransmitPacing::captureLabel()
{
    QCOMPARE(sentCaptureLabel(1), QString("Sent 1 Byte:"));
    QCOMPARE(sentCaptureLabel(2), QString("Sent 2 Bytes:"));
}


void tst_TransmitPacing::scheduleKeepsItsDueTimes()
{
    // However late the writes come, the due times stay on the grid.
    PacingSchedule schedule(1000);
    for (int i = 0; i < 100; ++i) {
        // Each due time is the previous one plus the delay, never the present plus the delay, so
        // lateness cannot add up over 100 writes.
        QCOMPARE(schedule.due(), 1000 + i * 1000);
        schedule.advance(1000);
    }
    // A hold from outside moves it to the present; an early hold changes nothing.
    schedule.heldUntil(schedule.due() - 50);
    QCOMPARE(schedule.due(), 101000);
    schedule.heldUntil(250000);
    // The next wait counts from the end of the hold, 250000 + 1000, so the writes missed meanwhile
    // are not caught up in a burst.
    schedule.advance(1000);
    QCOMPARE(schedule.due(), 251000);
    schedule.advance(-5);  // a negative delay is none
    QCOMPARE(schedule.due(), 251000);
}

void tst_TransmitPacing::wakeMarginFollowsTheWakeUps()
{
    WakeMargin quiet;
    // Each wake-up comes 5 µs after its due time; the busy one below alternates between 180 and 60
    // µs late.
    for (int i = 0; i < 200; ++i)
        quiet.observe(1000 * i, 1000 * i + 5);
    WakeMargin busy;
    for (int i = 0; i < 200; ++i)
        busy.observe(1000 * i, 1000 * i + (i % 2 ? 60 : 180));
    QVERIFY2(quiet.marginUs() < 60, qPrintable(QString::number(quiet.marginUs())));
    QVERIFY(busy.marginUs() > quiet.marginUs());
    // A stall, however long, leaves the spin bounded.
    for (int i = 0; i < 200; ++i)
        busy.observe(0, 50000);
    // Wake-ups 50 ms late pin the margin at exactly its upper bound, and steady early ones never
    // take it below the lower bound.
    QCOMPARE(busy.marginUs(), WakeMargin::kMaxUs);
    QVERIFY(quiet.marginUs() >= WakeMargin::kMinUs);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TransmitPacing)
#include "tst_TransmitPacing.moc"
