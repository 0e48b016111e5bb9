// The mouse side of the figure: each event finds what lies under the pointer (a graph, its
// plot box, a trace in it) and raises the matching event for the owner. Hit tests run only
// where an owner's handler could see their answer; the walks re-read the lists after every
// handler, and stop when a handler dropped the graphs they were walking.
#include "chart/Figure.h"

#include "chart/ChartMath.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <QMouseEvent>
#include <QWheelEvent>

// Works in place and refreshes ScalingFactor from the window first, since the graphs read that
// field for their own scale. With a factor of 1.5, control point 101 becomes 151.5 and is cut to
// pixel 151.
void Figure::convertPoint(int& x, int& y)
{
    ScalingFactor = float(windowScaleFactor());
    x = int(ChartMath::towardZero(double(x) * double(ScalingFactor)));
    y = int(ChartMath::towardZero(double(y) * double(ScalingFactor)));
}

// The answer becomes mPressClaimed. Unlike the release, a press is settled by the first graph that
// contains it: exactly one hit event is raised, and nothing is passed on to the box, the graph or
// the figure when its handler answers false.
bool Figure::Event_MouseDown(int x, int y)
{
    // This has to run before convertPoint, which overwrites x and y, because the handler is
    // promised control points. It is asked even when EnableMouseEvents is off.
    if (Events.MouseDown && Events.MouseDown(this, x, y))
        return true;
    convertPoint(x, y);
    if (!EnableMouseEvents)
        return false;
    for (qsizetype gi = 0; gi < mGraphs.size(); ++gi) {
        ::Graph* g = mGraphs.at(gi);
        if (!g || !g->Contains(x, y))
            continue;
        if (!g->BoxContains(x, y))
            return Events.MouseDownGraph ? Events.MouseDownGraph(this, g, x, y) : false;
        if (Events.MouseDownTrace || Events.MouseDownBox) {
            // The traces are tested even if only MouseDownBox is set, because a trace under the
            // pointer hides the box: the press then ends unclaimed and MouseDownBox is not raised.
            for (qsizetype ti = 0; ti < g->TraceCount(); ++ti) {
                Trace* t = g->Trace(ti);
                qsizetype index = -1;
                if (t->Contains(x, y, index))
                    return Events.MouseDownTrace
                               ? Events.MouseDownTrace(this, g, t, x, y, g->Pixel2ValueX(x), g->Pixel2ValueY(y), index)
                               : false;
            }
        }
        return Events.MouseDownBox ? Events.MouseDownBox(this, g, x, y, g->Pixel2ValueX(x), g->Pixel2ValueY(y)) : false;
    }
    if (Events.MouseDownFigure)
        Events.MouseDownFigure(this, x, y);
    // Answering true with or without a handler lets a drag that starts on empty canvas go on.
    return true;
}

// The click climbs from trace to box to graph, then to further graphs containing the point and at
// last to the figure, until a handler answers true. FigureClick is therefore also raised for a
// click inside a graph that nobody took.
void Figure::Event_MouseUp(int x, int y)
{
    convertPoint(x, y);
    // A handler may call Initialize and so drop the graphs, leaving g dangling. The counter is
    // compared instead of the pointer, because a new graph could be given the old address.
    const quint64 generation = mGraphsGeneration;
    auto graphGone = [&] { return generation != mGraphsGeneration; };
    for (qsizetype gi = 0; gi < mGraphs.size(); ++gi) {
        ::Graph* g = mGraphs.at(gi);
        if (!g || !g->Contains(x, y))
            continue;
        if (g->BoxContains(x, y)) {
            if (Events.TraceClick) {
                for (qsizetype ti = 0; ti < g->TraceCount(); ++ti) {
                    Trace* t = g->Trace(ti);
                    qsizetype index = -1;
                    if (!t->Contains(x, y, index))
                        continue;
                    if (Events.TraceClick(this, g, t, x, y, g->Pixel2ValueX(x), g->Pixel2ValueY(y), index))
                        return;
                    if (graphGone())
                        return;
                }
            }
            if (Events.BoxClick) {
                if (Events.BoxClick(this, g, x, y, g->Pixel2ValueX(x), g->Pixel2ValueY(y)))
                    return;
                if (graphGone())
                    return;
            }
        }
        if (Events.GraphClick) {
            if (Events.GraphClick(this, g, x, y))
                return;
            if (graphGone())
                return;
        }
    }
    if (Events.FigureClick)
        Events.FigureClick(this, x, y);
}

// Hovering does not climb as a click does. The first graph under the pointer ends the walk, the
// answers of MouseOverBox and MouseOverGraph are ignored, and MouseMove is raised only outside
// every graph.
void Figure::Event_MouseMove(int x, int y)
{
    convertPoint(x, y);
    if (!EnableMouseEvents)
        return;
    const quint64 generation = mGraphsGeneration;
    for (qsizetype gi = 0; gi < mGraphs.size(); ++gi) {
        ::Graph* g = mGraphs.at(gi);
        if (!g || !g->Contains(x, y))
            continue;
        if (g->BoxContains(x, y)) {
            if (Events.MouseOverTrace) {
                for (qsizetype ti = 0; ti < g->TraceCount(); ++ti) {
                    Trace* t = g->Trace(ti);
                    qsizetype index = -1;
                    if (!t->Contains(x, y, index))
                        continue;
                    if (Events.MouseOverTrace(this, g, t, x, y, g->Pixel2ValueX(x), g->Pixel2ValueY(y), index))
                        return;
                    // Checked before g is used again for the next trace or for MouseOverBox.
                    if (generation != mGraphsGeneration)
                        return;
                }
            }
            if (Events.MouseOverBox)
                Events.MouseOverBox(this, g, x, y, g->Pixel2ValueX(x), g->Pixel2ValueY(y));
            return;
        }
        if (Events.MouseOverGraph)
            Events.MouseOverGraph(this, g, x, y);
        return;
    }
    if (Events.MouseMove)
        Events.MouseMove(this, x, y);
}

void Figure::Event_MouseDrag(int x, int y)
{
    convertPoint(x, y);
    if (Events.MouseDrag)
        Events.MouseDrag(this, x, y);
}

void Figure::Event_DoubleClick(int x, int y)
{
    convertPoint(x, y);
    if (Events.DoubleClick)
        Events.DoubleClick(this, x, y);
}

bool Figure::Event_MouseWheel(int x, int y, int deltaX, int deltaY)
{
    convertPoint(x, y);
    return Events.MouseWheel ? Events.MouseWheel(this, x, y, deltaX, deltaY) : false;
}

// ---- Qt's mouse events: the claim of a press decides whether drags and the release follow.

void Figure::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Equal only when this button is the sole one held, so a second button pressed during a drag
    // leaves the claim of the first untouched.
    if (e->buttons() == e->button())
        mPressClaimed = Event_MouseDown(p.x(), p.y());
    e->accept();
}

void Figure::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt delivers the second press of a double click as this event instead of a press, so the
    // claim must be taken here for the following drag and release to work.
    mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    Event_DoubleClick(p.x(), p.y());
}

void Figure::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->buttons() == Qt::NoButton)
        Event_MouseMove(p.x(), p.y());
    else if (mPressClaimed)
        Event_MouseDrag(p.x(), p.y());
    e->accept();
}

void Figure::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // On release, buttons() no longer includes the released button, so the click chain waits for
    // the last one to go up.
    if (e->buttons() == Qt::NoButton) {
        const bool claimed = mPressClaimed;
        // Cleared before the handlers run, so one that opens a dialog with its own event loop does
        // not leave a press claimed.
        mPressClaimed = false;
        if (claimed)
            Event_MouseUp(p.x(), p.y());
    }
    e->accept();
}

void Figure::wheelEvent(QWheelEvent* e)
{
    // Whole wheel steps, positive to the right and towards the user; fine-grained devices
    // add up to a step first.
    mWheelRest += e->angleDelta();
    // Qt reports 120 per wheel notch. Division truncates towards zero and the remainder keeps its
    // sign: three deltas of 50 add up to 150, which gives one step and leaves 30.
    const QPoint steps(mWheelRest.x() / 120, mWheelRest.y() / 120);
    mWheelRest -= steps * 120;
    if (steps.isNull()) {
        e->accept();
        return;
    }
    const QPoint p = e->position().toPoint();
    // Qt counts turning away from the user as positive, hence the minus signs. An event the owner
    // answers with false stays unaccepted, and Qt offers it to the parent widget.
    e->setAccepted(Event_MouseWheel(p.x(), p.y(), -steps.x(), -steps.y()));
}
