// Settings files on disk: saving through the dialog, to the document and as the default
// settings; failed writes that keep the old file; loading with the default settings merged
// in; the port check and its dialogs; temporary session documents.
#include "PtyPair.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "platform/PrefsFolder.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TerminalSettings.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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
    void numbersKeptThroughOptionsDialog();
    void unreadableFile();
    void missingPort_data();
    void missingPort();
    void emptyPortQuestion();
    void ptyCountsAsAvailable();
    void tcpAndNullNamesNeedNoSerialPort_data();
    void tcpAndNullNamesNeedNoSerialPort();
    void legacyFile();
    void storeSession();

private:
    // Lives as long as the test object, so files stay for later tests. A name that must not exist,
    // such as missing.QuillmarSettings or ttyGone, may not be written by another test.
    QTemporaryDir dir;
    std::unique_ptr<TestTerminal> m_t;
    // Borrowed from m_t and valid only between init() and cleanup().
    TerminalControl* w = nullptr;
    static QByteArray read(const QString& path);
    static void write(const QString& path, const QByteArray& bytes);
};

// A file that cannot be opened gives a marker instead of an empty array, so a failed comparison
// shows the reason and a missing file is not taken for an empty one.
QByteArray tst_SettingsFiles::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces old content, as WriteOnly truncates. The file is flushed and closed when f goes out of
// scope, so the caller can load it at once. A failing QVERIFY leaves only this helper: the test is
// marked as failed but its next lines still run.
void tst_SettingsFiles::write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs once, ahead of the first init(), which already works on the preferences and the session
// store.
void tst_SettingsFiles::initTestCase()
{
    TestApp::createPrefsStores();
}

// State that outlives a test is put back before the window is built. Otherwise the preferences
// switched on by defaultSettingsFile() and storeSession() would carry over into later tests.
void tst_SettingsFiles::init()
{
    TestSeams::reset();
    AppPrefs* app = AppPrefs::current();
    app->Pref_DefaultIncludePort = false;
    app->Pref_DefaultIncludeWindowPos = false;
    app->Pref_RestoreLastSession = false;
    TestApp::sessionStore() = TestApp::newSessionStore();
    // Loading merges this file in, so one left by an earlier test would slip its values into later
    // loads.
    QFile::remove(QDir(prefsFolderPath()).filePath("default.QuillmarSettings"));
    m_t = std::make_unique<TestTerminal>();
    w = m_t->control();
    // NULL needs no serial port, as tcpAndNullNamesNeedNoSerialPort() shows, so the tests do not
    // start out depending on the machine's ports.
    w->terminalSettings().PortName = "NULL";
}

void tst_SettingsFiles::cleanup()
{
    // The window goes first, so that a prompt raised while it is being destroyed is still counted
    // by the check below.
    m_t.reset();
    w = nullptr;
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join("; ")));
}

void tst_SettingsFiles::saveThroughDialogAndLoad()
{
    auto* p = TestSeams::prompter();
    const QString path = dir.filePath("term.QuillmarSettings");
    // Queued before the save, because the file dialog is answered while saveSettingsFile() is
    // running.
    p->answerFile(path);
    w->terminalSettings().BaudRate = 19200;
    // Letters outside ASCII, and a tab inside a macro below, have to survive the way through UTF-8
    // and back.
    w->terminalSettings().ChartTitle = QString::fromUtf8("Größe °C");
    w->terminalSettings().TxMacros = {"ATZ\tReset"};
    // Set by hand so that the later check proves the save cleared it.
    TestTerminal::dialogTerminal(w)->setChanged(true);
    QVERIFY(w->saveSettingsFile("My Term *", false, false));
    QCOMPARE(p->fileRequests().size(), 1);
    // The space and asterisk that mark a changed title are dropped: "My Term *" suggests "My Term"
    // plus the extension.
    QCOMPARE(p->fileRequests().first().suggestedName, QString("My Term.QuillmarSettings"));
    QCOMPARE(p->fileRequests().first().title, QString("Save Connection Options"));
    QCOMPARE(w->document(), path);
    QCOMPARE(w->windowName(), QString("term.QuillmarSettings"));
    QVERIFY(!w->settingsChanged());
    // The list holds native separators with the latest file first. value(0) gives an empty string
    // for an empty list, so the comparison fails instead of asserting.
    QCOMPARE(TestApp::recentFiles()->Items().value(0), QDir::toNativeSeparators(path));
    const QByteArray bytes = read(path);
    // The file is exactly the settings text in UTF-8, and the last line has no line break after
    // it.
    QCOMPARE(bytes, w->settingsText(false, false).toUtf8());
    QVERIFY(!bytes.endsWith('\n'));

    // A second save goes to the document without a dialog, whatever the name says.
    w->terminalSettings().BaudRate = 38400;
    QVERIFY(w->saveSettingsFile("other name", false, false));
    QCOMPARE(p->fileRequests().size(), 1);
    QVERIFY(read(path).contains("BaudRate = 38400"));

    // A second window does the loading, so that equal values must come from the disk and not from
    // the first window's memory.
    TestTerminal loaded;
    QVERIFY(loaded->loadSettingsFile(path));
    QCOMPARE(loaded->terminalSettings().BaudRate, 38400);
    QCOMPARE(loaded->terminalSettings().ChartTitle, w->terminalSettings().ChartTitle);
    QCOMPARE(loaded->terminalSettings().TxMacros, w->terminalSettings().TxMacros);
    QCOMPARE(loaded->document(), path);
    QCOMPARE(loaded->windowName(), QString("term.QuillmarSettings"));
    QVERIFY(!loaded->settingsChanged());
}

void tst_SettingsFiles::cancelledDialogChangesNothing()
{
    // An empty path stands for a cancelled file dialog. The save then returns false and the window
    // keeps its title, its empty document and its changed mark, so the unsaved settings are still
    // known to be unsaved.
    TestSeams::prompter()->answerFile(QString());
    TestTerminal::dialogTerminal(w)->setChanged(true);
    const QString title = w->widget()->windowTitle();
    QVERIFY(!w->saveSettingsFile(w->widget()->windowTitle(), true, false));
    QCOMPARE(w->widget()->windowTitle(), title);
    QVERIFY(w->document().isEmpty());
    QVERIFY(w->settingsChanged());
}

void tst_SettingsFiles::failedWritesKeepOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fileTooLarge");
    // /proc accepts no new files even from root, so the row holds whatever rights the test runs
    // with.
    QTest::newRow("read-only folder") << "/proc/quillmar.QuillmarSettings" << false;
    QTest::newRow("device that is full") << "/dev/full" << false;
    // The test moves relative names such as this one into a folder of its own; the absolute paths
    // above are used as they stand.
    QTest::newRow("write fails midway") << "old.QuillmarSettings" << true;
    QTest::newRow("pipe nobody reads") << "fifo" << false;
}

void tst_SettingsFiles::failedWritesKeepOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, fileTooLarge);
    // A new folder for each row, so that listing it later shows whether a save left anything
    // beside the target.
    QTemporaryDir own;
    const bool fifo = target == "fifo";
    if (fifo) {
        // Refused like any device, without waiting for a reader that never comes.
        target = own.filePath("pipe.QuillmarSettings");
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else if (QDir::isRelativePath(target)) {
        target = own.filePath(target);
        // These 14 bytes are the old file that has to survive the failed save. They are written
        // before the size limit is lowered.
        write(target, "BaudRate = 300");
    }
    auto* p = TestSeams::prompter();
    p->answerButton("OK");
    // With a document set, the save goes straight to the target and no file dialog has to be
    // answered.
    w->setDocument(target);
    TestTerminal::dialogTerminal(w)->setChanged(true);

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    if (fileTooLarge) {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write returns an error instead, which is what the save has to
        // cope with.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without special rights. 64
        // bytes is less than the settings text, so the write breaks off partway.
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool saved = w->saveSettingsFile("x", false, false);
    // Put back before the first check: a failing QVERIFY returns from the test and would otherwise
    // leave the rest of the run with the 64-byte limit.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!saved);
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().title, QString("Quillmar - Warning"));
    QCOMPARE(p->messages().first().text, QString("Error writing settings file."));
    QVERIFY(p->messages().first().explanation.startsWith(target + " could not be written."));
    QVERIFY(w->settingsChanged());
    if (fileTooLarge) {
        QCOMPARE(read(target), QByteArray("BaudRate = 300"));
        // The old file is alone in the folder, so the broken-off write left no partial file
        // behind.
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList{"old.QuillmarSettings"});
    }
    if (fifo) {
        QVERIFY(!QFileInfo(target).isFile());  // still the pipe, not replaced by a file
        // QDir::Files leaves out pipes, so the empty list means that no regular file was created
        // next to the pipe.
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList());
    }

    // From automation the failure is only returned.
    if (fileTooLarge)
        return;
    // The size-limit row has returned by now, since its limit is lifted and another save could
    // succeed. The remaining targets still cannot be written. The message count stays at one
    // because a scripted window shows no warning.
    w->setScripted(true);
    QVERIFY(!w->saveSettingsFile("x", false, false));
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
    AppPrefs::current()->Pref_DefaultIncludePort = include;
    AppPrefs::current()->Pref_DefaultIncludeWindowPos = include;
    auto* p = TestSeams::prompter();
    // Chosen in the message that reports success; it leads to the openFile call on the settings
    // folder that is checked below.
    p->answerButton("Open File Location...");
    TestTerminal::dialogTerminal(w)->setChanged(true);
    const QString title = w->widget()->windowTitle();
    // The last argument selects the default settings as the target, so no document and no file
    // dialog are involved.
    QVERIFY(w->saveSettingsFile(QString(), false, true));
    const QString path = QDir(prefsFolderPath()).filePath("default.QuillmarSettings");
    const QByteArray text = read(path);
    // When the port is included it is the first line of the file, hence startsWith. The window
    // position comes later, hence the line break in front of it.
    QCOMPARE(text.startsWith("Port = "), include);
    QCOMPARE(text.contains("\nWindowPosition = "), include);
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().text, QString("Default settings saved."));
    QCOMPARE(p->messages().first().title, "Quillmar (" + w->windowName() + ")");
    QVERIFY(p->messages().first().explanation.endsWith(" has been written successfully."));
    QCOMPARE(TestSeams::desktop()->calls.last(), "openFile " + prefsFolderPath());
    // The window itself is untouched by a default save.
    QVERIFY(w->document().isEmpty());
    QCOMPARE(w->widget()->windowTitle(), title);
    // Writing the defaults does not save the window's own settings, so the changed mark has to
    // stay.
    QVERIFY(w->settingsChanged());

    // A scripted default save still writes and returns true but confirms nothing, so the count
    // remains at one.
    w->setScripted(true);
    QVERIFY(w->saveSettingsFile(QString(), false, true));
    QCOMPARE(p->messages().size(), 1);
}

void tst_SettingsFiles::loadMergesDefaults()
{
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QVERIFY(ensurePrefsFolder());
    write(QDir(prefsFolderPath()).filePath("default.QuillmarSettings"),
          "BaudRate = 300\r\nTxMacro = A\tOne\r\nTxMacro = B\tTwo\r\nTxMacro = C\tThree\r\n"
          "KeywordFormat = Text=WARN\r\nChartTitle = from defaults\r\nPort = NULL");
    const QString file = dir.filePath("mine.QuillmarSettings");
    // Unlike the defaults, this file uses plain line feeds, and it writes the macro key in lower
    // case with extra spaces. Both still have to be understood.
    write(file, "BaudRate = 1200\ntxmacro    = Z\tOnly\nChartTraceProperties = 0:Label=Mine");
    QVERIFY(w->loadSettingsFile(file));
    QCOMPARE(w->terminalSettings().BaudRate, 1200);
    // A repeatable key is replaced as a whole: the file's single macro displaces the three
    // defaults instead of joining them. The keyword format and the chart title, which the file
    // does not name, come through from the defaults.
    QCOMPARE(w->terminalSettings().TxMacros, QStringList{"Z\tOnly"});
    QCOMPARE(w->terminalSettings().KeywordFormats.size(), 1);
    QCOMPARE(w->terminalSettings().TraceProperties.size(), 1);
    QCOMPARE(w->terminalSettings().ChartTitle, QString("from defaults"));

    // An empty path loads the defaults alone: all three macros arrive and the window gets no
    // document, so a later save would not be aimed at the default file.
    TestTerminal fresh;
    QVERIFY(fresh->loadSettingsFile(QString()));
    QCOMPARE(fresh->terminalSettings().TxMacros.size(), 3);
    QVERIFY(fresh->document().isEmpty());
}

void tst_SettingsFiles::numbersKeptThroughOptionsDialog()
{
    // Numbers at or below zero and wide TAB columns as a file gives them: loading, the options
    // dialog left alone and saving write them back unchanged.
    const QList<QPair<QString, QString>> numbers = {
        {"TABSpaces", "-2"},
        {"FormatTABtextColumnWidth", "100"},
        {"ReplaceSpacesWithTABthreshold", "100"},
        {"ConnectionTimeout", "-1"},
        {"TXCharDelay", "-5"},
        {"TXLineDelay", "1234567"},
        {"TXPacketDelay", "0"},
        {"TXPacketSize", "0"},
        {"RemoteEchoTimeout", "-1"},
        {"HexFontSize", "-40"},
        {"AutoReconnectDelay", "-7"},
    };
    QByteArray text = "Port = NULL";
    for (const auto& [key, value] : numbers)
        text += "\n" + key.toLatin1() + " = " + value.toLatin1();
    const QString path = dir.filePath("numbers.QuillmarSettings");
    write(path, text);
    QVERIFY(w->loadSettingsFile(path));

    TestTerminal::openOptions(w, false);
    // QPointer turns null once the dialog is deleted, which the wait after the click relies on.
    // Deletion may come only with later events, so it is polled.
    QPointer<WinConnOptions> d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(w));
    QVERIFY(d);
    d->btnOK()->click();
    QTRY_VERIFY(!d);
    TestTerminal::dialogTerminal(w)->setChanged(true);
    // Loading made the file the window's document, so this writes back to the same path without
    // asking.
    QVERIFY(w->saveSettingsFile(QString(), false, false));

    // Split into whole lines so that contains() compares complete entries; a search in the text
    // would also accept "TXCharDelay = -50" for "-5".
    const QStringList saved = QString::fromUtf8(read(path)).split('\n');
    for (const auto& [key, value] : numbers)
        QVERIFY2(saved.contains(key + " = " + value), qPrintable(key + ": " + saved.filter(key + " = ").join(", ")));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_SettingsFiles::unreadableFile()
{
    const QString title = w->widget()->windowTitle();
    auto* p = TestSeams::prompter();
    p->answerButton("OK");
    // A failed load returns false after one message and leaves the document and the title as they
    // were.
    QVERIFY(!w->loadSettingsFile(dir.filePath("missing.QuillmarSettings")));
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().text, QString("Error reading settings file."));
    QVERIFY(p->messages().first().explanation.contains(" could not be opened."));
    QVERIFY(w->document().isEmpty());
    QCOMPARE(w->widget()->windowTitle(), title);
}

void tst_SettingsFiles::missingPort_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("skipCheck");
    QTest::newRow("use first port") << "Use the first available (default) port" << false;
    QTest::newRow("keep the name") << "Cancel" << false;
    // No answer is queued for this row, as a port question must not come up at all.
    QTest::newRow("skip port check") << "" << true;
}

void tst_SettingsFiles::missingPort()
{
    QFETCH(QString, answer);
    QFETCH(bool, skipCheck);
    // Never created, so the port is missing on whatever machine the test runs.
    const QString missing = dir.filePath("ttyGone");
    const QString file = dir.filePath("port.QuillmarSettings");
    write(file, QString("Port = %1\nAutoConnect = true\nSkipPortCheck = %2")
                    .arg(missing, skipCheck ? "true" : "false")
                    .toUtf8());
    auto* p = TestSeams::prompter();
    if (!answer.isEmpty())
        p->answerButton(answer);
    // A missing port does not make the load fail: it returns true in each row, and LostPort
    // records the state.
    QVERIFY(w->loadSettingsFile(file));
    QVERIFY(TestTerminal::connection(w).LostPort);
    if (skipCheck) {
        QVERIFY(p->messages().isEmpty());
        return;
    }
    QCOMPARE(p->messages().size(), 1);
    const Prompter::Message& m = p->messages().first();
    QCOMPARE(m.title, "Quillmar - Warning (" + w->windowName() + ")");
    QCOMPARE(m.text, "The serial port \"" + missing + "\" is not available.");
    QCOMPARE(m.buttons.size(), 3);
    if (answer == "Cancel") {
        // Cancel keeps the missing name as the port and also hands it to the dialogs as the custom
        // port name. The other answer replaces it with the default port.
        QCOMPARE(m_t->dialogs()->customPortName(), missing);
        QCOMPARE(w->terminalSettings().PortName, missing);
    } else {
        QCOMPARE(w->terminalSettings().PortName, N::defaultPortName());
    }
}

void tst_SettingsFiles::emptyPortQuestion()
{
    const QString file = dir.filePath("noport.QuillmarSettings");
    // The key is present but its value is empty. That overrides the NULL set in init(), and after
    // the answer "No" the port name stays empty.
    write(file, "Port = \nBaudRate = 2400");
    auto* p = TestSeams::prompter();
    p->answerButton("No");
    QVERIFY(w->loadSettingsFile(file));
    QCOMPARE(p->messages().size(), 1);
    QCOMPARE(p->messages().first().text, QString("No serial port specified."));
    QCOMPARE(p->messages().first().explanation, QString("Would you like to select a serial port now?"));
    QCOMPARE(p->messages().first().buttons, QStringList({"Yes", "No"}));
    QCOMPARE(w->terminalSettings().PortName, QString());
}

void tst_SettingsFiles::ptyCountsAsAvailable()
{
    // Has to outlive the load, because the device path disappears together with the pair.
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString file = dir.filePath("pty.QuillmarSettings");
    write(file, ("Port = " + pty.pathA()).toUtf8());
    QVERIFY(w->loadSettingsFile(file));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QCOMPARE(w->terminalSettings().PortName, pty.pathA());
    QVERIFY(!TestTerminal::connection(w).LostPort);
}

// A TCP or NULL port name is no serial port: loading asks nothing about it, the status
// bar shows the name alone, and the automatic connect reaches the peer.
void tst_SettingsFiles::tcpAndNullNamesNeedNoSerialPort_data()
{
    QTest::addColumn<QString>("port");
    // The test fills in the port number, which is known only once the peer is listening.
    QTest::newRow("TCP client") << "TCP:127.0.0.1:%1";
    // Lower case on purpose of the row: init() uses "NULL", and both spellings have to be
    // accepted.
    QTest::newRow("NULL") << "null";
}

void tst_SettingsFiles::tcpAndNullNamesNeedNoSerialPort()
{
    QFETCH(QString, port);
    // Listening before the load, since AutoConnect starts the connection without a further call.
    auto peer = TcpPeer::listen();
    if (port.contains(QLatin1String("%1")))
        port = port.arg(peer->port());
    const QString file = dir.filePath("net.QuillmarSettings");
    write(file, QString("Port = %1\nAutoConnect = true\nSkipPortCheck = false").arg(port).toUtf8());
    QVERIFY(w->loadSettingsFile(file));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QVERIFY(!TestTerminal::connection(w).LostPort);
    TestTerminal::indicators(w).showStatus();
    QCOMPARE(TestTerminal::statusLabel(w, 0)->text(), port);
    // Connecting finishes later in the event loop, so the state is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen(), 10000);
    // An open port is only the window's view; the peer has to see the connection as well.
    if (port.startsWith(QLatin1String("TCP")))
        QVERIFY(peer->waitForConnection());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    w->disconnectPort();
}

void tst_SettingsFiles::legacyFile()
{
    const QString file = dir.filePath("old.stc");
    // Older keys and value names are translated on load: ReduceRefreshRate = true becomes a
    // RefreshInterval of 1000, EnableEndOfText sets EnableEOT, the viewer mode Graph becomes 2 and
    // AbsTime becomes 1.
    write(file, "Port = NULL\r\nReduceRefreshRate = true\r\nEnableEndOfText = true\r\nViewerMode = Graph\r\n"
                "RXDataTimeStampFormat = AbsTime\r\nChartTimeReference = Elapsed");
    QVERIFY(w->loadSettingsFile(file));
    QCOMPARE(w->terminalSettings().RefreshInterval, 1000);
    QVERIFY(w->terminalSettings().EnableEOT);
    QCOMPARE(w->terminalSettings().ViewerMode, 2);
    QCOMPARE(w->terminalSettings().RXDataTimeStampFormat, 1);
    QCOMPARE(w->windowName(), QString("old.stc"));
}

void tst_SettingsFiles::storeSession()
{
    SessionStore* session = TestApp::sessionStore().get();
    // Restoring is switched off by init(), so nothing is stored.
    TestTerminal::settingsDocument(w).StoreSession();
    QCOMPARE(session->Count(), 0);

    AppPrefs::current()->Pref_RestoreLastSession = true;
    // The title becomes part of a file name. Its slashes must turn into underscores, or the path
    // would lead out of the settings folder.
    w->widget()->setWindowTitle("../../evil/name *");
    TestTerminal::dialogTerminal(w)->setChanged(true);
    TestTerminal::settingsDocument(w).StoreSession();
    QCOMPARE(session->Count(), 1);
    const QString doc = w->document();
    QCOMPARE(QFileInfo(doc).absolutePath(), QDir(prefsFolderPath()).absolutePath());
    QVERIFY2(QFileInfo(doc).fileName().startsWith("_Temp"), qPrintable(doc));
    QVERIFY(QFileInfo(doc).fileName().endsWith("_.._.._evil_name.QuillmarSettings"));
    QVERIFY(QFile::exists(doc));
    // The temporary copy only serves the session; the settings still count as unsaved.
    QVERIFY(w->settingsChanged());
    QVERIFY(SettingsDocument::IsATempDocument(doc));
    QVERIFY(!TestApp::recentFiles()->Items().contains(QDir::toNativeSeparators(doc)));

    // This window has a document and is not marked as changed, so the session takes it up without
    // writing a file: the count rises to two, yet the document's path still does not exist.
    TestTerminal saved;
    saved->setDocument(dir.filePath("kept.QuillmarSettings"));
    TestTerminal::settingsDocument(saved.control()).StoreSession();
    QCOMPARE(session->Count(), 2);
    QVERIFY(!QFile::exists(saved->document()));

    // Both the folder and the name decide. "x_temp" in the settings folder counts, whereas
    // "_Temp1_x" in another folder and "plain" in the right one do not.
    QVERIFY(SettingsDocument::IsATempDocument(QDir(prefsFolderPath()).filePath("x_temp.QuillmarSettings")));
    QVERIFY(!SettingsDocument::IsATempDocument(dir.filePath("_Temp1_x.QuillmarSettings")));
    QVERIFY(!SettingsDocument::IsATempDocument(QDir(prefsFolderPath()).filePath("plain.QuillmarSettings")));
}

QUILLMAR_TEST_MAIN(tst_SettingsFiles)
#include "tst_SettingsFiles.moc"
