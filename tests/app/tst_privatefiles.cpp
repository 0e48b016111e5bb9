// The preferences folder holds the user's documents list, sessions, crash reports (with every
// window's settings) and default settings: the folder is the user's alone (0700, also when it
// existed before with wider rights) and so is each file written there (0600, also when an
// older file was readable by others).
#include "TestFiles.h"
#include "TestMain.h"
#include "app/App.h"
#include "TestTerminal.h"
#include "app/CrashReport.h"
#include "platform/PrefsFolder.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "terminal/control/TerminalControl.h"

using namespace TestFiles;

class tst_PrivateFiles : public QObject {
    Q_OBJECT
private slots:
    void filesOfThePreferencesFolder_data();
    void filesOfThePreferencesFolder();
};

void tst_PrivateFiles::filesOfThePreferencesFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existedOpen");  // an older file readable by everyone is there
    for (const char* name : {"RecentFiles.ini", "LastSession.ini", "crash_report.txt", "default.QuillmarSettings"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, older file 0644").arg(QLatin1String(name)))) << QString::fromLatin1(name) << true;
    }
}

void tst_PrivateFiles::filesOfThePreferencesFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, existedOpen);
    TempPrefs prefs;
    const QString folder = prefsFolderPath();
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString file = folder + QLatin1Char('/') + name;
    if (existedOpen) {
        writeBytes(file, "");
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }

    App* app = App::instance();
    app->CreatePrefsStores();
    QCOMPARE(modeOf(folder), 0700);

    const QString document = prefs.root() + QStringLiteral("/docs/a.QuillmarSettings");
    writeBytes(document, "Port = NULL\n");
    if (name == "RecentFiles.ini") {
        app->mRecentFiles->Add(document);
        QVERIFY(app->mRecentFiles->Save());
    } else if (name == "LastSession.ini") {
        app->mSessionStore->AddSession(QStringLiteral("a"), document);
        QVERIFY(app->mSessionStore->SaveLastSession());
    } else if (name == "crash_report.txt") {
        CrashReport report;
        report.terminals << CrashReport::Terminal{QStringLiteral("a"), true, true, QStringLiteral("Port = NULL")};
        QVERIFY(report.appendTo(file));
    } else {
        TestTerminal w;
        TestSeams::prompter()->answerButton(QStringLiteral("OK"));
        QVERIFY(w->saveSettingsFile(QStringLiteral("a"), false, true));
    }
    QCOMPARE(modeOf(file), 0600);
}

QUILLMAR_TEST_MAIN(tst_PrivateFiles)
#include "tst_privatefiles.moc"
