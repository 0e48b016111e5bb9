// Figure canvas: grids of graphs, layout over the canvas, colours, drawing at the window's
// scale and into other painters, repaint requests from other threads.
#include "TestRegistry.h"
#include "chart/Figure.h"
#include "chart/Graph.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <thread>

namespace {

// A figure in a window of a chosen scale factor.
class ScaledFigure : public Figure {
public:
    // Returned by windowScaleFactor, so the results do not depend on the screen the tests run on.
    // Set it before painting.
    double scale = 1.0;
    // Counts paint events only. figurePaint calls Event_Paint directly and so does not raise it.
    int paints = 0;

protected:
    double windowScaleFactor() const override { return scale; }
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        Figure::paintEvent(e);
    }
};

// Paints the figure as the screen would, into an image of its own size.
QImage figurePaint(Figure& f)
{
    // The image has the figure's own size and starts transparent, so any pixel with alpha was
    // painted. The figure need not be shown.
    QImage image(f.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    f.Event_Paint(&p);
    return image;
}

}  // namespace

// Most checks need no visible window: they build a grid with Initialize, give the figure a size,
// paint it into an image and then read the graphs' places or the pixels. The repaint test is the
// exception, since it needs real paint events.
class tst_Figure : public QObject {
    Q_OBJECT
private slots:
    void grids_data();
    void grids();
    void rowAndColumnAddressing();
    void layoutTilesTheCanvas_data();
    void layoutTilesTheCanvas();
    void initializeResetsColoursAndRaisesNoAutoScale();
    void autoScaleReportsTheAxis();
    void paintsAtTheWindowScale();
    void drawToGraphicsKeepsTheAspect_data();
    void drawToGraphicsKeepsTheAspect();
    void redrawsFromOtherThreadsMerge();
};

void tst_Figure::grids_data()
{
    // The index of the last graph, one less than the number wanted. 4 asks for five graphs, which
    // take 2 rows of 3 and leave one cell empty; 9 asks for ten, which take 3 rows of 4 and leave
    // two.
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("graphs");
    QTest::newRow("one") << 0 << 1 << 1 << 1;
    QTest::newRow("three") << 2 << 2 << 2 << 3;
    QTest::newRow("five") << 4 << 2 << 3 << 5;
    QTest::newRow("nine") << 8 << 3 << 3 << 9;
    QTest::newRow("ten") << 9 << 3 << 4 << 10;
    // Without graphs the grid still counts as one row and one column, so lastRow and lastColumn
    // are 0.
    QTest::newRow("none") << -1 << 1 << 1 << 0;
}

void tst_Figure::grids()
{
    QFETCH(int, lastIndex);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, graphs);
    Figure f;
    QCOMPARE(f.GraphCount(), 0);
    f.Initialize(lastIndex);
    QCOMPARE(f.lastRow() + 1, rows);
    QCOMPARE(f.lastColumn() + 1, columns);
    QCOMPARE(f.GraphCount(), graphs);
    for (Graph* g : f.Graphs())
        QCOMPARE(g->figure(), &f);
    f.resize(100, 80);
    figurePaint(f);  // a figure without graphs paints background and frame
}

void tst_Figure::rowAndColumnAddressing()
{
    Figure f;
    // Both arguments are last indexes, so this makes 2 rows of 3 columns. Graphs are numbered
    // along the rows: row 1, column 0 is 1 * 3 + 0 = 3, and row 1, column 2 is 5.
    f.Initialize(1, 2);
    QCOMPARE(f.GraphCount(), 6);
    QCOMPARE(f.Graph(1, 0), f.Graph(qsizetype(3)));
    QCOMPARE(f.IndexOfGraph(f.Graph(1, 2)), 5);
    Figure other;
    other.Initialize();
    // A graph that belongs to another figure is not found, even though it is number 0 there.
    QCOMPARE(f.IndexOfGraph(other.Graph(qsizetype(0))), -1);
}

void tst_Figure::layoutTilesTheCanvas_data()
{
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<int>("width");
    QTest::newRow("one graph") << 0 << QSize(702, 426) << QList<int>{0} << 702;
    // 301 / 2 is 150.5, which is cut to 150 for the width and for the second graph's left edge;
    // the odd pixel is left over.
    QTest::newRow("two over 301") << 1 << QSize(301, 100) << QList<int>{0, 150} << 150;
    // The exact left edges are 0, 100.67 and 201.33, cut to 0, 100 and 201. Adding up the cut
    // width of 100 would put the third graph at 200 instead.
    QTest::newRow("three over 302") << 2 << QSize(302, 100) << QList<int>{0, 100, 201} << 100;
}

void tst_Figure::layoutTilesTheCanvas()
{
    QFETCH(int, lastColumn);
    QFETCH(QSize, size);
    QFETCH(QList<int>, lefts);
    QFETCH(int, width);
    ScaledFigure f;
    f.Initialize(0, lastColumn);
    f.resize(size);
    // The painting comes between the resize and the reads, so the places checked below are those
    // for the new size.
    figurePaint(f);
    for (qsizetype i = 0; i < lefts.size(); ++i) {
        QCOMPARE(f.Graph(i)->Left(), lefts[i]);
        QCOMPARE(f.Graph(i)->Width(), width);
        QCOMPARE(f.Graph(i)->Top(), 0);
        QCOMPARE(f.Graph(i)->Height(), size.height());
    }
    QCOMPARE(f.ScalingFactor, 1.0f);
}

void tst_Figure::initializeResetsColoursAndRaisesNoAutoScale()
{
    Figure f;
    int autoScales = 0;
    // Set before both Initialize calls: the handler must survive them without being called by
    // them.
    f.Events.AutoScale = [&](Figure*, Graph*, int) { ++autoScales; };
    QCOMPARE(f.BackGroundColor(), QColor(0xC0C0C0));
    f.BackGroundColor(QColor(1, 2, 3));
    f.FrameColor(QColor(4, 5, 6));
    f.Initialize(3);
    f.Initialize(0);
    QCOMPARE(f.BackGroundColor(), QColor(0xC0C0C0));
    // fromRgb ignores the alpha byte, so this is opaque black and not a transparent colour.
    QCOMPARE(f.FrameColor(), QColor::fromRgb(0x000000));
    QCOMPARE(autoScales, 0);
    QVERIFY(f.IsEventImplemented("AutoScale"));
    // No handler was set for this event, so it is reported as not implemented.
    QVERIFY(!f.IsEventImplemented("MouseWheel"));
}

void tst_Figure::autoScaleReportsTheAxis()
{
    Figure f;
    f.Initialize();
    QList<int> axes;
    f.Events.AutoScale = [&](Figure* fig, Graph* g, int axis) {
        // A failed QCOMPARE returns from the handler only. The axis is then not appended, so the
        // comparison of the list fails as well.
        QCOMPARE(fig, &f);
        QCOMPARE(g, f.Graph(qsizetype(0)));
        axes << axis;
    };
    f.Graph(qsizetype(0))->Plot({1, 2}, {3, 4}, "", true);
    // One Plot call that asks for a fit raises the event twice, for axis 0 and then for axis 1.
    QCOMPARE(axes, QList<int>({0, 1}));
}

void tst_Figure::paintsAtTheWindowScale()
{
    ScaledFigure f;
    f.scale = 2.0;
    f.Initialize();
    f.resize(300, 200);
    f.FrameColor(Qt::red);
    f.BackGroundColor(Qt::green);
    // 300 x 200 at scale 2 needs 600 x 400 device pixels. The device pixel ratio lets the painter
    // keep working in the figure's own units.
    QImage drawn(600, 400, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    drawn.setDevicePixelRatio(2.0);
    {
        // The painter lives in its own block so that it has ended before the pixels are read.
        QPainter p(&drawn);
        f.Event_Paint(&p);
    }
    // Graphs are measured in device pixels: twice 300 x 200, with the base margin of 20 grown to
    // 40.
    QCOMPARE(f.Graph(qsizetype(0))->Width(), 600);
    QCOMPARE(f.Graph(qsizetype(0))->Height(), 400);
    QCOMPARE(f.Graph(qsizetype(0))->MarginTop(), 40);
    // The factor of 2 holds for the painting only and is back at 1 afterwards.
    QCOMPARE(f.ScalingFactor, 1.0f);
    // The frame is two device pixels wide; background inside it.
    QCOMPARE(QColor(drawn.pixel(1, 100)), QColor(Qt::red));
    QCOMPARE(QColor(drawn.pixel(3, 100)), QColor(Qt::green));
}

void tst_Figure::drawToGraphicsKeepsTheAspect_data()
{
    QTest::addColumn<QSize>("figure");
    QTest::addColumn<QSize>("drawn");
    // The smaller ratio wins: 600 / 400 = 1.5 against 600 / 200 = 3, so 400 x 200 is drawn as 600
    // x 300. The tall row is the same with the sides swapped.
    QTest::newRow("wide") << QSize(400, 200) << QSize(600, 300);
    QTest::newRow("tall") << QSize(200, 400) << QSize(300, 600);
}

void tst_Figure::drawToGraphicsKeepsTheAspect()
{
    QFETCH(QSize, figure);
    QFETCH(QSize, drawn);
    Figure f;
    f.Initialize();
    f.resize(figure);
    f.ScalingFactor = 1.0f;
    QImage page(600, 600, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    {
        QPainter p(&page);
        f.DrawToGraphics(&p, true);
    }
    // The last pixel inside the expected area must be painted and the first one past it must not,
    // which fixes the drawn size from both sides.
    QVERIFY(qAlpha(page.pixel(drawn.width() - 1, drawn.height() - 1)) != 0);
    // Where the drawing fills the page there is no pixel beyond it to read.
    if (drawn.width() < 600)
        QCOMPARE(qAlpha(page.pixel(drawn.width(), 10)), 0);
    if (drawn.height() < 600)
        QCOMPARE(qAlpha(page.pixel(10, drawn.height())), 0);
    QCOMPARE(f.ScalingFactor, 1.0f);
}

void tst_Figure::redrawsFromOtherThreadsMerge()
{
    ScaledFigure f;
    f.Initialize();
    f.resize(200, 100);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The first paint has to be over before the baseline is taken, or it would be counted as an
    // answer to the requests below.
    QTRY_VERIFY(f.paints >= 1);
    const int before = f.paints;
    std::thread other([&f] {
        f.Redraw();
        f.Redraw();
    });
    // This thread handles no events until the join returns, so both requests are already waiting
    // when the loop runs again and must end in a single paint.
    other.join();
    QTRY_COMPARE(f.paints, before + 1);
    // Further rounds of the event loop give a second paint the chance to show up before the count
    // is checked again.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.paints, before + 1);
}

QUILLMAR_TEST_GUI_MAIN(tst_Figure)
#include "tst_Figure.moc"
