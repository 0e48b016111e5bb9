// Menus from the keyboard: Alt with a menu's underlined letter opens that menu, in the
// terminal window and in the Help window, every time; no key of a window belongs to two of
// its controls at once. No function key reaches the peer from any view: F10 opens the first
// menu, Shift+F10 the view's context menu where it has one, the others do nothing.
#include "PtyPair.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "controls/NewEditField.h"
#include "menus/MainMenuDefinition.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/TerminalViews.h"
#include "windows/winHelp.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>

namespace {

QMenu* shownMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void closeMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Whether the widget is shown in the window and can take a key there.
bool liveIn(const QWidget* w, const QWidget* window)
{
    return w && w->window() == window && w->isVisible() && w->isEnabled();
}

// Every key the window's shortcut map offers in it now, with its owners: the menu bar's
// letters, the enabled items' shortcuts, and the letters and shortcuts of buttons, labels
// with a buddy, group boxes and QShortcut objects shown in the window.
QMap<QString, QStringList> windowKeys(QWidget* window)
{
    QMap<QString, QStringList> keys;
    auto add = [&keys](const QKeySequence& key, const QString& owner) {
        if (!key.isEmpty())
            keys[key.toString(QKeySequence::PortableText)] << owner;
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (!liveIn(bar, window))
            continue;
        for (QAction* menu : bar->actions())
            add(QKeySequence::mnemonic(menu->text()), QStringLiteral("bar: ") + menu->text());
    }
    for (QAction* item : window->findChildren<QAction*>()) {
        if (!item->isEnabled() || !item->isVisible() || item->shortcutContext() == Qt::WidgetShortcut)
            continue;
        // An item counts where it is shown: a menu of a live bar, or a live widget.
        bool reachable = false;
        for (QObject* o : item->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(o)) {
                for (QObject* up = menu->menuAction(); up && !reachable;) {
                    const QList<QObject*> holders = static_cast<QAction*>(up)->associatedObjects();
                    up = nullptr;
                    for (QObject* h : holders) {
                        if (auto* bar = qobject_cast<QMenuBar*>(h); bar && liveIn(bar, window))
                            reachable = true;
                        else if (auto* parentMenu = qobject_cast<QMenu*>(h))
                            up = parentMenu->menuAction();
                    }
                }
            } else if (liveIn(qobject_cast<QWidget*>(o), window)) {
                reachable = true;
            }
        }
        if (reachable)
            for (const QKeySequence& key : item->shortcuts())
                add(key, item->objectName() + QStringLiteral(" ") + item->text());
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!liveIn(w, window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->shortcut(), QStringLiteral("button ") + button->text());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            add(QKeySequence::mnemonic(label->text()), QStringLiteral("label ") + label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(QKeySequence::mnemonic(group->title()), QStringLiteral("group ") + group->title());
    }
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->isEnabled() && liveIn(qobject_cast<QWidget*>(shortcut->parent()), window))
            add(shortcut->key(), QStringLiteral("shortcut ") + shortcut->objectName());
    return keys;
}

QStringList sharedKeys(QWidget* window)
{
    QStringList shared;
    const QMap<QString, QStringList> keys = windowKeys(window);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it.value().size() > 1)
            shared << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return shared;
}

}  // namespace

class tst_KeyboardMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void altWithALetterOpensItsMenu();
    void f10OpensTheFirstMenu();
    void altCOpensConnectionEveryTime_data();
    void altCOpensConnectionEveryTime();
    void menuStaysOpenWhenTheFocusFlickers();
    void altLetterOpensMenuInsteadOfTyping_data();
    void altLetterOpensMenuInsteadOfTyping();
    void functionKeysReachNoPeer_data();
    void functionKeysReachNoPeer();

private:
    bool openTerminal();
    static winHelp* openHelp();
    QPointer<QWidget> m_w;
};

// A terminal window, active, with the plain view focused.
bool tst_KeyboardMenus::openTerminal()
{
    TerminalControl* terminal = TestTerminal::create();
    m_w = terminal->widget();
    terminal->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    m_w->show();
    m_w->activateWindow();
    if (!QTest::qWaitForWindowActive(m_w))
        return false;
    TestTerminal::textField(terminal)->setFocus();
    return true;
}

winHelp* tst_KeyboardMenus::openHelp()
{
    winHelp* help = winHelp::instance();
    help->Show(QStringLiteral("SerialPort"));
    help->activateWindow();
    return QTest::qWaitForWindowActive(help) ? help : nullptr;
}

void tst_KeyboardMenus::init()
{
    TestSeams::reset();
    AppPrefs* app = AppPrefs::current();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    app->Pref_HelpUseBrowser = false;
}

void tst_KeyboardMenus::cleanup()
{
    closeMenus();
    delete winHelp::current();
    if (m_w)
        TestTerminal::setClosing(TerminalControl::of(m_w), true);
    delete m_w;
}

void tst_KeyboardMenus::altWithALetterOpensItsMenu()
{
    QVERIFY(openTerminal());
    for (const auto& [key, title] :
         {std::pair{Qt::Key_F, "&File"}, std::pair{Qt::Key_C, "&Connection"}, std::pair{Qt::Key_M, "&Macros"}}) {
        QTest::keyClick(m_w->focusWidget(), key, Qt::AltModifier);
        QTRY_VERIFY2(shownMenu(), title);
        QCOMPARE(shownMenu()->title(), QString::fromLatin1(title));
        closeMenus();
    }

    winHelp* help = openHelp();
    QVERIFY(help);
    QTest::keyClick(help->focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(shownMenu());
    QCOMPARE(shownMenu()->title(), QStringLiteral("&File"));
}

void tst_KeyboardMenus::f10OpensTheFirstMenu()
{
    QVERIFY(openTerminal());
    QTest::keyClick(m_w->focusWidget(), Qt::Key_F10);
    QTRY_VERIFY(shownMenu());
    QCOMPARE(shownMenu()->title(), QStringLiteral("&File"));
    closeMenus();

    winHelp* help = openHelp();
    QVERIFY(help);
    QTest::keyClick(help->focusWidget() ? help->focusWidget() : help, Qt::Key_F10);
    QTRY_VERIFY(shownMenu());
    QCOMPARE(shownMenu()->title(), QStringLiteral("&File"));
}

void tst_KeyboardMenus::altCOpensConnectionEveryTime_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("fresh window") << false;
    QTest::newRow("connected window") << true;
}

void tst_KeyboardMenus::altCOpensConnectionEveryTime()
{
    QFETCH(bool, connected);
    QVERIFY(openTerminal());
    TerminalControl* terminal = TerminalControl::of(m_w);
    std::unique_ptr<PtyPair> pty;
    if (connected) {
        pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        terminal->settings<ConnectionSettings>().PortName = pty->pathA();
        terminal->connectPort();
        QVERIFY(terminal->portOpen());
        TestTerminal::textField(terminal)->setFocus();
    }
    // The menu update before a shortcut sets the items the state shows; after it no key of
    // the window may have two owners, or Qt hands it to each in turn.
    TestTerminal::updateMenuBar(terminal);
    const QStringList shared = sharedKeys(m_w);
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1String("; "))));
    QCOMPARE(windowKeys(m_w).value(QStringLiteral("Alt+C")), QStringList{QStringLiteral("bar: &Connection")});

    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(m_w->focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY2(shownMenu(), qPrintable(QStringLiteral("try %1").arg(i)));
        QCOMPARE(shownMenu()->objectName(), QStringLiteral("ConnectionMenu"));
        QTest::keyClick(shownMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    if (connected)
        terminal->disconnectPort();
}

// A menu that opens under the pointer makes a focus-follows-pointer window manager take the
// focus from the application until the menu closes; the menu stays open meanwhile.
void tst_KeyboardMenus::menuStaysOpenWhenTheFocusFlickers()
{
    QVERIFY(openTerminal());
    QTest::keyClick(m_w->focusWidget(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(shownMenu());
    QPointer<QMenu> menu = shownMenu();
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(shownMenu(), menu.data());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void tst_KeyboardMenus::altLetterOpensMenuInsteadOfTyping_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Macros") << int(Qt::Key_M) << "MacrosMenu";
    QTest::newRow("Remote, remote control on") << int(Qt::Key_R) << "RemoteMenu";
}

// On a window connected to a peer, a letter typed goes out; Alt with a menu's letter opens
// that menu and sends nothing.
void tst_KeyboardMenus::altLetterOpensMenuInsteadOfTyping()
{
    QFETCH(int, letter);
    QFETCH(QString, menu);
    const std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    QVERIFY(openTerminal());
    // The Remote menu is shown while remote control is on.
    setMainMenuItemVisible(QStringLiteral("RemoteMenu"), menu == QLatin1String("RemoteMenu"));
    const auto hideRemote = qScopeGuard([] { setMainMenuItemVisible(QStringLiteral("RemoteMenu"), false); });
    TerminalControl* terminal = TerminalControl::of(m_w);
    terminal->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    terminal->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return terminal->portOpen(); }, 10000) && peer->waitForConnection());
    TestTerminal::textField(terminal)->setFocus();
    QTest::keyClick(m_w->focusWidget(), Qt::Key_K);
    QVERIFY(peer->waitForBytes(1));
    QCOMPARE(peer->take(), QByteArray("k"));

    QTest::keyClick(m_w->focusWidget(), Qt::Key(letter), Qt::AltModifier);
    QTRY_VERIFY(shownMenu());
    QCOMPARE(shownMenu()->objectName(), menu);
    // Escape closes the menu, a second one leaves the menu bar for the view.
    QTest::keyClick(shownMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    if (QApplication::focusWidget() != TestTerminal::textField(terminal))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), TestTerminal::textField(terminal));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_J);
    QVERIFY(peer->waitForBytes(1));
    QCOMPARE(peer->take(), QByteArray("j"));  // no letter before it
    terminal->disconnectPort();
}

void tst_KeyboardMenus::functionKeysReachNoPeer_data()
{
    QTest::addColumn<int>("view");  // ViewerMode
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("contextMenu");
    QTest::newRow("plain") << 0 << true << true;
    QTest::newRow("plain, not wrapped") << 0 << false << true;
    QTest::newRow("hex") << 1 << true << true;
    QTest::newRow("chart") << 2 << true << true;
    QTest::newRow("raster") << 3 << true << false;
}

// Every function key, alone and with Shift, on each view of a window connected to a peer:
// none is sent; F10 opens the first menu and Shift+F10 the view's context menu (a view
// without one takes it and does nothing); a letter typed after them is the first thing
// the peer gets.
void tst_KeyboardMenus::functionKeysReachNoPeer()
{
    QFETCH(int, view);
    QFETCH(bool, wrap);
    QFETCH(bool, contextMenu);
    const std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    QVERIFY(openTerminal());
    TerminalControl* terminal = TerminalControl::of(m_w);
    if (!wrap)
        terminal->applySettingsText(QStringLiteral("WrapPlainText = false\n"));
    terminal->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    terminal->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return terminal->portOpen(); }, 10000) && peer->waitForConnection());
    TestTerminal::views(terminal).switchViewerMode(view);
    QWidget* shown = TestTerminal::views(terminal).shownView();
    QVERIFY(shown);
    shown->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), shown);

    QStringList heard;
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key) {
            const bool menuKey = key == Qt::Key_F10;
            // A context menu runs its own loop inside the key: it is noted and closed there.
            QString opened;
            QTimer closer;
            closer.setInterval(5);
            connect(&closer, &QTimer::timeout, &closer, [&] {
                if (QMenu* menu = shownMenu()) {
                    opened = menu->title().isEmpty() ? QStringLiteral("context menu") : menu->title();
                    closeMenus();
                }
            });
            closer.start();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifier);
            const bool menuWanted = menuKey && (modifier == Qt::NoModifier || contextMenu);
            if (menuWanted)
                QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
            else
                QTest::qWait(0);  // anything a key posted runs
            closer.stop();
            const QString name = QKeySequence(QKeyCombination(modifier, Qt::Key(key))).toString();
            if (!menuWanted && !opened.isEmpty())
                heard << name + QStringLiteral(" opened ") + opened;
            else if (menuKey && modifier == Qt::NoModifier && opened != QLatin1String("&File"))
                heard << name + QStringLiteral(" opened ") + opened;
            // The next key from the view again (how the keyboard comes back from a menu is
            // another test's matter).
            if (QApplication::focusWidget() != shown) {
                m_w->activateWindow();
                shown->setFocus();
            }
            QTRY_COMPARE(QApplication::focusWidget(), shown);
        }
    }
    QVERIFY2(heard.isEmpty(), qPrintable(heard.join(QStringLiteral("; "))));
    QTest::keyClick(shown, Qt::Key_J);
    QVERIFY(peer->waitForBytes(1));
    QCOMPARE(peer->take(), QByteArray("j"));  // nothing before it
    terminal->disconnectPort();
}

QUILLMAR_TEST_MAIN(tst_KeyboardMenus)
#include "tst_KeyboardMenus.moc"
