/*
 * Lays out a grid of graphs in a widget and draws them, through an offscreen image, to the screen
 * or to another painter. An Initialize call sets the grid size and builds the graphs, which the
 * figure owns and deletes. Painting and DrawToGraphics both end in Draw, which sizes the image,
 * places the graphs in image pixels, lets each draw itself and copies the result out.
 * ScalingFactor carries the screen's scale into one Draw, which sets it back to 1 when it ends.
 * Redraw is the entry that other threads may use.
 */
#include "chart/Figure.h"

#include "chart/ChartGraphics.h"
#include "chart/ChartMath.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <cmath>

namespace {

// An offscreen image beyond this many pixels a side is no screen and no page we print to.
constexpr int kFigureMaxImageSide = 8192;

int figureImageSide(double v)
{
    return int(std::clamp(ChartMath::towardZero(v), 0.0, double(kFigureMaxImageSide)));
}

}  // namespace

Figure::Figure(QWidget* parent) : QWidget(parent)
{
    mParentWindow = window();
    SetDefaults();
}

Figure::~Figure()
{
    Cleanup();
}

// Cleanup calls this as well, so background and frame colours set before an Initialize are lost
// and must be set after it.
void Figure::SetDefaults()
{
    BackGroundColor(QColor::fromRgb(0xC0C0C0));
    FrameColor(QColor::fromRgb(0x000000));
}

void Figure::Cleanup()
{
    ++mGraphsGeneration;
    for (qsizetype i = 0; i < mGraphs.size(); ++i) {
        if (::Graph* g = mGraphs.at(i)) {
            g->Initialize();
            // The slot is emptied before the delete, so code that walks the list while the graph
            // is being destroyed meets a null and no dangling pointer.
            mGraphs[i] = nullptr;
            delete g;
        }
    }
    mGraphs.clear();
    SetDefaults();
}

// The arguments are the last indices, not counts: (1, 2) gives 2 rows of 3 columns, six graphs. A
// negative argument leaves the figure without graphs.
void Figure::Initialize(int lastRow, int lastColumn)
{
    mRows = std::max(0, lastRow);
    mColumns = std::max(0, lastColumn);
    Cleanup();
    if (lastRow < 0 || lastColumn < 0)
        return;
    for (int r = 0; r <= mRows; ++r)
        for (int c = 0; c <= mColumns; ++c)
            mGraphs.append(new ::Graph(this));
}

// Picks a nearly square grid for lastIndex + 1 graphs. For lastIndex 4 there are 5 graphs: the
// root 2.24 rounds to 2 rows, and 5 / 2 rounded up gives 3 columns. The last of the 6 cells stays
// empty; -1 gives no graphs at all.
void Figure::Initialize(int lastIndex)
{
    const int n = std::max(-1, lastIndex);
    const double s = std::round(std::sqrt(double(n + 1)));
    mRows = int(ChartMath::towardZero(std::max(0.0, s - 1)));
    mColumns = int(ChartMath::towardZero(std::max(0.0, std::ceil(double(n + 1) / (mRows + 1)) - 1)));
    Cleanup();
    for (int i = 0; i <= n; ++i)
        mGraphs.append(new ::Graph(this));
}

void Figure::Initialize()
{
    Initialize(0);
}

::Graph* Figure::Graph(int row, int column) const
{
    // Graphs are stored row by row: with 3 columns, row 1 and column 0 is entry 3. QList::at needs
    // an existing entry, so the caller must not ask for an empty cell.
    return mGraphs.at(qsizetype(row) * (mColumns + 1) + column);
}

// Clears the flags of the graphs and their traces without asking for a repaint.
void Figure::DeselectAll()
{
    for (::Graph* g : mGraphs) {
        if (!g)
            continue;
        for (Trace* t : g->Traces())
            t->Selected = false;
        g->BoxSelected = false;
        g->GraphSelected = false;
    }
}

void Figure::AutoScaleOccured(::Graph* graph, int axis)
{
    if (Events.AutoScale)
        Events.AutoScale(this, graph, axis);
}

void Figure::Redraw()
{
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    // From another thread: one queued repaint however many requests come before it runs.
    if (!mRedrawPending.exchange(true))
        QMetaObject::invokeMethod(this, [this] { RedrawNow(); }, Qt::QueuedConnection);
}

void Figure::RedrawNow()
{
    // Cleared before update(), so that a request arriving from now on queues a repaint of its own
    // and is not lost.
    mRedrawPending = false;
    update();
}

double Figure::windowScaleFactor() const
{
    return devicePixelRatioF();
}

void Figure::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!mOpened) {
        // Set before the handler runs, so a handler that causes another show event does not get
        // Open twice.
        mOpened = true;
        Event_Open();
    }
}

void Figure::Event_Open()
{
    if (Events.Open)
        Events.Open(this);
}

void Figure::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Event_Paint(&p);
}

void Figure::Event_Paint(QPainter* g)
{
    // Set for each paint, since Draw resets it and the window may have moved to a screen with
    // another scale.
    ScalingFactor = float(windowScaleFactor());
    Draw(g, width(), height(), false, false);
}

void Figure::DrawToGraphics(QPainter* g, bool keepAspect)
{
    if (!g || !g->device())
        return;
    Draw(g, g->device()->width(), g->device()->height(), keepAspect, true);
}

void Figure::SetGraphLocations(int width, int height)
{
    for (int r = 0; r <= mRows; ++r) {
        for (int c = 0; c <= mColumns; ++c) {
            const qsizetype k = qsizetype(r) * (mColumns + 1) + c;
            // The last row may have fewer graphs than columns, so a cell without a graph is
            // skipped.
            if (k >= mGraphs.size() || !mGraphs.at(k))
                continue;
            ::Graph* g = mGraphs.at(k);
            g->Width(int(ChartMath::towardZero(double(width) / (mColumns + 1))));
            g->Height(int(ChartMath::towardZero(double(height) / (mRows + 1))));
            // Computed from the full width, not by adding up truncated widths, so the rounding
            // does not pile up: 101 pixels in 3 columns give widths of 33 but lefts of 0, 33 and
            // 67. The 64-bit product cannot overflow.
            g->Left(int(ChartMath::towardZero(double(qint64(c) * width) / (mColumns + 1))));
            g->Top(int(ChartMath::towardZero(double(qint64(r) * height) / (mRows + 1))));
        }
    }
}

void Figure::Draw(QPainter* g, double gWidth, double gHeight, bool keepAspect, bool printing)
{
    int w = 0;
    int h = 0;
    // Fits the widget's proportions into the target. A 400 by 200 widget has r = 2; on a 600 by
    // 600 page the width is the limit and the image becomes 600 by 300. A 200 by 400 widget
    // becomes 300 by 600.
    if (keepAspect && width() > 0 && height() > 0 && gHeight > 0) {
        const double r = double(width()) / double(height());
        if (r > gWidth / gHeight) {
            w = figureImageSide(gWidth);
            h = figureImageSide(w / r);
        } else {
            h = figureImageSide(gHeight);
            w = figureImageSide(h * r);
        }
    } else {
        w = figureImageSide(gWidth);
        h = figureImageSide(gHeight);
    }
    const double s = ScalingFactor;
    const bool hiRes = s > 1.0 && !printing;
    // The screen's image is drawn afresh every time but its memory is kept for the next
    // paint; a page gets an image of its own.
    QImage pageImage;
    QImage& image = printing ? pageImage : mScreenImage;
    // On a scaled screen the image has device pixels: at 1.5 a width of 400 gives 600, later drawn
    // back into 400 logical units so that it stays sharp.
    const QSize size(hiRes ? figureImageSide(s * w) : w, hiRes ? figureImageSide(s * h) : h);
    if (w > 0 && h > 0 && image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (w <= 0 || h <= 0 || image.isNull()) {
        ScalingFactor = 1.0f;
        return;
    }
    {
        // This painter lives in its own block so that it has finished with the image before the
        // image is drawn onto g.
        QPainter p(&image);
        ChartGraphics cg(&p, image.width(), image.height());
        cg.setAntiAlias(AntiAlias);
        cg.setForeColor(mBackGroundColor);
        cg.FillRect(0, 0, image.width(), image.height());
        cg.setPenSize(1.0 * s);
        cg.setForeColor(mFrameColor);
        cg.DrawRect(0, 0, image.width(), image.height());
        SetGraphLocations(image.width(), image.height());
        for (qsizetype i = 0; i < mGraphs.size(); ++i)
            if (mGraphs.at(i))
                mGraphs.at(i)->Draw(&cg);
    }
    if (printing) {
        const QTransform t = g->worldTransform();
        // The target size takes the transform's scale directly: 300 image pixels at a scale of 2
        // fill 600 device pixels. Any translation is dropped with the reset, and g comes back
        // without its transform, so a caller that needs it must save it.
        const int w2 = int(ChartMath::towardZero(t.m11() * w));
        const int h2 = int(ChartMath::towardZero(t.m22() * h));
        g->resetTransform();
        g->drawImage(QRect(0, 0, w2, h2), image);
    } else if (hiRes) {
        g->drawImage(QRectF(0, 0, w, h), image);
    } else {
        g->drawImage(QPointF(0, 0), image);
    }
    ScalingFactor = 1.0f;
}

bool Figure::IsEventImplemented(const QString& name) const
{
    // Built at each call, so it shows the handlers set at that moment. A new event needs its own
    // row here; a name without one gives false.
    const struct {
        const char* name;
        bool set;
    } table[] = {
        {"GraphClick", bool(Events.GraphClick)},       {"TraceClick", bool(Events.TraceClick)},
        {"MouseOverBox", bool(Events.MouseOverBox)},   {"MouseOverGraph", bool(Events.MouseOverGraph)},
        {"MouseMove", bool(Events.MouseMove)},         {"BoxClick", bool(Events.BoxClick)},
        {"MouseOverTrace", bool(Events.MouseOverTrace)}, {"FigureClick", bool(Events.FigureClick)},
        {"MouseDownTrace", bool(Events.MouseDownTrace)}, {"MouseDownBox", bool(Events.MouseDownBox)},
        {"MouseDownGraph", bool(Events.MouseDownGraph)}, {"MouseDownFigure", bool(Events.MouseDownFigure)},
        {"AutoScale", bool(Events.AutoScale)},         {"Open", bool(Events.Open)},
        {"MouseDrag", bool(Events.MouseDrag)},         {"DoubleClick", bool(Events.DoubleClick)},
        {"MouseWheel", bool(Events.MouseWheel)},       {"MouseDown", bool(Events.MouseDown)},
    };
    for (const auto& e : table)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.set;
    return false;
}
