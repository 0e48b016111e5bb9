// What forwarding holds for a target that is still connecting: blocks come out in order
// with their destinations, and the hold refuses (and counts) what would pass its limit,
// also every block after the first refused one, so nothing out of order is delivered.
#include "TestRegistry.h"
#include "terminal/receive/ForwardHold.h"

#include <QTest>

class tst_ForwardHold : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderWithinItsLimit();
};

void tst_ForwardHold::keepsOrderWithinItsLimit()
{
    ForwardHold hold;
    QVERIFY(hold.isEmpty());
    const QByteArray big(ForwardHold::kLimitBytes - 3, 'x');
    QVERIFY(hold.add("ab", true, false));
    QVERIFY(hold.add(big.left(big.size() - 1), false, true));
    QCOMPARE(hold.bytes(), ForwardHold::kLimitBytes - 2);
    QVERIFY(!hold.add("toolong", true, true));
    QVERIFY(!hold.add("c", true, true));  // would fit, but comes after a refused block
    QCOMPARE(hold.dropped(), qint64(8));

    const QList<ForwardHold::Block> blocks = hold.take();
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks[0].data, QByteArray("ab"));
    QVERIFY(blocks[0].asReceived && !blocks[0].asSent);
    QCOMPARE(blocks[1].data.size(), big.size() - 1);
    QVERIFY(!blocks[1].asReceived && blocks[1].asSent);
    QVERIFY(hold.isEmpty());
    QCOMPARE(hold.dropped(), qint64(0));
    QVERIFY(hold.add("again", true, false));  // taking starts a new stretch
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ForwardHold)
#include "tst_ForwardHold.moc"
