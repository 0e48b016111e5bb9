// The terminal window's menu items and commands: every item accessor finds its item of its
// kind, 42 commands are bound and found without regard to letter case, and the commands
// that act on the window's own state do so.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/views/HexView.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/receive/ReceivePipeline.h"

#include "controls/NewEditField.h"
#include "dialogs/DialogTerminal.h"
#include "menus/MainMenuTable.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

namespace {

// The items with an accessor of their own name (TestTerminal::menuItemAccessor calls it).
const char* const kItems[] = {
#define QM_ITEM_ROW(name) #name,
    QM_MAIN_MENU_ITEM_NAMES(QM_ITEM_ROW)
#undef QM_ITEM_ROW
};

// The item of that name as the window's accessor gives it.
QAction* item(TerminalControl* t, const char* name)
{
    return TestTerminal::menuItem(t, name);
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// case starts on a fresh terminal window and may leave its state changed. The cases reach the
// window's parts through TestTerminal and run commands by name through handleMenuCommand(), whose
// result tells whether the command was carried out; what it did is then read from the chart,
// settings, selection or title.
class tst_winTermMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyAccessorFindsItsItem();
    void specialItems();
    void handlersAreBound();
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void zoomLevelsStopAtTheCap();
    void selectAllOnlyInTheHexView();
    void timeStampsMarkTheWindowChanged();
    void menuItemsWaitForABoundDialog();
    void plainViewKeepsItsTextOnCutAndDelete();

private:
    TerminalControl* m_t = nullptr;
    // A QPointer turns null by itself when the window is destroyed, so cleanup() can delete it
    // even after a test in which the window has already gone.
    QPointer<QWidget> m_window;
};

void tst_winTermMenus::init()
{
    m_t = TestTerminal::create();
    m_window = m_t->widget();
}

void tst_winTermMenus::cleanup()
{
    // Only the window is deleted here; m_t is left as it is until the next init() replaces it, so
    // it must not be used in between.
    delete m_window;
}

void tst_winTermMenus::everyAccessorFindsItsItem()
{
    QSet<QAction*> seen;
    for (const char* name : kItems) {
        QAction* a = item(m_t, name);
        QVERIFY2(a, name);
        QCOMPARE(a->objectName(), QString::fromLatin1(name));
        // A second lookup has to give the same pointer, so an accessor that made a new action on
        // each call would fail here. The set then catches two names that lead to one item.
        QCOMPARE(item(m_t, name), a);
        QVERIFY(!seen.contains(a));
        seen.insert(a);
    }
    QVERIFY(TestTerminal::noWindowsItem(m_t));
    QVERIFY(TestTerminal::untitledSeparator(m_t, 1));
    // The separator and the no-windows item were looked up apart from the table and never put into
    // the set, hence the 2: 97 named items and these two make 99. Adding or removing a menu item
    // means changing this total.
    QCOMPARE(seen.size() + 2, 99);
}

void tst_winTermMenus::specialItems()
{
    TerminalControl* w = m_t;
    QCOMPARE(TestTerminal::noWindowsItem(w)->text(), QStringLiteral("No open windows"));
    QCOMPARE(item(w, "AppleAbout")->menuRole(), QAction::AboutRole);
    QCOMPARE(item(w, "FilePreferences")->menuRole(), QAction::PreferencesRole);
    QCOMPARE(item(w, "FileQuit")->menuRole(), QAction::QuitRole);
    QVERIFY(item(w, "FindFind")->shortcut() == QKeySequence(QStringLiteral("Ctrl+F")));

    // The indexed separator lies between Options and Reset Port of the Connection menu.
    QAction* sep = TestTerminal::untitledSeparator(w, 1);
    QVERIFY(sep->isSeparator());
    // Index 0 must give nothing, which shows that the accessor goes by the index and does not hand
    // out the one separator for just any number.
    QVERIFY(!TestTerminal::untitledSeparator(w, 0));
    const QList<QAction*> items = item(w, "ConnectionMenu")->menu()->actions();
    // If the separator were not in this menu, indexOf() would give -1 and value(-2) a null
    // pointer, so the next comparison fails cleanly: value() tolerates positions outside the list
    // where at() would not.
    const qsizetype at = items.indexOf(sep);
    QCOMPARE(items.value(at - 1), item(w, "ConnectionOptions"));
    QCOMPARE(items.value(at + 1), item(w, "ConnectionResetPort"));

    // Sub-menu entries are found from the bar directly.
    QCOMPARE(item(w, "ZoomChartZoominX")->parent(), item(w, "ViewZoomChart")->menu());
    QCOMPARE(item(w, "CapturetoTextfileStart")->parent(), item(w, "ConnectionCapturetoTextfile")->menu());
}

void tst_winTermMenus::handlersAreBound()
{
    const QStringList names = TerminalCommands::commandNames();
    QCOMPARE(names.size(), 42);
    QCOMPARE(names.first(), QStringLiteral("FileCloseWindow"));
    QCOMPARE(names.last(), QStringLiteral("ConnectionReceiveAgain"));
    // A set drops repeats, so an equal size means that no name is listed twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 42);
    // Each bound name serves an item of the bar (one differs in letter case only), and none
    // of the application's items is bound by the window.
    for (const QString& name : names) {
        bool found = false;
        // The loop variable hides the helper function item() inside this loop.
        for (const char* item : kItems)
            found = found || name.compare(QLatin1String(item), Qt::CaseInsensitive) == 0;
        QVERIFY2(found, qPrintable(name));
    }
    for (const char* app : {"FileNewTerm", "FileOpen", "FileCloseAll", "FilePreferences", "AppleAbout",
                            "SessionSaveSession", "RemoteStatus", "HelpHelp"})
        QVERIFY(!names.contains(QLatin1String(app), Qt::CaseInsensitive));
    // An unknown name is refused with false, which is what gives the true results in the other
    // cases their meaning.
    QVERIFY(!TestTerminal::commands(m_t).handleMenuCommand(QStringLiteral("NoSuchItem")));
}

void tst_winTermMenus::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("registered spelling") << "ZoomChartZoomInY";
    QTest::newRow("item's spelling") << "ZoomChartZoominY";
    QTest::newRow("lower case") << "zoomchartzoominy";
}

void tst_winTermMenus::namesIgnoreCase()
{
    QFETCH(QString, name);
    QVERIFY(TestTerminal::commands(m_t).handleMenuCommand(name));
    // The level starts at 1 and one step doubles it to 2. Each row has its own window, so the
    // steps of earlier rows don't add up to 4 or 8.
    QCOMPARE(TestTerminal::chart(m_t).state().GraphZoomLevelY, 2);
}

void tst_winTermMenus::zoomLevelsStopAtTheCap()
{
    TerminalControl* w = m_t;
    // A reference to the live state: the levels written below are the ones the next command starts
    // from.
    ChartState& chart = TestTerminal::chart(w).state();
    // The zoom items are offered only for a chart with traces; the commands run by name.
    QVERIFY(TestTerminal::commands(w).handleMenuCommand(QStringLiteral("ZoomChartZoominX")));
    QCOMPARE(chart.GraphZoomLevelX, 2);
    chart.GraphZoomLevelX = ChartState::MaxGraphZoomLevel;
    // At the cap the command still reports success; it just leaves the level where it is. The same
    // holds for zooming out at level 1 further down, where 2 goes to 1 and then stays.
    QVERIFY(TestTerminal::commands(w).handleMenuCommand(QStringLiteral("ZoomChartZoominX")));
    QCOMPARE(chart.GraphZoomLevelX, ChartState::MaxGraphZoomLevel);
    chart.GraphZoomLevelY = 2;
    QVERIFY(TestTerminal::commands(w).handleMenuCommand(QStringLiteral("ZoomChartZoomoutY")));
    QCOMPARE(chart.GraphZoomLevelY, 1);
    QVERIFY(TestTerminal::commands(w).handleMenuCommand(QStringLiteral("ZoomChartZoomoutY")));
    QCOMPARE(chart.GraphZoomLevelY, 1);
}

void tst_winTermMenus::selectAllOnlyInTheHexView()
{
    TerminalControl* w = m_t;
    TestTerminal::receivePipeline(w).ringBuffer().append("0123456789");
    QList<int>& clicked = TestTerminal::views(w).hex().selection();
    // No real selection has these values, so finding them unchanged proves that the refused
    // command did not touch the selection.
    clicked = {-1, -1};
    QVERIFY(!TestTerminal::commands(w).handleMenuCommand(QStringLiteral("EditSelectAll")));
    QCOMPARE(clicked, (QList<int>{-1, -1}));

    QVERIFY(TestTerminal::commands(w).handleMenuCommand(QStringLiteral("ViewHex")));
    QCOMPARE(w->settings<ViewSettings>().ViewerMode, 1);
    // isVisibleTo() asks whether the table would show within the window, so the answer doesn't
    // depend on the window itself being on screen.
    QVERIFY(TestTerminal::hexTable(w)->isVisibleTo(m_window) && TestTerminal::hexTable(w)->isEnabled());
    QVERIFY(TestTerminal::commands(w).handleMenuCommand(QStringLiteral("EditSelectAll")));
    // The selection holds the first and last positions, both included: ten bytes in the ring
    // buffer give 0 and 9.
    QCOMPARE(clicked, (QList<int>{0, 9}));
}

void tst_winTermMenus::timeStampsMarkTheWindowChanged()
{
    TerminalControl* w = m_t;
    const QString title = m_window->windowTitle();
    // A disabled QAction ignores trigger(), so the items' enabled states are brought up to date
    // first.
    TestTerminal::commands(w).enableMenuItems();
    item(w, "ViewTimeStamps")->trigger();
    QVERIFY(w->settings<ReceiveSettings>().RXDataTimeStamp);
    QVERIFY(w->settingsChanged());
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" *"));
    // Clearing the changed flag must also take the mark off the title, giving exactly the text
    // read at the start.
    TestTerminal::dialogTerminal(w)->setChanged(false);
    QCOMPARE(m_window->windowTitle(), title);
}

void tst_winTermMenus::menuItemsWaitForABoundDialog()
{
    TerminalControl* w = m_t;
    QWidget dialog;
    TestTerminal::dialogTerminal(w)->boundDialog() = &dialog;
    TestTerminal::commands(w).enableMenuItems();
    QVERIFY(!item(w, "FileSave")->isEnabled());
    QVERIFY(!item(w, "ZoomChartZoominY")->isEnabled());
    QVERIFY(item(w, "FileNewTerm")->isEnabled());  // the application's, not the window's

    // The dialog lives on this function's stack, so the window must not keep pointing to it. With
    // it unbound, the next update enables the window's own items again.
    TestTerminal::dialogTerminal(w)->boundDialog() = nullptr;
    // Only the flag is set and no port is opened; the menu update goes by the flag, so Connect now
    // reads as its opposite. It is cleared again at the end, before cleanup() deletes the window.
    TestTerminal::connection(w).PortOpen = true;
    TestTerminal::commands(w).enableMenuItems();
    QVERIFY(item(w, "FileSave")->isEnabled());
    QCOMPARE(item(w, "ConnectionConnect")->text(), QStringLiteral("&Disconnect"));
    QCOMPARE(item(w, "CapturetoTextfileStart")->text(), QStringLiteral("Start..."));
    TestTerminal::connection(w).PortOpen = false;
}

void tst_winTermMenus::plainViewKeepsItsTextOnCutAndDelete()
{
    QWidget* w = m_window;
    QVERIFY(QTest::qWaitForWindowActive(w));
    NewEditField* view = TestTerminal::textField(m_t);
    view->setPlainText(QStringLiteral("received"));
    view->selectAll();
    view->setFocus();
    // The focus may arrive only after some events, so the check is repeated until it holds. The
    // cast gives both sides the same type, as QCOMPARE needs.
    QTRY_COMPARE(w->focusWidget(), static_cast<QWidget*>(view));
    // All the text is selected and the view has the focus, so a cut or delete would have something
    // to remove. Both commands report success and the text still stays.
    QVERIFY(TestTerminal::commands(m_t).handleMenuCommand(QStringLiteral("EditCut")));
    QVERIFY(TestTerminal::commands(m_t).handleMenuCommand(QStringLiteral("EditClear")));
    QCOMPARE(view->toPlainText(), QStringLiteral("received"));
}

QUILLMAR_TEST_MAIN(tst_winTermMenus)
#include "tst_winTermMenus.moc"
