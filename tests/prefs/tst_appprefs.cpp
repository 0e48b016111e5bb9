// App's preferences: first start, the change check, the revert at start, the scrambled
// proxy password and files that must not be lost.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "WriteFailure.h"
#include "prefs/PreferencesNew.h"
#include "platform/PrefsFolder.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "system/EncodingUtils.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

using namespace TestFiles;

// The bytes, or "<missing>", so that two missing files never compare equal.
QByteArray readOrMissing(const QString& path)
{
    return QFile::exists(path) ? readBytes(path) : QByteArray("<missing>");
}

// A preferences file holding just these pairs.
QByteArray plist(const QList<QPair<QString, QString>>& pairs)
{
    // Keys and values go in as they are, without escaping, so callers must not pass text with &, <
    // or >.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>";
    for (const auto& [k, v] : pairs)
        out += "\n\t<key>" + k.toUtf8() + "</key>\n\t\n\t<string>" + v.toUtf8() + "</string>\n\t";
    return out + "</dict>\n</plist>\n";
}

QString prefsFile()
{
    // fileEntries() reaches this file through PreferencesNew("Quillmar"), so the name here must
    // match the one that class builds.
    return prefsFolderPath() + "/Quillmar_Prefs.plist";
}

// Every key App writes, in its order, with its default as the file shows it.
const QList<QPair<QString, QString>> kDefaults = {
    {"ExecutableFile", ""}, {"Pref_Version", ""}, {"Pref_WinHelp_Left", "-1"}, {"Pref_WinHelp_Top", "-1"},
    {"Pref_WinHelp_Width", "-1"}, {"Pref_WinHelp_Heigth", "-1"}, {"Pref_AutoRefreshSerialPorts", "True"},
    {"Pref_RestoreLastSession", "False"}, {"Pref_SkipSave", "False"}, {"Pref_AutoSave", "False"},
    {"Pref_SmartPause", "True"}, {"Pref_DefaultIncludePort", "False"}, {"Pref_DefaultIncludeWindowPos", "False"},
    {"Pref_TxMacroUseFkeys", "False"}, {"Pref_HelpUseBrowser", "True"}, {"Pref_UseScrollKeys", "False"},
    {"DisableShortCuts", "False"}, {"Pref_AllowNotifications", "False"}, {"Pref_PrintMode", "0"},
    {"Pref_AvoidUIFlicker", "False"}, {"Pref_DateTimeFormat", "0"}, {"Pref_RemoteSocketEnable", "False"},
    {"Pref_RemoteSocketPort", "51413"}, {"Pref_HTTPSocketEnable", "False"}, {"Pref_HTTPSocketPort", "8080"},
    {"Pref_AppleScriptEnable", "False"}, {"Pref_UpdateCheck", "False"}, {"Pref_UpdateCheckBeta", "False"},
    {"Pref_UseProxy", "False"}, {"Pref_ProxyIP", ""}, {"Pref_ProxyPort", "8080"},
    {"Pref_UseProxyAuthentication", "False"}, {"Pref_ProxyUsername", ""}, {"Pref_ProxyPassword", ""},
    {"UserEmail", ""}, {"SkipPortEnumeration", "False"}, {"Pref_RemoteSocketUsePollTimer", "False"},
    {"Pref_RemoteAllInterfaces", "False"}, {"Pref_UpdateServer", "https://quillmar.example.invalid"},
};

// Reads the file through a store of its own, so the result shows what is on disk and not what App
// holds in memory. The pairs come in the order of Keys(), which lets a test compare the order as
// well as the values.
QList<QPair<QString, QString>> fileEntries()
{
    PreferencesNew p("Quillmar");
    p.ReadFile();
    QList<QPair<QString, QString>> out;
    for (const QString& k : p.Keys())
        out.append({k, p.Peek(k).toString()});
    return out;
}

const QString kOffer = "Preferences for Quillmar have not been set yet. Do you wish to set the preferences now?";
const QString kRevert = "Do you want to revert to the application default settings?";

} // namespace

// Plays App's start-up and its writes with the prompts and the keyboard replaced by TestSeams and
// the windows, menu and registration by hooks. The AppPrefs object is the same one in all tests,
// so values set by one test are still there in the next until a start reads new ones. Qt Test
// calls init() before each test; some tests call it again to begin another start from nothing.
class tst_AppPrefs : public QObject {
    Q_OBJECT
private slots:
    // Must stay the first test: a later start() reads values into the shared object, and its
    // initial ones are then gone.
    void initialValuesBeforeReading();
    void init();
    void firstStartWritesEveryDefault();
    void setPreferencesAtFirstStart();
    void programChangeIsNoticedOnce();
    void revertAtStart();
    void revertDeclinedOrNoFile();
    void valuesThatDoNotConvert();
    void proxyPassword_data();
    void proxyPassword();
    void scrambleKeyIsASetting();
    void damagedFileIsKeptUntilSaved();
    void failedWriteKeepsOldFile();
    void remoteMenuFollowsThePreference();

private:
    void start();  // CreatePrefsStores + ReadPrefs, as at start-up
    // Points to the shared object from AppPrefs::current(); the test does not own it.
    AppPrefs* app = nullptr;
    // Counts the calls of the registration hook since the last init().
    int associations = 0;
};

void tst_AppPrefs::initialValuesBeforeReading()
{
    app = AppPrefs::current();
    QVERIFY(app->Pref_SmartPause);
    // These are the values before a file is read. Reading replaces them with the file's defaults,
    // for instance 51413 for this port and 8080 for the HTTP port.
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(50001));
    QCOMPARE(app->Pref_HTTPSocketPort, qint64(0));
    QVERIFY(!app->Pref_AutoRefreshSerialPorts);
    QCOMPARE(app->Pref_WinHelp, WindowSettings{});
}

void tst_AppPrefs::init()
{
    // The prompter's messages are empty again after this, so the counts in the tests belong to the
    // starts since the last init().
    TestSeams::reset();
    app = AppPrefs::current();
    // Without this, a preferences file from the test before would be read and the start would not
    // be a first start.
    QDir(prefsFolderPath()).removeRecursively();
    // Dropping the stores makes the next start() build new ones and read from disk.
    TestApp::prefStore().reset();
    TestApp::sessionStore().reset();
    TestApp::recentFiles().reset();
    associations = 0;
    TestApp::associateFileTypesHook() = [this] { ++associations; };
    // The hooks set by some tests capture local variables by reference. Those variables are gone
    // when the test returns, so the hooks must be cleared before the next start.
    TestApp::showPreferencesWindowHook() = nullptr;
    TestApp::showRemoteMenuHook() = nullptr;
    // The shared object would otherwise carry a password over from the test before.
    app->Pref_ProxyPassword.clear();
}

// createPrefsStores must come first, because init() has dropped the store that readPrefs reads
// from.
void tst_AppPrefs::start()
{
    TestApp::createPrefsStores();
    TestApp::readPrefs();
}

void tst_AppPrefs::firstStartWritesEveryDefault()
{
    // The answer has to be in place before start(), since the question is asked and answered
    // inside it.
    TestSeams::prompter()->answerButton("Use Defaults");
    start();
    const auto& shown = TestSeams::prompter()->messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, kOffer);
    QCOMPARE(shown[0].explanation,
             QString("You can always set the preferences later via the \"Preferences...\" menu item."));
    QCOMPARE(shown[0].buttons, QStringList({"Set Preferences", "Use Defaults"}));
    QCOMPARE(associations, 1);  // empty stored path and version
    // The start has already written the file, and its path and version are still the empty texts.
    // The new ones are held in memory until writePrefs() below.
    QCOMPARE(fileEntries(), kDefaults);
    // Only the owner has rights: 0700 for the folder, 0600 for the file.
    QCOMPARE(modeOf(prefsFolderPath()), 0700);
    QCOMPARE(modeOf(prefsFile()), 0600);
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(51413));
    QCOMPARE(app->Pref_WinHelp, (WindowSettings{-1, -1, -1, -1}));
    QVERIFY(app->Pref_HelpUseBrowser);

    // The next start reads what was stored, asks nothing and registers nothing.
    TestApp::writePrefs();
    // init() deletes the folder, so the bytes are kept here and put back to act as the file a
    // second start finds.
    const QByteArray stored = readOrMissing(prefsFile());
    init();
    writeBytes(prefsFile(), stored);
    start();
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QCOMPARE(associations, 0);
    // Byte for byte the same: a start with nothing to change leaves the file alone.
    QCOMPARE(readOrMissing(prefsFile()), stored);
}

void tst_AppPrefs::setPreferencesAtFirstStart()
{
    // First the window closes without applying anything, then it behaves as if OK was pressed.
    for (bool ok : {false, true}) {
        // Qt Test calls init() once for the whole test, so the second round has to clear the first
        // one's file and stores itself.
        init();
        TestSeams::prompter()->answerButton("Set Preferences");
        int shownWindow = 0;
        TestApp::showPreferencesWindowHook() = [&] {
            ++shownWindow;
            if (ok) {  // the window's OK applies its values and writes them
                app->Pref_UpdateCheck = true;
                app->Pref_ProxyPort = 3128;
                TestApp::writePrefs();
            }
        };
        start();
        QCOMPARE(shownWindow, 1);
        auto expected = kDefaults;
        // Entries 0 and 1 are the program's path and version; the window's writePrefs() stores the
        // current ones.
        expected[0].second = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        expected[1].second = QCoreApplication::applicationVersion();
        if (ok) {
            // Positions in kDefaults: 26 is Pref_UpdateCheck and 30 is Pref_ProxyPort. A key added
            // in front of them shifts both numbers.
            expected[26].second = "True";
            expected[30].second = "3128";
        } else {  // nothing was written by the window: the store still has the empty texts
            expected[0].second = expected[1].second = "";
        }
        QCOMPARE(fileEntries(), expected);
    }
}

void tst_AppPrefs::programChangeIsNoticedOnce()
{
    // Both the path and the version differ from the running program, and still one registration is
    // expected, not two.
    writeBytes(prefsFile(), plist({{"ExecutableFile", "/opt/old/quillmar"}, {"Pref_Version", "2.3.9"}}));
    start();
    QCOMPARE(associations, 1);
    QCOMPARE(app->Pref_ExecutableFile, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    QCOMPARE(app->Pref_Version, QCoreApplication::applicationVersion());
    QCOMPARE(app->Pref_Version, QStringLiteral("2.4.0.3.0.1425"));  // all six version fields
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QVERIFY(readOrMissing(prefsFile()).contains("2.3.9"));  // the file changes on the next write
    TestApp::writePrefs();
    QVERIFY(!readOrMissing(prefsFile()).contains("2.3.9"));
    // With the store dropped, the next start reads the new path and version from disk.
    TestApp::prefStore().reset();
    start();
    // The count is still the 1 from the first start: path and version now match, so nothing is
    // registered again.
    QCOMPARE(associations, 1);
}

void tst_AppPrefs::revertAtStart()
{
    const QString dir = prefsFolderPath();
    // Both values differ from the defaults (False and 51413), so the checks below can tell a
    // revert from a plain read.
    writeBytes(prefsFile(), plist({{"Pref_UpdateCheck", "True"}, {"Pref_RemoteSocketPort", "4000"}}));
    writeBytes(dir + "/Quillmar_PagePrefs.plist", "page");
    writeBytes(dir + "/default.stc", "old default");
    writeBytes(dir + "/default.QuillmarSettings", "default");
    writeBytes(dir + "/other.QuillmarSettings", "user file");
    writeBytes(dir + "/LastSession.ini", "A\t/x");
    // The name comes from SessionStore itself, so that the revert recognises the file as one of
    // the session's temporary documents.
    const QString temp = dir + "/" + SessionStore::TempDocumentName(5, "A");
    writeBytes(temp, "x");
    // The recent list names the user's own document. The list has to go, but the document it
    // points to has to stay.
    writeBytes(dir + "/RecentFiles.ini", dir.toUtf8() + "/other.QuillmarSettings");

    // Shift held down during the start is what brings up the question.
    TestSeams::keyboard()->shiftDown = true;
    TestSeams::prompter()->answerButton("OK");
    start();
    TestSeams::keyboard()->shiftDown = false;

    const auto& shown = TestSeams::prompter()->messages();
    // One message: the first-start offer does not follow, although the preferences file has just
    // been deleted.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QString("Quillmar - Reset Settings?"));
    QCOMPARE(shown[0].text, kRevert);
    QCOMPARE(shown[0].explanation, QString("The current application preferences will be overwritten."));
    QCOMPARE(shown[0].buttons, QStringList({"OK", "Cancel"}));
    QCOMPARE(shown[0].icon, Prompter::Icon::Question);

    QVERIFY(!app->Pref_UpdateCheck);
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(51413));
    QCOMPARE(associations, 1);  // path and version were emptied too
    for (const char* gone : {"Quillmar_Prefs.plist", "Quillmar_PagePrefs.plist", "default.stc",
                             "default.QuillmarSettings", "RecentFiles.ini", "LastSession.ini"})
        QVERIFY2(!QFile::exists(dir + "/" + gone), gone);
    QVERIFY(!QFile::exists(temp));
    // The session list is not lost: LastSession.ini is gone, but a LastSession.bak is there in its
    // place.
    QVERIFY(QFile::exists(dir + "/LastSession.bak"));
    QVERIFY(QFile::exists(dir + "/other.QuillmarSettings"));
    QVERIFY(!TestApp::recentFiles()->HasItems());
    // The revert leaves no preferences file behind; the next write creates it again.
    TestApp::writePrefs();
    QVERIFY(QFile::exists(prefsFile()));
}

void tst_AppPrefs::revertDeclinedOrNoFile()
{
    writeBytes(prefsFile(), plist({{"Pref_UpdateCheck", "True"}}));
    TestSeams::keyboard()->shiftDown = true;
    TestSeams::prompter()->answerButton("Cancel");
    start();
    // After Cancel the file is read as usual, so its True wins over the default False.
    QVERIFY(app->Pref_UpdateCheck);
    QVERIFY(QFile::exists(prefsFile()));

    init();
    TestSeams::keyboard()->shiftDown = true;
    start();  // no file: only the first-start offer
    TestSeams::keyboard()->shiftDown = false;
    QCOMPARE(TestSeams::prompter()->questions().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages()[0].text, kOffer);
}

void tst_AppPrefs::valuesThatDoNotConvert()
{
    // Each value is converted on its own, and one that fails falls back to its key's default
    // without touching the others. "false" counts in lower case and " 3128 " loses its spaces, but
    // "12x" is not read as 12: it gives the default 51413.
    writeBytes(prefsFile(), plist({{"Pref_SmartPause", "false"},
                                   {"Pref_AutoRefreshSerialPorts", "yes"},
                                   {"Pref_PrintMode", "1"},
                                   {"Pref_RemoteSocketPort", "12x"},
                                   {"Pref_ProxyPort", " 3128 "},
                                   {"Pref_WinHelp_Width", "wide"}}));
    start();
    QVERIFY(!app->Pref_SmartPause);
    QVERIFY(app->Pref_AutoRefreshSerialPorts);  // unreadable: the default
    QCOMPARE(app->Pref_PrintMode, qint64(1));
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(51413));
    QCOMPARE(app->Pref_ProxyPort, qint64(3128));
    QCOMPARE(app->Pref_WinHelp.Width, qint64(-1));
}

void tst_AppPrefs::proxyPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QString("hunter2");
    QTest::newRow("non-ASCII and markup") << QString("pä§s <&> wörd\t\n");
    // Base64 turns 57 bytes into one line of 76 characters (57 / 3 * 4), so 200 bytes need several
    // lines while the shorter rows fit on one.
    QTest::newRow("200 bytes") << QString(200, QChar('p'));
}

void tst_AppPrefs::proxyPassword()
{
    QFETCH(QString, password);
    TestSeams::prompter()->answerButton("Use Defaults");
    start();
    app->Pref_ProxyPassword = password;
    TestApp::writePrefs();
    const QByteArray file = readOrMissing(prefsFile());
    // Peek shows the scrambled text as the store holds it after the write, before the file's own
    // escaping.
    const QString stored = TestApp::prefStore()->Peek("Pref_ProxyPassword").toString();
    if (password.isEmpty()) {
        // An empty password is stored as an empty text and not as the scrambled form of nothing.
        QCOMPARE(stored, QString());
    } else {
        QVERIFY(!file.contains(password.toUtf8()));
        for (const QString& line : stored.split('\n'))
            QVERIFY(line.size() <= 76);
        QCOMPARE(stored.contains('\n'), password.toUtf8().size() > 57);
    }
    // The value in memory is spoilt on purpose, so that the comparison at the end can succeed only
    // if the start read the password back from the file.
    app->Pref_ProxyPassword = "changed";
    TestApp::prefStore().reset();
    start();
    QCOMPARE(app->Pref_ProxyPassword, password);
}

void tst_AppPrefs::scrambleKeyIsASetting()
{
    // A file written with the built-in key still reads.
    const QByteArray oldForm =
        EncodingUtils::EncryptString("secret", EncodingUtils::kDefaultScrambleKey).toBase64();
    // The expected form is made without line breaks, so the reader must accept a single line as
    // well as the wrapped form that longer passwords get.
    writeBytes(prefsFile(), plist({{"Pref_ProxyPassword", QString::fromLatin1(oldForm)}}));
    start();
    QCOMPARE(app->Pref_ProxyPassword, QString("secret"));

    // A key named in the preferences is used both ways and kept.
    init();
    // Only the key is given here and no password; the write below has to use this key.
    writeBytes(prefsFile(), plist({{"Pref_ProxyPasswordKey", "SiteKey"}}));
    start();
    app->Pref_ProxyPassword = "secret";
    TestApp::writePrefs();
    const QByteArray stored = TestApp::prefStore()->Peek("Pref_ProxyPassword").toString().toLatin1();
    QCOMPARE(stored, EncodingUtils::EncryptString("secret", "SiteKey").toBase64());
    // The key is not in kDefaults, yet it must survive the write: without it the next start would
    // unscramble with the built-in key.
    QVERIFY(readOrMissing(prefsFile()).contains("<key>Pref_ProxyPasswordKey</key>"));
    TestApp::prefStore().reset();
    start();
    QCOMPARE(app->Pref_ProxyPassword, QString("secret"));
}

void tst_AppPrefs::damagedFileIsKeptUntilSaved()
{
    const QByteArray damaged = "<?xml version=\"1.0\"?>\n<plist><dict><ke\xff\x00garbage";
    writeBytes(prefsFile(), damaged);
    TestSeams::prompter()->answerButton("Use Defaults");
    start();
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);  // the first-start offer
    // Unlike a first start without a file, this one writes nothing: the defaults are used in
    // memory and the damaged bytes stay on disk.
    QCOMPARE(readOrMissing(prefsFile()), damaged);
    QVERIFY(app->Pref_SmartPause);
    QCOMPARE(app->Pref_RemoteSocketPort, qint64(51413));
    TestApp::writePrefs();  // saving the preferences replaces it
    // Saving writes the full set of keys, none of which came from the damaged text.
    QCOMPARE(fileEntries().size(), kDefaults.size());
}

void tst_AppPrefs::failedWriteKeepsOldFile()
{
    TestSeams::prompter()->answerButton("Use Defaults");
    start();
    const QByteArray before = readOrMissing(prefsFile());
    // 5000 characters cannot fit under the 256-byte limit below, so the write has to break off.
    app->Pref_UserEmail = QString(5000, QChar('m'));
    {
        // The limit applies to this block only and is gone before the file is read again.
        FileSizeLimit limit(256);
        TestApp::writePrefs();
    }
    QCOMPARE(readOrMissing(prefsFile()), before);
    const auto& shown = TestSeams::prompter()->messages();
    // The first message is the first-start offer, so the write error is the second.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].text, QString("Error creating preferences file."));
}

void tst_AppPrefs::remoteMenuFollowsThePreference()
{
    QList<bool> shown;
    TestApp::showRemoteMenuHook() = [&](bool visible) { shown << visible; };
    TestSeams::prompter()->answerButton("Use Defaults");
    start();
    TestApp::writePrefs();
    app->Pref_RemoteSocketEnable = true;
    TestApp::writePrefs();
    // Two calls in all for the start and both writes: false for the default, then true once the
    // preference is on.
    QCOMPARE(shown, QList<bool>({false, true}));
}

QUILLMAR_TEST_MAIN(tst_AppPrefs)
#include "tst_appprefs.moc"
