// Menus from the keyboard: Alt with a menu's underlined letter opens that menu, in the
// terminal window and in the Help window.
#include "TestMain.h"
#include "TestTerminal.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "controls/NewEditField.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TerminalSettings.h"
#include "windows/winHelp.h"

#include <QMenu>
#include <QMenuBar>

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

}  // namespace

class tst_KeyboardMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void altWithALetterOpensItsMenu();
    void f10OpensTheFirstMenu();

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
    terminal->terminalSettings().PortName = QStringLiteral("NULL");
    m_w->show();
    m_w->activateWindow();
    if (!QTest::qWaitForWindowActive(m_w))
        return false;
    TestTerminal::plainTextField(terminal)->setFocus();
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
        TestTerminal::markClosing(TerminalControl::of(m_w));
    delete m_w;
}

void tst_KeyboardMenus::altWithALetterOpensItsMenu()
{
    QVERIFY(openTerminal());
    for (const auto& [key, title] : {std::pair{Qt::Key_F, "&File"}, std::pair{Qt::Key_C, "&Connection"}}) {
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

QUILLMAR_TEST_MAIN(tst_KeyboardMenus)
#include "tst_KeyboardMenus.moc"
