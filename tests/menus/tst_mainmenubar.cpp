// The main menu bar against the item tables (golden files), the help window's reduced bar,
// the menu update (automatic enabling, then the application's and the window's enabling,
// also before a shortcut fires), the application's handlers bound by name, the Remote
// menu's states and the shortcut switch, off and on twice.
#include "BuildPaths.h"
#include "TestMain.h"
#include "prefs/AppServices.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "menus/ApplicationMenu.h"
#include "menus/MainMenuDefinition.h"
#include "menus/MenuUpdate.h"
#include "menus/RemoteMenuStatus.h"
#include "menus/WinMenuItem.h"
#include "prefs/RecentFiles.h"
#include "TestTerminal.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>

class tst_MainMenuBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestApp::createPrefsStores(); }
    void init();
    void cleanup();
    void barsMatchTheItemTables_data();
    void barsMatchTheItemTables();
    void shortcutsAreDistinct();
    void mnemonicsAreDistinctInEachMenu();
    void updateEnablesByTheRules();
    void shortcutMeetsTheUpdate();
    void applicationHandlersAreBoundByName();
    void remoteMenuShowsTheSocketState();
    void startUpSetsTheSharedItems();
    void shortcutsOffAndOnTwice();

private:
    TerminalControl* m_window = nullptr;
    QPointer<QWidget> m_widget;
};

namespace {

QString menuItemKind(QAction* a, int depth)
{
    if (a->menu())
        return depth == 0 ? QStringLiteral("menu") : QStringLiteral("submenu");
    if (a->isSeparator())
        return QStringLiteral("separator");
    if (qobject_cast<WinMenuItem*>(a))
        return QStringLiteral("window");
    if (a->isCheckable())
        return QStringLiteral("check");
    switch (a->menuRole()) {
    case QAction::AboutRole: return QStringLiteral("about");
    case QAction::PreferencesRole: return QStringLiteral("preferences");
    case QAction::QuitRole: return QStringLiteral("quit");
    default: return QStringLiteral("item");
    }
}

QString normalShortcut(const QString& text)
{
    return QKeySequence(text, QKeySequence::PortableText).toString(QKeySequence::PortableText);
}

void dumpMenuItems(const QList<QAction*>& items, int depth, QStringList& out)
{
    for (QAction* a : items) {
        QString name = a->objectName();
        if (a->property("index").isValid())
            name += QLatin1Char('#') + a->property("index").toString();
        const QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
        out << QString(depth * 2, QLatin1Char(' '))
                   + QStringList{name, text, a->shortcut().toString(QKeySequence::PortableText),
                                 a->property("autoEnable").toBool() ? "auto" : "manual",
                                 a->isVisible() ? "shown" : "hidden", menuItemKind(a, depth)}
                         .join(QLatin1Char('\t'));
        if (a->menu())
            dumpMenuItems(a->menu()->actions(), depth + 1, out);
    }
}

QStringList dumpMenuBar(QMenuBar* bar)
{
    QStringList out;
    dumpMenuItems(bar->actions(), 0, out);
    return out;
}

QStringList goldenMenu(const QString& file)
{
    QFile golden(QStringLiteral(QUILLMAR_SOURCE_RESOURCES "/../tests/menus/") + file);
    if (!golden.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing %1>").arg(file)};
    QStringList lines = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) {
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 2 && !fields[2].isEmpty()) {
            const QString shortcut = normalShortcut(fields[2]);
            fields[2] = shortcut.isEmpty() ? QStringLiteral("<unreadable %1>").arg(fields[2]) : shortcut;
        }
        line = fields.join(QLatin1Char('\t'));
    }
    return lines;
}

// The item of that name in the window's menu bar.
QAction* item(TerminalControl* w, const char* name)
{
    return TestTerminal::menuItem(w, name);
}

void compareLines(const QStringList& got, const QStringList& expected)
{
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i)
        QCOMPARE(got.value(i), expected.value(i));
}

}  // namespace

void tst_MainMenuBar::init()
{
    TestSeams::reset();
    TestApp::shortCuts().reset();
    AppPrefs::current()->Pref_DisableShortCuts = false;
    m_window = TestTerminal::create();
    m_widget = m_window->widget();
    m_window->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
}

void tst_MainMenuBar::cleanup()
{
    delete m_widget.data();
}

void tst_MainMenuBar::barsMatchTheItemTables_data()
{
    QTest::addColumn<QString>("bar");
    QTest::newRow("terminal window") << "window";
    QTest::newRow("application") << "application";
    QTest::newRow("help window") << "help";
}

void tst_MainMenuBar::barsMatchTheItemTables()
{
    QFETCH(QString, bar);
    if (bar == "help") {
        QMenuBar help;
        buildHelpWindowMenu(&help);
        compareLines(dumpMenuBar(&help), goldenMenu("help_menu.golden"));
        QVERIFY(!mainMenuBars().contains(&help));  // not one of the main bars
        return;
    }
    QMenuBar* built = bar == "window" ? TestTerminal::menuBar(m_window) : TestApp::applicationMenuBar();
    QVERIFY(built);
    QStringList expected = goldenMenu("main_menu.golden");
    if (bar == "window")  // a window in the plain view has the view-cycling shortcut on Hex
        expected.replaceInStrings(QStringLiteral("ViewHex\t&Hex\t\t"), QStringLiteral("ViewHex\t&Hex\tCtrl+Shift+M\t"));
    compareLines(dumpMenuBar(built), expected);
    QVERIFY(mainMenuBars().contains(built));
    QCOMPARE(mainMenuBars().first(), TestApp::applicationMenuBar());
}

void tst_MainMenuBar::shortcutsAreDistinct()
{
    // Two pairs share a shortcut by design (capture start and stop, RTS and receive again);
    // every other shortcut of the bar, the File, Session and Edit ones included, is unique.
    QHash<QString, QStringList> byShortcut;
    for (const MainMenuEntry& e : mainMenuDefinition())
        if (*e.shortcut)
            byShortcut[normalShortcut(QString::fromLatin1(e.shortcut))] << QString::fromLatin1(e.name);
    QStringList shared;
    for (auto it = byShortcut.cbegin(); it != byShortcut.cend(); ++it)
        if (it.value().size() > 1)
            shared << it.key() + ": " + it.value().join(", ");
    shared.sort();
    QCOMPARE(shared, (QStringList{"Ctrl+Alt+Shift+R: ConnectionToggleRTS, ConnectionReceiveAgain",
                                  "Ctrl+R: CapturetoTextfileStart, CapturetoTextfileStop"}));
}

namespace {

// The letter after a single "&" of a caption, lower case; empty for none.
QString mnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toLower();
        ++i;
    }
    return QString();
}

// "menu: letter: item, item" for every letter two items of one menu (or the bar) share.
void collectSharedMnemonics(const QString& where, const QList<QAction*>& items, QStringList& out)
{
    QMap<QString, QStringList> byLetter;
    for (QAction* a : items) {
        if (a->isSeparator())
            continue;
        if (const QString letter = mnemonicOf(a->text()); !letter.isEmpty())
            byLetter[letter] << a->text();
        if (a->menu())
            collectSharedMnemonics(a->text(), a->menu()->actions(), out);
    }
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it.value().size() > 1)
            out << where + ": " + it.key() + ": " + it.value().join(", ");
}

}  // namespace

void tst_MainMenuBar::mnemonicsAreDistinctInEachMenu()
{
    // The built bars, and a window's bar after an update has set its changing captions.
    QMenuBar mainBar;
    buildMainMenu(&mainBar);
    QMenuBar helpBar;
    buildHelpWindowMenu(&helpBar);
    QMenuBar* windowBar = TestTerminal::menuBar(m_window);
    QVERIFY(windowBar);
    for (const bool portOpen : {false, true}) {
        TestTerminal::connection(m_window).PortOpen = portOpen;
        TestTerminal::updateMenuBar(m_window);
        QStringList shared;
        for (QMenuBar* bar : {&mainBar, &helpBar, windowBar})
            collectSharedMnemonics(QStringLiteral("bar"), bar->actions(), shared);
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1String("; "))));
    }
    TestTerminal::connection(m_window).PortOpen = false;
    // Every menu of the bar has a letter, the Remote menu shown only with remote control on
    // too: Alt with it opens the menu instead of typing.
    for (QAction* menu : windowBar->actions())
        QVERIFY2(menu->isSeparator() || !mnemonicOf(menu->text()).isEmpty(), qPrintable(menu->text()));
    QCOMPARE(mnemonicOf(windowBar->findChild<QAction*>(QStringLiteral("MacrosMenu"))->text()), QStringLiteral("m"));
}

void tst_MainMenuBar::updateEnablesByTheRules()
{
    TerminalControl* w = m_window;
    AppPrefs* app = AppPrefs::current();
    // Built: what the first update would leave before any enabling handler runs.
    QVERIFY(!item(w, "CapturetoTextfileStart")->isEnabled());
    QVERIFY(item(w, "FileNewTerm")->isEnabled() && item(w, "FileMenu")->isEnabled());

    // The automatic part alone: items follow their setting, menus of the bar stay usable,
    // items added at run time count as automatic.
    QMenu* macros = item(w, "MacrosMenu")->menu();
    QAction* added = macros->addAction(QStringLiteral("added later"));
    added->setEnabled(false);
    item(w, "EditUndo")->setEnabled(true);
    resetMenuEnabling(TestTerminal::menuBar(w));
    for (const MainMenuEntry& e : mainMenuDefinition()) {
        QAction* a = findMenuItem(TestTerminal::menuBar(w), QString::fromLatin1(e.name));
        QVERIFY2(a, e.name);
        if (!a->isVisible())
            continue;  // Qt keeps a hidden item disabled
        QVERIFY2(a->isEnabled() == (e.enabling == MainMenuEntry::Auto || e.kind == MainMenuEntry::Menu), e.name);
    }
    QVERIFY(added->isEnabled());

    // The whole update: the application's enabling, then the window's.
    app->SessionDocument.clear();
    TestTerminal::updateMenuBar(w);
    QVERIFY(item(w, "FileCloseAll")->isEnabled());  // a window is open
    QVERIFY(item(w, "SessionSaveSession")->isEnabled());
    QVERIFY(!item(w, "SessionShowSessionLocation")->isEnabled());
    QVERIFY(!item(w, "FileOpenRecent")->isEnabled());  // no recent files
    QCOMPARE(item(w, "RemoteStatus")->text(), QStringLiteral("Disabled"));
    QVERIFY(!item(w, "RemoteStatus")->isEnabled() && !item(w, "RemoteDisconnect")->isEnabled());
    QCOMPARE(findMenuItem(TestTerminal::menuBar(w), "wCycle")->text(), QStringLiteral("Cycle through windows"));
    QVERIFY(item(w, "FileSave")->isEnabled() && item(w, "ConnectionConnect")->isEnabled());  // the window's items
    QVERIFY(item(w, "EditFind")->isEnabled() && item(w, "ConnectionCapturetoTextfile")->isEnabled());
    for (QAction* never : {item(w, "EditUndo"), item(w, "EditCut"), item(w, "EditClear"), item(w, "ViewRXBuffer")})
        QVERIFY2(!never->isEnabled(), qPrintable(never->objectName()));

    app->SessionDocument = QStringLiteral("/tmp/lab.QuillmarSession");
    TestApp::recentFiles()->Add(QStringLiteral("/tmp/recent.QuillmarSettings"));
    TestTerminal::updateMenuBar(w);
    QVERIFY(item(w, "SessionShowSessionLocation")->isEnabled());
    QVERIFY(item(w, "FileOpenRecent")->isEnabled());
    app->SessionDocument.clear();
    TestApp::recentFiles()->OpenRecentClearAction();
}

void tst_MainMenuBar::shortcutMeetsTheUpdate()
{
    // Connect is disabled until a menu update; the key press itself runs one, so Ctrl+K
    // connects without a menu having been opened.
    TerminalControl* w = m_window;
    QVERIFY(QTest::qWaitForWindowActive(w->widget()));
    QVERIFY(!item(w, "ConnectionConnect")->isEnabled());
    QTest::keyClick(w->widget(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(w->portOpen());
    QCOMPARE(item(w, "ConnectionConnect")->text(), QStringLiteral("&Disconnect"));

    // A plain key runs no update: an item disabled meanwhile stays so.
    item(w, "FileSave")->setEnabled(false);
    QTest::keyClick(w->widget(), Qt::Key_A);
    QVERIFY(!item(w, "FileSave")->isEnabled());
}

void tst_MainMenuBar::applicationHandlersAreBoundByName()
{
    AppPrefs* app = AppPrefs::current();
    const QStringList expected{"AppleAbout", "FileNewTerm", "FilePreferences", "FileOpen", "HelpHelp",
                               "HelpDonate", "HelpVisitWebsite", "HelpCheckforUpdate", "FileCloseAll",
                               "RemoteDisconnect", "RemoteStatus", "SessionOpenSession", "SessionSaveSession",
                               "SessionSaveSessionAs", "SessionShowSessionLocation"};
    QCOMPARE(ApplicationMenu::handlerNames(), expected);
    QCOMPARE(TestApp::applicationMenuItems(), expected);
    // The window's names and the application's are disjoint.
    for (const QString& name : TerminalCommands::commandNames())
        QVERIFY2(!expected.contains(name, Qt::CaseInsensitive), qPrintable(name));
    QVERIFY(!ApplicationMenu::handle(QStringLiteral("FileCloseWindow")));  // the window's only

    // The status item only shows; Preferences notes whether Alt is held.
    const QString before = TestApp::applicationMenuBar() ? mainMenuItem("RemoteStatus")->text() : QString();
    QVERIFY(ApplicationMenu::handle(QStringLiteral("RemoteStatus")));
    QCOMPARE(mainMenuItem("RemoteStatus")->text(), before);
    QVERIFY(ApplicationMenu::handle(QStringLiteral("RemoteDisconnect")));
    TestSeams::keyboard()->altDown = true;
    QVERIFY(ApplicationMenu::handle(QStringLiteral("FilePreferences")));
    QVERIFY(app->ExpertMode);
    TestSeams::keyboard()->altDown = false;
    QVERIFY(ApplicationMenu::handle(QStringLiteral("FilePreferences")));
    QVERIFY(!app->ExpertMode);

    // Close All with no window open does nothing and reports the command handled.
    delete m_widget.data();
    QVERIFY(ApplicationMenu::handle(QStringLiteral("FileCloseAll")));
}

void tst_MainMenuBar::remoteMenuShowsTheSocketState()
{
    struct Case {
        bool exists, on, connected;
        RemoteMenuState state;
        const char* text;
        bool statusEnabled, disconnectEnabled, disconnectShown;
    };
    const Case cases[] = {
        {false, true, false, RemoteMenuState::Disabled, "Disabled", false, false, true},
        {true, false, true, RemoteMenuState::Disabled, "Disabled", false, false, true},  // switched off
        {true, true, false, RemoteMenuState::Disconnected, "Disconnected", true, true, false},
        {true, true, true, RemoteMenuState::Connected, "Connected", true, true, true},
        {true, true, false, RemoteMenuState::Disconnected, "Disconnected", true, true, false},  // the client left
    };
    QMenuBar* bar = TestTerminal::menuBar(m_window);
    for (const Case& c : cases) {
        const RemoteMenuState state = remoteMenuState(c.exists, c.on, c.connected);
        QCOMPARE(state, c.state);
        showRemoteMenuState(bar, state);
        QCOMPARE(item(m_window, "RemoteStatus")->text(), QString::fromLatin1(c.text));
        QCOMPARE(item(m_window, "RemoteStatus")->isEnabled(), c.statusEnabled);
        QVERIFY(!item(m_window, "RemoteStatus")->icon().isNull());
        QCOMPARE(item(m_window, "RemoteDisconnect")->isVisible(), c.disconnectShown);
        if (c.disconnectShown)  // Qt keeps a hidden item disabled
            QCOMPARE(item(m_window, "RemoteDisconnect")->isEnabled(), c.disconnectEnabled);
    }

    // Visibility of the menu itself reaches every bar, and bars built later.
    QVERIFY(!item(m_window, "RemoteMenu")->isVisible());
    setMainMenuItemVisible(QStringLiteral("RemoteMenu"), true);
    QVERIFY(item(m_window, "RemoteMenu")->isVisible() && MenuItems::RemoteMenu()->isVisible());
    TestTerminal later;
    QVERIFY(item(later.control(), "RemoteMenu")->isVisible());
    setMainMenuItemVisible(QStringLiteral("RemoteMenu"), false);
    QVERIFY(!item(later.control(), "RemoteMenu")->isVisible() && !item(m_window, "RemoteMenu")->isVisible());
}

void tst_MainMenuBar::startUpSetsTheSharedItems()
{
    TestApp::eventOpen();
    QCOMPARE(MenuItems::AppleAbout()->text(), QStringLiteral("&About Quillmar"));
    QCOMPARE(item(m_window, "AppleAbout")->text(), QStringLiteral("&About Quillmar"));
    QVERIFY(MenuItems::ViewScroll()->icon().isNull());
    TestTerminal later;
    QCOMPARE(item(later.control(), "AppleAbout")->text(), QStringLiteral("&About Quillmar"));
}

void tst_MainMenuBar::shortcutsOffAndOnTwice()
{
    AppPrefs* app = AppPrefs::current();
    QMenuBar* appBar = TestApp::applicationMenuBar();
    // The shortcut of every item of the table (the Window menu's first item is renamed by
    // each rebuild and checked on its own).
    const auto shortcutsOf = [](QMenuBar* bar) {
        QStringList out;
        for (const MainMenuEntry& e : mainMenuDefinition())
            if (e.kind != MainMenuEntry::WindowItem)
                if (QAction* a = findMenuItem(bar, QString::fromLatin1(e.name)))
                    out << QString::fromLatin1(e.name) + '=' + a->shortcut().toString(QKeySequence::PortableText);
        return out;
    };
    const auto shortcutsLeft = [](QMenuBar* bar) {
        QStringList left;
        for (QAction* a : bar->findChildren<QAction*>())
            if (!a->shortcut().isEmpty())
                left << a->objectName();
        return left;
    };
    const QStringList designed = shortcutsOf(appBar);
    QCOMPARE(designed.size(), mainMenuDefinition().size() - 1);
    // A window in the plain view has the view-cycling shortcut on its Hex item.
    QStringList designedWindow = designed;
    designedWindow.replaceInStrings(QStringLiteral("ViewHex="), QStringLiteral("ViewHex=Ctrl+Shift+M"));
    QCOMPARE(shortcutsOf(TestTerminal::menuBar(m_window)), designedWindow);
    QVERIFY(designed.contains("FileNewTerm=Ctrl+N"));

    // An enable before any disable changes nothing.
    item(m_window, "FileNewTerm")->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    AppServices::current()->EnableShortCuts();
    QCOMPARE(item(m_window, "FileNewTerm")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    item(m_window, "FileNewTerm")->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));

    for (int round = 0; round < 2; ++round) {
        app->Pref_DisableShortCuts = true;
        AppServices::current()->DisableShortCuts();
        AppServices::current()->DisableShortCuts();  // the preferences confirmed again while the option stays on
        QCOMPARE(shortcutsLeft(appBar), QStringList());
        QCOMPARE(shortcutsLeft(TestTerminal::menuBar(m_window)), QStringList());
        QCOMPARE(TestApp::shortCuts()->value("FileNewTerm"), QStringLiteral("Ctrl+N"));
        {
            TestTerminal opened;  // a bar built while they are off has none either
            QCOMPARE(shortcutsLeft(TestTerminal::menuBar(opened.control())), QStringList());
        }
        TestTerminal::updateMenuBar(m_window);
        QVERIFY(findMenuItem(TestTerminal::menuBar(m_window), "wCycle")->shortcut().isEmpty());

        app->Pref_DisableShortCuts = false;
        AppServices::current()->EnableShortCuts();
        // Shortcuts are kept by item name, so the application's bar takes the window's
        // view-cycling shortcut back as well.
        QCOMPARE(shortcutsOf(appBar), designedWindow);
        QCOMPARE(shortcutsOf(TestTerminal::menuBar(m_window)), designedWindow);
        QCOMPARE(findMenuItem(TestTerminal::menuBar(m_window), "wCycle")->shortcut(), QKeySequence(QStringLiteral("Ctrl+`")));
    }
}

QUILLMAR_TEST_MAIN(tst_MainMenuBar)
#include "tst_mainmenubar.moc"
