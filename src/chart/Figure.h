// Figure: the chart canvas. It holds a grid of graphs (Initialize), lays them out over its
// whole area, paints them through an offscreen image at the window's resolution, draws
// itself into any other painter for printing (DrawToGraphics), and turns mouse actions
// into events for its owner. It selects, pans and zooms nothing by itself; every visible
// change is the owner's, who changes the model and calls Redraw (from any thread).
//
// Events go to the owner's handlers in Events; an event without a handler is skipped and
// a Boolean result nobody supplies counts as false. Positions passed to the events are
// drawing pixels (control points times ScalingFactor, truncated), except MouseDown, which
// gets control points. A press is claimed when MouseDown, or the hit event that follows
// it, answers true (a press outside every graph is always claimed); only a claimed press
// is followed by MouseDrag and the click chain on release. Keys, drops and context menus
// are ordinary widget events the owner handles itself.
//
//   auto* fig = new Figure(parent);
//   fig->Initialize(0);
//   fig->Events.MouseWheel = [](Figure*, int, int, int dx, int dy) { ...; return false; };
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

class Figure;
class Graph;
class Trace;
class QPainter;

struct FigureEvents {
    std::function<bool(Figure*, Graph*, int x, int y)> GraphClick;
    std::function<bool(Figure*, Graph*, Trace*, int x, int y, double xValue, double yValue, qsizetype index)> TraceClick;
    std::function<bool(Figure*, Graph*, int x, int y, double xValue, double yValue)> MouseOverBox;
    std::function<bool(Figure*, Graph*, int x, int y)> MouseOverGraph;
    std::function<void(Figure*, int x, int y)> MouseMove;
    std::function<bool(Figure*, Graph*, int x, int y, double xValue, double yValue)> BoxClick;
    std::function<bool(Figure*, Graph*, Trace*, int x, int y, double xValue, double yValue, qsizetype index)> MouseOverTrace;
    std::function<void(Figure*, int x, int y)> FigureClick;
    std::function<bool(Figure*, Graph*, Trace*, int x, int y, double xValue, double yValue, qsizetype index)> MouseDownTrace;
    std::function<bool(Figure*, Graph*, int x, int y, double xValue, double yValue)> MouseDownBox;
    std::function<bool(Figure*, Graph*, int x, int y)> MouseDownGraph;
    std::function<void(Figure*, int x, int y)> MouseDownFigure;
    std::function<void(Figure*, Graph*, int axis)> AutoScale;  // axis 0 X, 1 Y
    std::function<void(Figure*)> Open;
    std::function<void(Figure*, int x, int y)> MouseDrag;
    std::function<void(Figure*, int x, int y)> DoubleClick;
    // Deltas as wheel steps, positive to the right and downwards (towards the user).
    std::function<bool(Figure*, int x, int y, int deltaX, int deltaY)> MouseWheel;
    std::function<bool(Figure*, int x, int y)> MouseDown;
};

class Figure : public QWidget {
    Q_OBJECT
public:
    explicit Figure(QWidget* parent = nullptr);
    ~Figure() override;

    FigureEvents Events;
    bool EnableMouseEvents = true;
    // Drawing pixels per control point for the drawing or mouse event under way; set from
    // the window at every paint and mouse event, back to 1 after every drawing.
    float ScalingFactor = 0.0f;
    bool AntiAlias = true;

    // Grids of graphs: (last row, last column); a last index, rows and columns chosen to
    // fit; one graph. Each drops the previous graphs and resets the two colours.
    void Initialize(int lastRow, int lastColumn);
    void Initialize(int lastIndex);
    void Initialize();
    ::Graph* Graph(int row, int column) const;
    ::Graph* Graph(qsizetype index) const { return mGraphs.at(index); }
    qsizetype IndexOfGraph(const ::Graph* graph) const { return mGraphs.indexOf(graph); }
    qsizetype GraphCount() const { return mGraphs.size(); }
    const QList<::Graph*>& Graphs() const { return mGraphs; }
    int lastRow() const { return mRows; }
    int lastColumn() const { return mColumns; }

    QColor BackGroundColor() const { return mBackGroundColor; }
    void BackGroundColor(const QColor& c) { mBackGroundColor = c; }
    QColor FrameColor() const { return mFrameColor; }
    void FrameColor(const QColor& c) { mFrameColor = c; }

    // Clears every selection flag of graphs and traces; does not repaint.
    void DeselectAll();
    // A graph fitted an axis by itself: raises AutoScale.
    void AutoScaleOccured(::Graph* graph, int axis);
    // Asks for a repaint; any thread may call it, requests before the repaint merge.
    void Redraw();
    // The whole figure into another painter (a printer page, an image) of its device's size;
    // keepAspect keeps the figure's own ratio of width to height.
    void DrawToGraphics(QPainter* g, bool keepAspect);
    // Whether the owner handles the event of that name.
    bool IsEventImplemented(const QString& name) const;
    QWidget* ParentWindow() const { return mParentWindow.data(); }

    // The canvas events, positions in control points (also called by tests).
    void Event_Paint(QPainter* g);
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);
    void Event_MouseMove(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_DoubleClick(int x, int y);
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);
    void Event_Open();

protected:
    // The window's scale factor (device pixels per point).
    virtual double windowScaleFactor() const;

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void SetGraphLocations(int width, int height);
    void Cleanup();
    void Draw(QPainter* g, double gWidth, double gHeight, bool keepAspect, bool printing);
    void SetDefaults();
    void RedrawNow();
    void convertPoint(int& x, int& y);

    QList<::Graph*> mGraphs;
    quint64 mGraphsGeneration = 0;  // counts the drops of the graph list
    int mRows = 0;
    int mColumns = 0;
    QColor mBackGroundColor;
    QColor mFrameColor;
    std::atomic<bool> mRedrawPending{false};
    QPointer<QWidget> mParentWindow;
    bool mOpened = false;
    bool mPressClaimed = false;
    QPoint mWheelRest;
    QImage mScreenImage;
};
