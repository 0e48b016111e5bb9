// Where a new window goes so that it hides no other: the wanted corner when no other corner
// lies within a step of it, else down the diagonal, made smaller where the next step has no
// room for the whole window, and along the next diagonals from the area's top left corner
// when even its minimum size would leave the area.
#include "TestRegistry.h"
#include "ui/WindowCascade.h"

#include <QTest>

class tst_WindowCascade : public QObject {
    Q_OBJECT
private slots:
    void freePlace_data();
    void freePlace();
    void manyWindowsEachGetACornerOfTheirOwn_data();
    void manyWindowsEachGetACornerOfTheirOwn();
};

void tst_WindowCascade::freePlace_data()
{
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QList<QPoint>>("others");
    QTest::addColumn<QRect>("expected");
    // Area 800 x 600 at the origin, window 500 x 400: the diagonal ends at (300, 200).
    const QSize size(500, 400);
    const QSize fixed = size;
    const QSize small(200, 150);
    const QPoint at(100, 50);
    QTest::newRow("alone") << at << fixed << QList<QPoint>{} << QRect(at, size);
    QTest::newRow("others a step away") << at << fixed << QList<QPoint>{{128, 50}, {100, 22}, {72, 78}} << QRect(at, size);
    QTest::newRow("same corner") << at << fixed << QList<QPoint>{at} << QRect(128, 78, 500, 400);
    QTest::newRow("nearly the same corner") << at << fixed << QList<QPoint>{{110, 40}} << QRect(128, 78, 500, 400);
    QTest::newRow("a cascade already there") << at << fixed << QList<QPoint>{at, {128, 78}, {156, 106}}
                                             << QRect(184, 134, 500, 400);
    QTest::newRow("off the bottom: from the top edge") << QPoint(272, 172) << fixed
                                                       << QList<QPoint>{{272, 172}, {300, 200}} << QRect(0, 0, 500, 400);
    QTest::newRow("top edge taken too: the next diagonal") << QPoint(300, 200) << fixed
                                                           << QList<QPoint>{{300, 200}, {0, 0}} << QRect(28, 28, 500, 400);
    // A window that may be smaller steps on, each step that much smaller.
    QTest::newRow("off the bottom: a step smaller") << QPoint(300, 200) << small << QList<QPoint>{{300, 200}}
                                                    << QRect(328, 228, 472, 372);
    QTest::newRow("down to the minimum, then the top edge") << QPoint(600, 450) << small << QList<QPoint>{{600, 450}}
                                                            << QRect(0, 0, 500, 400);
}

void tst_WindowCascade::freePlace()
{
    QFETCH(QPoint, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QList<QPoint>, others);
    QFETCH(QRect, expected);
    QCOMPARE(WindowCascade::freePlace(QRect(wanted, QSize(500, 400)), minimum, others, QRect(0, 0, 800, 600)), expected);
}

// Each new window placed at the newest one's corner among those before it, as a terminal
// window is: no two corners within a step, every window inside the area and no smaller than
// its minimum. A window as large as the area has no room to step without getting smaller.
void tst_WindowCascade::manyWindowsEachGetACornerOfTheirOwn_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("room to step") << QRect(0, 0, 800, 600) << QSize(500, 400) << QSize(500, 400);
    QTest::newRow("room to step, may get smaller") << QRect(0, 0, 800, 600) << QSize(500, 400) << QSize(300, 200);
    // 1366 x 768 at a scale of 1.5, a title bar allowed for, and a window fitted to it.
    QTest::newRow("as large as the area") << QRect(0, 32, 911, 480) << QSize(700, 480) << QSize(300, 250);
    QTest::newRow("wider and taller than the area") << QRect(10, 40, 600, 400) << QSize(600, 400) << QSize(300, 250);
}

void tst_WindowCascade::manyWindowsEachGetACornerOfTheirOwn()
{
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QList<QRect> placed{QRect(area.topLeft(), size)};
    QList<QPoint> corners{area.topLeft()};
    for (int i = 1; i < 12; ++i) {
        placed << WindowCascade::freePlace(QRect(corners.last(), size), minimum, corners, area);
        corners << placed.last().topLeft();
    }
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const QRect r = placed.at(i);
        QVERIFY2(area.contains(r) && r.width() >= minimum.width() && r.height() >= minimum.height(), qPrintable(QString::number(i)));
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            const QPoint d = r.topLeft() - placed.at(j).topLeft();
            QVERIFY2(qAbs(d.x()) >= 28 || qAbs(d.y()) >= 28, qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }
    // An area without room for the minimum leaves the wanted place.
    const QRect wanted(QPoint(5, 5), area.size() + QSize(1, 1));
    QCOMPARE(WindowCascade::freePlace(wanted, wanted.size(), {QPoint(5, 5)}, area), wanted);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowCascade)
#include "tst_WindowCascade.moc"
