// The receive ring buffer: keeps the newest bytes, counts what it drops, reads from the
// front (clamped to what it holds), and keeps its old capacity when a new one cannot be had.
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QTest>

// Exercises a byte ring on two levels: where the bytes lie in its block, and where they stand in
// the whole stream. Appending beyond the capacity pushes out the oldest bytes, which moves the
// start position and raises the overflow count; reading moves the start as well but is not counted
// as loss. Several tests first append and read just enough to make the contents straddle the end
// of the block, because that is where data, read and copy have to join two pieces.
class tst_CircularStringBuffer : public QObject {
    Q_OBJECT
private slots:
    void append_data();
    void append();
    void wrapsInPlace();
    void read_data();
    void read();
    void readAllEmptiesAndResets();
    void shrinkingKeepsTheNewest();
    void capacityAtLeastOne();
    void impossibleCapacityKeepsTheOld();
    void clearResetsOverflowAndKeepsCapacity();
    void positionsFollowTheStream();
    void copyByStreamPosition_data();
    void copyByStreamPosition();
};

void tst_CircularStringBuffer::append_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<qint64>("overflow");
    QTest::newRow("fits") << 10 << QByteArrayList{"abc", "def"} << QByteArray("abcdef") << qint64(0);
    QTest::newRow("exactly full") << 6 << QByteArrayList{"abc", "def"} << QByteArray("abcdef") << qint64(0);
    // Six bytes into room for five: only "a" leaves, so the overflow is 1.
    QTest::newRow("one over") << 5 << QByteArrayList{"abc", "def"} << QByteArray("bcdef") << qint64(1);
    // Every byte that left counts, the old ones too, so a remembered position moves by all of them.
    QTest::newRow("chunk larger than buffer") << 4 << QByteArrayList{"ab", "0123456789"} << QByteArray("6789") << qint64(8);
    // The loss adds up over the calls: "d" pushes out "a" and "e" pushes out "b".
    QTest::newRow("many small") << 3 << QByteArrayList{"a", "b", "c", "d", "e"} << QByteArray("cde") << qint64(2);
    QTest::newRow("empty append") << 3 << QByteArrayList{"ab", ""} << QByteArray("ab") << qint64(0);
    // Lengths are given because the chunks contain zero bytes. Five bytes into four drop the
    // leading zero; the other one must survive as ordinary data.
    QTest::newRow("binary") << 4 << QByteArrayList{QByteArray("\0\x01", 2), QByteArray("\xff\0\x02", 3)}
                            << QByteArray("\x01\xff\0\x02", 4) << qint64(1);
}

void tst_CircularStringBuffer::append()
{
    QFETCH(int, capacity);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArray, contents);
    QFETCH(qint64, overflow);
    CircularStringBuffer buf(capacity);
    for (const QByteArray& c : chunks)
        buf.append(c);
    QCOMPARE(buf.data(), contents);
    QCOMPARE(buf.length(), contents.size());
    QCOMPARE(buf.overflowCount(), overflow);
}

void tst_CircularStringBuffer::wrapsInPlace()
{
    CircularStringBuffer buf(10);
    buf.append("01234567");
    buf.append("ABCDE");  // drops 3, writes across the end of the block
    // 8 + 5 - 10 = 3 bytes leave, so the front moves to offset 3. "AB" fills offsets 8 and 9, and
    // "CDE" goes to 0 to 2.
    QCOMPARE(buf.dataOffset(), qsizetype(3));
    QCOMPARE(buf.data(), QByteArray("34567ABCDE"));
    QCOMPARE(buf.overflowCount(), qint64(3));

    CircularStringBuffer edge(10);
    edge.append("012345");
    // Emptying the buffer with read leaves the front at offset 6 instead of returning it to 0,
    // which the next two appends rely on.
    QCOMPARE(edge.read(6), QByteArray("012345"));
    edge.append("ab");  // offset 6, length 2
    edge.append("cd");  // one copy ending at the last position
    // 6 + 2 + 2 = 10 is one past the last offset and has to wrap to 0, not stay at 10.
    QCOMPARE(edge.writeOffset(), qsizetype(0));
    QCOMPARE(edge.data(), QByteArray("abcd"));
}

void tst_CircularStringBuffer::read_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("left");
    // The buffer holds 8 9 0 1 2 at positions 8, 9, 0, 1, 2.
    QTest::newRow("across the end") << qint64(3) << QByteArray("890") << QByteArray("12");
    QTest::newRow("all") << qint64(5) << QByteArray("89012") << QByteArray();
    QTest::newRow("more than held") << qint64(500) << QByteArray("89012") << QByteArray();
    QTest::newRow("zero") << qint64(0) << QByteArray() << QByteArray("89012");
    // A negative count takes nothing, just like zero.
    QTest::newRow("negative") << qint64(-4) << QByteArray() << QByteArray("89012");
}

void tst_CircularStringBuffer::read()
{
    QFETCH(qint64, count);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, left);
    CircularStringBuffer buf(10);
    buf.append("01234567");
    // Moves the front to offset 8, so the next five bytes lie at 8, 9, 0, 1 and 2.
    buf.read(8);
    buf.append("89012");
    QCOMPARE(buf.dataOffset(), qsizetype(8));
    // An empty append on wrapped contents must change neither the bytes nor the offsets.
    buf.append("");
    QCOMPARE(buf.read(count), result);
    QCOMPARE(buf.data(), left);
    QCOMPARE(buf.length(), left.size());
    // Bytes taken by a reader are not overflow; only those pushed out by append or by a smaller
    // capacity are.
    QCOMPARE(buf.overflowCount(), qint64(0));
}

void tst_CircularStringBuffer::readAllEmptiesAndResets()
{
    CircularStringBuffer buf(4);
    QCOMPARE(buf.readAll(), QByteArray());
    buf.append("abcdef");
    QCOMPARE(buf.overflowCount(), qint64(2));
    QCOMPARE(buf.readAll(), QByteArray("cdef"));
    QCOMPARE(buf.length(), qsizetype(0));
    // readAll also restarts the overflow count, which had reached 2.
    QCOMPARE(buf.overflowCount(), qint64(0));
    QCOMPARE(buf.read(1), QByteArray());
}

void tst_CircularStringBuffer::shrinkingKeepsTheNewest()
{
    CircularStringBuffer buf(10);
    buf.append("0123456789");
    buf.append("ab");
    QVERIFY(buf.setCapacity(4));
    QCOMPARE(buf.data(), QByteArray("89ab"));
    // The kept bytes are laid out again from the beginning of the block, so the front is back at
    // 0.
    QCOMPARE(buf.dataOffset(), qsizetype(0));
    // Two bytes were lost when "ab" was appended, and six more when ten held bytes were cut to
    // four.
    QCOMPARE(buf.overflowCount(), qint64(2 + 6));
    // Growing keeps the contents and loses nothing; the next append simply follows them.
    QVERIFY(buf.setCapacity(100));
    buf.append("cd");
    QCOMPARE(buf.data(), QByteArray("89abcd"));
}

void tst_CircularStringBuffer::capacityAtLeastOne()
{
    CircularStringBuffer buf(0);
    QCOMPARE(buf.capacity(), qsizetype(1));
    buf.append("xyz");
    QCOMPARE(buf.data(), QByteArray("z"));
    // A capacity below one is raised to one and still reported as success.
    QVERIFY(buf.setCapacity(-5));
    QCOMPARE(buf.capacity(), qsizetype(1));
}

void tst_CircularStringBuffer::impossibleCapacityKeepsTheOld()
{
    CircularStringBuffer buf(10000);
    buf.append("data");
    // No block of this size can be allocated. The call has to report failure and leave both the
    // old capacity and the contents as they were.
    QVERIFY(!buf.setCapacity(std::numeric_limits<qsizetype>::max()));
    QCOMPARE(buf.capacity(), qsizetype(10000));
    QCOMPARE(buf.data(), QByteArray("data"));
}

void tst_CircularStringBuffer::clearResetsOverflowAndKeepsCapacity()
{
    CircularStringBuffer buf(2);
    buf.append("abc");
    QCOMPARE(buf.overflowCount(), qint64(1));
    buf.clear();
    QCOMPARE(buf.length(), qsizetype(0));
    QCOMPARE(buf.data(), QByteArray());
    QCOMPARE(buf.overflowCount(), qint64(0));
    QCOMPARE(buf.capacity(), qsizetype(2));
}

void tst_CircularStringBuffer::positionsFollowTheStream()
{
    CircularStringBuffer buf(4);
    buf.append("abc");
    QCOMPARE(buf.startPosition(), qint64(0));
    buf.append("def");
    // Six bytes have passed and four are held, so the start is at 6 - 4 = 2 and the end at 6.
    QCOMPARE(buf.startPosition(), qint64(2));
    QCOMPARE(buf.endPosition(), qint64(6));
    buf.read(1);
    QCOMPARE(buf.startPosition(), qint64(3));
    buf.clear();
    // clear moves the start up to the end of the stream instead of back to 0. Positions are not
    // reused, even though the overflow count restarts.
    QCOMPARE(buf.startPosition(), qint64(6));
}

void tst_CircularStringBuffer::copyByStreamPosition_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QByteArray>("expected");
    // The buffer holds "efgh" of the stream "abcdefgh", wrapped round its block.
    QTest::newRow("all held") << qint64(4) << qint64(4) << QByteArray("efgh");
    QTest::newRow("across the wrap") << qint64(5) << qint64(2) << QByteArray("fg");
    // Positions 2 to 5 are "cdef". "c" and "d" have been dropped, and the count is not stretched
    // to make up for them, so two bytes come back.
    QTest::newRow("dropped part left out") << qint64(2) << qint64(4) << QByteArray("ef");
    QTest::newRow("past the end left out") << qint64(7) << qint64(10) << QByteArray("h");
    QTest::newRow("before the start") << qint64(0) << qint64(4) << QByteArray();
    // Position 8 is the end itself, one past "h", so nothing is there to copy.
    QTest::newRow("after the end") << qint64(8) << qint64(1) << QByteArray();
    QTest::newRow("negative count") << qint64(5) << qint64(-1) << QByteArray();
}

void tst_CircularStringBuffer::copyByStreamPosition()
{
    QFETCH(qint64, from);
    QFETCH(qint64, count);
    QFETCH(QByteArray, expected);
    CircularStringBuffer buf(4);
    buf.append("abcdef");
    buf.append("gh");
    // Guards the setup: with the front at offset 0 the contents would not wrap, and the rows would
    // miss the case they are meant for.
    QVERIFY(buf.dataOffset() != 0);
    QCOMPARE(buf.copy(from, count), expected);
    QCOMPARE(buf.data(), QByteArray("efgh"));  // copying takes nothing
    // Two buffers of equal capacity still have different ids.
    QVERIFY(CircularStringBuffer(4).id() != buf.id());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_CircularStringBuffer)
#include "tst_CircularStringBuffer.moc"
