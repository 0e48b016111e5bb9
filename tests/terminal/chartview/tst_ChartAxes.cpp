// The chart's axis arithmetic: round X ticks, zoom steps and scroll positions, colours of
// the light and dark appearance.
#include "TestRegistry.h"
#include "terminal/chartview/ChartAxes.h"

#include <QTest>

namespace {
// Pins the pure arithmetic behind the chart's axes, with no widget involved. An extent or a zoom
// window is a list of four numbers: X low, X high, Y low, Y high. The tests hand such a window and
// two scroll bars to chartZoomStep, which changes all three in place, or move a window with
// chartScrollX and chartScrollY. This extent runs from 0 to 100 on both axes, so a position in
// percent and a coordinate are easy to compare. Ticks and colours are tested apart from that, as
// plain functions of their arguments.
const QList<double> kAxesFull = {0, 100, 0, 100};
}  // namespace

class tst_ChartAxes : public QObject {
    Q_OBJECT
private slots:
    void xTicks_data();
    void xTicks();
    void zoomSteps_data();
    void zoomSteps();
    void zoomWindowAsWideAsTheExtent();
    void scrollPositions();
    void colours();
};

// The expected ends and count imply the step: 0 to 50 with 11 ticks is a step of 5, and 0 to 260
// with 14 ticks is a step of 20. The ends are multiples of the step that enclose the data.
void tst_ChartAxes::xTicks_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("count");
    QTest::newRow("3.2..47.9") << 3.2 << 47.9 << 0.0 << 50.0 << 11;
    QTest::newRow("0..100") << 0.0 << 100.0 << 0.0 << 100.0 << 11;
    QTest::newRow("four points") << 0.0 << 10.0 << 0.0 << 10.0 << 11;
    QTest::newRow("250 points") << 0.0 << 249.0 << 0.0 << 260.0 << 14;
    // A range of no width is still given an axis, here ten steps of 1 starting at the value.
    QTest::newRow("all at 5") << 5.0 << 5.0 << 5.0 << 15.0 << 11;
    // A width of 1e-12 doesn't lead to a tiny step: the axis runs from 1 to 2 with a tick at
    // either end.
    QTest::newRow("tiny range") << 1.0 << 1.0 + 1e-12 << 1.0 << 2.0 << 2;
}

void tst_ChartAxes::xTicks()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, count);
    const ChartXTicks t = chartXTicks(lo, hi);
    QCOMPARE(t.first, first);
    QCOMPARE(t.last, last);
    QCOMPARE(t.ticks.size(), count);
    QCOMPARE(t.ticks.first(), first);
}

// Kinds 1 and 3 zoom in on X and Y, 0 and 2 zoom out, and 4 leaves the window alone and just sets
// the bars from it.
void tst_ChartAxes::zoomSteps_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<double>>("window");
    QTest::addColumn<int>("barX");
    QTest::addColumn<int>("barY");
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<int>("expectedBarX");
    QTest::addColumn<int>("expectedBarY");
    // Zooming in halves the window, and the bar says which half stays: 100 keeps 50 to 100, 0
    // keeps 0 to 50, and 50 keeps 25 to 75.
    QTest::newRow("in X at the end") << 1 << kAxesFull << 100 << 50 << QList<double>{50, 100, 0, 100} << 100 << 50;
    QTest::newRow("in X at the start") << 1 << kAxesFull << 0 << 50 << QList<double>{0, 50, 0, 100} << 0 << 50;
    QTest::newRow("in X in the middle") << 1 << kAxesFull << 50 << 50 << QList<double>{25, 75, 0, 100} << 50 << 50;
    QTest::newRow("in Y in the middle") << 3 << kAxesFull << 100 << 50 << QList<double>{0, 100, 25, 75} << 100 << 50;
    QTest::newRow("in Y at the top bar") << 3 << kAxesFull << 100 << 0 << QList<double>{0, 100, 0, 50} << 100 << 100;
    // Zooming out doubles the width about the middle and then cuts at the extent: 0 to 25 would
    // become -12.5 to 37.5, so 0 to 37.5 is left.
    QTest::newRow("out X at the start") << 0 << QList<double>{0, 25, 0, 100} << 0 << 50
                                        << QList<double>{0, 37.5, 0, 100} << 0 << 50;
    QTest::newRow("out Y inside") << 2 << QList<double>{0, 100, 40, 60} << 100 << 50
                                  << QList<double>{0, 100, 30, 70} << 100 << 50;
    // The bar is the window's share of its free travel, cut to a whole number: 10 / (100 - 20) is
    // 12.5 %, so 12. Y has no free travel and rests at 50.
    QTest::newRow("kind 4: bars from the window") << 4 << QList<double>{10, 30, 0, 100} << 0 << 0
                                                  << QList<double>{10, 30, 0, 100} << 12 << 50;
}

void tst_ChartAxes::zoomSteps()
{
    QFETCH(int, kind);
    QFETCH(QList<double>, window);
    QFETCH(int, barX);
    QFETCH(int, barY);
    QFETCH(QList<double>, expected);
    QFETCH(int, expectedBarX);
    QFETCH(int, expectedBarY);
    ChartBar x{barX, 0, 100, 100};
    ChartBar y{barY, 0, 100, 100};
    QList<double> zoom = window;
    chartZoomStep(kind, zoom, kAxesFull, x, y);
    QCOMPARE(zoom, expected);
    QCOMPARE(x.value, expectedBarX);
    QCOMPARE(y.value, expectedBarY);
}

// A window as wide as the extent or wider leaves no free travel to divide by. X then goes to 100
// and Y to 50, whatever the bars held before.
void tst_ChartAxes::zoomWindowAsWideAsTheExtent()
{
    ChartBar x{30, 0, 100, 100};
    ChartBar y{30, 0, 100, 100};
    QList<double> zoom = {-10, 120, 0, 200};  // the extent shrank below the window
    chartZoomStep(4, zoom, kAxesFull, x, y);
    QCOMPARE(x.value, 100);
    QCOMPARE(y.value, 50);
    QCOMPARE(x.pageStep, 100);

    ChartBar px{0, 0, 100, 100};
    ChartBar py{50, 0, 100, 100};
    // The page step is the window over the free travel: 25 / 75 gives 33 and 12.5 / 87.5 gives 14,
    // both cut.
    QList<double> quarter = {0, 25, 0, 12.5};
    chartZoomStep(4, quarter, kAxesFull, px, py);
    QCOMPARE(px.pageStep, 33);
    QCOMPARE(py.pageStep, 14);
}

void tst_ChartAxes::scrollPositions()
{
    QList<double> zoom = {0, 20, 0, 10};
    // The width is kept and the low end moves through the free travel: 50 % of 100 - 20 is 40,
    // hence 40 to 60.
    chartScrollX(zoom, kAxesFull, 50);
    QCOMPARE(zoom.mid(0, 2), QList<double>({40, 60}));
    // Y runs against X: position 0 shows the highest values, so the low end is at 100 - 10 = 90.
    chartScrollY(zoom, kAxesFull, 0);  // the top of the extent
    QCOMPARE(zoom.mid(2, 2), QList<double>({90, 100}));
    chartScrollY(zoom, kAxesFull, 100);
    QCOMPARE(zoom.mid(2, 2), QList<double>({0, 10}));

    ChartBar x{5, 0, 100, 100};
    ChartBar y{50, 0, 100, 100};
    QList<double> window = {37.9, 47.9, 0, 100};  // 37.9 % of the free travel: position 37
    QList<double> full = {0, 110, 0, 100};
    chartZoomStep(4, window, full, x, y);
    QCOMPARE(x.value, 37);
}

void tst_ChartAxes::colours()
{
    // The lift isn't the same for all colours: the zero channels of pure blue rise to 48, those of
    // black to 72, and white stays as it is.
    QCOMPARE(chartDarkTraceColour(QColor(0, 0, 255)), QColor(48, 48, 255));
    QCOMPARE(chartDarkTraceColour(QColor(255, 0, 0)), QColor(255, 48, 48));
    QCOMPARE(chartDarkTraceColour(QColor(0, 0, 0)), QColor(72, 72, 72));
    QCOMPARE(chartDarkTraceColour(QColor(255, 255, 255)), QColor(255, 255, 255));
    QCOMPARE(chartLightened50(QColor(0, 0, 255)), QColor(50, 50, 255));
    // Each channel gains 50 and stops at 255: 204 becomes 254, while 240 would be 290.
    QCOMPARE(chartLightened50(QColor(0, 204, 0)), QColor(50, 254, 50));
    QCOMPARE(chartLightened50(QColor(240, 0, 0)).red(), 255);
    QCOMPARE(chartSchemeColour(ChartElement::Box, true), QColor(0x1C1C1C));
    QCOMPARE(chartSchemeColour(ChartElement::MinorGrid, false), QColor(0x808080));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ChartAxes)
#include "tst_ChartAxes.moc"
