// A new terminal window: title, size limits, every control of its layout with its class,
// name and geometry, anchoring on resize, accessors, timers, tasks and the connection as
// created.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/views/HexView.h"
#include "ui/WindowRegistry.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/views/ViewAppearance.h"
#include "terminal/views/TerminalViews.h"

#include "chart/Figure.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "controls/BetterToolBar.h"
#include "controls/ElidedLabel.h"
#include "ListedPorts.h"
#include "PtyPair.h"
#include "prefs/AppPorts.h"
#include "system/SerialPortList.h"
#include "controls/LED.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ProgressWheel.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/transmit/TransmitThread.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace {

// The control of that name (and index) among the window's widgets. The views a window
// may never show are made by their accessors first.
QWidget* control(TerminalControl* w, const QString& name, int index)
{
    using T = TestTerminal;
    // Maps a control name to the accessor call that makes it. Without this, a lookup of a view the
    // window has not used yet would find no widget and give null.
    const std::pair<const char*, std::function<void()>> madeAtFirstUse[] = {
        {"txtDataWrap", [w] { T::wrapTextField(w); }}, {"txtDataNoWrap", [w] { T::noWrapTextField(w); }},
        {"listData", [w] { T::hexTable(w); }},         {"PrintArea", [w] { T::printArea(w); }},
        {"cvData", [w] { T::rasterCanvas(w); }},       {"figData", [w] { T::chart(w).figure(); }},
    };
    // Runs only the accessor whose name matches, so asking for "cvData" does not bring the hex
    // table or the chart into being as a side effect.
    for (const auto& [view, make] : madeAtFirstUse)
        if (name == QLatin1String(view))
            make();
    // Several controls share one object name and differ in their "index" property. A widget
    // without that property counts as -1, so ("labStatus", 1) picks the second status label and
    // ("txtLine", -1) the input line. Deeper descendants are left out, as the inner widgets of a
    // compound view are not controls of the layout.
    for (QWidget* c : T::content(w)->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
        if ((c->property("index").isValid() ? c->property("index").toInt() : -1) == index)
            return c;
    return nullptr;
}

// Resizes the window so that its content area gets that size.
bool resizeContent(TerminalControl* t, const QSize& size)
{
    QWidget* w = t->widget();
    QWidget* content = TestTerminal::content(t);
    // Whatever the window holds around the content keeps its size: the window grows or shrinks by
    // the difference alone. From a content of 700 x 480, asking for 900 x 600 adds 200 x 120 to
    // the window.
    w->resize(w->size() + size - content->size());
    // The layout may hand the content its new size only after events have run, hence the wait. A
    // size outside the content's limits, such as one below 250 x 150, is not reached and gives
    // false after two seconds.
    return QTest::qWaitFor([&] { return content->size() == size; }, 2000);
}

}  // namespace

// Checks a freshly made window against literal numbers. Qt Test runs init() and cleanup() around
// every test function and every data row, so a test may resize its window, change its settings or
// make further views without the next one noticing.
class tst_winTermLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newWindow();
    void controls_data();
    void controls();
    void anchoring_data();
    void anchoring();
    void shrinkingAndGrowingBackRestoresTheLayout();
    void accessorsReturnTheirControls();
    void viewsAreMadeAtFirstUse();
    void longPortNameKeepsBothEnds();
    void statusBarFollowsTheDesktopFont_data();
    void statusBarFollowsTheDesktopFont();
    void timersTasksAndConnection();

private:
    // A plain pointer that does not clear itself when the window goes, so it must not be used
    // after m_window has been deleted.
    TerminalControl* m_t = nullptr;
    // Turns null by itself when the window is destroyed, so the delete in cleanup() does no harm
    // even if a test has already got rid of the window.
    QPointer<QWidget> m_window;
};

void tst_winTermLayout::init()
{
    m_t = TestTerminal::create();
    m_window = m_t->widget();
    // The tests compare geometry and visibility, which are settled only once the window has been
    // shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_winTermLayout::cleanup()
{
    delete m_window;
}

void tst_winTermLayout::newWindow()
{
    QWidget* w = m_window;
    QWidget* content = TestTerminal::content(m_t);
    const int id = TestTerminal::windowId(m_t);
    QCOMPARE(w->windowTitle(), QStringLiteral("Untitled_%1").arg(id));
    QVERIFY((WindowRegistry::current()->windowWithId(id) != nullptr));
    // The size of the content area, not of the window. The rectangles in controls_data() are
    // measured within this 700 x 480 area.
    QCOMPARE(content->size(), QSize(700, 480));
    // QUILLMAR_SHOT=<file.png> keeps a picture of the new window for a look.
    if (qEnvironmentVariableIsSet("QUILLMAR_SHOT"))
        QVERIFY(w->grab().save(qEnvironmentVariable("QUILLMAR_SHOT")));
    QCOMPARE(content->minimumSize(), QSize(250, 150));
    QCOMPARE(content->maximumSize(), QSize(32000, 32000));
    QVERIFY(w->windowFlags() & Qt::WindowMinMaxButtonsHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);

    // The user cannot make the content smaller than 250 x 150.
    w->resize(100, 100);
    // The window was asked for 100 x 100, but the minimum size of its content holds it back. The
    // check is retried because the new size may arrive with later events.
    QTRY_COMPARE(content->size(), QSize(250, 150));

    // A second window takes the next free ID and frees it when it goes.
    TerminalControl* second = TestTerminal::create();
    // The first window is still open here, so its ID is taken and the second must get another one.
    const int secondId = TestTerminal::windowId(second);
    QVERIFY(secondId != id);
    QCOMPARE(second->widget()->windowTitle(), QStringLiteral("Untitled_%1").arg(secondId));
    // A direct delete destroys the window at once, which is why the registry can be asked on the
    // next line without waiting.
    delete second->widget();
    QVERIFY(!(WindowRegistry::current()->windowWithId(secondId) != nullptr));
}

void tst_winTermLayout::controls_data()
{
    QTest::addColumn<QString>("name");
    // The value of the "index" property, or -1 for a control that has none, as control() expects
    // it.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");  // after the views have opened, at 700 x 480
    // The settings reset lays out raw mode: the views reach down to the status bar.
    QTest::addColumn<bool>("visible");

    // The views lie on top of each other above the status bar; the settings decide which
    // plain view is in use (visibility checked in accessorsReturnTheirControls).
    QTest::newRow("txtDataWrap") << "txtDataWrap" << -1 << "NewEditField" << QRect(-1, 0, 702, 425) << false;
    // The input line and the history button share one row: 0 + 678 is where the button starts, and
    // 678 + 22 reaches the content's right edge at 700. Both end at 403 + 22 = 425, one pixel
    // above the status bar at 426.
    QTest::newRow("txtLine") << "txtLine" << -1 << "QLineEdit" << QRect(0, 403, 678, 22) << false;
    QTest::newRow("listData") << "listData" << -1 << "QTableWidget" << QRect(-1, 0, 702, 426) << false;
    QTest::newRow("txtDataNoWrap") << "txtDataNoWrap" << -1 << "NewEditField" << QRect(-1, 0, 702, 426) << false;
    // Lies wholly outside the content, as -37 + 24 and -53 + 25 are both negative. It counts as
    // visible although none of it can be seen.
    QTest::newRow("InvisibleCanvas") << "InvisibleCanvas" << -1 << "QWidget" << QRect(-37, -53, 24, 25) << true;
    QTest::newRow("PrintArea") << "PrintArea" << -1 << "QTextEdit" << QRect(-132, -128, 100, 100) << false;
    QTest::newRow("cvData") << "cvData" << -1 << "QWidget" << QRect(-1, 0, 702, 426) << false;
    QTest::newRow("figData") << "figData" << -1 << "Figure" << QRect(-1, 0, 702, 426) << false;
    QTest::newRow("btnHistory") << "btnHistory" << -1 << "NewBevelButton" << QRect(678, 403, 22, 22) << false;
    // Its top, 426, is the upper edge of the status bar, and 426 + 54 = 480 is the bottom of the
    // content. Other tests take this control's y as the place where the views must end.
    QTest::newRow("popStatus") << "popStatus" << -1 << "ToolButtonCanvas" << QRect(0, 426, 30, 54) << true;
    QTest::newRow("labStatus(0)") << "labStatus" << 0 << "ElidedLabel" << QRect(30, 435, 324, 16) << true;
    // Wider than the label above it, since the lower row has no pause label beside it: 30 + 405 =
    // 435 stops short of the wheel at 441, while the upper label must end at 354, before the pause
    // label at 355.
    QTest::newRow("labStatus(1)") << "labStatus" << 1 << "ElidedLabel" << QRect(30, 453, 405, 16) << true;
    // The pause label shows only while the display is paused.
    QTest::newRow("labStatus(2)") << "labStatus" << 2 << "ElidedLabel" << QRect(355, 435, 102, 16) << false;
    QTest::newRow("wheelStatus") << "wheelStatus" << -1 << "ProgressWheel" << QRect(441, 453, 16, 16) << false;
    QTest::newRow("LEDTX") << "LEDTX" << -1 << "LED" << QRect(470, 435, 16, 16) << true;
    QTest::newRow("labTX") << "labTX" << -1 << "QLabel" << QRect(491, 435, 32, 16) << true;
    QTest::newRow("LEDRX") << "LEDRX" << -1 << "LED" << QRect(470, 453, 16, 16) << true;
    QTest::newRow("labRX") << "labRX" << -1 << "QLabel" << QRect(491, 453, 32, 16) << true;
    // Indexes run down the columns: 0 and 1 share x 526, 2 and 3 share 582, 4 and 5 share 638. An
    // even index is in the upper row, an odd one in the lower. So index 3 gives a light at (582,
    // 453) and its label at (603, 453).
    const int columns[] = {526, 526, 582, 582, 638, 638};
    for (int i = 0; i < 6; ++i) {
        const int y = i % 2 ? 453 : 435;
        QTest::addRow("LEDStat(%d)", i) << "LEDStat" << i << "LEDStat" << QRect(columns[i], y, 16, 16) << true;
        QTest::addRow("labLineStat(%d)", i) << "labLineStat" << i << "QLabel" << QRect(columns[i] + 21, y, 32, 16) << true;
    }
}

void tst_winTermLayout::controls()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);

    // For a view not in use yet this call also makes it, so those rows check the geometry and the
    // hidden state a view gets on creation.
    QWidget* c = control(m_t, name, index);
    QVERIFY2(c, qPrintable(name));
    // The name comes from the object's own meta-object, so it must be the exact class: a subclass
    // with Q_OBJECT in place of a plain QWidget would fail the row.
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), className);
    // Only the txtDataWrap row has this size. Its height may be 425 or 426, while its position and
    // width must match exactly.
    if (geometry.size() == QSize(702, 425)) {
        // Views that the terminal mode sizes may reach down to the status bar.
        QCOMPARE(c->pos(), geometry.topLeft());
        QCOMPARE(c->width(), geometry.width());
        QVERIFY(c->height() == 425 || c->height() == 426);
    } else {
        QCOMPARE(c->geometry(), geometry);
    }
    // The settings decide which of the two plain views shows, so their "visible" column is not
    // used. isVisibleTo() tells whether the control would show along with the window, which does
    // not depend on the window being on screen.
    if (name != QLatin1String("txtDataWrap") && name != QLatin1String("txtDataNoWrap"))
        QCOMPARE(c->isVisibleTo(m_window), visible);
}

void tst_winTermLayout::anchoring_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("geometry");

    const QSize wide(900, 600);  // 200 wider, 120 higher
    // The expected rectangles follow from those at 700 x 480. A control that stretches gains 200
    // in width, one held at the right or the bottom moves by 200 or 120. The view becomes 702 +
    // 200 = 902 wide, and 425 + 120 gives 545 high; anchoring() allows one pixel either way.
    QTest::newRow("wide: plain view stretches") << wide << "txtDataNoWrap" << -1 << QRect(-1, 0, 902, 545);
    QTest::newRow("wide: wrapping view stretches") << wide << "txtDataWrap" << -1 << QRect(-1, 0, 902, 545);
    QTest::newRow("wide: input line stretches, at the bottom") << wide << "txtLine" << -1 << QRect(0, 523, 878, 22);
    QTest::newRow("wide: history button at the corner") << wide << "btnHistory" << -1 << QRect(878, 523, 22, 22);
    QTest::newRow("wide: quick menu bottom-left") << wide << "popStatus" << -1 << QRect(0, 546, 30, 54);
    // Stretches from 324 to 524 and so ends at 554, still one pixel before the pause label, which
    // moves from 355 to 555 without changing its width.
    QTest::newRow("wide: port text stretches") << wide << "labStatus" << 0 << QRect(30, 555, 524, 16);
    QTest::newRow("wide: state text stretches") << wide << "labStatus" << 1 << QRect(30, 573, 605, 16);
    QTest::newRow("wide: pause notice moves") << wide << "labStatus" << 2 << QRect(555, 555, 102, 16);
    QTest::newRow("wide: DCD LED moves") << wide << "LEDStat" << 4 << QRect(838, 555, 16, 16);
    // The label keeps its distance of 21 from the light of its column: 638 + 21 + 200 = 859, and
    // 453 + 120 = 573.
    QTest::newRow("wide: RI label moves") << wide << "labLineStat" << 5 << QRect(859, 573, 32, 16);
    QTest::newRow("wide: shield stays") << wide << "InvisibleCanvas" << -1 << QRect(-37, -53, 24, 25);

    const QSize small(500, 300);  // 200 narrower, 180 lower
    // The same sums with the signs turned: 702 - 200 = 502 wide and 426 - 180 = 246 high, which
    // meets the quick menu's new top at 246.
    QTest::newRow("small: hex view shrinks") << small << "listData" << -1 << QRect(-1, 0, 502, 246);
    QTest::newRow("small: chart shrinks") << small << "figData" << -1 << QRect(-1, 0, 502, 246);
    QTest::newRow("small: port text shrinks") << small << "labStatus" << 0 << QRect(30, 255, 124, 16);
    QTest::newRow("small: TX LED moves") << small << "LEDTX" << -1 << QRect(270, 255, 16, 16);
    QTest::newRow("small: quick menu bottom-left") << small << "popStatus" << -1 << QRect(0, 246, 30, 54);
}

void tst_winTermLayout::anchoring()
{
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QRect, geometry);

    // The resize comes before the lookup on purpose. Controls that exist already are moved by it,
    // while the hex table, the chart and the plain view not in use are made by control()
    // afterwards and must come out at the new size.
    QVERIFY(resizeContent(m_t, size));
    QWidget* c = control(m_t, name, index);
    QVERIFY(c);
    // Picks out the data views, which start at the top and are 902 or 502 wide. The port label is
    // 524 wide in the wide window but lies at 555, so it is compared exactly, like the other
    // controls.
    if (geometry.width() > 500 && geometry.top() == 0) {
        QCOMPARE(c->pos(), geometry.topLeft());
        QCOMPARE(c->width(), geometry.width());
        QVERIFY(qAbs(c->height() - geometry.height()) <= 1);
    } else {
        QCOMPARE(c->geometry(), geometry);
    }
}

void tst_winTermLayout::shrinkingAndGrowingBackRestoresTheLayout()
{
    // Shrinking below a control's width clamps it to nothing; growing back must give it
    // its designed width again, not a width short by the clamped amount.
    QWidget* port = control(m_t, QStringLiteral("labStatus"), 0);
    // Looked up before the shrinking, so that the view exists by then and goes through both
    // resizes, even if the settings use the wrapping one.
    QWidget* view = control(m_t, QStringLiteral("txtDataNoWrap"), -1);
    const QRect viewBefore = view->geometry();
    QVERIFY(resizeContent(m_t, QSize(250, 150)));
    // The content is 450 narrower than at the start, and 324 - 450 = -126 is clamped to 0. Getting
    // 324 back afterwards needs those lost 126 pixels to be remembered.
    QCOMPARE(port->width(), 0);
    QVERIFY(resizeContent(m_t, QSize(700, 480)));
    QCOMPARE(port->geometry(), QRect(30, 435, 324, 16));
    QCOMPARE(view->geometry(), viewBefore);
}

void tst_winTermLayout::viewsAreMadeAtFirstUse()
{
    using T = TestTerminal;
    TerminalControl* t = m_t;
    QWidget* w = m_window;
    QWidget* content = T::content(t);
    // A new window in the plain view holds only the plain view its settings use.
    const char* unused = t->settings<ViewSettings>().WrapPlainText ? "txtDataNoWrap" : "txtDataWrap";
    // Searched by object name, because asking an accessor or control() would make the very view
    // that has to be absent. For the same reason this must come before any accessor call for these
    // views.
    for (const char* name : {unused, "listData", "cvData", "figData", "figScrollX", "figScrollY", "PrintArea"})
        QVERIFY2(!content->findChild<QWidget*>(QLatin1String(name)), name);

    // Made after the window grew, went to line mode and changed its hex font size, a view
    // takes all three, hidden, and the hex selection stays.
    QVERIFY(resizeContent(t, QSize(900, 600)));
    t->settings<ViewSettings>().HexFontSize = 17;
    t->settings<ViewSettings>().InputFontSize = 0;
    TestTerminal::appearance(t).SetTerminalMode(1);
    // Set while there is no table yet. Filling and showing a new table can change its own
    // selection, and that must not overwrite the one kept here.
    TestTerminal::views(t).hex().selection() = {2, 5};
    QTableWidget* list = T::hexTable(t);
    // In line mode the view ends where the input line begins. Its top is at 0, so its height
    // equals the y of the input line.
    QCOMPARE(list->geometry(), QRect(-1, 0, 902, T::inputLine(t)->y()));
    QCOMPARE(list->font().pointSize(), 17);
    QVERIFY(!list->isVisibleTo(w) && !list->isEnabled());
    QCOMPARE(TestTerminal::views(t).hex().selection(), QList<int>({2, 5}));
    // Stacked and in the focus chain where it was made among the other controls.
    const QObjectList order = content->children();
    // Qt paints sibling widgets in the order of children(), so an earlier child lies below a later
    // one. A view made late must still get in underneath the canvas that covers the window.
    QVERIFY(order.indexOf(list) < order.indexOf(T::invisibleCanvas(t)));
    QCOMPARE(T::inputLine(t)->nextInFocusChain(), static_cast<QWidget*>(list));

    Figure* chart = T::chart(t).figure();
    QScrollBar* scrollX = T::chart(t).scrollX();
    QScrollBar* scrollY = T::chart(t).scrollY();
    QCOMPARE(chart->geometry(), list->geometry());
    // The bar ends one pixel above the chart's last row. QRect::bottom() is top + height - 1, so
    // both sides of the comparison name a pixel row that is still inside.
    QCOMPARE(scrollX->geometry().bottom(), chart->geometry().bottom() - 1);
    QCOMPARE(scrollY->geometry().right(), content->width() - 1);
    // The vertical bar starts at 0, so a height equal to the horizontal bar's y makes it stop
    // right above that bar, and the two do not overlap in the corner.
    QCOMPARE(scrollY->height(), scrollX->y());
    QVERIFY(!chart->isVisibleTo(w) && !scrollX->isVisibleTo(w));
    QCOMPARE(T::rasterCanvas(t)->geometry(), list->geometry());

    // Back in raw mode every view made reaches down to the status bar again.
    TestTerminal::appearance(t).SetTerminalMode(0);
    // The views start at y 0, so reaching the status bar means a height equal to the quick menu's
    // y: 600 - 54 = 546 in this window. These views were made in line mode and must follow the
    // change of mode although they are hidden.
    for (QWidget* view : {static_cast<QWidget*>(list), static_cast<QWidget*>(chart), T::rasterCanvas(t)})
        QCOMPARE(view->height(), T::statusPopup(t)->y());
}

void tst_winTermLayout::accessorsReturnTheirControls()
{
    using T = TestTerminal;
    TerminalControl* t = m_t;
    QWidget* w = m_window;
    QCOMPARE(T::lineStateLabel(t, 5)->text(), QStringLiteral("RI"));
    QCOMPARE(T::lineStateLabel(t, 0)->text(), QStringLiteral("RTS"));
    // With the port closed the clickable line labels are plain.
    QVERIFY(!T::lineStateLabel(t, 0)->font().bold());
    QVERIFY(!T::lineStateLabel(t, 1)->font().bold());
    // The casts bring both sides to one pointer type, which QCOMPARE needs. The point is that
    // accessor and name lookup lead to the same object.
    QCOMPARE(static_cast<QWidget*>(T::lineLED(t, 0)), control(t, QStringLiteral("LEDStat"), 0));
    QCOMPARE(T::statusLabel(t, 2), control(t, QStringLiteral("labStatus"), 2));
    QCOMPARE(T::statusLabel(t, 2)->alignment() & Qt::AlignRight, Qt::AlignRight);
    QCOMPARE(T::txLabel(t)->toolTip().left(23), QStringLiteral("Transmit Data Indicator"));
    QCOMPARE(static_cast<QWidget*>(T::txLight(t))->toolTip(), T::txLabel(t)->toolTip());
    QVERIFY(T::statusWheel(t)->toolTip().endsWith(QLatin1Char(',')));
    QCOMPARE(T::inputLine(t)->placeholderText(), QStringLiteral("Type a command here. Terminate by pressing ENTER."));
    // Once the connection timer runs, the first label describes the (closed) port; the pause
    // label stays empty while the display runs.
    QTRY_VERIFY(!T::statusLabel(t, 0)->text().isEmpty());
    QVERIFY(T::statusLabel(t, 2)->text().isEmpty());
    // The line controls run from 0 to 5. An index just past either end must give null, not a
    // neighbour's control.
    QVERIFY(!T::lineStateLabel(t, 6));
    QVERIFY(!T::lineLED(t, -1));

    // Every accessor hands back the same object each time.
    QCOMPARE(T::wrapTextField(t), T::wrapTextField(t));
    QCOMPARE(t->connection(), t->connection());
    QCOMPARE(T::connectionTimer(t), T::connectionTimer(t));
    QCOMPARE(T::toolBar(t), T::toolBar(t));
    QCOMPARE(T::toolBar(t)->objectName(), QStringLiteral("mWinTermToolBar"));
    QCOMPARE(T::wrapTextField(t)->window(), w);
    QCOMPARE(T::noWrapTextField(t)->window(), w);
    QVERIFY(T::wrapTextField(t)->lineWrapMode() == QTextEdit::WidgetWidth);
    QVERIFY(T::noWrapTextField(t)->lineWrapMode() == QTextEdit::NoWrap);
    const bool wrap = t->settings<ViewSettings>().WrapPlainText;
    // textField() stands for whichever plain view the WrapPlainText setting selects. The other one
    // has been made by the accessors above and must stay hidden.
    QCOMPARE(T::textField(t), wrap ? T::wrapTextField(t) : T::noWrapTextField(t));
    QVERIFY(T::textField(t)->isVisibleTo(w));
    QVERIFY(!(wrap ? T::noWrapTextField(t) : T::wrapTextField(t))->isVisibleTo(w));
    QCOMPARE(T::historyButton(t)->MenuStyle(), 1);
    QVERIFY(T::statusPopup(t)->Mask);
    // The chart's scroll bars lie along its bottom and right edges, hidden until zoomed.
    Figure* figure = T::chart(t).figure();
    QScrollBar* scrollX = T::chart(t).scrollX();
    QScrollBar* scrollY = T::chart(t).scrollY();
    QVERIFY(qAbs(scrollX->geometry().bottom() - figure->geometry().bottom()) <= 1);
    QCOMPARE(scrollX->x(), figure->x() + 1);
    QCOMPARE(scrollY->geometry().right(), T::content(t)->width() - 1);
    QCOMPARE(scrollY->y(), figure->y());
    QVERIFY(!scrollX->isVisibleTo(w) && !scrollY->isVisibleTo(w));
    QCOMPARE(scrollX->value(), 100);
    QCOMPARE(scrollY->value(), 50);
    QVERIFY(figure->AntiAlias);
}

void tst_winTermLayout::longPortNameKeepsBothEnds()
{
    TerminalControl* w = m_t;
    // The cast reaches shownText(), which a plain QLabel lacks; text() still holds the full
    // status.
    auto* port = qobject_cast<ElidedLabel*>(TestTerminal::statusLabel(w, 0));
    QVERIFY(port);
    // Some serial port is listed (else the label says there is none).
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir lists;
    AppPorts* app = AppPorts::current();
    // A copy, not a reference, so it keeps the real locations while the list is narrowed to the
    // one port of the pair.
    const auto locations = app->serialPortList().locations;
    QVERIFY(listOnlyPort(lists, pty.pathA()));
    // A failed check returns from the function early, and the port list belongs to the
    // application, so only a guard restores it on those paths too. Being declared after the
    // directory and the pair, it runs before either of them is gone.
    const auto restore = qScopeGuard([&] {
        app->serialPortList().locations = locations;
        app->GetSerialPorts(false, true);
    });
    // A long device path: its start and the settings after it stay, the middle gives way.
    w->settings<ConnectionSettings>().PortName = QStringLiteral("/dev/serial/by-id/usb-Bench_Converter_%1-if00-port0").arg(QString(60, u'7'));
    w->settings<ConnectionSettings>().BaudRate = 9600;
    TestTerminal::indicators(w).showStatus();
    const QString text = port->text();
    QVERIFY2(text.startsWith(QStringLiteral("/dev/serial/by-id/usb-Bench")) && text.endsWith(QStringLiteral(" / 9600 8-N-1")),
             qPrintable(text));
    const QString shown = port->shownText();
    // The character is the ellipsis. It must be neither first nor last, which proves that the cut
    // is in the middle.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    QVERIFY2(cut > 0 && cut < shown.size() - 1, qPrintable(shown));
    // What stands before the ellipsis must be a true beginning of the full text and what follows
    // it a true end, so nothing is reworded or repeated around the cut.
    QVERIFY(text.startsWith(shown.left(cut)));
    QVERIFY(text.endsWith(shown.mid(cut + 1)));
    QVERIFY2(shown.endsWith(QStringLiteral("9600 8-N-1")), qPrintable(shown));
    QVERIFY(port->fontMetrics().horizontalAdvance(shown) <= port->contentsRect().width());

    // A TCP connection's status shows its name alone; a name that fits shows whole.
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:a:1");
    w->connection()->usePortName(w->settings<ConnectionSettings>().PortName);
    TestTerminal::indicators(w).showStatus();
    QCOMPARE(port->shownText(), port->text());
    // Puts the connection back on the serial port after usePortName() had set it up for the TCP
    // name.
    w->connection()->useSerialPort();
}

void tst_winTermLayout::timersTasksAndConnection()
{
    using T = TestTerminal;
    TerminalControl* w = m_t;
    QTimer* timer = T::connectionTimer(w);
    QCOMPARE(timer->interval(), 100);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
    QCOMPARE(T::deviceMonitor(w)->interval(), 200);
    QVERIFY(T::deviceMonitor(w)->isActive());

    // Neither thread may look started or cancelled in a new window. Both are children of the
    // window, so Qt deletes them along with it.
    for (TransmitThread* t : {T::sendThread(w), T::macroThread(w)}) {
        QVERIFY(!t->isRunning());
        QVERIFY(!t->Cancel);
        QVERIFY(t->LocalEchoAllowed);
        QVERIFY(t->Label.isEmpty());
        QCOMPARE(t->parent(), static_cast<QObject*>(m_window.data()));
    }
    QCOMPARE(T::sendThread(w)->priority(), 5);
    QCOMPARE(T::macroThread(w)->priority(), 1);

    DataConnection* c = w->connection();
    QVERIFY(c->transport().isDevice() && c->transport().hasModemLines() && c->transport().hasBaudRate());
    QCOMPARE(c->ConnectionTimeout, 3);
    QCOMPARE(c->Settings.baud, 57600);
    QCOMPARE(c->Settings.dataBits, 3);
    QCOMPARE(c->Settings.parity, 0);
    QCOMPARE(c->Settings.stopBits, 0);
    QVERIFY(!c->Settings.flowCTS && !c->Settings.flowDTR && !c->Settings.flowXON);
    QVERIFY(!c->transport().isOpen() && !c->transport().awaitingPeer() && !c->IsConnecting());

    QVERIFY(w->receiveBuffer());
    // The buffer takes its capacity from the setting. The cast gives QCOMPARE the same type on
    // both sides.
    QCOMPARE(w->receiveBuffer()->capacity(), qsizetype(w->settings<ReceiveSettings>().RXBufferSize));

    // The refresh interval stays within what the options dialog offers (10 to 10000 ms):
    // a period of 0 or 1 ms keeps a core busy.
    struct Case {
        int given, kept;
    };
    // Covers both ends and the middle: -5, 0 and 1 are raised to 10, 250 passes unchanged, and
    // 99999 is lowered to 10000.
    for (const Case c : {Case{-5, 10}, Case{0, 10}, Case{1, 10}, Case{250, 250}, Case{99999, 10000}}) {
        T::setRefreshInterval(w, c.given);
        QCOMPARE(w->settings<ViewSettings>().RefreshInterval, c.kept);
        // The running timer must take the limited value as well as the setting, and must go on
        // running after the change.
        QCOMPARE(timer->interval(), c.kept);
        QVERIFY(timer->isActive());
    }
}

void tst_winTermLayout::statusBarFollowsTheDesktopFont_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("14 pt") << 14;
}

void tst_winTermLayout::statusBarFollowsTheDesktopFont()
{
    QFETCH(int, points);
    const QFont before = QApplication::font();
    // The font belongs to the whole application, so it is put back even when a check fails. The
    // window below is declared later and is therefore destroyed before the old font returns.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QFont font = before;
    font.setPointSize(points);
    QApplication::setFont(font);
    // A window of its own, made after the font was set; the one from init() was built with the
    // earlier font.
    TestTerminal window;
    TerminalControl* t = window.control();
    window.widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.widget()));

    QList<QLabel*> labels{window.widget()->findChild<QLabel*>(QStringLiteral("labTX")),
                          window.widget()->findChild<QLabel*>(QStringLiteral("labRX"))};
    for (int i = 0; i < 6; ++i)
        labels << TestTerminal::lineStateLabel(t, i);
    for (int i = 0; i < 3; ++i)
        labels << TestTerminal::statusLabel(t, i);
    // Gathers the labels, both data lights, the quick menu and the six line lights as plain
    // widgets for the overlap check, with hidden ones such as the pause label included.
    QList<QWidget*> status(labels.cbegin(), labels.cend());
    status << TestTerminal::txLight(t) << TestTerminal::rxLight(t) << TestTerminal::statusPopup(t);
    for (int i = 0; i < 6; ++i)
        status << TestTerminal::lineLED(t, i);

    for (QLabel* l : labels) {
        QVERIFY(l);
        QCOMPARE(l->font().pointSize(), points);
        // The text fits its label: whole in height, and the short ones in width.
        QVERIFY2(l->fontMetrics().height() <= l->height(), qPrintable(l->objectName()));
        // Short captions such as "RTS" or "RI" must fit whole. The longer port and state texts may
        // be wider than their labels, so only their height is checked.
        if (l->text().size() <= 3)
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
    }
    const QRect content = TestTerminal::content(t)->rect();
    const int statusTop = TestTerminal::statusPopup(t)->y();
    // bottom() is the last row inside the view, so "less than" means that view and status bar
    // share no row.
    QVERIFY(TestTerminal::textField(t)->geometry().bottom() < statusTop);
    // Compares each control with every other by geometry alone, which works because they share one
    // parent. Controls that merely touch do not intersect: one ending at x 354 and one starting at
    // 355 pass.
    for (QWidget* a : status) {
        QVERIFY(content.contains(a->geometry()));
        QVERIFY2(a->y() >= statusTop, qPrintable(a->objectName()));
        for (QWidget* b : status)
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
    }
}

QUILLMAR_TEST_MAIN(tst_winTermLayout)
#include "tst_winTermLayout.moc"
