// Graph, legend and text-label drawing: margins from the texts shown, ticks on the limits,
// the legend's place, clipping and "..." line, text labels; one rendered picture checked
// by its pixels.
#include "TestRegistry.h"
#include "chart/ChartGraphics.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Legend.h"
#include "chart/TextLabel.h"
#include "chart/Trace.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Collects what is drawn as a list of operations next to the real picture. The order of the
// members matters: the painter opens on the image and g on the painter, and they are destroyed in
// reverse, so the painter ends while its image still exists. Operations pile up over several draws
// until a test clears ops.
struct GraphDrawTarget {
    QImage image;
    QPainter painter;
    ChartGraphics g;
    QList<ChartOp> ops;
    GraphDrawTarget(int w, int h)
        : image(w, h, QImage::Format_ARGB32_Premultiplied), painter(&image), g(&painter, w, h)
    {
        image.fill(Qt::transparent);
        g.setRecorder(&ops);
    }
    // Plain texts in drawing order. Text labels are recorded as TextShape and so do not appear
    // here.
    QStringList texts() const
    {
        QStringList out;
        for (const ChartOp& op : ops)
            if (op.kind == ChartOp::Text)
                out << op.text;
        return out;
    }
    // Counts lines by exact colour, so a test can tell kinds of line apart only if their colours
    // differ.
    int lines(const QColor& colour) const
    {
        return int(std::count_if(ops.cbegin(), ops.cend(),
                                 [&](const ChartOp& op) { return op.kind == ChartOp::Line && op.colour == colour; }));
    }
};

// A figure with one graph laid out over w x h at the given scale.
Graph* graphDrawLayout(Figure& f, int w, int h, float scale)
{
    f.Initialize(0);
    Graph* g = f.Graph(0);
    // The size is given by hand because the tests call the graph's Draw directly, without a
    // painting of the figure that would lay it out.
    g->Width(w);
    g->Height(h);
    f.ScalingFactor = scale;
    return g;
}

}  // namespace

// Most tests draw once, compare the recorded operations with values worked out from the same font
// measures, then change one setting and draw again. The last one checks real pixels.
class tst_GraphDraw : public QObject {
    Q_OBJECT
private slots:
    void noContextChangesNothing();
    void baseMarginsScale_data();
    void baseMarginsScale();
    void marginsMadeForTexts();
    void ticksOnTheLimitsGetOnlyLabels();
    void minorGridOnlyOnLinearAxesWithGrid();
    void legendPlacesAndClips();
    void legendOverflowEndsWithDots();
    void textLabels();
    void renderedPicture();
};

void tst_GraphDraw::noContextChangesNothing()
{
    Graph g(nullptr);
    g.MarginLeft(7);
    // Drawing without a target must return before margins or box are worked out, so the 7 survives
    // and the box stays at zero.
    g.Draw(nullptr);
    QCOMPARE(g.MarginLeft(), 7);
    QCOMPARE(g.BoxDimensions, QList<int>({0, 0, 0, 0}));
}

void tst_GraphDraw::baseMarginsScale_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("margin");
    QTest::newRow("1") << 1.0f << 20;
    QTest::newRow("2") << 2.0f << 40;
    QTest::newRow("1.5") << 1.5f << 30;
}

void tst_GraphDraw::baseMarginsScale()
{
    QFETCH(float, scale);
    QFETCH(int, margin);
    Figure f;
    Graph* g = graphDrawLayout(f, 400, 300, scale);
    // Without ticks there are no labels to make room for, which leaves the bare margins.
    g->XTick({});
    g->YTick({});
    GraphDrawTarget t(400, 300);
    g->Draw(&t.g);
    QCOMPARE(QList<int>({g->MarginLeft(), g->MarginTop(), g->MarginRight(), g->MarginBottom()}),
             QList<int>({margin, margin, margin, margin}));
    // The box is left, top, width and height: at scale 2 that is 40, 40, 400 - 80 = 320 and 300 -
    // 80 = 220.
    QCOMPARE(g->BoxDimensions, QList<int>({margin, margin, 400 - 2 * margin, 300 - 2 * margin}));

    // One label reserves no room, yet is drawn.
    t.ops.clear();
    // Limits come first, because setting them places ticks of its own and would overwrite the
    // lists given next.
    g->SetLimits(0, 10, 0, 10);
    g->XTick({5});
    g->YTick({});
    g->Draw(&t.g);
    QCOMPARE(g->MarginBottom(), margin);
    QCOMPARE(t.texts(), QStringList({"5"}));
}

void tst_GraphDraw::marginsMadeForTexts()
{
    Figure f;
    Graph* g = graphDrawLayout(f, 400, 300, 1.0f);
    g->Title = "Title";
    g->XLabel = "x";
    g->YLabel = "y";
    g->SetLimits(0, 10, 0, 1000);
    GraphDrawTarget t(400, 300);
    g->Draw(&t.g);

    // A second drawing surface on the same painter, used to measure text. It has no recorder, so
    // measuring adds nothing to ops.
    ChartGraphics m(&t.painter, 400, 300);
    m.setTextFont(g->TextFont);
    // Leaves the text size changed, so the size must be set to 12 again before the tick labels are
    // measured.
    auto ascent = [&](int size) {
        m.setTextSize(size);
        return m.TextAscent();
    };
    m.setTextSize(12);
    int widest = 0;
    for (const QString& label : g->YTickLabel)
        widest = std::max(widest, int(m.StringWidth(label)));
    QCOMPARE(g->MarginTop(), int(10 + (ascent(18) + 20)));
    const int bottom = int(10 + ascent(14) + 20);
    // Fractions are dropped in two stages, first for the axis text and then with the tick labels
    // added. One sum cut at the end could differ by a pixel.
    QCOMPARE(g->MarginBottom(), int(3 + ascent(12) + bottom));
    const int left = int(10 + ascent(14) + 20);
    // On the left the tick labels take room by their width, so the widest one counts, where the
    // bottom margin uses their height.
    QCOMPARE(g->MarginLeft(), int(4 + (widest + left)));
    // No text stands on the right, so the base margin is left as it is.
    QCOMPARE(g->MarginRight(), 20);
}

void tst_GraphDraw::ticksOnTheLimitsGetOnlyLabels()
{
    Graph g(nullptr);
    g.Width(300);
    g.Height(200);
    g.SetLimits(0, 10, 0, 10);
    g.XTick({0, 5, 10, 15});
    g.YTick({});
    GraphDrawTarget t(300, 200);
    g.Draw(&t.g);
    QCOMPARE(t.texts(), QStringList({"0", "5", "10"}));  // 15 lies outside
    // Ticks 0 and 10 fall on the frame, where a grid line or mark would cover it, so only tick 5
    // has a line.
    QCOMPARE(t.lines(g.GridColor), 1);
    QCOMPARE(t.lines(g.BoxFrameColor), 2);  // the two marks of tick 5
}

void tst_GraphDraw::minorGridOnlyOnLinearAxesWithGrid()
{
    Graph g(nullptr);
    g.Width(300);
    g.Height(200);
    g.MinorGrid = true;
    // A colour used for nothing else, so that the lines counted are minor grid lines.
    g.MinorGridColor = QColor(1, 2, 3);
    GraphDrawTarget t(300, 200);
    g.Draw(&t.g);
    // 40 minor ticks on each of the two axes.
    QCOMPARE(t.lines(g.MinorGridColor), 80);
    t.ops.clear();
    g.XScaleType(1);
    g.Draw(&t.g);
    // The logarithmic X axis drops its minor lines and the 40 of the Y axis remain.
    QCOMPARE(t.lines(g.MinorGridColor), 40);
    t.ops.clear();
    g.Grid = false;
    g.Draw(&t.g);
    // Minor lines depend on the main grid: MinorGrid is still true, yet none are drawn.
    QCOMPARE(t.lines(g.MinorGridColor), 0);
}

void tst_GraphDraw::legendPlacesAndClips()
{
    Graph g(nullptr);
    g.Width(300);
    g.Height(200);
    g.ShowLegend(true);
    g.Plot({1, 2}, false)->DisplayName = "alpha";
    Trace* hidden = g.Plot({1, 2}, false);
    hidden->DisplayName = "a much longer hidden name";
    hidden->Visible = false;
    GraphDrawTarget t(300, 200);
    g.Draw(&t.g);
    const QList<int> box = g.BoxDimensions;
    // Finds the legend's background by its colour. The plot box can be filled with the same
    // colour, so rectangles that start at the box's left edge are passed over.
    auto legendRect = [&]() {
        for (const ChartOp& op : t.ops)
            if (op.kind == ChartOp::FillRect && op.colour == g.Legend()->BoxColor && op.coords[0] != box[0])
                return op.coords;
        return QList<double>();
    };
    ChartGraphics m(&t.painter, 300, 200);
    m.setTextFont(g.TextFont);
    m.setTextSize(11);
    const int wMax = int(m.StringWidth(hidden->DisplayName));  // hidden names widen it
    const int eh = int(m.StringHeight());
    QList<double> r = legendRect();
    // The width is the widest name plus 15 + 36, and the right edge stays 5 inside the box. The
    // height is one line plus 10, so the hidden trace widens the legend without taking a line.
    QCOMPARE(r, QList<double>({double(box[0] + box[2] - (15 + wMax + 36) - 5), double(box[1] + 5),
                               double(15 + wMax + 36), double(eh + 10)}));
    QCOMPARE(t.texts().last(), QString("alpha"));

    // Location 1 is the upper left corner, 5 pixels in from both edges.
    g.Legend()->Location(1);
    hidden->Visible = true;
    hidden->DisplayName.clear();
    t.ops.clear();
    g.Draw(&t.g);
    QCOMPARE(legendRect().mid(0, 2), QList<double>({double(box[0] + 5), double(box[1] + 5)}));

    g.Legend()->Visible = false;
    t.ops.clear();
    g.Draw(&t.g);
    QVERIFY(legendRect().isEmpty());
}

void tst_GraphDraw::legendOverflowEndsWithDots()
{
    Graph g(nullptr);
    g.Width(300);
    g.Height(110);  // a plot box of about two lines
    g.ShowLegend(true);
    for (const char* name : {"one", "two", "three", "four", "five"})
        g.Plot({1, 2}, false)->DisplayName = name;
    GraphDrawTarget t(300, 110);
    g.Draw(&t.g);
    const QStringList texts = t.texts();
    // The dots take the place of the names that do not fit and are the last text drawn, so a
    // reader can see that the list goes on.
    QVERIFY(texts.contains("..."));
    QVERIFY(!texts.contains("five"));
    QCOMPARE(texts.indexOf("..."), texts.size() - 1);

    Graph single(nullptr);
    single.Width(300);
    // The base margins alone take 40 of the 50 pixels, which leaves less than a line of text. The
    // first entry must still be drawn.
    single.Height(50);
    single.ShowLegend(true);
    single.Plot({1, 2}, false)->DisplayName = "only";
    GraphDrawTarget s(300, 50);
    single.Draw(&s.g);
    QVERIFY(s.texts().contains("only"));
}

void tst_GraphDraw::textLabels()
{
    Figure f;
    Graph* g = graphDrawLayout(f, 300, 200, 1.5f);
    g->TextFont = "DejaVu Sans";
    // Placed in data units at the lower limits, which is the lower left corner of the plot box:
    // the left edge and the last pixel row, top + height - 1.
    TextLabel* label = g->AddTextLabel("here", g->MinX(), g->MinY());
    label->TextSize = 11;
    label->TextFont = "Something Else";
    label->Rotation = 90;
    GraphDrawTarget t(300, 200);
    g->Draw(&t.g);
    // Text labels are drawn after everything else, so the label is the last operation.
    const ChartOp& op = t.ops.last();
    QCOMPARE(op.kind, ChartOp::TextShape);
    // The label's size grows with the figure's scale: 11 * 1.5 = 16.5.
    QCOMPARE(op.textSize, 16.5);
    QCOMPARE(op.coords[0], double(g->BoxDimensions[0]));
    QCOMPARE(op.coords[1], double(g->BoxDimensions[1] + g->BoxDimensions[3] - 1));
    // The 90 degrees reach the drawing as radians, half of pi.
    QVERIFY(qAbs(op.coords[2] - 1.570796) < 1e-6);

    label->Visible = false;
    t.ops.clear();
    g->Draw(&t.g);
    QVERIFY(t.ops.last().kind != ChartOp::TextShape);
    // Hiding a label stops its drawing but keeps it in the graph's list.
    QCOMPARE(g->TextLabelCount(), 1);
}

void tst_GraphDraw::renderedPicture()
{
    Figure f;
    Graph* g = graphDrawLayout(f, 400, 300, 1.0f);
    g->Title = "Readings";
    g->XLabel = "Sample";
    g->YLabel = "Volts";
    g->ShowLegend(true);
    Trace* t = g->Plot({0, 1, 2, 3, 4, 5}, {1, 3, 2, 5, 4, 6}, "r o 2", true);
    t->DisplayName = "U1";
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        ChartGraphics cg(&p, 400, 300);
        // Without smoothing, edge pixels keep their pure colours and can be compared exactly.
        cg.setAntiAlias(false);
        g->Draw(&cg);
    }
    // Writes the picture to the temporary directory for viewing, only when the variable is set.
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SAVE_PICTURES"))
        image.save(QDir::temp().filePath("graph_draw.png"));
    const QList<int> b = g->BoxDimensions;
    QCOMPARE(QColor(image.pixel(b[0], b[1] + b[3] / 3)), QColor(Qt::black));  // frame, left edge
    QCOMPARE(QColor(image.pixel(b[0] + b[2] - 1, b[1] + b[3] / 2)), QColor(Qt::black));  // frame, right edge
    QCOMPARE(qAlpha(image.pixel(b[0] + b[2], b[1] + b[3] / 2)), 0);  // nothing right of it
    // Asks the graph itself where the last point lies. This has to come after Draw, which works
    // out the box that the conversion relies on.
    const QPoint last(int(g->Value2PixelX(5)), int(g->Value2PixelY(6)));
    QCOMPARE(QColor(image.pixel(last)), QColor(Qt::red));                            // the last point
    QCOMPARE(QColor(image.pixel(b[0] + b[2] - 3, b[1] + b[3] - 3)), QColor(Qt::white));  // box fill
}

QUILLMAR_TEST_GUI_MAIN(tst_GraphDraw)
#include "tst_GraphDraw.moc"
