// Trace without drawing: the format string, the two constructors, hit testing of markers,
// segments and stems.
#include "TestRegistry.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <QTest>

namespace {

// A graph whose data units are its pixels: limits 0..100 over a plot box from pixel 0 to
// 100 in x, and y growing upwards from pixel 100 (value 0) to pixel 0 (value 100).
void pixelUnitGraph(Graph& g)
{
    // The 101 pixels span 100 steps, so value v in x is pixel v and in y pixel 100 - v. Hit
    // positions in the tests can be read straight from the data.
    g.Left(0);
    g.Top(0);
    g.Width(101);
    g.Height(101);
    g.SetLimits(0, 100, 0, 100);
}

}  // namespace

class tst_TraceModel : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void constructors();
    void markerHits();
    void segmentHits();
    void duplicatePixelsReportTheFirstPoint();
    void stemsFromYZero();
    void pointsThatAreNotFinite();
};

void tst_TraceModel::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("colour");
    // With no token at all the defaults remain: line style 0, width 1, marker style 8, which draws
    // nothing, and black, as there is no graph to supply a colour.
    QTest::newRow("empty") << "" << 0 << 1 << 8 << 0;
    QTest::newRow("r") << "r" << 0 << 1 << 8 << 0xFF0000;
    QTest::newRow("b -- 2 s") << "b -- 2 s" << 3 << 2 << 5 << 0x0000FF;
    QTest::newRow("o n") << "o n" << 4 << 1 << 1 << 0;
    QTest::newRow("words") << "dotted magenta 3 star" << 1 << 3 << 4 << 0xFF00FF;
    QTest::newRow("n") << "n" << 4 << 1 << 8 << 0;
    QTest::newRow("blanks before") << "  r" << 0 << 1 << 8 << 0xFF0000;
    // Tokens are separated by blanks alone. The tab leaves one unknown token, so neither the
    // colour nor the dashes are taken.
    QTest::newRow("tab inside a token") << "r\t--" << 0 << 1 << 8 << 0;
    QTest::newRow("upper X") << "X" << 0 << 1 << 2 << 0;
    QTest::newRow("cross is no token") << "cross" << 0 << 1 << 8 << 0;
    // Widths are cut to whole numbers, not rounded: 0.5 becomes 0, and 2.9 further down becomes 2.
    QTest::newRow("half width") << "0.5" << 0 << 0 << 8 << 0;
    // A refused number does not use up the width, so the 3 after it still counts.
    QTest::newRow("negative skipped") << "-2 3" << 0 << 3 << 8 << 0;
    QTest::newRow("2.9") << "2.9" << 0 << 2 << 8 << 0;
    QTest::newRow("TRIANGLE B") << "TRIANGLE B" << 0 << 1 << 7 << 0x0000FF;
    // Line, width, marker and colour are settled separately: r keeps the colour from b, and -
    // keeps the line style from --.
    QTest::newRow("first of a kind wins") << "r b - --" << 0 << 1 << 8 << 0xFF0000;
    QTest::newRow("d is diamond, dotted a line") << "d dotted" << 1 << 1 << 6 << 0;
    QTest::newRow("-. and .") << "-. ." << 2 << 1 << 0 << 0;
}

void tst_TraceModel::formats()
{
    QFETCH(QString, format);
    QFETCH(int, line);
    QFETCH(int, width);
    QFETCH(int, marker);
    QFETCH(int, colour);
    // A trace can be built without a graph, which tests the parsing alone, free of any colour
    // cycle.
    Trace t(nullptr, {}, {}, format);
    QCOMPARE(t.LineStyle, line);
    QCOMPARE(t.LineWidth, width);
    QCOMPARE(t.MarkerStyle, marker);
    QCOMPARE(t.LineColor, QColor::fromRgb(QRgb(colour)));
}

void tst_TraceModel::constructors()
{
    QList<double> xs = {1, 2};
    QList<double> ys = {3, 4};
    Trace t(nullptr, xs, ys, "");
    // Changing the lists after construction shows that the trace holds its own values.
    xs[0] = 9;
    ys[0] = 9;
    QCOMPARE(t.x.first(), 1.0);
    QCOMPARE(t.y.first(), 3.0);
    QCOMPARE(t.MarkerSize, 7);
    QCOMPARE(t.ContainsThreshold, 3);
    QVERIFY(t.Visible && !t.Selected && !t.Stem && !t.MarkerSolid && !t.SkipDecreasingXvalues);
    Trace plain(nullptr);
    QCOMPARE(plain.MarkerStyle, 8);
    QCOMPARE(plain.LineWidth, 1);
    QCOMPARE(plain.LineStyle, 0);
    QVERIFY(plain.x.isEmpty());
}

void tst_TraceModel::markerHits()
{
    Graph g(nullptr);
    pixelUnitGraph(g);
    Trace* t = g.Plot({100}, {50}, "o", false);  // marker at pixel (100, 50)
    qsizetype index = 7;
    // A marker of size 7 reaches 3 pixels to each side of (100, 50), so 97 and 103 are hits and
    // 104 is not. At size 11 the reach is 5.
    QVERIFY(t->Contains(97, 47, index));
    QCOMPARE(index, 0);
    QVERIFY(t->Contains(103, 53, index));
    QVERIFY(!t->Contains(104, 50, index));
    // A miss resets the index to -1, so no point from an earlier hit is left in it.
    QCOMPARE(index, -1);
    t->MarkerSize = 11;
    QVERIFY(t->Contains(105, 50, index));
    t->MarkerStyle = 8;  // no marker drawn, still hit within the tolerance
    // Without a marker the size 11 no longer counts and the reach goes back to ContainsThreshold,
    // 3 pixels.
    QVERIFY(t->Contains(103, 50, index));
    QCOMPARE(index, 0);
    QVERIFY(!t->Contains(104, 50, index));

    Trace* empty = g.Plot({}, {}, "", false);
    index = 7;
    QVERIFY(!empty->Contains(0, 0, index));
    // An empty trace returns before it touches the index, so a caller must look at the result
    // first.
    QCOMPARE(index, 7);
}

void tst_TraceModel::segmentHits()
{
    Graph g(nullptr);
    pixelUnitGraph(g);
    Trace* t = g.Plot({0, 100}, {100, 100}, "n", false);  // segment (0,0) to (100,0), no markers
    // "n" turned the line off; style 0 brings it back without adding a marker.
    t->LineStyle = 0;
    qsizetype index = 7;
    // A hit on the line between points reports index -1, so true with -1 means the trace but no
    // particular point. The distance has to stay below 3: 2 hits, 3 misses.
    QVERIFY(t->Contains(50, 2, index));
    QCOMPARE(index, -1);
    QVERIFY(!t->Contains(50, 3, index));
    QVERIFY(t->Contains(102, 0, index));
    QVERIFY(!t->Contains(104, 1, index));
    // In line with the segment but far past its end: the distance is measured to the segment, not
    // to the endless line through it.
    QVERIFY(!t->Contains(200, 0, index));

    t->MarkerStyle = 1;
    QVERIFY(t->Contains(1, 1, index));  // marker wins over the segment
    QCOMPARE(index, 0);
    t->LineStyle = 4;
    QVERIFY(!t->Contains(50, 0, index));

    Trace* single = g.Plot({50}, {50}, "", false);
    QVERIFY(!single->Contains(60, 50, index));
}

void tst_TraceModel::duplicatePixelsReportTheFirstPoint()
{
    Graph g(nullptr);
    pixelUnitGraph(g);
    Trace* t = g.Plot({10.2, 10.7, 40}, {50, 50, 50}, "o", false);
    qsizetype index = -1;
    // The position is within reach of the first two points, and the lower index is reported.
    QVERIFY(t->Contains(10, 50, index));
    QCOMPARE(index, 0);
}

void tst_TraceModel::stemsFromYZero()
{
    Graph g(nullptr);
    pixelUnitGraph(g);
    // Fifty units over 100 pixels make 2 pixels a unit, so 75 is at pixel 50 and zero at 100 + 50
    // * 2 = 200.
    g.SetLimits(0, 100, 50, 100);  // Y 0 lies below the box, at pixel 200
    Trace* t = g.Plot({50}, {75}, "n", false);
    qsizetype index = -1;
    QVERIFY(!t->Contains(50, 150, index));
    t->Stem = true;
    // Pixel 150 is below the box but on the stem between 50 and 200. Hit testing uses the full
    // stem to zero, while drawing clamps it to the limits.
    QVERIFY(t->Contains(50, 150, index));
    QCOMPARE(index, -1);
}

void tst_TraceModel::pointsThatAreNotFinite()
{
    Graph g(nullptr);
    pixelUnitGraph(g);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Trace* t = g.Plot({nan, 20, 1e300}, {nan, 20, 1e300}, "o", false);
    qsizetype index = -1;
    QVERIFY(t->Contains(20, 80, index));
    // Skipped points still count in the numbering, so the index fits the data lists.
    QCOMPARE(index, 1);
    // 1e300 is finite but far outside the pixel range. Pixel (60, 40) lies on the straight line
    // from (20, 20) towards it, and that segment must not be hit.
    QVERIFY(!t->Contains(60, 40, index));
    g.YScaleType(1);  // values <= 0 have no pixel on a logarithmic axis
    Trace* logTrace = g.Plot({10, 20}, {0, -5}, "", false);
    QVERIFY(!logTrace->Contains(15, 50, index));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TraceModel)
#include "tst_TraceModel.moc"
