// How window IDs are handed out and looked up, which windows are terminals and the order
// from front to back, with plain objects standing in for windows.
#include "TestRegistry.h"
#include "ui/WindowList.h"

#include <QTest>
#include <array>
#include <map>

struct IdItem {
    int tag = 0;
};

class tst_WindowList : public QObject {
    Q_OBJECT
private slots:
    void allocation_data();
    void allocation();
    void indexesMoveIdsStay();
    void lookupsOfWhatIsNotThere();
    void frontToBack();
    void terminalsAmongTheWindows();
    void aTerminalWithoutAnIdTakesOneLater();
};

void tst_WindowList::allocation_data()
{
    // Steps: "+N" registers a new item that must get ID N ("+x": none, not counted),
    // "-N" removes the item with ID N, "fill" registers items until 256 are held.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<qint64>("count");
    QTest::newRow("first of an empty list") << "+0" << qint64(1);
    QTest::newRow("IDs climb past a freed one") << "+0 +1 +2 -1 +3" << qint64(3);
    QTest::newRow("the largest freed comes back at once") << "+0 +1 +2 -2 +2" << qint64(3);
    QTest::newRow("again after a climb") << "+0 +1 +2 -1 +3 -3 +3" << qint64(3);
    QTest::newRow("all taken") << "fill +x" << qint64(256);
    QTest::newRow("once 255 is held: lowest free first") << "fill -4 -9 +4 +9 +x" << qint64(256);
    QTest::newRow("255 freed: climbing again") << "fill -4 -255 +255 -255 -254 +254" << qint64(254);
}

void tst_WindowList::allocation()
{
    QFETCH(QString, steps);
    QFETCH(qint64, count);
    WindowList<IdItem> list;
    std::array<IdItem, 300> items{};
    std::size_t next = 0;
    std::map<qint64, IdItem*> byId;
    for (const QString& step : steps.split(u' ')) {
        if (step == u"fill") {
            while (list.count() < WindowList<IdItem>::MaxIds) {
                IdItem* item = &items[next++];
                const qint64 id = list.addTerminal(item);
                QVERIFY(id >= 0);
                byId[id] = item;
            }
        } else if (step.startsWith(u'+')) {
            IdItem* item = &items[next++];
            const qint64 before = list.count();
            const qint64 id = list.addTerminal(item);
            if (step == u"+x") {
                QCOMPARE(id, qint64(-1));
                QCOMPARE(list.count(), before);
                QCOMPARE(list.idOf(item), qint64(-1));
            } else {
                QCOMPARE(id, step.mid(1).toLongLong());
                byId[id] = item;
            }
        } else {
            const qint64 id = step.mid(1).toLongLong();
            list.removeTerminal(byId.at(id));
            QCOMPARE(list.itemWithId(id), nullptr);
        }
    }
    QCOMPARE(list.count(), count);
    for (const auto& [id, item] : byId)
        if (list.idOf(item) >= 0)
            QCOMPARE(list.idOf(item), id);
}

void tst_WindowList::indexesMoveIdsStay()
{
    WindowList<IdItem> list;
    IdItem a, b, c;
    list.addTerminal(&a);
    list.addTerminal(&b);
    list.addTerminal(&c);
    QCOMPARE(list.addTerminal(&b), qint64(1));  // registered once, asked again
    list.removeTerminal(&a);
    QCOMPARE(list.count(), qint64(2));
    QCOMPARE(list.itemAt(0), &b);
    QCOMPARE(list.idAt(0), qint64(1));
    QCOMPARE(list.indexOfId(2), qint64(1));
    QCOMPARE(list.itemWithId(2), &c);
}

void tst_WindowList::lookupsOfWhatIsNotThere()
{
    WindowList<IdItem> list;
    IdItem a, stranger;
    QCOMPARE(list.idAt(0), qint64(-1));
    QCOMPARE(list.itemWithId(0), nullptr);
    list.addTerminal(&a);
    list.removeTerminal(&a);
    for (qint64 id : {qint64(-1), qint64(0), qint64(256)}) {
        QCOMPARE(list.itemWithId(id), nullptr);
        QCOMPARE(list.indexOfId(id), qint64(-1));
    }
    list.removeTerminal(&stranger);
    QCOMPARE(list.idOf(&stranger), qint64(-1));
    QCOMPARE(list.idOf(nullptr), qint64(-1));
    QCOMPARE(list.addTerminal(nullptr), qint64(-1));
    QCOMPARE(list.idAt(-1), qint64(-1));
    QCOMPARE(list.itemAt(1), nullptr);
}

void tst_WindowList::frontToBack()
{
    WindowList<IdItem> list;
    IdItem a, b, c, d;
    list.raise(&a);
    list.raise(&b);
    list.raise(&c);
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&c, &b, &a}));
    list.raise(&a);
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&a, &c, &b}));
    // Hidden: out of the order but still known; shown again: in front.
    list.lower(&c);
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&a, &b}));
    QVERIFY(list.contains(&c));
    list.raise(&c);
    list.raise(&b);
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&b, &c, &a}));
    list.forget(&a);
    list.lower(&d);  // never seen: nothing
    QVERIFY(!list.contains(&a) && !list.contains(&d));
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&b, &c}));
    QVERIFY(list.terminals().isEmpty());
    QCOMPARE(list.count(), qint64(0));
}

void tst_WindowList::terminalsAmongTheWindows()
{
    WindowList<IdItem> list;
    IdItem t0, dialog, t1, late;
    QCOMPARE(list.addTerminal(&t0), qint64(0));
    list.raise(&dialog);
    QCOMPARE(list.addTerminal(&t1), qint64(1));
    list.raise(&t1);
    list.raise(&t0);
    QCOMPARE(list.terminals(), (QList<IdItem*>{&t0, &t1}));
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&t0, &t1, &dialog}));
    QVERIFY(!list.isTerminal(&dialog));
    QCOMPARE(list.idOf(&dialog), qint64(-1));

    // A hidden terminal keeps its ID and its place among the terminals.
    list.lower(&t0);
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&t1, &dialog}));
    QCOMPARE(list.itemWithId(0), &t0);
    QCOMPARE(list.terminals(), (QList<IdItem*>{&t0, &t1}));

    // A window seen before it registers joins the terminals as the last one, where it stands.
    list.raise(&late);
    QCOMPARE(list.addTerminal(&late), qint64(2));
    QCOMPARE(list.terminals(), (QList<IdItem*>{&t0, &t1, &late}));
    QCOMPARE(list.frontToBack().first(), &late);

    // A closed terminal frees its ID; still shown, it is listed as another window.
    list.removeTerminal(&t1);
    QCOMPARE(list.terminals(), (QList<IdItem*>{&t0, &late}));
    QCOMPARE(list.itemWithId(1), nullptr);
    QCOMPARE(list.frontToBack(), (QList<IdItem*>{&late, &t1, &dialog}));
    QCOMPARE(list.indexOfId(2), qint64(1));

    // A destroyed terminal is gone, ID and all.
    list.forget(&late);
    QCOMPARE(list.terminals(), QList<IdItem*>{&t0});
    QCOMPARE(list.count(), qint64(1));
    QCOMPARE(list.addTerminal(&t1), qint64(1));  // the largest held ID + 1 again
}

void tst_WindowList::aTerminalWithoutAnIdTakesOneLater()
{
    WindowList<IdItem> list;
    std::array<IdItem, 257> items{};
    for (std::size_t i = 0; i < 256; ++i)
        QCOMPARE(list.addTerminal(&items[i]), qint64(i));
    IdItem& extra = items[256];
    QCOMPARE(list.addTerminal(&extra), qint64(-1));
    QVERIFY(list.isTerminal(&extra));  // a terminal all the same, closed and stored like the others
    QCOMPARE(list.terminals().size(), 257);
    QCOMPARE(list.count(), qint64(256));
    QCOMPARE(list.itemAt(255), &items[255]);  // indexes count only the windows with an ID
    list.forget(&items[7]);
    QCOMPARE(list.addTerminal(&extra), qint64(7));
    QCOMPARE(list.itemAt(255), &extra);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowList)
#include "tst_WindowList.moc"
