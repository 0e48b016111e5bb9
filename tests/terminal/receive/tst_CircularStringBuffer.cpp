// The receive ring buffer: keeps the newest bytes, counts what it drops, and keeps its old
// capacity when a new one cannot be had.
#include "TestRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QTest>

class tst_CircularStringBuffer : public QObject {
    Q_OBJECT
private slots:
    void append_data();
    void append();
    void shrinkingKeepsTheNewest();
    void capacityAtLeastOne();
    void impossibleCapacityKeepsTheOld();
    void clearAndResetOverflow();
};

void tst_CircularStringBuffer::append_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<qint64>("overflow");
    QTest::newRow("fits") << 10 << QByteArrayList{"abc", "def"} << QByteArray("abcdef") << qint64(0);
    QTest::newRow("exactly full") << 6 << QByteArrayList{"abc", "def"} << QByteArray("abcdef") << qint64(0);
    QTest::newRow("one over") << 5 << QByteArrayList{"abc", "def"} << QByteArray("bcdef") << qint64(1);
    QTest::newRow("chunk larger than buffer") << 4 << QByteArrayList{"ab", "0123456789"} << QByteArray("6789") << qint64(8);
    QTest::newRow("many small") << 3 << QByteArrayList{"a", "b", "c", "d", "e"} << QByteArray("cde") << qint64(2);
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

void tst_CircularStringBuffer::shrinkingKeepsTheNewest()
{
    CircularStringBuffer buf(10);
    buf.append("0123456789");
    QVERIFY(buf.setCapacity(4));
    QCOMPARE(buf.data(), QByteArray("6789"));
    QCOMPARE(buf.overflowCount(), qint64(6));
    QVERIFY(buf.setCapacity(100));
    buf.append("ab");
    QCOMPARE(buf.data(), QByteArray("6789ab"));
}

void tst_CircularStringBuffer::capacityAtLeastOne()
{
    CircularStringBuffer buf(0);
    QCOMPARE(buf.capacity(), qsizetype(1));
    buf.append("xyz");
    QCOMPARE(buf.data(), QByteArray("z"));
    QVERIFY(buf.setCapacity(-5));
    QCOMPARE(buf.capacity(), qsizetype(1));
}

void tst_CircularStringBuffer::impossibleCapacityKeepsTheOld()
{
    CircularStringBuffer buf(10000);
    buf.append("data");
    QVERIFY(!buf.setCapacity(std::numeric_limits<qsizetype>::max()));
    QCOMPARE(buf.capacity(), qsizetype(10000));
    QCOMPARE(buf.data(), QByteArray("data"));
}

void tst_CircularStringBuffer::clearAndResetOverflow()
{
    CircularStringBuffer buf(2);
    buf.append("abc");
    QCOMPARE(buf.overflowCount(), qint64(1));
    buf.resetOverflowCount();
    QCOMPARE(buf.overflowCount(), qint64(0));
    buf.clear();
    QCOMPARE(buf.length(), qsizetype(0));
    QCOMPARE(buf.capacity(), qsizetype(2));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_CircularStringBuffer)
#include "tst_CircularStringBuffer.moc"
