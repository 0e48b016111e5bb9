// The preferences window: pages and expert mode, the start page of the run, every edited
// preference through an OK (and none through Cancel), the window's size limits, the menu
// shortcuts, the notification test, the date preview, help and the reveal buttons, and the
// modal window of the first start.
#include "TestMain.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "TestFiles.h"
#include "TestApp.h"
#include "dialogs/prefs/PrefsRules.h"
#include "dialogs/prefs/WinPrefs.h"
#include "formats/TimeStamp.h"
#include "menus/MainMenuDefinition.h"
#include "prefs/PreferencesNew.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Every preference of the window's table as text, in table order.
QStringList prefsSnapshot(const AppPrefs& ctx)
{
    QStringList values;
    for (const PrefsRules::PrefRow& row : PrefsRules::prefRows())
        std::visit([&](auto field) { values << QStringLiteral("%1=%2").arg(row.control).arg(QVariant(ctx.*field).toString()); },
                   row.field);
    return values;
}

} // namespace

class tst_WinPrefs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesAndExpertMode();
    void startPageLastsForTheRun();
    void okStoresEveryRowCancelNone();
    void portAndPrintModeTexts();
    void widthGrowsHeightFixed();
    void okSwitchesMenuShortcuts();
    void notificationTestFollowsTheBox();
    void datePreviewFollowsThePopup();
    void helpAndRevealButtons();
    void firstStartShowsItModally();

private:
    WinPrefs* open(bool alt = false);
    void closeWith(QPushButton* button);
    AppPrefs* app = nullptr;
};

WinPrefs* tst_WinPrefs::open(bool alt)
{
    TestSeams::keyboard()->altDown = alt;
    TestApp::preferencesAction();
    TestSeams::keyboard()->altDown = false;
    WinPrefs* w = WinPrefs::current();
    return w;
}

void tst_WinPrefs::closeWith(QPushButton* button)
{
    QPointer<WinPrefs> w = WinPrefs::current();
    button->click();
    QVERIFY(QTest::qWaitFor([&] { return !w; }, 5000));
}

void tst_WinPrefs::init()
{
    TestSeams::reset();
    app = AppPrefs::current();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    app->Pref_LastPrefTab = 0;
    app->ExpertMode = false;
}

void tst_WinPrefs::cleanup()
{
    if (QPointer<WinPrefs> w = WinPrefs::current()) {
        w->reject();
        QVERIFY2(QTest::qWaitFor([&] { return !w; }, 5000), "the preferences window did not close");
    }
}

void tst_WinPrefs::pagesAndExpertMode()
{
    WinPrefs* w = open();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Preferences"));
    QCOMPARE(w->lbPages()->count(), 4);
    QCOMPARE(w->lbPages()->currentRow(), 0);
    QCOMPARE(w->CurrentCanvas, 0);
    QVERIFY(!w->cvSettings(5) && !w->cvSettings(-1) && w->cvSettings(4));
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w->cvSettings(i)->pos(), QPoint(159, 9));
        QCOMPARE(w->cvSettings(i)->isVisible(), i == 0);
    }
    // The hidden boxes, and the shortcut box in the flicker box's place below Smart Pause.
    QVERIFY(!w->chkAvoidUIFlicker()->isVisible() && !w->chkAppleScript()->isVisible());
    QCOMPARE(w->chkDisableShortcuts()->y(), w->chkAvoidUIFlicker()->y());
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(w->txtProxyPassword()->echoMode(), QLineEdit::Password);

    // Switching pages; no selection keeps the page.
    w->lbPages()->setCurrentRow(2);
    QCOMPARE(w->CurrentCanvas, 2);
    QVERIFY(w->cvSettings(2)->isVisible() && !w->cvSettings(0)->isVisible());
    w->lbPages()->clearSelection();
    QCOMPARE(w->CurrentCanvas, 2);
    QVERIFY(w->cvSettings(2)->isVisible());

    // Preferences again with Alt: the same window, its page, no added row.
    QCOMPARE(open(true), w);
    QCOMPARE(w->lbPages()->count(), 4);
    QCOMPARE(w->CurrentCanvas, 2);
    closeWith(w->btnCancel());

    // Alt on the command: the Advanced row, once, and its page.
    w = open(true);
    QCOMPARE(w->lbPages()->count(), 5);
    QCOMPARE(w->lbPages()->item(4)->text(), QString("Advanced"));
    w->SetGUI();
    QCOMPARE(w->lbPages()->count(), 5);
    w->lbPages()->setCurrentRow(4);
    QVERIFY(w->cvSettings(4)->isVisible());
    QVERIFY(w->chkSkipPortEnumeration()->isVisible());
}

void tst_WinPrefs::startPageLastsForTheRun()
{
    WinPrefs* w = open();
    w->lbPages()->setCurrentRow(3);
    const QByteArray before = TestFiles::readBytes(TestApp::prefStore()->PrefsFile());
    const bool updateCheck = app->Pref_UpdateCheck;
    w->chkUpdateCheck()->setChecked(!updateCheck);
    closeWith(w->btnCancel());
    QCOMPARE(app->Pref_UpdateCheck, updateCheck);
    QCOMPARE(TestFiles::readBytes(TestApp::prefStore()->PrefsFile()), before);

    w = open();
    QCOMPARE(w->lbPages()->currentRow(), 3);
    QVERIFY(w->cvSettings(3)->isVisible() && !w->cvSettings(0)->isVisible());
    QCOMPARE(w->chkUpdateCheck()->isChecked(), updateCheck);

    // Ctrl+W (Close Window) drops edits as Cancel does and keeps the page.
    w->lbPages()->setCurrentRow(1);
    QPointer<WinPrefs> guard = w;
    QVERIFY(w->_FileCloseWindow_Action());
    QVERIFY(QTest::qWaitFor([&] { return !guard; }, 5000));
    QCOMPARE(app->Pref_LastPrefTab, qint64(1));

    // Closed on the Advanced page: page 0 next time, with or without Alt.
    w = open(true);
    w->lbPages()->setCurrentRow(4);
    closeWith(w->btnOK());
    QCOMPARE(app->Pref_LastPrefTab, qint64(4));
    for (bool alt : {false, true}) {
        w = open(alt);
        QCOMPARE(w->CurrentCanvas, 0);
        QCOMPARE(w->lbPages()->currentRow(), 0);
        w->lbPages()->setCurrentRow(alt ? 4 : 0);
        closeWith(w->btnCancel());
    }
}

void tst_WinPrefs::okStoresEveryRowCancelNone()
{
    using PrefsRules::RowKind;
    // Each round gives every preference of the table a value apart from the last one; the
    // window must show it and hand it back unchanged through OK.
    for (int round = 0; round < 2; ++round) {
        int n = 0;
        for (const PrefsRules::PrefRow& row : PrefsRules::prefRows()) {
            ++n;
            switch (row.kind) {
            case RowKind::Check: app->*std::get<bool AppPrefs::*>(row.field) = (n + round) % 2; break;
            case RowKind::PrintMode: app->*std::get<qint64 AppPrefs::*>(row.field) = round; break;
            case RowKind::Popup: app->*std::get<qint64 AppPrefs::*>(row.field) = round + 1; break;
            case RowKind::Text:
                app->*std::get<QString AppPrefs::*>(row.field) = QStringLiteral(" text %1 of %2 ").arg(n).arg(round);
                break;
            case RowKind::Port: app->*std::get<qint64 AppPrefs::*>(row.field) = 1000 * n + round; break;
            }
        }
        // The servers listen for real on OK: their switches go through tst_PrefsServers.
        app->Pref_RemoteSocketEnable = app->Pref_HTTPSocketEnable = false;
        const QStringList expected = prefsSnapshot(*app);
        WinPrefs* w = open();
        closeWith(w->btnOK());
        QCOMPARE(prefsSnapshot(*app), expected);
    }

    // Edits reach the preferences through OK only.
    app->Pref_ProxyUsername = QStringLiteral("stored");
    WinPrefs* w = open();
    w->txtProxyUsername()->setText(QStringLiteral("typed"));
    w->chkSmartPause()->setChecked(!app->Pref_SmartPause);
    const bool smart = app->Pref_SmartPause;
    closeWith(w->btnCancel());
    QCOMPARE(app->Pref_ProxyUsername, QString("stored"));
    QCOMPARE(app->Pref_SmartPause, smart);
    w = open();
    w->txtProxyUsername()->setText(QStringLiteral("typed"));
    w->chkSmartPause()->setChecked(!app->Pref_SmartPause);
    closeWith(w->btnOK());
    QCOMPARE(app->Pref_ProxyUsername, QString("typed"));
    QCOMPARE(app->Pref_SmartPause, !smart);
}

void tst_WinPrefs::portAndPrintModeTexts()
{
    app->Pref_PrintMode = 2;  // a hand-edited file
    app->Pref_RemoteSocketEnable = app->Pref_HTTPSocketEnable = false;
    app->Pref_AvoidUIFlicker = true;
    app->Pref_AppleScriptEnable = true;
    app->Pref_ProxyPassword = QStringLiteral("s3cr:t");
    app->Pref_HTTPSocketPort = -5;
    WinPrefs* w = open();
    QVERIFY(!w->chkPrintMode()->isChecked());
    QCOMPARE(w->txtHTTPPort()->text(), QString("-5"));
    QCOMPARE(w->txtProxyPassword()->text(), QString("s3cr:t"));
    w->txtPort()->setText(QStringLiteral("8080.9"));
    w->txtHTTPPort()->setText(QString());
    w->txtProxyPort()->setText(QStringLiteral("70000"));
    closeWith(w->btnOK());
    QCOMPARE(app->Pref_PrintMode, qint64(0));
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(8080));
    QCOMPARE(app->Pref_HTTPSocketPort, qint64(0));
    QCOMPARE(app->Pref_ProxyPort, qint64(70000));
    QVERIFY(app->Pref_AvoidUIFlicker && app->Pref_AppleScriptEnable);  // hidden, kept
    QCOMPARE(app->Pref_ProxyPassword, QString("s3cr:t"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());  // no warning about any of it
}

void tst_WinPrefs::widthGrowsHeightFixed()
{
    WinPrefs* w = open(true);
    QCOMPARE(w->size(), QSize(525, 417));
    QCOMPARE(w->minimumSize(), QSize(525, 417));
    QCOMPARE(w->maximumSize(), QSize(787, 417));
    const QRect list = w->lbPages()->geometry(), help = w->btnHelp()->geometry(), ok = w->btnOK()->geometry();
    const QRect proxyPort = w->txtProxyPort()->geometry(), proxyIP = w->txtProxyIP()->geometry();
    w->resize(787, 600);
    QCOMPARE(w->size(), QSize(787, 417));
    QCOMPARE(w->lbPages()->geometry(), list);
    QCOMPARE(w->btnHelp()->geometry(), help);
    QCOMPARE(w->btnOK()->geometry(), ok.translated(262, 0));
    QCOMPARE(w->cvSettings(3)->width(), 351 + 262);
    QCOMPARE(w->txtProxyPort()->geometry(), proxyPort.translated(262, 0));
    QCOMPARE(w->txtProxyIP()->geometry(), proxyIP.adjusted(0, 0, 262, 0));
    QCOMPARE(w->chkDisableShortcuts()->y(), w->chkAvoidUIFlicker()->y());  // its moved place holds
    // Return presses OK, Escape Cancel.
    QVERIFY(w->btnOK()->isDefault());
    QPointer<WinPrefs> guard = w;
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !guard; }, 5000));
}

void tst_WinPrefs::okSwitchesMenuShortcuts()
{
    auto newTermKey = [] {
        QAction* a = findMenuItem(TestApp::applicationMenuBar(), QStringLiteral("FileNewTerm"));
        return a ? a->shortcut().toString() : QStringLiteral("(none)");
    };
    app->Pref_DisableShortCuts = false;
    AppServices::current()->EnableShortCuts();  // an earlier test may have left them off
    QCOMPARE(newTermKey(), QString("Ctrl+N"));
    WinPrefs* w = open();
    w->chkDisableShortcuts()->setChecked(true);
    closeWith(w->btnOK());
    QVERIFY(app->Pref_DisableShortCuts);
    QCOMPARE(newTermKey(), QString());
    // Already off: a second OK keeps the kept keys.
    closeWith(open()->btnOK());
    QCOMPARE(newTermKey(), QString());
    w = open();
    w->chkDisableShortcuts()->setChecked(false);
    closeWith(w->btnOK());
    QCOMPARE(newTermKey(), QString("Ctrl+N"));
}

void tst_WinPrefs::notificationTestFollowsTheBox()
{
    // The state line says whether notifications can be shown, and what is missing when not.
    for (const bool canShow : {false, true}) {
        TestSeams::notifier()->canShow = canShow;
        QLabel* state = open()->labLibNotInstalled();
        QCOMPARE(state->text(), canShow ? QString("Notification service installed")
                                        : QString("No desktop notification service on the session bus"));
        const QColor colour = state->palette().color(QPalette::WindowText);
        QVERIFY(canShow ? colour.green() > colour.red() : colour.red() > colour.green());
        QVERIFY(state->fontMetrics().horizontalAdvance(state->text()) <= state->contentsRect().width());
        closeWith(WinPrefs::current()->btnCancel());
    }

    app->Pref_AllowNotifications = false;
    WinPrefs* w = open();
    QVERIFY(!w->btnTest()->isEnabled());
    w->btnTest_Action();
    QVERIFY(TestSeams::notifier()->notes.isEmpty());
    // From the keyboard: Space ticks the box, Tab moves on to Test, which Return presses; the
    // window stays open (Return on a focused button is not the window's OK).
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->chkAllowNotifications()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(w->btnTest()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->btnTest());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(TestSeams::notifier()->notes.size(), 1);
    QVERIFY(WinPrefs::current() == w && w->isVisible());
    QCOMPARE(TestSeams::notifier()->notes.first().first, QString("Quillmar"));
    QCOMPARE(TestSeams::notifier()->notes.first().second, QString("Test Notification This is a test"));
    QVERIFY(!app->Pref_AllowNotifications);  // the test follows the box, stores nothing
    w->chkAllowNotifications()->click();
    QVERIFY(!w->btnTest()->isEnabled());
}

void tst_WinPrefs::datePreviewFollowsThePopup()
{
    app->Pref_DateTimeFormat = 0;
    WinPrefs* w = open();
    QVERIFY(QTest::qWaitFor([&] { return w->labDateTime()->text() == timeStamp(0, 0); }, 5000));
    w->pDateFormat()->setCurrentIndex(2);
    QVERIFY(QTest::qWaitFor([&] { return w->labDateTime()->text() == timeStamp(0, 2); }, 5000));
    QCOMPARE(app->Pref_DateTimeFormat, qint64(0));
}

void tst_WinPrefs::helpAndRevealButtons()
{
    app->Pref_HelpUseBrowser = true;
    WinPrefs* w = open(true);
    const QStringList topics{"MiscSettings", "", "Scripting", "Updates", ""};
    for (int page = 0; page < 5; ++page) {
        TestSeams::desktop()->urls.clear();
        w->lbPages()->setCurrentRow(page);
        w->btnHelp()->click();
        if (topics.at(page).isEmpty()) {
            QVERIFY(TestSeams::desktop()->urls.isEmpty());
        } else {
            QCOMPARE(TestSeams::desktop()->urls.size(), 1);
            QVERIFY2(TestSeams::desktop()->urls.first().toString().contains(topics.at(page)),
                     qPrintable(TestSeams::desktop()->urls.first().toString()));
        }
    }
    TestSeams::desktop()->calls.clear();
    QCOMPARE(w->btnRevealPreferences()->text(), QString("Reveal Config Folder"));
    w->btnRevealPreferences()->click();
    w->btnRevealApp()->click();
    QCOMPARE(TestSeams::desktop()->calls,
             QStringList({"reveal " + TestApp::prefStore()->Dir(), "reveal " + QCoreApplication::applicationDirPath()}));
}

void tst_WinPrefs::firstStartShowsItModally()
{
    // No preferences file: "Set Preferences" shows the window modally, without the expert
    // row even when Alt was held before; its OK stores and start-up writes the file.
    QDir(TestApp::prefStore()->Dir()).removeRecursively();
    TestApp::prefStore().reset();
    TestApp::createPrefsStores();
    app->ExpertMode = true;
    app->ExpertMode = false;  // the offer never sets it
    TestSeams::prompter()->answerButton(QStringLiteral("Set Preferences"));
    int rows = 0;
    TestSeams::prompter()->answerModal([&](QDialog& dialog) {
        auto& w = static_cast<WinPrefs&>(dialog);
        rows = w.lbPages()->count();
        w.chkUpdateCheck()->setChecked(true);
        w.btnOK()->click();
        return int(QDialog::Accepted);
    });
    app->Pref_UpdateCheck = false;
    TestApp::readPrefs();
    QCOMPARE(rows, 4);
    QVERIFY(app->Pref_UpdateCheck);
    QVERIFY(TestSeams::prompter()->questions().contains(QStringLiteral("modal: WinPrefs")));
    QVERIFY(TestFiles::readBytes(TestApp::prefStore()->PrefsFile()).contains("<key>Pref_UpdateCheck</key>\n\t\n\t<string>True</string>"));
}

QUILLMAR_TEST_MAIN(tst_WinPrefs)
#include "tst_WinPrefs.moc"
