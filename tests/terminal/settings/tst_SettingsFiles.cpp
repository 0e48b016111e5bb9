// Settings files on disk: saving through the dialog, to the document and as the default
// settings; failed writes that keep the old file; loading with the default settings merged
// in; the port check and its dialogs; temporary session documents.
#include "PtyPair.h"
#include "TestMain.h"
#include "app/App.h"
#include "platform/PrefsFolder.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace N = SettingsNeighbours;

class tst_SettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveThroughDialogAndLoad();
    void cancelledDialogChangesNothing();
    void failedWritesKeepOldFile_data();
    void failedWritesKeepOldFile();
    void defaultSettingsFile_data();
    void defaultSettingsFile();
    void loadMergesDefaults();
    void unreadableFile();
    void missingPort_data();
    void missingPort();
    void emptyPortQuestion();
    void ptyCountsAsAvailable();
    void legacyFile();
    void storeSession();

private:
    QTemporaryDir dir;
    std::unique_ptr<winTerm> w;
    static QByteArray read(const QString& path);
    static void write(const QString& path, const QByteArray& bytes);
};

QByteArray tst_SettingsFiles::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void tst_SettingsFiles::write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void tst_SettingsFiles::initTestCase()
{
    App::instance()->CreatePrefsStores();
}

void tst_SettingsFiles::init()
{
    TestSeams::reset();
    App* app = App::instance();
    app->Pref_DefaultIncludePort = false;
    app->Pref_DefaultIncludeWindowPos = false;
    app->Pref_RestoreLastSession = false;
    app->mSessionStore = app->NewSessionStore();
    QFile::remove(QDir(prefsFolderPath()).filePath("default.QuillmarSettings"));
    w = std::make_unique<winTerm>();
    w->settings().PortName = "NULL";
}

void tst_SettingsFiles::cleanup()
{
    w.reset();
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join("; ")));
}

void tst_SettingsFiles::saveThroughDialogAndLoad()
{
    auto* p = TestSeams::prompter();
    const QString path = dir.filePath("term.QuillmarSettings");
    p->answerFile(path);
    w->settings().BaudRate = 19200;
    w->settings().ChartTitle = QString::fromUtf8("Größe °C");
    w->settings().TxMacros = {"ATZ\tReset"};
    w->Changed(true);
    QVERIFY(w->SaveSettings("My Term *", false, false));
    QCOMPARE(p->fileRequests().size(), 1);
    QCOMPARE(p->fileRequests().first().suggestedName, QString("My Term.QuillmarSettings"));
    QCOMPARE(p->fileRequests().first().title, QString("Save Connection Options"));
    QCOMPARE(w->Document, path);
    QCOMPARE(w->WindowTitle(), QString("term.QuillmarSettings"));
    QVERIFY(!w->Changed());
    QCOMPARE(App::instance()->mRecentFiles->Items().value(0), QDir::toNativeSeparators(path));
    const QByteArray bytes = read(path);
    QCOMPARE(bytes, w->RetrieveSettings(false, false).toUtf8());
    QVERIFY(!bytes.endsWith('\n'));

    // A second save goes to the document without a dialog, whatever the name says.
    w->settings().BaudRate = 38400;
    QVERIFY(w->SaveSettings("other name", false, false));
    QCOMPARE(p->fileRequests().size(), 1);
    QVERIFY(read(path).contains("BaudRate = 38400"));

    winTerm loaded;
    QVERIFY(loaded.LoadSettings(path, false));
    QCOMPARE(loaded.settings().BaudRate, 38400);
    QCOMPARE(loaded.settings().ChartTitle, w->settings().ChartTitle);
    QCOMPARE(loaded.settings().TxMacros, w->settings().TxMacros);
    QCOMPARE(loaded.Document, path);
    QCOMPARE(loaded.WindowTitle(), QString("term.QuillmarSettings"));
    QVERIFY(!loaded.Changed());
}

void tst_SettingsFiles::cancelledDialogChangesNothing()
{
    TestSeams::prompter()->answerFile(QString());
    w->Changed(true);
    const QString title = w->windowTitle();
    QVERIFY(!w->SaveSettings(w->windowTitle(), true, false));
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(w->Document.isEmpty());
    QVERIFY(w->Changed());
}

void tst_SettingsFiles::failedWritesKeepOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fileTooLarge");
    QTest::newRow("read-only folder") << "/proc/quillmar.QuillmarSettings" << false;
    QTest::newRow("device that is full") << "/dev/full" << false;
    QTest::newRow("write fails midway") << "old.QuillmarSettings" << true;
    QTest::newRow("pipe nobody reads") << "fifo" << false;
}

void tst_SettingsFiles::failedWritesKeepOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, fileTooLarge);
    QTemporaryDir own;
    const bool fifo = target == "fifo";
    if (fifo) {
        // Written in place like any device, without waiting for a reader that never comes.
        target = own.filePath("pipe.QuillmarSettings");
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else if (QDir::isRelativePath(target)) {
        target = own.filePath(target);
        write(target, "BaudRate = 300");
    }
    auto* p = TestSeams::prompter();
    p->answerButton("OK");
    w->Document = target;
    w->Changed(true);

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    if (fileTooLarge) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool saved = w->SaveSettings("x", false, false);
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!saved);
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().title, QString("Quillmar - Warning"));
    QCOMPARE(p->messages().first().text, QString("Error writing settings file."));
    QVERIFY(p->messages().first().explanation.startsWith(target + " could not be written."));
    QVERIFY(w->Changed());
    if (fileTooLarge) {
        QCOMPARE(read(target), QByteArray("BaudRate = 300"));
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{"old.QuillmarSettings"});
    }
    if (fifo) {
        QVERIFY(!QFileInfo(target).isFile());  // still the pipe, not replaced by a file
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList());
    }

    // From automation the failure is only returned.
    if (fileTooLarge)
        return;
    w->ScriptIsRunning = true;
    QVERIFY(!w->SaveSettings("x", false, false));
    QCOMPARE(p->messages().size(), 1);
}

void tst_SettingsFiles::defaultSettingsFile_data()
{
    QTest::addColumn<bool>("include");
    QTest::newRow("without port and position") << false;
    QTest::newRow("with port and position") << true;
}

void tst_SettingsFiles::defaultSettingsFile()
{
    QFETCH(bool, include);
    App::instance()->Pref_DefaultIncludePort = include;
    App::instance()->Pref_DefaultIncludeWindowPos = include;
    auto* p = TestSeams::prompter();
    p->answerButton("Open File Location...");
    w->Changed(true);
    const QString title = w->windowTitle();
    QVERIFY(w->SaveSettings(QString(), false, true));
    const QString path = QDir(prefsFolderPath()).filePath("default.QuillmarSettings");
    const QByteArray text = read(path);
    QCOMPARE(text.startsWith("Port = "), include);
    QCOMPARE(text.contains("\nWindowPosition = "), include);
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().text, QString("Default settings saved."));
    QCOMPARE(p->messages().first().title, "Quillmar (" + w->WindowTitle() + ")");
    QVERIFY(p->messages().first().explanation.endsWith(" has been written successfully."));
    QCOMPARE(TestSeams::desktop()->calls.last(), "openFile " + prefsFolderPath());
    // The window itself is untouched by a default save.
    QVERIFY(w->Document.isEmpty());
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(w->Changed());

    w->ScriptIsRunning = true;
    QVERIFY(w->SaveSettings(QString(), false, true));
    QCOMPARE(p->messages().size(), 1);
}

void tst_SettingsFiles::loadMergesDefaults()
{
    QVERIFY(ensurePrefsFolder());
    write(QDir(prefsFolderPath()).filePath("default.QuillmarSettings"),
          "BaudRate = 300\r\nTxMacro = A\tOne\r\nTxMacro = B\tTwo\r\nTxMacro = C\tThree\r\n"
          "KeywordFormat = Text=WARN\r\nChartTitle = from defaults\r\nPort = NULL");
    const QString file = dir.filePath("mine.QuillmarSettings");
    write(file, "BaudRate = 1200\ntxmacro    = Z\tOnly\nChartTraceProperties = 0:Label=Mine");
    QVERIFY(w->LoadSettings(file, false));
    QCOMPARE(w->settings().BaudRate, 1200);
    QCOMPARE(w->settings().TxMacros, QStringList{"Z\tOnly"});
    QCOMPARE(w->settings().KeywordFormats.size(), 1);
    QCOMPARE(w->settings().TraceProperties.size(), 1);
    QCOMPARE(w->settings().ChartTitle, QString("from defaults"));

    winTerm fresh;
    QVERIFY(fresh.LoadSettings(QString(), true));
    QCOMPARE(fresh.settings().TxMacros.size(), 3);
    QVERIFY(fresh.Document.isEmpty());
}

void tst_SettingsFiles::unreadableFile()
{
    const QString title = w->windowTitle();
    auto* p = TestSeams::prompter();
    p->answerButton("OK");
    QVERIFY(!w->LoadSettings(dir.filePath("missing.QuillmarSettings"), false));
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().text, QString("Error reading settings file."));
    QVERIFY(p->messages().first().explanation.contains(" could not be opened."));
    QVERIFY(w->Document.isEmpty());
    QCOMPARE(w->windowTitle(), title);
}

void tst_SettingsFiles::missingPort_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("skipCheck");
    QTest::newRow("use first port") << "Use the first available (default) port" << false;
    QTest::newRow("keep the name") << "Cancel" << false;
    QTest::newRow("skip port check") << "" << true;
}

void tst_SettingsFiles::missingPort()
{
    QFETCH(QString, answer);
    QFETCH(bool, skipCheck);
    const QString missing = dir.filePath("ttyGone");
    const QString file = dir.filePath("port.QuillmarSettings");
    write(file, QString("Port = %1\nAutoConnect = true\nSkipPortCheck = %2")
                    .arg(missing, skipCheck ? "true" : "false")
                    .toUtf8());
    auto* p = TestSeams::prompter();
    if (!answer.isEmpty())
        p->answerButton(answer);
    QVERIFY(w->LoadSettings(file, false));
    QVERIFY(w->LostPort);
    if (skipCheck) {
        QVERIFY(p->messages().isEmpty());
        return;
    }
    QCOMPARE(p->messages().size(), 1);
    const Prompter::Message& m = p->messages().first();
    QCOMPARE(m.title, "Quillmar - Warning (" + w->WindowTitle() + ")");
    QCOMPARE(m.text, "The serial port \"" + missing + "\" is not available.");
    QCOMPARE(m.buttons.size(), 3);
    if (answer == "Cancel") {
        QCOMPARE(w->CustomPortName, missing);
        QCOMPARE(w->settings().PortName, missing);
    } else {
        QCOMPARE(w->settings().PortName, N::defaultPortName());
    }
}

void tst_SettingsFiles::emptyPortQuestion()
{
    const QString file = dir.filePath("noport.QuillmarSettings");
    write(file, "Port = \nBaudRate = 2400");
    auto* p = TestSeams::prompter();
    p->answerButton("No");
    QVERIFY(w->LoadSettings(file, false));
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().text, QString("No serial port specified."));
    QCOMPARE(p->messages().first().explanation, QString("Would you like to select a serial port now?"));
    QCOMPARE(p->messages().first().buttons, QStringList({"Yes", "No"}));
    QCOMPARE(w->settings().PortName, QString());
}

void tst_SettingsFiles::ptyCountsAsAvailable()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString file = dir.filePath("pty.QuillmarSettings");
    write(file, ("Port = " + pty.pathA()).toUtf8());
    QVERIFY(w->LoadSettings(file, false));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QCOMPARE(w->settings().PortName, pty.pathA());
    QVERIFY(!w->LostPort);
}

void tst_SettingsFiles::legacyFile()
{
    const QString file = dir.filePath("old.stc");
    write(file, "Port = NULL\r\nReduceRefreshRate = true\r\nEnableEndOfText = true\r\nViewerMode = Graph\r\n"
                "RXDataTimeStampFormat = AbsTime\r\nChartTimeReference = Elapsed");
    QVERIFY(w->LoadSettings(file, false));
    QCOMPARE(w->RefreshInterval(), 1000);
    QVERIFY(w->settings().EnableEOT);
    QCOMPARE(w->settings().ViewerMode, 2);
    QCOMPARE(w->settings().RXDataTimeStampFormat, 1);
    QCOMPARE(w->WindowTitle(), QString("old.stc"));
}

void tst_SettingsFiles::storeSession()
{
    SessionStore* session = App::instance()->mSessionStore.get();
    w->StoreSession();
    QCOMPARE(session->Count(), 0);

    App::instance()->Pref_RestoreLastSession = true;
    w->setWindowTitle("../../evil/name *");
    w->Changed(true);
    w->StoreSession();
    QCOMPARE(session->Count(), 1);
    const QString doc = w->Document;
    QCOMPARE(QFileInfo(doc).absolutePath(), QDir(prefsFolderPath()).absolutePath());
    QVERIFY2(QFileInfo(doc).fileName().startsWith("_Temp"), qPrintable(doc));
    QVERIFY(QFileInfo(doc).fileName().endsWith("_.._.._evil_name.QuillmarSettings"));
    QVERIFY(QFile::exists(doc));
    QVERIFY(w->Changed());
    QVERIFY(winTerm::IsATempDocument(doc));
    QVERIFY(!App::instance()->mRecentFiles->Items().contains(QDir::toNativeSeparators(doc)));

    winTerm saved;
    saved.Document = dir.filePath("kept.QuillmarSettings");
    saved.StoreSession();
    QCOMPARE(session->Count(), 2);
    QVERIFY(!QFile::exists(saved.Document));

    QVERIFY(winTerm::IsATempDocument(QDir(prefsFolderPath()).filePath("x_temp.QuillmarSettings")));
    QVERIFY(!winTerm::IsATempDocument(dir.filePath("_Temp1_x.QuillmarSettings")));
    QVERIFY(!winTerm::IsATempDocument(QDir(prefsFolderPath()).filePath("plain.QuillmarSettings")));
}

QUILLMAR_TEST_MAIN(tst_SettingsFiles)
#include "tst_SettingsFiles.moc"
