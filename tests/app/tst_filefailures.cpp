// Files that cannot be written or read, on every path a user or a script meets them.
// Every way a settings file or a session file is named by a save, each with a target that
// cannot take it (a terminal device, a FIFO, a folder, a path in a missing folder, a write
// cut short) and with a regular file: a refused or failed save keeps the window's document
// and title (the application's session file) as they were, so the next Save goes where it
// went before; a save that succeeds makes the file the document. And every message about a
// file that could not be written or read says why: settings files saved and opened, session
// files saved and opened, capture files started and appended to, received data saved, the
// preferences and page preferences files written and read. Where the message's form gives
// the system's error number the number comes with its text ("Error: 2 (No such file or
// directory)"), in the preferences' messages the text after "Error: ", elsewhere the text
// alone; a path the program refuses itself (a FIFO, a folder, a device, a socket) says what
// it is, in every form alike, and is never opened.
#include "PtyPair.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "dialogs/DialogTerminal.h"
#include "platform/PrefsFolder.h"
#include "prefs/PreferencesNew.h"
#include "prefs/SessionStore.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/views/TerminalViews.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class tst_FileFailures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failedSaveKeepsTheDocument_data();
    void failedSaveKeepsTheDocument();
    void messagesSayWhy_data();
    void messagesSayWhy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace filefailures_test {

const QString kSaveAs = QStringLiteral("Save As");
const QString kSaveFirst = QStringLiteral("Save without a document");
const QString kSaveAtClose = QStringLiteral("Save when closing");
const QString kSessionContinue = QStringLiteral("session save's Continue");
const QString kSessionFile = QStringLiteral("Save Session As");
const QString kCommand = QStringLiteral("SaveSetting command");
const QString kTempDocument = QStringLiteral("session's temporary document");

const QString kRegular = QStringLiteral("regular file");
const QString kTty = QStringLiteral("terminal device");
const QString kFifo = QStringLiteral("FIFO");
const QString kFolder = QStringLiteral("folder");
const QString kMissingFolder = QStringLiteral("missing folder");
const QString kCutShort = QStringLiteral("write cut short");

// The menu item chosen as from the menu bar: the bar brought up to date first.
void choose(TerminalControl* t, const char* item)
{
    TestTerminal::updateMenuBar(t);
    QAction* action = TestTerminal::menuItem(t, item);
    QVERIFY2(action && action->isEnabled(), item);
    action->trigger();
}

// Files may be at most one byte long while it lives: a write is cut short (EFBIG).
class CutShortWrites {
public:
    explicit CutShortWrites(bool on) : m_on(on)
    {
        if (!m_on)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit small = m_old;
        small.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~CutShortWrites()
    {
        if (m_on)
            setrlimit(RLIMIT_FSIZE, &m_old);
    }

private:
    bool m_on;
    struct rlimit m_old {};
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A listening local socket at a path while it lives.
class UnixSocketAt {
public:
    explicit UnixSocketAt(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof a.sun_path)
            return;
        std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~UnixSocketAt()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UnixSocketAt(const UnixSocketAt&) = delete;
    UnixSocketAt& operator=(const UnixSocketAt&) = delete;
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace filefailures_test

void tst_FileFailures::initTestCase()
{
    TestApp::createPrefsStores();
}

void tst_FileFailures::init()
{
    TestSeams::reset();
    // New windows on the NULL connection: no question about a missing port.
    QVERIFY(ensurePrefsFolder());
    TestFiles::writeBytes(QDir(prefsFolderPath()).filePath(QStringLiteral("default.QuillmarSettings")), "Port = NULL");
    TestApp::sessionStore() = TestApp::newSessionStore();
    App::instance()->SuppressDialogs = false;
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_FileFailures::cleanup()
{
    App* app = App::instance();
    app->SuppressDialogs = true;
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    app->SuppressDialogs = false;
    app->SessionDocument.clear();
    QFile::remove(QDir(prefsFolderPath()).filePath(QStringLiteral("default.QuillmarSettings")));
    app->Pref_RestoreLastSession = false;
    const QDir prefs(prefsFolderPath());
    for (const QString& temp : prefs.entryList({QStringLiteral("_Temp*")}, QDir::AllEntries | QDir::System)) {
        const QFileInfo made(prefs.filePath(temp));
        QVERIFY(made.isDir() && !made.isSymLink() ? QDir(made.filePath()).removeRecursively() : QFile::remove(made.filePath()));
    }
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join("; ")));
}

void tst_FileFailures::failedSaveKeepsTheDocument_data()
{
    using namespace filefailures_test;
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    for (const QString& path : {kSaveAs, kSaveFirst, kSaveAtClose, kSessionContinue, kSessionFile, kCommand, kTempDocument}) {
        for (const QString& kind : {kRegular, kTty, kFifo, kFolder, kMissingFolder, kCutShort}) {
            if (path == kTempDocument && kind == kMissingFolder)
                continue;  // the program names that file, in a folder it makes
            QTest::newRow(qPrintable(path + QStringLiteral(", ") + kind)) << path << kind;
        }
    }
}

void tst_FileFailures::failedSaveKeepsTheDocument()
{
    using namespace filefailures_test;
    QFETCH(QString, path);
    QFETCH(QString, kind);
    App* app = App::instance();
    auto* p = TestSeams::prompter();
    TerminalControl* w = app->NewTerminal();
    QVERIFY(w);
    const QPointer<QWidget> window = w->widget();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");

    // Where the window already has a settings file (and the application a session file),
    // the refused save must leave it so.
    const bool hasDocument = path == kSaveAs || path == kSessionFile || path == kCommand;
    const QString old = m_dir->filePath(QStringLiteral("old.QuillmarSettings"));
    if (hasDocument)
        QVERIFY(w->saveSettingsTo(old));
    const QString oldSession = m_dir->filePath(QStringLiteral("old.QuillmarSession"));
    if (path == kSessionFile) {
        p->answerFile(oldSession);
        QVERIFY(app->DoSaveSession(true));
    }
    TestTerminal::dialogTerminal(w)->setChanged(true);
    const QString document = w->document();
    const QString title = window->windowTitle();

    // The target, of the row's kind.
    QString target;
    if (path == kTempDocument) {
        app->Pref_RestoreLastSession = true;
        const qint64 stamp = TestSeams::clock()->microseconds() / 1000;
        target = QDir(prefsFolderPath())
                     .filePath(QStringLiteral("_Temp%1_").arg(stamp) + SettingsRules::safeNamePart(w->windowName())
                               + SettingsDocument::extension());
    } else {
        target = m_dir->filePath(path == kSessionFile ? QStringLiteral("target.QuillmarSession")
                                                      : QStringLiteral("target.QuillmarSettings"));
    }
    std::optional<PtyPair> tty;
    if (kind == kTty) {
        tty.emplace(PtyPair::Direct);
        QVERIFY(tty->isValid());
        // The slave itself where a file is chosen ("4" for /dev/pts/4), else a link to it.
        const QString slave = QFileInfo(tty->pathA()).symLinkTarget();
        if (path == kTempDocument)
            QVERIFY(QFile::link(slave, target));
        else
            target = slave;
    } else if (kind == kFifo) {
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else if (kind == kFolder) {
        QVERIFY(QDir().mkpath(target));
    } else if (kind == kMissingFolder) {
        target = m_dir->filePath(QStringLiteral("missing/") + QFileInfo(target).fileName());
    }
    const bool saves = kind == kRegular;
    const bool scripted = path == kCommand;

    // The save, as its path runs it; the failure's message, where one shows, answered.
    {
        const CutShortWrites cutShort(kind == kCutShort);
        const auto error = [&] {
            if (!saves && !scripted)
                p->answerButton(QStringLiteral("OK"));
        };
        if (path == kSaveAs || path == kSaveFirst) {
            p->answerFile(target);
            error();
            choose(w, path == kSaveAs ? "FileSaveAs" : "FileSave");
        } else if (path == kSaveAtClose) {
            p->answerButton(QStringLiteral("Save"));
            p->answerFile(target);
            error();
            window->close();
        } else if (path == kSessionContinue) {
            p->answerButton(QStringLiteral("Continue..."));
            p->answerFile(target);
            error();
            if (saves)
                p->answerFile(QString());  // the session's own file: not chosen
            else
                p->answerButton(QStringLiteral("OK"));  // no window with saved settings
            QVERIFY(!app->DoSaveSession(true));
        } else if (path == kSessionFile) {
            p->answerFile(target);
            error();
            QCOMPARE(app->DoSaveSession(true), saves);
        } else if (path == kCommand) {
            ScriptEngine engine(*app->windowRegistry());
            QCOMPARE(engine.SaveSetting(app->windowRegistry()->idOf(window), target), saves);
        } else {
            error();
            TestTerminal::settingsDocument(w).StoreSession();
        }
    }
    QVERIFY2(p->allAnswersUsed(), qPrintable(p->questions().join("; ")));
    // The failure is told, naming the target, unless a script saved.
    QStringList told;
    for (const Prompter::Message& m : p->messages())
        if (m.text.startsWith(QStringLiteral("Error writing")))
            told << m.explanation;
    if (saves || scripted) {
        QCOMPARE(told, QStringList());
    } else {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())
                                         + QStringLiteral(" could not be written.\n")),
                 qPrintable(told.first()));
    }

    if (path == kSaveAtClose && saves) {
        QTRY_VERIFY(!window);  // saved, the window closed
        QVERIFY(TestFiles::readBytes(target).contains("Port = NULL"));
        return;
    }
    QVERIFY(window);
    if (path == kSessionFile) {
        // The session file; the window's own document is not touched.
        QCOMPARE(w->document(), document);
        QCOMPARE(app->SessionDocument, saves ? target : oldSession);
        // The next Save Session goes there without asking.
        const qsizetype asked = p->fileRequests().size();
        QFile::remove(app->SessionDocument);
        QVERIFY(app->DoSaveSession(false));
        QCOMPARE(p->fileRequests().size(), asked);
        QVERIFY(QFile::exists(app->SessionDocument));
        return;
    }
    if (saves) {
        QCOMPARE(w->document(), target);
        QCOMPARE(w->windowName(), QFileInfo(target).fileName());
    } else {
        QCOMPARE(w->document(), document);
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(w->settingsChanged());
    }
    if (path == kTempDocument)
        QCOMPARE(TestApp::sessionStore()->Count(), saves ? 1 : 0);

    // Save (Ctrl+S) goes to the document without asking, or asks where there is none.
    const qsizetype asked = p->fileRequests().size();
    const QString saved = w->document();
    if (saved.isEmpty()) {
        p->answerFile(QString());
        choose(w, "FileSave");
        QCOMPARE(p->fileRequests().size(), asked + 1);
    } else {
        QFile::remove(saved);
        choose(w, "FileSave");
        QCOMPARE(p->fileRequests().size(), asked);
        QVERIFY(TestFiles::readBytes(saved).contains("Port = NULL"));
    }
}

void tst_FileFailures::messagesSayWhy_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");  // the message's line that gives the reason
    // Each place with its form of a system error: its number and text ("Error: n (text)"),
    // its text alone, or its text after "Error: " (the preferences' messages). A refusal of
    // the program's own (no regular file) reads the same in every form, without "Error: ".
    enum Form { Numbered, Text, AfterError };
    const QList<QPair<QString, Form>> places{
        {"settings saved", Numbered},     {"settings opened", Numbered},  {"session saved", Numbered},
        {"session opened", Text},         {"capture started", Text},      {"capture appended", Text},
        {"received data saved", Text},    {"preferences written", AfterError}, {"preferences read", AfterError},
        {"page preferences written", AfterError}, {"page preferences read", AfterError},
    };
    const auto systemError = [](Form form, int number, const QString& text) {
        switch (form) {
        case Numbered: return QStringLiteral("Error: %1 (%2)").arg(number).arg(text);
        case AfterError: return "Error: " + text;
        case Text: break;
        }
        return text;
    };
    const QList<QPair<QString, QString>> refusals{
        {"FIFO", "a FIFO (named pipe)"},
        {"folder", "a folder"},
        {"device", "a character device (such as a terminal)"},
        {"socket", "a socket"},
    };
    for (const auto& [place, form] : places) {
        // A missing preferences file is no failure: the first start has none.
        if (!place.endsWith("preferences read"))
            QTest::newRow(qPrintable(place + ", missing folder"))
                << place << "missing folder" << systemError(form, ENOENT, "No such file or directory");
        // Nor is a missing page preferences file, whichever way it is missing.
        if (place != "page preferences read")
            QTest::newRow(qPrintable(place + ", file for a folder"))
                << place << "file for a folder" << systemError(form, ENOTDIR, "Not a directory");
        for (const auto& [failure, kind] : refusals) {
            // A capture may go to a device: its peer reads it (tst_TtyTargetsMenu).
            if (place.startsWith("capture") && failure == "device")
                continue;
            QTest::newRow(qPrintable(place + ", " + failure))
                << place << failure << "It is " + kind + ", not a regular file.";
        }
    }
}

void tst_FileFailures::messagesSayWhy()
{
    using namespace filefailures_test;
    QFETCH(QString, place);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    App* app = App::instance();
    auto* p = TestSeams::prompter();

    // The file: its name in a folder of its own, or the preferences file in its folder.
    std::unique_ptr<PreferencesNew> prefs;
    QString folder = m_dir->filePath("files");
    QString name = QStringLiteral("target.txt");
    const bool pagePrefs = place.startsWith("page preferences");
    if (place.contains("preferences")) {
        prefs = std::make_unique<PreferencesNew>(QStringLiteral("Quillmar"), m_dir->filePath("config"));
        prefs->Put(QStringLiteral("Key"), QStringLiteral("value"));
        const QFileInfo file(pagePrefs ? prefs->PagePrefsFile() : prefs->PrefsFile());
        folder = file.absolutePath();
        name = file.fileName();
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    const QString target = QDir(folder).filePath(name);
    std::optional<PtyPair> tty;
    std::optional<UnixSocketAt> socket;
    if (failure == "missing folder") {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (failure == "file for a folder") {
        QVERIFY(QDir(folder).removeRecursively());
        TestFiles::writeBytes(folder, "a file where the folder should be");
    } else if (failure == "FIFO") {
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else if (failure == "device") {
        tty.emplace(PtyPair::Direct);
        QVERIFY(tty->isValid());
        QVERIFY(QFile::link(QFileInfo(tty->pathA()).symLinkTarget(), target));
    } else if (failure == "socket") {
        socket.emplace(target);
        QVERIFY(socket->isValid());
    } else {
        QVERIFY(QDir().mkpath(target));
    }
    // A FIFO or a device is refused before it is opened (an open would wait for a writer, or
    // change a terminal's lines).
    std::optional<TestFiles::OpenWatch> opens;
    if (failure == "FIFO" || failure == "device") {
        opens.emplace(target);
        QVERIFY(opens->isValid());
    }

    TerminalControl* w = app->NewTerminal();
    QVERIFY(w);
    w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    w->connectPort();
    QVERIFY(w->portOpen());
    QString text;
    QString said;  // what the explanation says before the reason
    if (place == "settings saved") {
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        choose(w, "FileSaveAs");
        text = "Error writing settings file.";
        said = native(target) + " could not be written.";
    } else if (place == "settings opened") {
        // As File > Open, a session or the automation has the window read it.
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!w->loadSettingsFile(target));
        text = "Error reading settings file.";
        // The program's own refusal comes after the path was found: "read".
        const bool refused = failure != "missing folder" && failure != "file for a folder";
        said = native(target) + (refused ? " could not be read." : " could not be opened.");
    } else if (place == "session saved") {
        QVERIFY(w->saveSettingsTo(m_dir->filePath("window.QuillmarSettings")));
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!app->DoSaveSession(true));
        text = "Error writing session file.";
        said = QFileInfo(target).absoluteFilePath() + " could not be written.";
    } else if (place == "session opened") {
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        app->DoLoadSession();
        text = "The session could not be loaded.";
        said = QFileInfo(target).absoluteFilePath();
    } else if (place == "capture started" || place == "capture appended") {
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        choose(w, place == "capture started" ? "CapturetoTextfileStart" : "CapturetoTextFileAppend");
        text = "An error occured.";
        said = place == "capture started" ? "The capture file could not be created." : "The capture file could not be opened.";
    } else if (place == "received data saved") {
        w->receiveBuffer()->append("received");
        QMenu menu;
        QVERIFY(TestTerminal::views(w).plainContextMenu(TestTerminal::textField(w), &menu));
        QAction* item = nullptr;
        for (QAction* a : menu.actions())
            if (a->text() == u"Save Receive Buffer Contents...")
                item = a;
        QVERIFY(item && item->isEnabled());
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        TestTerminal::views(w).plainContextMenuAction(TestTerminal::textField(w), item);
        text = "An error occured.";
        said = "The data could not be written to " + target + ".";
    } else if (place == "preferences written") {
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!prefs->WriteFile());
        text = "Error creating preferences file.";
    } else if (place == "page preferences written") {
        p->answerButton(QStringLiteral("OK"));
        prefs->WritePagePrefsFile(QStringLiteral("orientation=1"));
        text = "Error creating preferences file.";
    } else {
        p->answerButton(QStringLiteral("OK"));
        if (pagePrefs)
            QCOMPARE(prefs->ReadPagePrefsFile(), QString());
        else
            QVERIFY(!prefs->ReadFile());
        text = "Error reading preferences.";
    }

    QVERIFY2(!p->messages().isEmpty(), qPrintable(p->questions().join("; ")));
    const Prompter::Message shown = p->messages().first();
    QCOMPARE(shown.text, text);
    if (place.contains("preferences written"))
        QCOMPARE(shown.explanation, reason);
    else if (place.contains("preferences read"))
        QCOMPARE(shown.explanation, reason + "\nA new preferences file will be created.");
    else
        QCOMPARE(shown.explanation, said + "\n" + reason);
    if (opens)
        QCOMPARE(opens->opens(), 0);
}

QUILLMAR_TEST_MAIN(tst_FileFailures)
#include "tst_filefailures.moc"
