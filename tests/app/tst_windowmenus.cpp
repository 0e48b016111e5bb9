// A terminal window's menu bar carries the application's commands too (New, Open, Close All,
// Preferences, the Session and Help menus, About): chosen there, they reach the
// application's handlers. The Remote menu shows in every window exactly while remote
// control is on, in windows opened later as well.
#include "TestMain.h"
#include "app/App.h"
#include "menus/MenuUpdate.h"
#include "platform/Seams.h"
#include "TestTerminal.h"
#include "terminal/control/TerminalControl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTemporaryFile>

class tst_WindowMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void applicationCommandsFromAWindow_data();
    void applicationCommandsFromAWindow();
    void remoteMenuFollowsThePreference_data();
    void remoteMenuFollowsThePreference();

private:
    // What the application's commands leave behind, in one text.
    static QString footprint();
};

void tst_WindowMenus::init()
{
    TestSeams::reset();
    App::instance()->SuppressDialogs = false;
}

void tst_WindowMenus::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!TerminalControl::of(w))
            w->hide();
    App::instance()->SuppressDialogs = true;
    const QList<TerminalControl*> windows = TerminalControl::openTerminals();
    for (TerminalControl* w : windows)
        delete w->widget();
    App::instance()->SessionDocument.clear();
}

QString tst_WindowMenus::footprint()
{
    QStringList lines{QStringLiteral("windows=%1").arg(TerminalControl::openTerminals().size()),
                      QStringLiteral("expert=%1").arg(App::instance()->ExpertMode)};
    lines += TestSeams::prompter()->questions();
    lines += TestSeams::desktop()->calls;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !TerminalControl::of(w))
            lines << QStringLiteral("shown ") + QLatin1String(w->metaObject()->className());
    return lines.join(u'\n');
}

void tst_WindowMenus::applicationCommandsFromAWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("leaves");
    QTest::newRow("New") << "FileNewTerm" << "windows=2";
    QTest::newRow("Open") << "FileOpen" << "open file: Open Connection Options";
    QTest::newRow("Close All") << "FileCloseAll" << "windows=0";
    QTest::newRow("Preferences") << "FilePreferences" << "expert=1";
    QTest::newRow("Open Session") << "SessionOpenSession" << "open file: Open Quillmar Session";
    QTest::newRow("Save Session") << "SessionSaveSession"
                                  << "message: At least one of the currently open terminals has has never been saved.";
    QTest::newRow("Save Session As") << "SessionSaveSessionAs"
                                     << "message: At least one of the currently open terminals has has never been saved.";
    QTest::newRow("Show Session Location") << "SessionShowSessionLocation" << "reveal ";
    QTest::newRow("About") << "AppleAbout" << "shown AboutWindow";
    QTest::newRow("Visit Website") << "HelpVisitWebsite" << "openUrl https://quillmar.example.invalid/";
    QTest::newRow("Donate") << "HelpDonate" << "openUrl https://quillmar.example.invalid/donate";
}

void tst_WindowMenus::applicationCommandsFromAWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, leaves);
    App* app = App::instance();
    QTemporaryFile session(QDir::tempPath() + QStringLiteral("/XXXXXX.QuillmarSession"));
    QVERIFY(session.open());
    app->SessionDocument = session.fileName();
    TestSeams::keyboard()->altDown = true;  // Preferences with Alt: the advanced page
    TerminalControl* w = app->NewTerminal();
    QVERIFY(w);
    TestSeams::reset();
    TestSeams::keyboard()->altDown = true;

    // As when the menu opens: its items are enabled for the state of the moment first.
    QMenuBar* bar = TestTerminal::menuBar(w);
    MenuUpdater* updater = bar->findChild<MenuUpdater*>();
    QVERIFY(updater);
    updater->update();
    QAction* action = bar->findChild<QAction*>(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QVERIFY2(footprint().contains(leaves), qPrintable(footprint()));
}

void tst_WindowMenus::remoteMenuFollowsThePreference_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("remote control on") << true;
    QTest::newRow("remote control off") << false;
}

void tst_WindowMenus::remoteMenuFollowsThePreference()
{
    QFETCH(bool, enabled);
    App* app = App::instance();
    TerminalControl* before = app->NewTerminal();
    app->Pref_RemoteSocketEnable = enabled;
    app->WritePrefs();  // as the preferences window does; start-up shows it the same way
    TerminalControl* after = app->NewTerminal();
    for (TerminalControl* w : {before, after})
        QCOMPARE(TestTerminal::menuItem(w, "RemoteMenu")->isVisible(), enabled);
}

QUILLMAR_TEST_MAIN(tst_WindowMenus)
#include "tst_windowmenus.moc"
