// The Window menu: its first item with and without open windows, one entry per window in
// the front-to-back order, cycling through three windows, entries that find their window by
// handle, and the cycle item's shortcut following the preference.
#include "TestMain.h"
#include "prefs/AppPrefs.h"
#include "menus/WinMenuItem.h"
#include "ui/WindowRegistry.h"

#include <QMenu>
#include <QWidget>
#include <memory>

class tst_WindowMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noWindowOpen();
    void oneWindowCyclesNowhere();
    void threeWindowsInOrderAndCycling();
    void sameTitlesAndClosedWindows();
    void cycleShortcutFollowsThePreference();
    void noMenuIsAnError();

private:
    QWidget* open(const QString& title);
    QStringList entries() const;
    std::unique_ptr<QMenu> m_menu;
    QList<QWidget*> m_windows;
};

void tst_WindowMenu::init()
{
    AppPrefs::current()->Pref_DisableShortCuts = false;
    m_menu = std::make_unique<QMenu>();
    auto* first = new WinMenuItem(QStringLiteral("No open windows"), m_menu.get());
    first->setObjectName(QStringLiteral("wNon"));
    first->setEnabled(false);
    m_menu->addAction(first);
}

void tst_WindowMenu::cleanup()
{
    qDeleteAll(m_windows);
    m_windows.clear();
    m_menu.reset();
}

QWidget* tst_WindowMenu::open(const QString& title)
{
    auto* w = new QWidget;
    w->setWindowTitle(title);
    w->show();
    m_windows << w;
    if (!QTest::qWaitForWindowActive(w))
        qWarning() << "not activated:" << title;
    return w;
}

// "name text" of every item after the first.
QStringList tst_WindowMenu::entries() const
{
    QStringList out;
    const QList<QAction*> items = m_menu->actions();
    for (qsizetype i = 1; i < items.size(); ++i)
        out << items[i]->objectName() + ' ' + items[i]->text();
    return out;
}

void tst_WindowMenu::noWindowOpen()
{
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(m_menu->actions().size(), 1);
    QAction* first = m_menu->actions().first();
    QCOMPARE(first->objectName(), QStringLiteral("wNon"));
    QCOMPARE(first->text(), QStringLiteral("No open windows"));
    QVERIFY(!first->isEnabled());
    QVERIFY(first->shortcut().isEmpty());
    QVERIFY(!first->property("autoEnable").toBool());
}

void tst_WindowMenu::oneWindowCyclesNowhere()
{
    QWidget* only = open(QStringLiteral("only"));
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QAction* first = m_menu->actions().first();
    QCOMPARE(first->objectName(), QStringLiteral("wCycle"));
    QCOMPARE(first->text(), QStringLiteral("Cycle through windows"));
    QVERIFY(first->isEnabled() && first->property("autoEnable").toBool());
    QCOMPARE(entries(), QStringList{"w0 only"});
    first->trigger();
    QCOMPARE(WindowRegistry::current()->frontToBack(), QList<QWidget*>{only});
}

void tst_WindowMenu::threeWindowsInOrderAndCycling()
{
    QWidget* c = open(QStringLiteral("C"));
    QWidget* b = open(QStringLiteral("B"));
    QWidget* a = open(QStringLiteral("A"));  // opened last: in front
    QCOMPARE(WindowRegistry::current()->frontToBack(), (QList<QWidget*>{a, b, c}));
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(entries(), (QStringList{"w0 A", "w1 B", "w2 C"}));

    // The cycle item brings the window furthest back forward, again and again.
    auto* cycle = qobject_cast<WinMenuItem*>(m_menu->actions().first());
    QVERIFY(cycle);
    QVERIFY(!cycle->Event_Action());  // left to the routing by name, which has no handler
    QCOMPARE(WindowRegistry::current()->frontToBack(), (QList<QWidget*>{c, a, b}));
    QTRY_COMPARE(QApplication::activeWindow(), c);
    cycle->trigger();
    QCOMPARE(WindowRegistry::current()->frontToBack(), (QList<QWidget*>{b, c, a}));
    QTRY_COMPARE(QApplication::activeWindow(), b);

    // An entry brings its own window forward, whatever the order has become since.
    auto* entryOfA = qobject_cast<WinMenuItem*>(m_menu->actions().at(1));
    QCOMPARE(entryOfA->w, WinMenuItem::handleOf(a));
    entryOfA->trigger();
    QCOMPARE(WindowRegistry::current()->frontToBack().first(), a);
    QTRY_COMPARE(QApplication::activeWindow(), a);

    // Activation by the user counts as well.
    c->activateWindow();
    QTRY_COMPARE(WindowRegistry::current()->frontToBack().first(), c);
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(entries(), (QStringList{"w0 C", "w1 A", "w2 B"}));
}

void tst_WindowMenu::sameTitlesAndClosedWindows()
{
    QWidget* first = open(QStringLiteral("twin"));
    QWidget* second = open(QStringLiteral("twin"));
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(entries(), (QStringList{"w0 twin", "w1 twin"}));
    auto* entryOfFirst = qobject_cast<WinMenuItem*>(m_menu->actions().at(2));
    QCOMPARE(WinMenuItem::GetWindow(entryOfFirst->w), first);
    entryOfFirst->trigger();
    QCOMPARE(WindowRegistry::current()->frontToBack().first(), first);

    // The window closes while its entry is shown: choosing it does nothing, the next build
    // drops it.
    auto* entryOfSecond = qobject_cast<WinMenuItem*>(m_menu->actions().at(1));
    const qint64 gone = entryOfSecond->w;
    m_windows.removeAll(second);
    delete second;
    QVERIFY(!WinMenuItem::GetWindow(gone));
    entryOfSecond->trigger();
    QCOMPARE(WindowRegistry::current()->frontToBack(), QList<QWidget*>{first});
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(entries(), QStringList{"w0 twin"});
    QVERIFY(!WinMenuItem::GetWindow(0));  // the first item's handle finds nothing
}

void tst_WindowMenu::cycleShortcutFollowsThePreference()
{
    open(QStringLiteral("one"));
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(m_menu->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+`")));
    AppPrefs::current()->Pref_DisableShortCuts = true;
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QVERIFY(m_menu->actions().first()->shortcut().isEmpty());
    AppPrefs::current()->Pref_DisableShortCuts = false;
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(m_menu->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+`")));

    // With the last window gone the first item is the disabled placeholder again.
    qDeleteAll(m_windows);
    m_windows.clear();
    WinMenuItemModule::BuildWinMenu(m_menu.get());
    QCOMPARE(m_menu->actions().first()->objectName(), QStringLiteral("wNon"));
    QVERIFY(m_menu->actions().first()->shortcut().isEmpty());
    QVERIFY(!m_menu->actions().first()->isEnabled());
}

void tst_WindowMenu::noMenuIsAnError()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WinMenuItemModule::BuildWinMenu(nullptr));
}

QUILLMAR_TEST_MAIN(tst_WindowMenu)
#include "tst_windowmenu.moc"
