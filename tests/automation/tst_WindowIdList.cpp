// How window IDs are handed out and looked up, with plain objects standing in for windows.
#include "TestRegistry.h"
#include "automation/WindowIdList.h"

#include <QTest>
#include <array>
#include <map>

// Items are told apart by address alone, so two with equal contents still count as different
// windows; tag is never read in these tests.
struct IdItem {
    int tag = 0;
};

// The table-driven test replays steps on a fresh list per row, while the other two use a few fixed
// items to separate index from ID and to probe values the list does not hold.
class tst_WindowIdList : public QObject {
    Q_OBJECT
private slots:
    void allocation_data();
    void allocation();
    void indexesMoveIdsStay();
    void lookupsOfWhatIsNotThere();
};

void tst_WindowIdList::allocation_data()
{
    // Steps: "+N" registers a new item that must get ID N ("+x": none, not registered),
    // "-N" removes the item with ID N, "fill" registers items until 256 are held.
    QTest::addColumn<QString>("steps");
    // The list's count after the last step of the row.
    QTest::addColumn<qint64>("count");
    QTest::newRow("first of an empty list") << "+0" << qint64(1);
    // After ID 1 is freed the largest held ID is 2, so the next item gets 3 and the gap at 1 stays
    // open.
    QTest::newRow("IDs climb past a freed one") << "+0 +1 +2 -1 +3" << qint64(3);
    QTest::newRow("the largest freed comes back at once") << "+0 +1 +2 -2 +2" << qint64(3);
    QTest::newRow("again after a climb") << "+0 +1 +2 -1 +3 -3 +3" << qint64(3);
    QTest::newRow("all taken") << "fill +x" << qint64(256);
    // The fill hands out 0 to 255. With 255 still held there is nothing above to climb to, so the
    // freed 4 and 9 come back in rising order, after which +x finds none left.
    QTest::newRow("once 255 is held: lowest free first") << "fill -4 -9 +4 +9 +x" << qint64(256);
    // Freeing 255 makes 254 the largest, so 255 is handed out again although 4 is free. With 255
    // and 254 both gone the next is 254. ID 4 is never refilled, which leaves 254 items.
    QTest::newRow("255 freed: climbing again") << "fill -4 -255 +255 -255 -254 +254" << qint64(254);
}

void tst_WindowIdList::allocation()
{
    QFETCH(QString, steps);
    QFETCH(qint64, count);
    WindowIdList<IdItem> list;
    // More than 256 items, because next never moves back: a removed item is not registered again,
    // and the longest row uses 259.
    std::array<IdItem, 300> items{};
    std::size_t next = 0;
    // Holds the last item given each ID. A removed item's entry stays until its ID is handed out
    // again, so the final loop skips items that idOf answers with -1.
    std::map<qint64, IdItem*> byId;
    for (const QString& step : steps.split(u' ')) {
        if (step == u"fill") {
            while (list.count() < WindowIdList<IdItem>::MaxItems) {
                IdItem* item = &items[next++];
                const qint64 id = list.add(item);
                QVERIFY(id >= 0);
                byId[id] = item;
            }
        } else if (step.startsWith(u'+')) {
            IdItem* item = &items[next++];
            const qint64 before = list.count();
            const qint64 id = list.add(item);
            if (step == u"+x") {
                QCOMPARE(id, qint64(-1));
                QCOMPARE(list.count(), before);
                // A refused item must leave no trace in the list: neither the count nor the lookup
                // by item may change.
                QCOMPARE(list.idOf(item), qint64(-1));
            } else {
                QCOMPARE(id, step.mid(1).toLongLong());
                byId[id] = item;
            }
        } else {
            const qint64 id = step.mid(1).toLongLong();
            list.remove(byId.at(id));
            QCOMPARE(list.itemWithId(id), nullptr);
        }
    }
    QCOMPARE(list.count(), count);
    for (const auto& [id, item] : byId)
        if (list.idOf(item) >= 0)
            QCOMPARE(list.idOf(item), id);
}

void tst_WindowIdList::indexesMoveIdsStay()
{
    WindowIdList<IdItem> list;
    IdItem a, b, c;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    QCOMPARE(list.add(&b), qint64(1));  // registered once, asked again
    // Removing index 0 moves b to index 0 and c to index 1, while their IDs stay 1 and 2.
    list.remove(&a);
    QCOMPARE(list.count(), qint64(2));
    QCOMPARE(list.itemAt(0), &b);
    QCOMPARE(list.idAt(0), qint64(1));
    QCOMPARE(list.indexOfId(2), qint64(1));
    QCOMPARE(list.itemWithId(2), &c);
}

void tst_WindowIdList::lookupsOfWhatIsNotThere()
{
    WindowIdList<IdItem> list;
    IdItem a, stranger;
    QCOMPARE(list.idAt(0), qint64(-1));
    QCOMPARE(list.itemWithId(0), nullptr);
    list.add(&a);
    list.remove(&a);
    // One ID below the range, one just freed and one past the largest possible, 255.
    for (qint64 id : {qint64(-1), qint64(0), qint64(256)}) {
        QCOMPARE(list.itemWithId(id), nullptr);
        QCOMPARE(list.indexOfId(id), qint64(-1));
    }
    // Removing an item that was never added must be harmless, and it still has no ID afterwards.
    list.remove(&stranger);
    QCOMPARE(list.idOf(&stranger), qint64(-1));
    QCOMPARE(list.idOf(nullptr), qint64(-1));
    QCOMPARE(list.add(nullptr), qint64(-1));
    QCOMPARE(list.idAt(-1), qint64(-1));
    QCOMPARE(list.itemAt(1), nullptr);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowIdList)
#include "tst_WindowIdList.moc"
