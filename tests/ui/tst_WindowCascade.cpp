// Where a new window goes so that it hides no other: the wanted corner when no other corner
// lies within a step of it, else down the diagonal, and along the next diagonals from the
// area's top left corner when the window would leave the area.
#include "TestRegistry.h"
#include "ui/WindowCascade.h"

#include <QTest>

class tst_WindowCascade : public QObject {
    Q_OBJECT
private slots:
    void freeCorner_data();
    void freeCorner();
    void manyWindowsEachGetACornerOfTheirOwn();
};

void tst_WindowCascade::freeCorner_data()
{
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QList<QPoint>>("others");
    QTest::addColumn<QPoint>("expected");
    const QPoint at(100, 50);
    QTest::newRow("alone") << at << QList<QPoint>{} << at;
    QTest::newRow("others a step away") << at << QList<QPoint>{{128, 50}, {100, 22}, {72, 78}} << at;
    QTest::newRow("same corner") << at << QList<QPoint>{at} << QPoint(128, 78);
    QTest::newRow("nearly the same corner") << at << QList<QPoint>{{110, 40}} << QPoint(128, 78);
    QTest::newRow("a cascade already there") << at << QList<QPoint>{at, {128, 78}, {156, 106}} << QPoint(184, 134);
    // Area 800 x 600 at the origin, window 500 x 400: the diagonal ends at (300, 200).
    QTest::newRow("off the bottom: from the top edge") << QPoint(272, 172) << QList<QPoint>{{272, 172}, {300, 200}}
                                                       << QPoint(0, 0);
    QTest::newRow("top edge taken too: the next diagonal") << QPoint(300, 200)
                                                           << QList<QPoint>{{300, 200}, {0, 0}} << QPoint(28, 28);
}

void tst_WindowCascade::freeCorner()
{
    QFETCH(QPoint, wanted);
    QFETCH(QList<QPoint>, others);
    QFETCH(QPoint, expected);
    QCOMPARE(WindowCascade::freeCorner(wanted, QSize(500, 400), others, QRect(0, 0, 800, 600)), expected);
}

// Each new window placed among those before it: no two corners within a step, all windows
// inside the area, and an area without room leaves the wanted corner.
void tst_WindowCascade::manyWindowsEachGetACornerOfTheirOwn()
{
    const QRect area(0, 0, 800, 600);
    const QSize size(500, 400);
    QList<QPoint> corners;
    for (int i = 0; i < 30; ++i)
        corners << WindowCascade::freeCorner(QPoint(100, 100), size, corners, area);
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QPoint c = corners.at(i);
        QVERIFY(i == 0 || area.contains(QRect(c, size)));
        for (qsizetype j = i + 1; j < corners.size(); ++j) {
            const QPoint d = c - corners.at(j);
            QVERIFY2(qAbs(d.x()) >= 28 || qAbs(d.y()) >= 28, qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }
    QCOMPARE(WindowCascade::freeCorner(QPoint(5, 5), QSize(900, 700), {QPoint(5, 5)}, area), QPoint(5, 5));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_WindowCascade)
#include "tst_WindowCascade.moc"
