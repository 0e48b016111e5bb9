// Graph model without drawing: defaults, limits, pixel conversions, hit rectangles, scale
// types, legend switch, plots and their colours, stem plots, text labels.
#include "TestRegistry.h"
#include "chart/Graph.h"
#include "chart/Legend.h"
#include "chart/TextLabel.h"
#include "chart/Trace.h"

#include <QTest>

namespace {

// A graph laid out as the figure and the drawing would leave it.
void placeGraphModel(Graph& g, int left, int top, int width, int height, int margin)
{
    // With equal margins the plot box starts at left + margin and spans width - 2 * margin - 1
    // pixels, so 100 wide with margins of 10 gives 79. Values at the upper limit land on the last
    // pixel column, one short of the box edge.
    g.Left(left);
    g.Top(top);
    g.Width(width);
    g.Height(height);
    g.MarginLeft(margin);
    g.MarginRight(margin);
    g.MarginTop(margin);
    g.MarginBottom(margin);
}

}  // namespace

// QTest runs the private slots in declaration order and calls a slot named like a test plus _data
// first to fill its table. A Q_OBJECT class defined in a .cpp needs the .moc include at the end of
// the file, or its meta-object does not link.
class tst_GraphModel : public QObject {
    Q_OBJECT
private slots:
    void newGraphHasItsDefaults();
    void limitsAndTicks();
    void conversions_data();
    void conversions();
    void hitRectanglesIncludeTheirEdges();
    void scaleTypeOutsideRangeIsLinearAndRefits();
    void legendAndInitialize();
    void plotColoursFromTheCycle();
    void plotRefusesUnequalLengthsAndNumbersPoints();
    void plotFitsOnlyWhenAsked();
    void stemPlotIncludesZero_data();
    void stemPlotIncludesZero();
};

void tst_GraphModel::newGraphHasItsDefaults()
{
    Graph g(nullptr);
    QVERIFY(g.Legend());
    QVERIFY(!g.ShowLegend());
    QCOMPARE(g.TraceCount(), 0);
    QCOMPARE(g.TextLabelCount(), 0);
    // QColor built from a plain number reads it as 0xRRGGBB and ignores the alpha byte, so these
    // are all opaque. The order matters as much as the values, since new traces take their colours
    // by position.
    const QList<QColor> cycle = {QColor(0x0000FF), QColor(0x00CC00), QColor(0xFF0000), QColor(0x00CCCC), QColor(0xFF00FF),
                                 QColor(0xDDDD00), QColor(0x942192), QColor(0xFFB600), QColor(0xAA7942)};
    QCOMPARE(g.TraceColors(), cycle);
    QCOMPARE(g.TextFont, QString("Arial"));
    QCOMPARE(g.TickLabelSize, 12);
    QCOMPARE(g.AxisLabelSize, 14);
    QCOMPARE(g.TitleSize, 18);
    QVERIFY(!g.MinorGrid);
    QCOMPARE(g.XScaleType(), 0);
    QCOMPARE(g.YScaleType(), 0);
    QCOMPARE(g.Limits(), QList<double>({-1, 1, -1, 1}));
    // Eleven major ticks leave ten gaps, and 40 minor ticks make four for each gap.
    QCOMPARE(g.XTick().size(), 11);
    QCOMPARE(g.XMinorTick.size(), 40);
    QCOMPARE(g.BoxDimensions, QList<int>({0, 0, 0, 0}));
}

void tst_GraphModel::limitsAndTicks()
{
    Graph g(nullptr);
    g.SetLimits(1, 2, 3, 4);
    QCOMPARE(g.Limits(), QList<double>({1, 2, 3, 4}));
    QCOMPARE(g.XTick().first(), 1.0);
    // Lists of three and of five values are both ignored whole: no partial update from the leading
    // values, so the limits set before still stand.
    g.Limits({5, 6, 7});
    g.Limits({5, 6, 7, 8, 9});
    QCOMPARE(g.Limits(), QList<double>({1, 2, 3, 4}));

    g.MinX(1.5);  // stores only
    QCOMPARE(g.XTick().first(), 1.0);
    g.Limits({0, 10, 0, 1});
    // Setting all four limits through the list rebuilds the ticks, unlike the single setter above.
    // QCOMPARE on doubles has a relative tolerance, so an expected 0.0 must be met exactly.
    QCOMPARE(g.XTick().first(), 0.0);
    QCOMPARE(g.XTick().last(), 10.0);
    QCOMPARE(g.XTick(-1), 0.0);
}

void tst_GraphModel::conversions_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pixelX");  // Left 0, Width 100, margins 10: X0 10, W 79
    QTest::addColumn<double>("pixelY");  // Top 0, Height 100, margins 10: Y0 89, H 79
    // With limits 0 to 79 over 79 pixels one unit is one pixel: 0 maps to X0 + 0 = 10, and to 89
    // in y, which counts down from Y0.
    QTest::newRow("linear low end") << 0 << 0.0 << 79.0 << 0.0 << 10.0 << 89.0;
    QTest::newRow("linear high end") << 0 << 0.0 << 79.0 << 79.0 << 89.0 << 10.0;
    QTest::newRow("linear middle") << 0 << -10.0 << 69.0 << 29.5 << 49.5 << 49.5;
    // On the logarithmic scale the share is taken between exponents: 10 lies halfway from 1 to
    // 100, so x is 10 + 79 / 2 = 49.5 and y is 89 - 39.5 = 49.5.
    QTest::newRow("log decade") << 1 << 1.0 << 100.0 << 10.0 << 49.5 << 49.5;
    QTest::newRow("log low end") << 1 << 1.0 << 100.0 << 1.0 << 10.0 << 89.0;
}

void tst_GraphModel::conversions()
{
    QFETCH(int, scale);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, value);
    QFETCH(double, pixelX);
    QFETCH(double, pixelY);
    Graph g(nullptr);
    placeGraphModel(g, 0, 0, 100, 100, 10);
    // The scale types go first because changing one refits the limits; set the other way round,
    // the limits of the row would be overwritten.
    g.XScaleType(scale);
    g.YScaleType(scale);
    g.SetLimits(lo, hi, lo, hi);
    // Both directions are checked with an absolute tolerance. A relative comparison would allow no
    // rounding error in the row whose value is 0.
    QVERIFY(qAbs(g.Value2PixelX(value) - pixelX) < 1e-9);
    QVERIFY(qAbs(g.Value2PixelY(value) - pixelY) < 1e-9);
    QVERIFY(qAbs(g.Pixel2ValueX(pixelX) - value) < 1e-9);
    QVERIFY(qAbs(g.Pixel2ValueY(pixelY) - value) < 1e-9);
}

void tst_GraphModel::hitRectanglesIncludeTheirEdges()
{
    Graph g(nullptr);
    placeGraphModel(g, 5, 7, 100, 50, 10);
    QVERIFY(g.Contains(5, 7));
    // Both edges count: from 5 the rectangle reaches 5 + 100 = 105, and from 7 down to 7 + 50 =
    // 57, one pixel more than width and height.
    QVERIFY(g.Contains(105, 57));
    QVERIFY(!g.Contains(106, 30));
    QVERIFY(!g.Contains(4, 30));
    QVERIFY(g.BoxContains(15, 17));
    QVERIFY(g.BoxContains(95, 47));  // one beyond the last column the conversions reach
    QVERIFY(!g.BoxContains(96, 30));
    QVERIFY(!g.BoxContains(14, 30));
    g.SetLimits(0, 1, 0, 1);
    // The upper limit lands on 15 + 79 = 94, while BoxContains above still accepts 95.
    QCOMPARE(g.Value2PixelX(1), 94.0);
}

void tst_GraphModel::scaleTypeOutsideRangeIsLinearAndRefits()
{
    Graph g(nullptr);
    g.XScaleType(1);
    // mid(0, 2) picks the X pair out of the four limits. Without traces the logarithmic scale
    // falls back to 1..10, since the linear default of -1..1 has no logarithm at its lower end.
    QCOMPARE(g.Limits().mid(0, 2), QList<double>({1, 10}));
    for (int bad : {2, -1}) {
        // Going back to the logarithmic scale makes each bad value start from limits 1..10.
        // Otherwise the second pass would begin with a linear axis and show nothing.
        g.XScaleType(1);
        g.XScaleType(bad);
        QCOMPARE(g.XScaleType(), 0);
        QCOMPARE(g.Limits().mid(0, 2), QList<double>({-1, 1}));
    }
}

void tst_GraphModel::legendAndInitialize()
{
    Graph g(nullptr);
    g.ShowLegend(true);
    QVERIFY(g.ShowLegend());
    g.Plot({1, 2}, false);
    TextLabel* label = g.AddTextLabel("note", 2.5, 10);
    QCOMPARE(label->TextSize, 12);
    QCOMPARE(label->TextFont, QString("Arial"));
    QCOMPARE(label->x, 2.5);
    QCOMPARE(label->HorizontalAlignment, 0);
    QCOMPARE(label->Rotation, 0.0);
    g.Title = "T";
    // TraceColors() hands out the graph's own list, so this makes it ten colours long and gives
    // Initialize() something to undo.
    g.TraceColors().append(QColor(0x123456));

    // Initialize() drops the traces and restores title, colours and legend, but text labels stay:
    // the pointer obtained before the call still names label 0.
    g.Initialize();
    QVERIFY(!g.ShowLegend());
    QCOMPARE(g.Legend()->Location(), 0);
    QCOMPARE(g.TraceCount(), 0);
    QCOMPARE(g.TextLabelCount(), 1);
    QCOMPARE(g.TextLabel(0), label);
    QCOMPARE(g.TraceColors().size(), 9);
    QVERIFY(g.Title.isEmpty());

    // Declared after g, so it is destroyed before the graph it was given. Locations 8 and -1 lie
    // outside the accepted range and fall back to 0.
    Legend placed(&g, 5);
    QCOMPARE(placed.Location(), 5);
    placed.Location(8);
    QCOMPARE(placed.Location(), 0);
    placed.Location(-1);
    QCOMPARE(placed.Location(), 0);
}

void tst_GraphModel::plotColoursFromTheCycle()
{
    Graph g(nullptr);
    QList<QColor> colours;
    // Ten plots on nine colours: the tenth, at index 9, wraps round to the first colour.
    for (int i = 0; i < 10; ++i)
        colours << g.Plot({1.0}, false)->LineColor;
    QCOMPARE(colours.at(0), QColor(0x0000FF));
    QCOMPARE(colours.at(1), QColor(0x00CC00));
    QCOMPARE(colours.at(2), QColor(0xFF0000));
    QCOMPARE(colours.at(9), QColor(0x0000FF));

    Graph named(nullptr);
    QCOMPARE(named.Plot({0}, {1}, "r", false)->LineColor, QColor(0xFF0000));
    // The trace drawn in a named colour still uses up its place in the cycle, so the second plot
    // gets green, not blue.
    QCOMPARE(named.Plot({0}, {1}, "", false)->LineColor, QColor(0x00CC00));

    Graph extra(nullptr);
    extra.TraceColors() = {QColor(0x010203)};
    QCOMPARE(extra.Plot({1.0}, false)->LineColor, QColor(0x010203));
    extra.TraceColors().clear();
    QVERIFY(!extra.Plot({1.0}, false));  // no colour to give: nothing added
    QCOMPARE(extra.TraceCount(), 1);
}

void tst_GraphModel::plotRefusesUnequalLengthsAndNumbersPoints()
{
    Graph g(nullptr);
    // Five x values against four y values give a null pointer and leave the graph unchanged;
    // callers have to check the result before using it.
    QVERIFY(!g.Plot({1, 2, 3, 4, 5}, {1, 2, 3, 4}, "", false));
    QCOMPARE(g.TraceCount(), 0);
    Trace* t = g.Plot({3.5, 7, 1}, false);
    // Given y values alone, Plot numbers the points from 0, so three values get x 0, 1 and 2.
    QCOMPARE(t->x, QList<double>({0, 1, 2}));
    QCOMPARE(g.IndexOfTrace(t), 0);
    Graph other(nullptr);
    QCOMPARE(other.IndexOfTrace(t), -1);
    QList<double> xs = {1, 2};
    Trace* copy = g.Plot(xs, {3, 4}, "", false);
    // Writing to the caller's list must not reach the trace, which keeps its own values.
    xs[0] = 99;
    QCOMPARE(copy->x.first(), 1.0);
    QVERIFY(g.Plot({}, {}, "", false));  // an empty trace is a trace
}

void tst_GraphModel::plotFitsOnlyWhenAsked()
{
    Graph g(nullptr);
    g.Plot({0, 7}, {12, 87}, "", false);
    QCOMPARE(g.Limits(), QList<double>({-1, 1, -1, 1}));
    g.Plot({0, 7}, {12, 87}, "", true);
    // The fit covers x exactly with 0..7 but widens y outwards to round numbers: 12 goes down to
    // 10 and 87 up to 90.
    QCOMPARE(g.Limits(), QList<double>({0, 7, 10, 90}));
}

void tst_GraphModel::stemPlotIncludesZero_data()
{
    QTest::addColumn<QList<double>>("ys");
    QTest::addColumn<double>("minY");
    QTest::addColumn<double>("maxY");
    // The baseline at 0 must be in view, so data from 2 to 5 gets the limits 0..5; values of one
    // sign have one limit pulled to 0, and data on both sides of it needs no change.
    QTest::newRow("positive") << QList<double>{2, 3, 4, 5} << 0.0 << 5.0;
    QTest::newRow("negative") << QList<double>{-5, -4, -3, -2} << -5.0 << 0.0;
    QTest::newRow("both signs") << QList<double>{-1, 3} << -1.0 << 3.0;
}

void tst_GraphModel::stemPlotIncludesZero()
{
    QFETCH(QList<double>, ys);
    QFETCH(double, minY);
    QFETCH(double, maxY);
    Graph g(nullptr);
    Trace* t = g.StemPlot(ys);
    QVERIFY(t->Stem && t->MarkerSolid);
    QCOMPARE(t->MarkerStyle, 1);
    // Line style 4 draws no connecting line, which leaves the stems and solid round markers.
    QCOMPARE(t->LineStyle, 4);
    QCOMPARE(g.MinY(), minY);
    QCOMPARE(g.MaxY(), maxY);
    // StemPlot fits without being asked, and the first tick shows that the ticks were rebuilt
    // along with the limits.
    QCOMPARE(g.YTick().first(), minY);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_GraphModel)
#include "tst_GraphModel.moc"
