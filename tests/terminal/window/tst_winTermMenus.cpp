// The terminal window's menu items and commands: every item accessor finds its item of its
// kind, 42 commands are bound and found without regard to letter case, and the commands
// that act on the window's own state do so.
#include "TestMain.h"

#include "controls/NewEditField.h"
#include "menus/WinMenuItem.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

namespace {

struct ItemAccessor {
    const char* name;
    QAction* (winTerm::*get)() const;
};

const ItemAccessor kItems[] = {
#define QM_ITEM_ROW(name) {#name, &winTerm::name},
    QM_WINTERM_MENU_ITEMS(QM_ITEM_ROW)
#undef QM_ITEM_ROW
};

}  // namespace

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
    QPointer<winTerm> m_window;
};

void tst_winTermMenus::init()
{
    m_window = new winTerm;
}

void tst_winTermMenus::cleanup()
{
    delete m_window;
}

void tst_winTermMenus::everyAccessorFindsItsItem()
{
    QSet<QAction*> seen;
    for (const ItemAccessor& item : kItems) {
        QAction* a = (m_window->*item.get)();
        QVERIFY2(a, item.name);
        QCOMPARE(a->objectName(), QString::fromLatin1(item.name));
        QCOMPARE((m_window->*item.get)(), a);
        QVERIFY(!seen.contains(a));
        seen.insert(a);
    }
    QVERIFY(m_window->wNon());
    QVERIFY(m_window->UntitledSeparator(1));
    QCOMPARE(seen.size() + 2, 99);
}

void tst_winTermMenus::specialItems()
{
    winTerm* w = m_window;
    QCOMPARE(w->wNon()->text(), QStringLiteral("No open windows"));
    QCOMPARE(w->AppleAbout()->menuRole(), QAction::AboutRole);
    QCOMPARE(w->FilePreferences()->menuRole(), QAction::PreferencesRole);
    QCOMPARE(w->FileQuit()->menuRole(), QAction::QuitRole);
    QVERIFY(w->FindFind()->shortcut() == QKeySequence(QStringLiteral("Ctrl+F")));

    // The indexed separator lies between Options and Reset Port of the Connection menu.
    QAction* sep = w->UntitledSeparator(1);
    QVERIFY(sep->isSeparator());
    QVERIFY(!w->UntitledSeparator(0));
    const QList<QAction*> items = w->ConnectionMenu()->menu()->actions();
    const qsizetype at = items.indexOf(sep);
    QCOMPARE(items.value(at - 1), w->ConnectionOptions());
    QCOMPARE(items.value(at + 1), w->ConnectionResetPort());

    // Sub-menu entries are found from the bar directly.
    QCOMPARE(w->ZoomChartZoominX()->parent(), w->ViewZoomChart()->menu());
    QCOMPARE(w->CapturetoTextfileStart()->parent(), w->ConnectionCapturetoTextfile()->menu());
}

void tst_winTermMenus::handlersAreBound()
{
    const QStringList names = m_window->commands().commandNames();
    QCOMPARE(names.size(), 42);
    QCOMPARE(names.first(), QStringLiteral("FileCloseWindow"));
    QCOMPARE(names.last(), QStringLiteral("ConnectionReceiveAgain"));
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 42);
    // Each bound name serves an item of the bar (one differs in letter case only), and none
    // of the application's items is bound by the window.
    for (const QString& name : names) {
        bool found = false;
        for (const ItemAccessor& item : kItems)
            found = found || name.compare(QLatin1String(item.name), Qt::CaseInsensitive) == 0;
        QVERIFY2(found, qPrintable(name));
    }
    for (const char* app : {"FileNewTerm", "FileOpen", "FileCloseAll", "FilePreferences", "AppleAbout",
                            "SessionSaveSession", "RemoteStatus", "HelpHelp"})
        QVERIFY(!names.contains(QLatin1String(app), Qt::CaseInsensitive));
    QVERIFY(!m_window->HandleMenuCommand(QStringLiteral("NoSuchItem")));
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
    QVERIFY(m_window->HandleMenuCommand(name));
    QCOMPARE(m_window->chart().state().GraphZoomLevelY, 2);
}

void tst_winTermMenus::zoomLevelsStopAtTheCap()
{
    winTerm* w = m_window;
    // The zoom items are offered only for a chart with traces; the commands run by name.
    QVERIFY(w->HandleMenuCommand(QStringLiteral("ZoomChartZoominX")));
    QCOMPARE(w->chart().state().GraphZoomLevelX, 2);
    w->chart().state().GraphZoomLevelX = ChartState::MaxGraphZoomLevel;
    QVERIFY(w->HandleMenuCommand(QStringLiteral("ZoomChartZoominX")));
    QCOMPARE(w->chart().state().GraphZoomLevelX, ChartState::MaxGraphZoomLevel);
    w->chart().state().GraphZoomLevelY = 2;
    QVERIFY(w->HandleMenuCommand(QStringLiteral("ZoomChartZoomoutY")));
    QCOMPARE(w->chart().state().GraphZoomLevelY, 1);
    QVERIFY(w->HandleMenuCommand(QStringLiteral("ZoomChartZoomoutY")));
    QCOMPARE(w->chart().state().GraphZoomLevelY, 1);
}

void tst_winTermMenus::selectAllOnlyInTheHexView()
{
    winTerm* w = m_window;
    w->RXBuffer->append("0123456789");
    w->HexCharClicked = {-1, -1};
    QVERIFY(!w->HandleMenuCommand(QStringLiteral("EditSelectAll")));
    QCOMPARE(w->HexCharClicked, (QList<int>{-1, -1}));

    QVERIFY(w->HandleMenuCommand(QStringLiteral("ViewHex")));
    QCOMPARE(w->settings().ViewerMode, 1);
    QVERIFY(w->listData()->isVisibleTo(w) && w->listData()->isEnabled());
    QVERIFY(w->HandleMenuCommand(QStringLiteral("EditSelectAll")));
    QCOMPARE(w->HexCharClicked, (QList<int>{0, 9}));
}

void tst_winTermMenus::timeStampsMarkTheWindowChanged()
{
    winTerm* w = m_window;
    const QString title = w->windowTitle();
    w->Event_EnableMenuItems();
    w->ViewTimeStamps()->trigger();
    QVERIFY(w->settings().RXDataTimeStamp);
    QVERIFY(w->Changed());
    QCOMPARE(w->windowTitle(), title + QStringLiteral(" *"));
    w->Changed(false);
    QCOMPARE(w->windowTitle(), title);
}

void tst_winTermMenus::menuItemsWaitForABoundDialog()
{
    winTerm* w = m_window;
    QWidget dialog;
    w->CurrentModalWindow = &dialog;
    w->Event_EnableMenuItems();
    QVERIFY(!w->FileSave()->isEnabled());
    QVERIFY(!w->ZoomChartZoominY()->isEnabled());
    QVERIFY(w->FileNewTerm()->isEnabled());  // the application's, not the window's

    w->CurrentModalWindow = nullptr;
    w->PortOpen = true;
    w->Event_EnableMenuItems();
    QVERIFY(w->FileSave()->isEnabled());
    QCOMPARE(w->ConnectionConnect()->text(), QStringLiteral("&Disconnect"));
    QCOMPARE(w->CapturetoTextfileStart()->text(), QStringLiteral("Start..."));
    w->PortOpen = false;
}

void tst_winTermMenus::plainViewKeepsItsTextOnCutAndDelete()
{
    winTerm* w = m_window;
    QVERIFY(QTest::qWaitForWindowActive(w));
    NewEditField* view = w->txtData;
    view->setPlainText(QStringLiteral("received"));
    view->selectAll();
    view->setFocus();
    QTRY_COMPARE(w->focusWidget(), static_cast<QWidget*>(view));
    QVERIFY(w->HandleMenuCommand(QStringLiteral("EditCut")));
    QVERIFY(w->HandleMenuCommand(QStringLiteral("EditClear")));
    QCOMPARE(view->toPlainText(), QStringLiteral("received"));
}

QUILLMAR_TEST_MAIN(tst_winTermMenus)
#include "tst_winTermMenus.moc"
