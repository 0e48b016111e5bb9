// The capture writer's output: each row sends blocks (with labels and the immediate flag)
// through one set of options and compares everything written plus what is held back.
#include "TestRegistry.h"
#include "terminal/receive/CaptureWriter.h"

#include <QTest>

// Feeds small blocks of data through the static CaptureWriter::format and checks the bytes it
// returns. One CaptureProgress is handed from call to call and carries what must outlive a block,
// such as the held-back bytes and the byte count, so the order of the blocks matters and each test
// starts with a fresh one. The table covers the formats, stamping and holding; two direct tests
// cover labels with counting, and the limit on held text. The stamp is passed in as the fixed text
// "T", which keeps the expected output independent of the clock.
struct CaptureTestBlock {
    CaptureTestBlock(QByteArray d = {}, QString l = {}, bool i = false) : data(std::move(d)), label(std::move(l)), immediate(i) {}
    QByteArray data;
    QString label;
    bool immediate;
};
using CaptureTestBlocks = QList<CaptureTestBlock>;
// Table columns travel through QVariant, so both column types are declared to the meta-type system
// for addColumn and QFETCH.
Q_DECLARE_METATYPE(CaptureTestBlocks)
Q_DECLARE_METATYPE(CaptureOptions)

class tst_CaptureWriter : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void countsAndLabels();
    void heldBackTextIsBounded();
};

void tst_CaptureWriter::formats_data()
{
    QTest::addColumn<CaptureOptions>("options");
    QTest::addColumn<CaptureTestBlocks>("blocks");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("held");

    // Left at its defaults, CaptureOptions writes bytes as received; the sets below change only
    // what their rows are about.
    CaptureOptions raw;
    CaptureOptions rawStamped;
    rawStamped.timeStamp = true;
    CaptureOptions rawHold;
    rawHold.waitForTermination = true;
    rawHold.termination = "\r\n";
    CaptureOptions rawHoldStampedRetained = rawHold;
    rawHoldStampedRetained.timeStamp = true;
    rawHoldStampedRetained.retainTermination = true;
    CaptureOptions plain;
    plain.format = CaptureWriter::Plain;
    CaptureOptions hexLines;
    hexLines.format = CaptureWriter::Hex;
    hexLines.formatHexData = true;
    CaptureOptions hexLinesStamped = hexLines;
    hexLinesStamped.timeStamp = true;
    CaptureOptions hexRunOn;
    hexRunOn.format = CaptureWriter::Hex;
    CaptureOptions hexHold = hexRunOn;
    hexHold.waitForTermination = true;
    hexHold.termination = ";";
    hexHold.retainTermination = true;
    CaptureOptions unknown;
    unknown.format = 7;
    // Holding stays switched on here and only the terminator is emptied, so the row tests that
    // combination rather than holding switched off.
    CaptureOptions emptyTerm = rawHold;
    emptyTerm.termination.clear();

    // The length is given because the first byte is zero: built from the bare literal, the array
    // would end there and be empty.
    const QByteArray ten1("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);
    const QByteArray ten2("\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13", 10);

    QTest::newRow("raw as received") << raw << CaptureTestBlocks{{"a\r\n"}, {"b"}} << QByteArray("a\r\nb") << QByteArray();
    // One stamp per block, not per line: the CR LF inside the data passes through untouched, and a
    // closing CR LF is added after "b".
    QTest::newRow("raw stamped line per block") << rawStamped << CaptureTestBlocks{{"a\r\nb"}}
                                                << QByteArray("T\ta\r\nb\r\n") << QByteArray();
    QTest::newRow("hold back until CR LF") << rawHold << CaptureTestBlocks{{"A\r\nB"}} << QByteArray("A") << QByteArray("B");
    QTest::newRow("held piece written by the next") << rawHold << CaptureTestBlocks{{"A\r\nB"}, {"\r\n"}}
                                                    << QByteArray("AB") << QByteArray();
    // Neither block alone contains CR LF. It is found only if the held "A\r" and the new bytes are
    // searched together.
    QTest::newRow("terminator split across blocks") << rawHold << CaptureTestBlocks{{"A\r"}, {"\nB\r\n"}}
                                                    << QByteArray("AB") << QByteArray();
    // Two line ends follow each piece: the retained terminator, then the CR LF that closes a
    // stamped line.
    QTest::newRow("stamped and retained") << rawHoldStampedRetained << CaptureTestBlocks{{"x\r\ny\r\n"}}
                                          << QByteArray("T\tx\r\n\r\nT\ty\r\n\r\n") << QByteArray();
    // The immediate block overtakes the held "B", which stays held and is not flushed in front of
    // it.
    QTest::newRow("immediate bypasses the hold") << rawHold << CaptureTestBlocks{{"A\r\nB"}, {"sent", "", true}}
                                                 << QByteArray("Asent") << QByteArray("B");
    QTest::newRow("empty terminator holds nothing") << emptyTerm << CaptureTestBlocks{{"ab"}} << QByteArray("ab")
                                                    << QByteArray();
    QTest::newRow("plain filtered") << plain << CaptureTestBlocks{{QByteArray("a\x01", 2)}} << QByteArray("a[plain]")
                                    << QByteArray();
    // A hex line has 16 bytes, so the second block first completes the open line with 0A to 0F and
    // then starts a new one. The last line stays open, ending in a blank.
    QTest::newRow("hex lines continue") << hexLines << CaptureTestBlocks{{ten1}, {ten2}}
                                        << QByteArray("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n10 11 12 13 ")
                                        << QByteArray();
    // Stamped hex differs at the end: 20 bytes give a line of 16 and one of 4, and the short one
    // is closed with CR LF too.
    QTest::newRow("hex lines stamped") << hexLinesStamped << CaptureTestBlocks{{ten1 + ten2}}
                                       << QByteArray("T\t00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n"
                                                     "T\t10 11 12 13\r\n")
                                       << QByteArray();
    QTest::newRow("hex runs on") << hexRunOn << CaptureTestBlocks{{"\r\n"}, {"A"}} << QByteArray("0D 0A 41 ")
                                 << QByteArray();
    // The terminator is looked for in the raw bytes, before conversion to hex, and the held part
    // stays raw: "c", not "63 ".
    QTest::newRow("hex held and retained") << hexHold << CaptureTestBlocks{{"ab;c"}} << QByteArray("61 62 3B ")
                                           << QByteArray("c");
    QTest::newRow("unknown format writes nothing") << unknown << CaptureTestBlocks{{"abc"}} << QByteArray()
                                                   << QByteArray();
}

void tst_CaptureWriter::formats()
{
    QFETCH(CaptureOptions, options);
    QFETCH(CaptureTestBlocks, blocks);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, held);
    CaptureProgress p;
    QByteArray written;
    // A recognisable filter: it keeps the first byte and adds a mark, so "a\x01" becomes
    // "a[plain]" only if the plain format really called it.
    const auto plain = [](const QByteArray& t) { return t.left(1) + "[plain]"; };
    for (const CaptureTestBlock& b : blocks)
        written += CaptureWriter::format(b.data, b.label, b.immediate, options, p, "T", plain);
    QCOMPARE(written, file);
    QCOMPARE(p.remainder, held);
}

void tst_CaptureWriter::countsAndLabels()
{
    CaptureOptions o;
    o.timeStamp = true;
    CaptureProgress p;
    const QString rx = CaptureWriter::label(QStringLiteral("Received"), 1);
    QCOMPARE(rx, QString("Received 1 Byte:"));
    QCOMPARE(CaptureWriter::label(QStringLiteral("Sent"), 12), QString("Sent 12 Bytes:"));
    QByteArray out = CaptureWriter::format("x", rx, false, o, p, "T", {});
    // An empty block still produces a stamped line, "T\t\r\n", but adds nothing to the byte count.
    out += CaptureWriter::format("", rx, false, o, p, "T", {});  // same label: not repeated
    QCOMPARE(out, QByteArray("\r\n-----> Received 1 Byte:\r\nT\tx\r\nT\t\r\n"));
    QCOMPARE(p.byteCount, quint64(1));
    CaptureOptions unknown;
    unknown.format = 9;
    // With an unknown format the new label is still written and the three bytes still count, 1 + 3
    // = 4, although the data itself is not.
    QCOMPARE(CaptureWriter::format("abc", "L", false, unknown, p, "T", {}), QByteArray("\r\n-----> L\r\n"));
    QCOMPARE(p.byteCount, quint64(4));
    QCOMPARE(CaptureWriter::remainderLine("T", "abc"), QByteArray("T\tabc\r\n"));
}

void tst_CaptureWriter::heldBackTextIsBounded()
{
    CaptureOptions o;
    o.waitForTermination = true;
    o.termination = ";";
    // Three held bytes fit the limit. With "de" there are five, more than 4, so all five go out
    // without a terminator and nothing stays held.
    o.maxHeld = 4;
    CaptureProgress p;
    QCOMPARE(CaptureWriter::format("abc", "", false, o, p, "T", {}), QByteArray());
    QCOMPARE(CaptureWriter::format("de", "", false, o, p, "T", {}), QByteArray("abcde"));
    QVERIFY(p.remainder.isEmpty());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_CaptureWriter)
#include "tst_CaptureWriter.moc"
