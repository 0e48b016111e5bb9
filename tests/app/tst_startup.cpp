// In-process start-up: the first window opens untitled and the seams are the test doubles.
#include "TestMain.h"
#include "FakeSerialDevices.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "system/SerialPortList.h"
#include "prefs/PreferencesNew.h"
#include "prefs/RecentFiles.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

// Drives the single App of the test process through its start, then checks what the start left
// behind and how menu items follow the state. The slots run in declared order and share that App:
// the first calls Start(), the second reads the tables, timer and preferences file that exist
// afterwards. The first slot also has to get rid of its window, because the last one begins by
// expecting none open.
class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void firstWindowIsUntitled();
    void tablesAfterStartup();
    void wrongPreferencesVersionQuits();
    void applicationMenuState();
};

void tst_Startup::firstWindowIsUntitled()
{
    QVERIFY(TestSeams::prompter());
    // The ports are scanned once the first window is on screen, and before its settings
    // take the first port as the default.
    auto devices = std::make_unique<FakeSerialDevices>();
    // The port list takes ownership of the enumerator below; this plain pointer keeps the fake
    // reachable for its counter and callback.
    FakeSerialDevices* fake = devices.get();
    fake->devices = {FakeSerialDevices::device(QStringLiteral("/dev/ttyFAKE0"))};
    QStringList shownAtScan;
    // Runs inside the scan and notes each terminal window visible at that moment. One scan and one
    // title together prove the order: window first, then ports.
    fake->onCount = [&shownAtScan] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (TerminalControl::of(top) && top->isVisible())
                shownAtScan << top->windowTitle();
    };
    App::instance()->serialPortList().setEnumerator(std::move(devices));
    App::instance()->Start();
    QCOMPARE(fake->counts, 1);
    QCOMPARE(shownAtScan.size(), 1);
    // The callback holds a reference to the local shownAtScan, so a scan after this function
    // returns would write to a dead list.
    fake->onCount = nullptr;
    TerminalControl* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (TerminalControl* t = TerminalControl::of(top))
            w = t;
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w->widget()));
    QCOMPARE(w->widget()->windowTitle(), QStringLiteral("Untitled_0"));
    QCOMPARE(TestTerminal::content(w)->size(), QSize(700, 480));
    QCOMPARE(w->settings<ConnectionSettings>().PortName, QStringLiteral("/dev/ttyFAKE0"));
    // The guard turns null only when the widget is destroyed, which may need the event loop to run
    // after close().
    QPointer<QWidget> guard(w->widget());
    w->widget()->close();
    QTRY_VERIFY(guard.isNull());
}

void tst_Startup::tablesAfterStartup()
{
    App* app = App::instance();
    QVERIFY(app->isFirstInstance());
    QVERIFY(app->Pref && app->mSessionStore && app->mRecentFiles && app->mScriptEngine && app->windowRegistry());
    QList<int> expected;
    // The 29 control codes below 32 without 10, 13 and 27 (line feed, carriage return, escape).
    // The comparison covers the order too.
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31})
        expected << c;
    QCOMPARE(app->npChars, expected);
    QCOMPARE(app->NonPrintChar, QStringLiteral("."));
    QCOMPARE(app->ANSIcolors.size(), 256);
    QVERIFY(app->DeviceMonitor && app->DeviceMonitor->isActive());
    QVERIFY(QFile::exists(app->Pref->PrefsFile()));  // first start writes the preferences
}

void tst_Startup::wrongPreferencesVersionQuits()
{
    // Messages from earlier slots would upset the count of exactly one below.
    TestSeams::reset();
    App* app = App::instance();
    QVERIFY(app->CheckPrefsVersion(2));
    QVERIFY(!app->quitRequested());
    QVERIFY(!app->CheckPrefsVersion(3));
    QVERIFY(app->quitRequested());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QStringLiteral("\"Preferences\": Incorrect Version"));
}

void tst_Startup::applicationMenuState()
{
    App* app = App::instance();
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
    // A submenu is enabled and found through its own action, so the name goes there and not on the
    // QMenu.
    recent->menuAction()->setObjectName(QStringLiteral("FileOpenRecent"));
    for (const char* name : {"FileCloseAll", "RemoteStatus", "RemoteDisconnect", "SessionSaveSession", "SessionShowSessionLocation"}) {
        QAction* a = file->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        // Starting disabled means that an item found enabled later was switched on by
        // Event_EnableMenuItems.
        a->setEnabled(false);
    }
    // The lookup result is used unchecked, so the name must be one given above.
    const auto enabled = [&bar](const char* name) { return bar.findChild<QAction*>(QLatin1String(name))->isEnabled(); };

    app->SessionDocument.clear();
    app->Event_EnableMenuItems(&bar);
    QVERIFY(!enabled("FileCloseAll"));  // no window open
    QVERIFY(enabled("SessionSaveSession"));
    QVERIFY(!enabled("SessionShowSessionLocation"));
    QVERIFY(!enabled("RemoteStatus"));
    QCOMPARE(bar.findChild<QAction*>(QStringLiteral("RemoteStatus"))->text(), QStringLiteral("Disabled"));

    TerminalControl* w = app->NewTerminal();
    app->mRecentFiles->Add(app->Pref->PrefsFile());
    // The test creates no file at this path; a non-empty name is what changes from the first pass.
    app->SessionDocument = QStringLiteral("/tmp/x.QuillmarSession");
    app->Event_EnableMenuItems(&bar);
    QVERIFY(enabled("FileCloseAll"));
    QVERIFY(enabled("SessionShowSessionLocation"));
    QVERIFY(!recent->actions().isEmpty());
    // Deleting the widget sends no close event, so nothing can ask about or refuse the closing.
    delete w->widget();
}

QUILLMAR_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
