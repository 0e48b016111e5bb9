// Figure mouse handling: which events a press, release, move, drag, double click and wheel
// raise, what the owner's answers change, and the scale between control points and drawing
// pixels.
#include "TestRegistry.h"
#include "TestWidgets.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"

#include <QTest>
#include <QWheelEvent>

namespace {

class MouseFigure : public Figure {
public:
    // The factor from control points to drawing pixels. Tests change it between calls, and the
    // next mouse event uses the new value.
    double scale = 1.0;

protected:
    double windowScaleFactor() const override { return scale; }
};

// One graph at (0,0) 200 x 100 inside a 300 x 200 figure, plot box inset by 20, linear
// limits 0..160 and 0..60 so that data units are pixels from the box's corner; two traces
// along y = 30 (pixel row 49), the second with markers.
struct MouseScene {
    MouseFigure f;
    Graph* g = nullptr;
    Trace* first = nullptr;
    Trace* second = nullptr;
    QStringList log;
    // What the handlers return, where true means the owner has dealt with the event. traceAnswer
    // serves press, click and hover on a trace; boxAnswer and graphAnswer serve press and click;
    // downAnswer serves MouseDown alone. All start as false, so a chain runs to its end unless a
    // test changes one.
    bool traceAnswer = false;
    bool boxAnswer = false;
    bool graphAnswer = false;
    bool downAnswer = false;

    MouseScene()
    {
        f.resize(300, 200);
        f.Initialize();
        g = f.Graph(qsizetype(0));
        // The graph is placed by hand, since nothing is painted here. It covers part of the figure
        // only, which leaves points such as (250, 150) outside every graph.
        g->Left(0);
        g->Top(0);
        g->Width(200);
        g->Height(100);
        g->MarginLeft(20);
        g->MarginRight(20);
        g->MarginTop(20);
        g->MarginBottom(20);
        // The box is 200 - 40 = 160 pixels wide and 100 - 40 = 60 high. Pixels 0 to 159 and 0 to
        // 59 then match the limits one to one: x value v is at pixel 20 + v, and y value 30 is at
        // row 20 + 59 - 30 = 49.
        g->SetLimits(0, 159, 0, 59);
        // The first trace has points at its ends only, so a hit halfway along it is on the line
        // and not on a point. The second also has a point at 80, which is pixel column 100.
        first = g->Plot({0, 159}, {30, 30}, "", false);
        second = g->Plot({0, 80, 159}, {30, 30, 30}, "o", false);
        auto& e = f.Events;
        e.MouseDown = [this](Figure*, int x, int y) { return note(QString("MouseDown %1,%2").arg(x).arg(y), downAnswer); };
        e.MouseDownTrace = [this](Figure*, Graph*, Trace* t, int x, int y, double, double, qsizetype i) {
            // Coordinates are logged as the handler receives them, which lets the scale test tell
            // control points from drawing pixels.
            return note(QString("MouseDownTrace %1 %2 %3,%4").arg(t == first ? "first" : "second").arg(i).arg(x).arg(y),
                        traceAnswer);
        };
        e.MouseDownBox = [this](Figure*, Graph*, int x, int y, double, double) {
            return note(QString("MouseDownBox %1,%2").arg(x).arg(y), boxAnswer);
        };
        e.MouseDownGraph = [this](Figure*, Graph*, int, int) { return note("MouseDownGraph", graphAnswer); };
        e.MouseDownFigure = [this](Figure*, int, int) { note("MouseDownFigure", false); };
        e.TraceClick = [this](Figure*, Graph*, Trace* t, int, int, double, double, qsizetype) {
            return note(QString("TraceClick %1").arg(t == first ? "first" : "second"), traceAnswer);
        };
        e.BoxClick = [this](Figure*, Graph*, int, int, double, double) { return note("BoxClick", boxAnswer); };
        e.GraphClick = [this](Figure*, Graph*, int, int) { return note("GraphClick", graphAnswer); };
        e.FigureClick = [this](Figure*, int, int) { note("FigureClick", false); };
        e.MouseOverTrace = [this](Figure*, Graph*, Trace* t, int, int, double xv, double yv, qsizetype) {
            return note(QString("MouseOverTrace %1 %2,%3").arg(t == first ? "first" : "second").arg(xv).arg(yv), traceAnswer);
        };
        e.MouseOverBox = [this](Figure*, Graph*, int, int, double, double) { return note("MouseOverBox", false); };
        e.MouseOverGraph = [this](Figure*, Graph*, int, int) { return note("MouseOverGraph", false); };
        e.MouseMove = [this](Figure*, int, int) { note("MouseMove", false); };
        e.MouseDrag = [this](Figure*, int x, int y) { note(QString("MouseDrag %1,%2").arg(x).arg(y), false); };
        e.DoubleClick = [this](Figure*, int, int) { note("DoubleClick", false); };
        e.MouseWheel = [this](Figure*, int, int, int dx, int dy) {
            return note(QString("MouseWheel %1,%2").arg(dx).arg(dy), true);
        };
    }
    // Logs the call and passes the answer through, so a handler can record and reply in one return
    // statement.
    bool note(const QString& entry, bool answer)
    {
        log << entry;
        return answer;
    }
    // Hands over the log and empties it, so each comparison covers only the events since the one
    // before.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
};

}  // namespace

// Some tests send events through the widget, where a claimed press decides whether drags and
// clicks follow. Others call the Event_ methods directly and look at a single step and its return
// value.
class tst_FigureMouse : public QObject {
    Q_OBJECT
private slots:
    void pressOutsideEveryGraphIsClaimed();
    void pressInsideIsClaimedOnlyByTheOwner();
    void mouseDownAnswerSkipsHitTesting();
    void clickChainBubblesOutwards();
    void hoverChainStopsAtTheFirstGraph();
    void mouseEventsSwitchedOff();
    void scaleBetweenPointsAndPixels();
    void wheelPassesWholeSteps();
    void handlerThatDropsTheGraphsEndsTheWalk();
    void deselectAllClearsSelections();
};

void tst_FigureMouse::pressOutsideEveryGraphIsClaimed()
{
    MouseScene s;
    // The graph ends at 200 x 100, so this point lies outside it. The figure claims such a press
    // by itself, and that is why a drag and clicks can follow.
    TestWidgets::mouse(&s.f, QEvent::MouseButtonPress, QPoint(250, 150));
    QCOMPARE(s.take(), QStringList({"MouseDown 250,150", "MouseDownFigure"}));
    TestWidgets::mouse(&s.f, QEvent::MouseMove, QPoint(240, 150));
    QCOMPARE(s.take(), QStringList({"MouseDrag 240,150"}));
    TestWidgets::mouse(&s.f, QEvent::MouseButtonRelease, QPoint(100, 50));  // released over both traces
    // Clicks go by the place of the release, not of the press. With all answers false the walk
    // asks both traces, the box, the graph and last the figure.
    QCOMPARE(s.take(), QStringList({"TraceClick first", "TraceClick second", "BoxClick", "GraphClick", "FigureClick"}));
}

void tst_FigureMouse::pressInsideIsClaimedOnlyByTheOwner()
{
    MouseScene s;
    QCOMPARE(s.f.Event_MouseDown(100, 50), false);
    // Both traces lie under this point, but a press is offered to the first one alone, whatever it
    // answers. The index is -1 because that trace has no point near column 100.
    QCOMPARE(s.take(), QStringList({"MouseDown 100,50", "MouseDownTrace first -1 100,50"}));
    // Row 35 is 14 pixels above the traces, so the box is hit; (5, 5) below is in the margin, so
    // it is the graph.
    QCOMPARE(s.f.Event_MouseDown(50, 35), false);
    QCOMPARE(s.take(), QStringList({"MouseDown 50,35", "MouseDownBox 50,35"}));
    QCOMPARE(s.f.Event_MouseDown(5, 5), false);
    QCOMPARE(s.take(), QStringList({"MouseDown 5,5", "MouseDownGraph"}));

    TestWidgets::mouse(&s.f, QEvent::MouseButtonPress, QPoint(50, 35));
    TestWidgets::mouse(&s.f, QEvent::MouseMove, QPoint(55, 35));
    TestWidgets::mouse(&s.f, QEvent::MouseButtonRelease, QPoint(55, 35));
    QCOMPARE(s.take(), QStringList({"MouseDown 50,35", "MouseDownBox 50,35"}));  // no drag, no clicks

    // The box now claims the press, so the release raises a click. BoxClick gives the same true
    // answer, which ends the chain before GraphClick.
    s.boxAnswer = true;
    TestWidgets::mouse(&s.f, QEvent::MouseButtonPress, QPoint(50, 35));
    TestWidgets::mouse(&s.f, QEvent::MouseButtonRelease, QPoint(50, 35));
    QCOMPARE(s.take(), QStringList({"MouseDown 50,35", "MouseDownBox 50,35", "BoxClick"}));

    // Hit testing stops at the trace even without a handler for it, and the press stays unclaimed.
    s.f.Events.MouseDownTrace = nullptr;  // a trace under the pointer, nobody handles it
    QCOMPARE(s.f.Event_MouseDown(100, 50), false);
    QCOMPARE(s.take(), QStringList({"MouseDown 100,50"}));  // no box press either
}

void tst_FigureMouse::mouseDownAnswerSkipsHitTesting()
{
    MouseScene s;
    // A true answer to MouseDown claims the press at once, with no look at traces, box or graph.
    s.downAnswer = true;
    // Switching mouse events off stops neither MouseDown nor the clicks that follow a claimed
    // press.
    s.f.EnableMouseEvents = false;
    TestWidgets::mouse(&s.f, QEvent::MouseButtonPress, QPoint(100, 50));
    TestWidgets::mouse(&s.f, QEvent::MouseButtonRelease, QPoint(100, 50));
    QCOMPARE(s.take(), QStringList({"MouseDown 100,50", "TraceClick first", "TraceClick second", "BoxClick", "GraphClick",
                                    "FigureClick"}));
}

void tst_FigureMouse::clickChainBubblesOutwards()
{
    MouseScene s;
    // A true answer ends the walk at once, so the second trace is not asked although it lies under
    // the same point.
    s.traceAnswer = true;
    s.f.Event_MouseUp(100, 50);
    QCOMPARE(s.take(), QStringList({"TraceClick first"}));
    s.traceAnswer = false;
    s.graphAnswer = true;
    s.f.Event_MouseUp(100, 50);
    // Both traces and the box decline, the graph accepts, and FigureClick is therefore not raised.
    QCOMPARE(s.take(), QStringList({"TraceClick first", "TraceClick second", "BoxClick", "GraphClick"}));
    s.f.Event_MouseUp(5, 5);
    QCOMPARE(s.take(), QStringList({"GraphClick"}));
    s.second->Visible = false;  // hidden traces are still hit
    s.graphAnswer = false;
    s.f.Event_MouseUp(80, 50);
    // Only the two trace entries matter here; the rest of the chain is cut off before comparing.
    QCOMPARE(s.take().mid(0, 2), QStringList({"TraceClick first", "TraceClick second"}));
}

void tst_FigureMouse::hoverChainStopsAtTheFirstGraph()
{
    MouseScene s;
    // Column 80 is 80 - 20 = 60 in data units and row 49 is 30, the values the handlers must
    // receive.
    s.f.Event_MouseMove(80, 49);
    // Unlike a click, a declined hover goes no further than the box: neither MouseOverGraph nor
    // MouseMove follows.
    QCOMPARE(s.take(), QStringList({"MouseOverTrace first 60,30", "MouseOverTrace second 60,30", "MouseOverBox"}));
    s.traceAnswer = true;
    s.f.Event_MouseMove(80, 49);
    QCOMPARE(s.take(), QStringList({"MouseOverTrace first 60,30"}));
    s.f.Event_MouseMove(5, 5);
    // In the margin the graph is the last to be asked. It declines, and still no MouseMove is
    // raised.
    QCOMPARE(s.take(), QStringList({"MouseOverGraph"}));
    s.f.Event_MouseMove(250, 150);
    // MouseMove is left for points outside every graph.
    QCOMPARE(s.take(), QStringList({"MouseMove"}));
}

void tst_FigureMouse::mouseEventsSwitchedOff()
{
    MouseScene s;
    s.f.EnableMouseEvents = false;
    s.f.Event_MouseMove(80, 50);
    QVERIFY(s.take().isEmpty());
    // MouseDown is still raised, but the press outside the graphs is no longer claimed and
    // MouseDownFigure is not called.
    QCOMPARE(s.f.Event_MouseDown(250, 150), false);
    QCOMPARE(s.take(), QStringList({"MouseDown 250,150"}));
    // Drag, double click and wheel do not depend on the switch.
    s.f.Event_MouseDrag(1, 2);
    s.f.Event_DoubleClick(1, 2);
    QVERIFY(s.f.Event_MouseWheel(1, 2, 0, -1));
    QCOMPARE(s.take(), QStringList({"MouseDrag 1,2", "DoubleClick", "MouseWheel 0,-1"}));
}

void tst_FigureMouse::scaleBetweenPointsAndPixels()
{
    MouseScene s;
    s.f.scale = 2.0;
    // At scale 2 MouseDown receives the control point (25, 18), while the box handler receives the
    // drawing pixels (50, 36).
    s.f.Event_MouseDown(25, 18);
    QCOMPARE(s.take(), QStringList({"MouseDown 25,18", "MouseDownBox 50,36"}));
    // The factor is still set after the press, where painting puts it back to 1.
    QCOMPARE(s.f.ScalingFactor, 2.0f);
    s.f.scale = 1.5;
    s.f.Event_MouseDrag(11, 7);
    // A drag reports drawing pixels: 11 * 1.5 = 16.5 comes out as 16 and 7 * 1.5 = 10.5 as 10.
    QCOMPARE(s.take(), QStringList({"MouseDrag 16,10"}));
}

void tst_FigureMouse::wheelPassesWholeSteps()
{
    MouseScene s;
    s.f.scale = 2.0;
    // Builds a wheel event with angle deltas only and says whether the figure accepted it. 120
    // units of angle make one step.
    auto wheel = [&](QPoint angle) {
        QWheelEvent e(QPointF(10, 10), s.f.mapToGlobal(QPointF(10, 10)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&s.f, &e);
        return e.isAccepted();
    };
    QVERIFY(wheel(QPoint(0, 120)));  // away from the user: scrolls up
    QVERIFY(wheel(QPoint(0, 60)));   // half a step: nothing yet
    // The vertical 60 joins the 60 kept from the event before and completes a step, while -120
    // across is a whole step by itself. Both arrive in one call as 1,-1, with the signs turned
    // round from the angles.
    QVERIFY(wheel(QPoint(-120, 60)));
    // Two entries for three events: the half step was accepted but raised nothing. The scale of 2
    // does not change the steps.
    QCOMPARE(s.take(), QStringList({"MouseWheel 0,-1", "MouseWheel 1,-1"}));
}

void tst_FigureMouse::handlerThatDropsTheGraphsEndsTheWalk()
{
    MouseScene s;
    // Replaces the logging handler and rebuilds the grid in the middle of the walk. The graph and
    // traces being walked no longer belong to the figure, so going on to the second trace or the
    // box would work on objects that were dropped.
    s.f.Events.TraceClick = [&](Figure* f, Graph*, Trace*, int, int, double, double, qsizetype) {
        f->Initialize(1);
        return false;
    };
    s.f.Event_MouseUp(100, 50);
    QCOMPARE(s.f.GraphCount(), 2);
    // The other handlers still log, so an empty log shows that BoxClick, GraphClick and
    // FigureClick were not reached.
    QVERIFY(s.take().isEmpty());
}

void tst_FigureMouse::deselectAllClearsSelections()
{
    MouseScene s;
    // One selection at each level, trace, box and graph, because the call has to clear all three.
    s.first->Selected = true;
    s.g->BoxSelected = true;
    s.g->GraphSelected = true;
    s.f.DeselectAll();
    QVERIFY(!s.first->Selected && !s.g->BoxSelected && !s.g->GraphSelected);
    Figure empty;
    // A figure without graphs has nothing to clear and must accept the call.
    empty.DeselectAll();
}

QUILLMAR_TEST_GUI_MAIN(tst_FigureMouse)
#include "tst_FigureMouse.moc"
