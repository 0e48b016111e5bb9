// In-process start-up: the first window opens untitled and the seams are the test doubles.
#include "TestMain.h"
#include "prefs/PreferencesNew.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QTimer>

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void firstWindowIsUntitled();
    void tablesAfterStartup();
    void wrongPreferencesVersionQuits();
};

void tst_Startup::firstWindowIsUntitled()
{
    QVERIFY(TestSeams::prompter());
    App::instance()->Start();
    winTerm* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<winTerm*>(top))
            w = t;
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Untitled_0"));
    QCOMPARE(w->content()->size(), QSize(700, 480));
    QPointer<winTerm> guard(w);
    w->close();
    QTRY_VERIFY(guard.isNull());
}

void tst_Startup::tablesAfterStartup()
{
    App* app = App::instance();
    QVERIFY(app->isFirstInstance());
    QVERIFY(app->Pref && app->mSessionStore && app->mRecentFiles && app->mTerminalStore);
    QList<int> expected;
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
    TestSeams::reset();
    App* app = App::instance();
    QVERIFY(app->CheckPrefsVersion(2));
    QVERIFY(!app->quitRequested());
    QVERIFY(!app->CheckPrefsVersion(3));
    QVERIFY(app->quitRequested());
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().text, QStringLiteral("\"Preferences\": Incorrect Version"));
}

QUILLMAR_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
