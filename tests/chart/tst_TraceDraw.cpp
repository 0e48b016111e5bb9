// Trace drawing, read from the primitives drawn: markers only inside the limits, segments
// cut at the limits, repeated pixels skipped, stems clamped, dash patterns, selection pen;
// and the reduced drawing of a dense trace compared with the full one in pixels.
#include "TestRegistry.h"
#include "chart/ChartGraphics.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Data units equal pixels: X 0..100 on pixels 0..100, Y 0..100 on pixels 100..0.
void traceDrawGraph(Graph& g)
{
    // A width of 101 spans 100 pixel steps, which makes one unit one pixel. The box dimensions are
    // filled in by hand because these tests draw traces directly, without drawing the graph. At
    // 100 wide they put the start of the reduced drawing above 200 points, so the short traces
    // here are drawn in full.
    g.Left(0);
    g.Top(0);
    g.Width(101);
    g.Height(101);
    g.SetLimits(0, 100, 0, 100);
    g.BoxDimensions = {0, 0, 100, 100};
}

// Draws into a small image while keeping a list of the primitives, so tests can read coordinates
// instead of pixels. The member order is binding: the painter needs the image and the graphics
// need the painter, and on destruction the painter goes before its image.
struct TraceDrawRecording {
    QImage image{QSize(120, 120), QImage::Format_ARGB32_Premultiplied};
    QPainter painter{&image};
    ChartGraphics g{&painter, 120, 120};
    QList<ChartOp> ops;
    // The graphics keep a pointer to the list inside this same object, so a recording has to stay
    // where it was built.
    TraceDrawRecording() { g.setRecorder(&ops); }

    // Keeps the drawing order and the direction of each line; tests rely on both when they compare
    // end points by position.
    QList<QLineF> lines() const
    {
        QList<QLineF> out;
        for (const ChartOp& op : ops)
            if (op.kind == ChartOp::Line)
                out << QLineF(op.coords[0], op.coords[1], op.coords[2], op.coords[3]);
        return out;
    }
    int count(ChartOp::Kind kind) const
    {
        return int(std::count_if(ops.cbegin(), ops.cend(), [kind](const ChartOp& op) { return op.kind == kind; }));
    }
};

// The direction counts: the same segment drawn backwards is not equal. The tolerance absorbs
// rounding in the computed cuts.
bool sameLine(const QLineF& a, const QLineF& b)
{
    auto near = [](QPointF p, QPointF q) { return qAbs(p.x() - q.x()) < 1e-9 && qAbs(p.y() - q.y()) < 1e-9; };
    return (near(a.p1(), b.p1()) && near(a.p2(), b.p2()));
}

// Draws one trace to an image, either reduced or in full, with everything else equal. A box 400
// wide lets the reduction start above 800 points; one 1000000 wide keeps 50 000 points far below
// the threshold. The conversions use the graph's size and limits, so both images share one scale.
QImage traceDrawImage(const QList<double>& xs, const QList<double>& ys, const QString& format, bool dense)
{
    Graph g(nullptr);
    g.Left(0);
    g.Top(0);
    g.Width(401);
    g.Height(201);
    g.SetLimits(0, double(xs.size()), -60, 60);
    // The reduction starts above twice the box width; a narrower recorded box turns it off.
    g.BoxDimensions = {0, 0, dense ? 400 : 1000000, 200};
    Trace* t = g.Plot(xs, ys, format, false);
    t->LineColor = Qt::blue;
    QImage image(401, 201, QImage::Format_ARGB32_Premultiplied);
    // The image starts with undefined contents, and the comparison counts each pixel that is not
    // pure white as ink.
    image.fill(Qt::white);
    QPainter p(&image);
    ChartGraphics cg(&p, 401, 201);
    // Aliased: with anti-aliasing the full drawing blends thousands of overlapping edges
    // into a heavier line, which is no part of the picture the data make.
    cg.setAntiAlias(false);
    t->Draw(&cg);
    return image;
}

}  // namespace

class tst_TraceDraw : public QObject {
    Q_OBJECT
private slots:
    void nothingForHiddenOrInvisibleStyles();
    void markersOnlyInsideTheLimits();
    void repeatedPixelsDrawOnce();
    void segmentsCutAtTheLimits_data();
    void segmentsCutAtTheLimits();
    void skipDecreasingX();
    void stemsClampedToTheLimits();
    void notFiniteValuesBreakTheLine();
    void selectedTraceUsesSelectColourAndWiderPen();
    void dashPatterns();
    void markerShapes();
    void denseTraceLooksTheSame_data();
    void denseTraceLooksTheSame();
};

void tst_TraceDraw::nothingForHiddenOrInvisibleStyles()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    // The marker colour green shows whether Draw touched the graphics at all. The order of the
    // three traces matters, since the empty one at the end does change the colour.
    r.g.setForeColor(Qt::green);
    Trace* hidden = g.Plot({10, 20}, {10, 20}, "o", false);
    hidden->Visible = false;
    hidden->Draw(&r.g);
    // "n" switches the line off and names no marker, so the trace is visible but has nothing to
    // draw, and Draw leaves the colour alone as it does for a hidden trace.
    Trace* nothing = g.Plot({10, 20}, {10, 20}, "n", false);
    nothing->Draw(&r.g);
    QVERIFY(r.ops.isEmpty());
    QCOMPARE(r.g.ForeColor(), QColor(Qt::green));
    Trace* empty = g.Plot({}, {}, "", false);
    empty->Draw(&r.g);
    QVERIFY(r.ops.isEmpty());
    // An empty trace gets as far as setting its colour before it finds no points.
    QCOMPARE(r.g.ForeColor(), empty->LineColor);
}

void tst_TraceDraw::markersOnlyInsideTheLimits()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    // The point (100, 0) sits exactly in a corner of the limits and still gets its marker; the
    // limits themselves count as inside.
    g.Plot({50, 100, 120}, {50, 0, 50}, "o n", false)->Draw(&r.g);  // third lies outside
    QCOMPARE(r.count(ChartOp::Oval), 2);
    QCOMPARE(r.count(ChartOp::Line), 0);
}

void tst_TraceDraw::repeatedPixelsDrawOnce()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    // The first three points all round to pixel (10, 90), for instance 9.8 to 10 and 100 - 10.3 =
    // 89.7 to 90, so they share one marker. The fourth adds the second marker and the one line.
    g.Plot({10, 10.2, 9.8, 30}, {10, 10.1, 10.3, 10}, "o", false)->Draw(&r.g);
    QCOMPARE(r.count(ChartOp::Oval), 2);
    const QList<QLineF> lines = r.lines();
    QCOMPARE(lines.size(), 1);
    // A skipped point still moves the start of the next segment, which therefore leaves from the
    // exact position of the latest point and not from the one that was marked.
    QCOMPARE(lines.first().p1(), QPointF(9.8, 100 - 10.3));  // from the third point
}

void tst_TraceDraw::segmentsCutAtTheLimits_data()
{
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<QList<double>>("ys");
    QTest::addColumn<QList<QLineF>>("expected");  // in pixels
    QTest::newRow("inside") << QList<double>{10, 90} << QList<double>{10, 90} << QList<QLineF>{{10, 90, 90, 10}};
    QTest::newRow("on a limit") << QList<double>{0, 100} << QList<double>{0, 100} << QList<QLineF>{{0, 100, 100, 0}};
    // The expected line starts at the cut, (100, 50), and ends at the inner point. The direction
    // is part of the comparison, so the row has to list the ends in the order in which they are
    // drawn.
    QTest::newRow("inside to outside") << QList<double>{50, 150} << QList<double>{50, 50} << QList<QLineF>{{100, 50, 50, 50}};
    QTest::newRow("outside to inside") << QList<double>{-50, 50} << QList<double>{50, 50} << QList<QLineF>{{0, 50, 50, 50}};
    QTest::newRow("across") << QList<double>{-50, 150} << QList<double>{50, 50} << QList<QLineF>{{100, 50, 0, 50}};
    // Both ranges overlap the limits, yet the line misses: it rises one unit per unit of x, so it
    // passes y 100 at x -30 and is already at 130 when it reaches x 0.
    QTest::newRow("misses the box") << QList<double>{-50, 50} << QList<double>{80, 180} << QList<QLineF>{};
    QTest::newRow("both left") << QList<double>{-50, -10} << QList<double>{0, 100} << QList<QLineF>{};
    // Equal x values leave no slope to divide by. The cut at y 0 is pixel 100 and the inner end at
    // y 50 is pixel 50.
    QTest::newRow("vertical from below") << QList<double>{30, 30} << QList<double>{-20, 50} << QList<QLineF>{{30, 100, 30, 50}};
}

void tst_TraceDraw::segmentsCutAtTheLimits()
{
    QFETCH(QList<double>, xs);
    QFETCH(QList<double>, ys);
    QFETCH(QList<QLineF>, expected);
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    g.Plot(xs, ys, "", false)->Draw(&r.g);
    const QList<QLineF> lines = r.lines();
    // The sizes come first because a failed QCOMPARE leaves the function, which keeps expected[i]
    // below within its list.
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(sameLine(lines[i], expected[i]), qPrintable(QString("%1,%2 %3,%4").arg(lines[i].x1()).arg(lines[i].y1())
                                                                 .arg(lines[i].x2()).arg(lines[i].y2())));
}

void tst_TraceDraw::skipDecreasingX()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    // Four segments join the five points, and the one from x 3 back to 1 is dropped, leaving
    // three. The markers are not affected.
    Trace* t = g.Plot({1, 2, 3, 1, 2}, {10, 20, 30, 40, 50}, "o", false);
    t->SkipDecreasingXvalues = true;
    t->Draw(&r.g);
    QCOMPARE(r.count(ChartOp::Oval), 5);
    QCOMPARE(r.lines().size(), 3);
}

void tst_TraceDraw::stemsClampedToTheLimits()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    g.SetLimits(0, 100, 2, 10);  // Y pixel = 100 - (v - 2) * 12.5
    TraceDrawRecording r;
    Trace* t = g.Plot({50, 60}, {5, 1}, "o n", false);
    t->Stem = true;
    t->Draw(&r.g);
    // Zero lies below the lower limit of 2, so the stem starts at the bottom edge, pixel 100. The
    // value 5 is at 100 - 3 * 12.5 = 62.5, and the stem ends on the whole pixel 62.
    QCOMPARE(r.lines(), QList<QLineF>({QLineF(50, 100, 50, 62)}));  // the point at 1 has none

    g.SetLimits(0, 100, -10, 10);
    r.ops.clear();
    Trace* below = g.Plot({40}, {-4}, "o n", false);
    below->Stem = true;
    below->Draw(&r.g);
    // With limits -10..10 a unit is 5 pixels: zero is at pixel 50 and -4 at 70, so the stem of a
    // negative value runs downwards from the zero line.
    QCOMPARE(r.lines(), QList<QLineF>({QLineF(40, 50, 40, 70)}));
}

void tst_TraceDraw::notFiniteValuesBreakTheLine()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Finite and non-finite values alternate, so no two neighbours can be joined. A line that
    // bridged the gap from 10 to 30 would show up here.
    g.Plot({10, 20, 30, 40, 50}, {10, nan, 30, inf, 50}, "o", false)->Draw(&r.g);
    QCOMPARE(r.count(ChartOp::Oval), 3);
    QVERIFY(r.lines().isEmpty());
    for (const ChartOp& op : r.ops)
        for (double c : op.coords)
            QVERIFY(std::isfinite(c));
}

void tst_TraceDraw::selectedTraceUsesSelectColourAndWiderPen()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    Trace* t = g.Plot({10, 50}, {10, 10}, "--", false);
    t->Selected = true;
    t->Draw(&r.g);
    QVERIFY(!r.ops.isEmpty());
    for (const ChartOp& op : r.ops) {
        // The graph's select colour replaces the trace's own in every primitive, and a trace of
        // width 1 is drawn with a pen of 3.
        QCOMPARE(op.colour, g.SelectColor);
        QCOMPARE(op.pen, 3.0);
    }
    // Dashes keep the period of width 1 (17 px) though the pen is 3 wide; shifted by 1.
    QCOMPARE(r.lines().at(1).x1(), 10 + 17 - 1.0);
}

void tst_TraceDraw::dashPatterns()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    struct Case {
        const char* format;
        double length;
        int pieces;
    };
    // The lengths are whole periods: 68 is four dashes of 17, and 70 gives ten dots 7 pixels
    // apart. "solid" is not a known word, so the line keeps its default style and comes out in one
    // piece.
    const Case cases[] = {{"--", 17, 1}, {"--", 68, 4}, {":", 70, 10}, {"-.", 40, 4}, {"solid", 70, 1}};
    for (const Case& c : cases) {
        TraceDrawRecording r;
        Trace* t = g.Plot({0}, {0}, c.format, false);
        // DrawLine is called directly here, so the pen is set by hand. The single point of the
        // trace plays no part; the trace is there to carry the line style.
        r.g.setPenSize(1);
        t->DrawLine(&r.g, 10, 10, 10 + c.length, 10);
        QVERIFY2(r.lines().size() == c.pieces, c.format);
    }
}

void tst_TraceDraw::markerShapes()
{
    Graph g(nullptr);
    traceDrawGraph(g);
    TraceDrawRecording r;
    Trace* t = g.Plot({0}, {0}, "t", false);
    r.g.setPenSize(1);
    t->DrawMarker(&r.g, 100, 100);
    QCOMPARE(r.ops.size(), 1);
    QCOMPARE(r.ops.first().kind, ChartOp::Polygon);
    // For the default size 7 the tip is 4 above the centre and the base 2 below it, reaching 3 to
    // either side.
    QCOMPARE(r.ops.first().coords, QList<double>({100, 96, 103, 102, 97, 102}));

    r.ops.clear();
    t->MarkerStyle = 1;
    t->DrawMarker(&r.g, 100, 100);
    // The numbers are left, top, width and height: the circle starts at 100 - 3 = 97 and is 7
    // across.
    QCOMPARE(r.ops.first().coords, QList<double>({97, 97, 7, 7}));  // reaches x - 3 .. x + 4
}

void tst_TraceDraw::denseTraceLooksTheSame_data()
{
    QTest::addColumn<QString>("format");
    // Of the inked pixels, how many may differ: dense markers sit on whole pixels, so the
    // edges of the marker cloud move by up to half a pixel.
    QTest::addColumn<int>("percent");
    QTest::newRow("line") << "" << 1;
    QTest::newRow("line and points") << "." << 10;
    QTest::newRow("crosses only") << "x n" << 10;
}

void tst_TraceDraw::denseTraceLooksTheSame()
{
    QFETCH(QString, format);
    QFETCH(int, percent);
    // A random walk of 50 000 points over 400 columns, drawn both ways.
    QList<double> xs, ys;
    double v = 0;
    // The fixed seed gives the same walk on each run, so a difference between the two drawings can
    // be reproduced.
    QRandomGenerator rng(7);
    for (int i = 0; i < 50000; ++i) {
        xs << i;
        // bounded(2.0) yields 0 up to but not including 2, so a step lies between -1 and 1.
        v += rng.bounded(2.0) - 1.0;
        v = std::clamp(v, -70.0, 70.0);  // crosses the Y limits now and then
        ys << v;
    }
    const QImage full = traceDrawImage(xs, ys, format, false);
    const QImage reduced = traceDrawImage(xs, ys, format, true);
    // Pictures are written to the temporary directory when this variable is set, before the
    // checks, so they are there even if the test then fails.
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SAVE_PICTURES")) {
        full.save(QDir::temp().filePath("trace_full.png"));
        reduced.save(QDir::temp().filePath("trace_reduced.png"));
        // Shares its pixels with full until the first setPixel, which makes a separate copy; full
        // can therefore be read in the loop and again below.
        QImage diff = full;
        for (int y = 0; y < diff.height(); ++y)
            for (int x = 0; x < diff.width(); ++x)
                diff.setPixel(x, y, full.pixel(x, y) == reduced.pixel(x, y) ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
        diff.save(QDir::temp().filePath("trace_diff.png"));
    }
    // Ink is counted in the full drawing, but a differing pixel counts wherever it is, also where
    // the reduced drawing puts ink on white.
    int differing = 0, inked = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            const QRgb a = full.pixel(x, y), b = reduced.pixel(x, y);
            if (a != qRgb(255, 255, 255))
                ++inked;
            if (a != b)
                ++differing;
        }
    QVERIFY(inked > 1000);
    // Multiplying both sides avoids losing fractions in an integer division: with 20000 inked
    // pixels and 1 percent, 199 may differ and 200 may not.
    QVERIFY2(differing * 100 < inked * percent, qPrintable(QString("%1 of %2 pixels differ").arg(differing).arg(inked)));
}

QUILLMAR_TEST_GUI_MAIN(tst_TraceDraw)
#include "tst_TraceDraw.moc"
