// Documents and sessions in the first instance: a file already shown is not opened twice,
// the untouched start-up window gives way to the first document, Close All goes from the
// last window to the first, and sessions round-trip, report missing entries and failed writes.
#include "TestMain.h"
#include "app/App.h"
#include "ui/WindowRegistry.h"
#include "app/TerminalLink.h"
#include "prefs/RecentFiles.h"
#include "TestTerminal.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"

#include <QDir>
#include <QFile>

// Drives the single App object through its own actions and reads the outcome from the open
// terminals, from SessionDocument and from what the test seams recorded. App is opened once,
// before the first test, and lives through the whole run, so init and cleanup have to undo what a
// row leaves in it: the seams and the current session before each row, the terminals after it. The
// files written to m_dir are not cleared between rows. Several checks wait with QTRY, because
// windows may open or go away only once the event loop runs.
class tst_Documents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameFileTwiceGivesOneWindow();
    void windowIdsComeFromTheRegistry();
    void startupWindowGivesWay_data();
    void startupWindowGivesWay();
    void newWindowsHideNoOther();
    void closeAllFromTheBackToTheFront();
    void sessionRoundTripWithMissingEntry();
    void sessionWithoutSavedTerminals_data();
    void sessionWithoutSavedTerminals();
    void sessionWriteErrorIsAFailure_data();
    void sessionWriteErrorIsAFailure();

private:
    QString settingsFile(const QString& name);
    void closeEverything();
    QTemporaryDir m_dir;
};

void tst_Documents::initTestCase()
{
    // If a check fails here, Qt Test runs none of the test functions, which is right: they all
    // expect the first instance.
    App::instance()->Event_Open();
    QVERIFY(App::instance()->isFirstInstance());
}

void tst_Documents::init()
{
    TestSeams::reset();
    // DoSaveSession writes to this path without asking once it is set, so a path from an earlier
    // row would hide the file question that sessionRoundTripWithMissingEntry counts.
    App::instance()->SessionDocument.clear();
}

void tst_Documents::cleanup()
{
    closeEverything();
}

// Serves as the cleanup after each row, and in the middle of sessionRoundTripWithMissingEntry,
// where the session has to load into an application without terminals.
void tst_Documents::closeEverything()
{
    App::instance()->SuppressDialogs = true;
    // Collected first: deleting a window also deletes its menus, which are top-level widgets.
    QList<QPointer<QWidget>> terms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (TerminalControl::of(w))
            terms << w;
    // A QPointer turns null when its widget has gone together with an earlier one, and deleting
    // null does nothing, so no window is deleted twice.
    for (const QPointer<QWidget>& t : terms)
        delete t.data();
    // Comes after the deletes, as the remembered start-up window may be among them;
    // startupWindowGivesWay has to find the one made in its own row.
    TestTerminal::forgetFirstInstance();
}

// Gives the full path of a small settings file with one entry. Opening it for writing empties an
// existing file first, so using a name a second time leaves one entry, not two.
QString tst_Documents::settingsFile(const QString& name)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".QuillmarSettings"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("BaudRate = 9600\n");
    return path;
}

void tst_Documents::sameFileTwiceGivesOneWindow()
{
    App* app = App::instance();
    const QString file = settingsFile(QStringLiteral("twice"));
    TerminalControl* w = app->ReadFolderItem(file, false);
    QVERIFY(w);
    // The newest file stands first in the recent files. value(0) gives an empty string for an
    // empty list, so a missing entry fails the comparison instead of stopping the program.
    QCOMPARE(app->mRecentFiles->Items().value(0), file);
    // Another spelling of the same path finds the same window and flashes it.
    QCOMPARE(app->ReadFolderItem(m_dir.path() + QStringLiteral("/./twice.QuillmarSettings"), false), w);
    // The same pointer alone would not show that no second window was opened on the side; the
    // count does.
    QCOMPARE(TerminalControl::openTerminals().size(), 1);
    QVERIFY(TestSeams::desktop()->calls.contains(QStringLiteral("flash")));
    // A path without a file gives null.
    QCOMPARE(app->ReadFolderItem(m_dir.filePath(QStringLiteral("none.QuillmarSettings")), false), nullptr);
}

void tst_Documents::windowIdsComeFromTheRegistry()
{
    App* app = App::instance();
    TerminalControl* a = app->NewTerminal();
    TerminalControl* b = app->NewTerminal();
    // Both IDs are read while the windows exist. With IDs 4 and 5, for example, a would be titled
    // "Untitled_4", and the 5 would be free again after b is deleted below.
    const int idA = TestTerminal::windowId(a);
    const int idB = TestTerminal::windowId(b);
    QVERIFY(idA != idB);
    QCOMPARE(app->GetWindowFromID(idA), a);
    QCOMPARE(app->GetWindowFromID(idB), b);
    QCOMPARE(a->widget()->windowTitle(), QStringLiteral("Untitled_%1").arg(idA));
    // The ID of the window with the largest one goes to the next window at once.
    const int freed = idB;
    // Nothing after this goes through b; its ID was copied before.
    delete b->widget();
    QCOMPARE(app->GetWindowFromID(freed), nullptr);
    TerminalControl* c = app->NewTerminal();
    QCOMPARE(TestTerminal::windowId(c), freed);
    // Giving the freed ID to c must leave the lookup of the older window as it was.
    QCOMPARE(app->GetWindowFromID(TestTerminal::windowId(a)), a);
}

void tst_Documents::startupWindowGivesWay_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("untouched: closed") << "";
    QTest::newRow("changed first: kept") << "changed";
    QTest::newRow("saved as a file first: kept") << "saved";
}

// Each row opens the start-up window, uses it or not, and then lets one document arrive. An
// untouched window leaves one terminal, the document's; a touched one stays beside it, which makes
// two.
void tst_Documents::startupWindowGivesWay()
{
    QFETCH(QString, use);
    const bool touched = !use.isEmpty();
    App* app = App::instance();
    // Set by hand, since the application has long started by now. Event_NewDocument has to clear
    // it again, which is checked below.
    app->AppIsStarting = true;
    app->Event_NewDocument();
    TerminalControl* first = TestTerminal::firstInstance();
    // Guarded, because the window may be deleted further down and is still asked about at the end.
    QPointer<QWidget> startup = first ? first->widget() : nullptr;
    QVERIFY(startup);
    QVERIFY(!app->AppIsStarting);
    if (use == QLatin1String("changed"))
        TestTerminal::dialogTerminal(first)->setChanged(true);  // a changed window is no longer the untouched one
    if (use == QLatin1String("saved")) {  // nor one saved as a file, changed or not
        const QString saved = m_dir.filePath(QStringLiteral("saved.QuillmarSettings"));
        // The answer has to be there before the menu item runs, as the file question comes up
        // during the action.
        TestSeams::prompter()->answerFile(saved);
        QVERIFY(TestTerminal::menuAction(first, "FileSaveAs"));
        QVERIFY(QFile::exists(saved));
    }

    app->Event_OpenDocument(settingsFile(QStringLiteral("arrives")));
    // This file was never written and is no settings file. It must add no window, or the count
    // below would be one too high.
    app->Event_OpenDocument(m_dir.filePath(QStringLiteral("ignored.txt")));
    QTRY_COMPARE(TerminalControl::openTerminals().size(), touched ? 2 : 1);
    // Gone means deleted or merely hidden; either will do for a window that gave way.
    QCOMPARE(startup.isNull() || !startup->isVisible(), !touched);
    // Also holds when the window was kept: after the first document it no longer counts as the
    // start-up window.
    QVERIFY(!TestTerminal::firstInstance());
}

// Two files with the same window position: the second window moves on from the first, and
// a new window without a stored position leaves every corner free as well.
void tst_Documents::newWindowsHideNoOther()
{
    App* app = App::instance();
    QStringList files;
    for (const char* name : {"left", "right"}) {
        const QString path = m_dir.filePath(QLatin1String(name) + QStringLiteral(".QuillmarSettings"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The same position goes into both files, so the second window would cover the first
        // exactly if it were not moved.
        f.write("BaudRate = 9600\nWindowPosition = 120,90,500,300\n");
        files << path;
    }
    // The order matters: "left" opens first and gets the stored place, "right" has to step aside.
    for (const QString& file : files)
        app->Event_OpenDocument(file);
    QTRY_COMPARE(TerminalControl::openTerminals().size(), 2);
    const auto cornerOf = [](const QString& file) {
        for (TerminalControl* t : TerminalControl::openTerminals())
            if (TerminalLink::Document(t) == file)
                return t->widget()->geometry().topLeft();
        // A corner no window has here, so a file without a window fails the comparison.
        return QPoint(-1000, -1000);
    };
    QCOMPARE(cornerOf(files.at(0)), QPoint(120, 90));   // where it was saved
    QCOMPARE(cornerOf(files.at(1)), QPoint(148, 118));  // a step down and right

    app->NewTerminal();
    app->NewTerminal();
    QList<QPoint> corners;
    for (TerminalControl* t : TerminalControl::openTerminals())
        corners << t->widget()->geometry().topLeft();
    QCOMPARE(corners.size(), 4);
    // Compares each pair once: four windows make six pairs.
    for (qsizetype i = 0; i < corners.size(); ++i)
        for (qsizetype j = i + 1; j < corners.size(); ++j) {
            const QPoint d = corners.at(i) - corners.at(j);
            // 28 pixels on one axis are enough. (120,90) and (148,118) differ by 28 on both and
            // pass; (120,90) and (130,100) would differ by 10 and fail.
            QVERIFY2(qAbs(d.x()) >= 28 || qAbs(d.y()) >= 28,
                     qPrintable(QStringLiteral("(%1,%2) and (%3,%4)").arg(corners.at(i).x()).arg(corners.at(i).y())
                                    .arg(corners.at(j).x()).arg(corners.at(j).y())));
        }
}

void tst_Documents::closeAllFromTheBackToTheFront()
{
    App* app = App::instance();
    QStringList closed;
    // Sees the close event before the window does, so the log holds the order in which the windows
    // are asked to close, whatever happens to them afterwards.
    struct Recorder : QObject {
        QStringList* log;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Close)
                *log << static_cast<QWidget*>(o)->windowTitle();
            // False lets the event go on to the window; true would swallow it and no window would
            // close.
            return false;
        }
    } recorder;
    recorder.log = &closed;
    QList<QWidget*> terms;
    for (const char* name : {"one", "two", "three"}) {
        QWidget* w = app->NewTerminal()->widget();
        // The default titles carry the window's ID, so fixed names are set for the log to be
        // compared with.
        w->setWindowTitle(QString::fromLatin1(name));
        w->installEventFilter(&recorder);
        terms << w;
    }
    // Not a terminal, yet Close All has to reach it in its turn too.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.installEventFilter(&recorder);
    other.show();
    // Each window came to the front as it opened; "two" is brought forward again: the
    // windows from front to back are two, other, three, one.
    WindowRegistry::current()->bringToFront(terms[1]);

    QVERIFY(app->_FileCloseAll_Action());
    QCOMPARE(closed, (QStringList{"one", "three", "other", "two"}));  // from the back
    QTRY_VERIFY(TerminalControl::openTerminals().isEmpty());
}

void tst_Documents::sessionRoundTripWithMissingEntry()
{
    App* app = App::instance();
    const QString kept = settingsFile(QStringLiteral("kept"));
    const QString lost = settingsFile(QStringLiteral("lost"));
    app->ReadFolderItem(kept, false);
    app->ReadFolderItem(lost, false);
    const QString session = m_dir.filePath(QStringLiteral("lab.QuillmarSession"));
    TestSeams::prompter()->answerFile(session);
    QVERIFY(app->DoSaveSession(false));
    QCOMPARE(TestSeams::prompter()->fileRequests().first().suggestedName, QStringLiteral("CurrentSession"));
    // The second save goes to the same file without asking.
    QVERIFY(app->DoSaveSession(false));
    QCOMPARE(TestSeams::prompter()->fileRequests().size(), 1);

    closeEverything();
    // Removed only after the session was saved, so the session still lists it.
    QFile::remove(lost);
    app->Event_OpenDocument(session);
    // The missing entry does not stop the load: the other terminal opens, and one message reports
    // what was not found.
    QCOMPARE(TerminalControl::openTerminals().size(), 1);
    QCOMPARE(TerminalLink::Document(TerminalControl::openTerminals().first()), kept);
    const QList<Prompter::Message> messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, QStringLiteral("There were errors loading the session."));
    QCOMPARE(messages.first().explanation, QStringLiteral("Not found: ") + lost);
    QCOMPARE(app->SessionDocument, session);

    // A session file that is gone: the message names it, and it stays the current one.
    const QString gone = m_dir.filePath(QStringLiteral("gone.QuillmarSession"));
    app->LoadSession(gone);
    // The last message is taken, as the one about the missing entry is still in the list.
    QCOMPARE(TestSeams::prompter()->messages().last().text, QStringLiteral("The session could not be loaded."));
    QCOMPARE(app->SessionDocument, gone);
}

void tst_Documents::sessionWithoutSavedTerminals_data()
{
    QTest::addColumn<int>("unsaved");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("no terminal") << 0 << QStringList{QStringLiteral("Session cannot be saved")};
    QTest::newRow("unsaved, cancelled")
        << 1
        << QStringList{QStringLiteral("At least one of the currently open terminals has has never been saved."),
                       QStringLiteral("Session cannot be saved")};
}

// Compares the messages in the order they came: an unsaved terminal is asked about first, and
// cancelling that leads to the same refusal as having no terminal.
void tst_Documents::sessionWithoutSavedTerminals()
{
    QFETCH(int, unsaved);
    QFETCH(QStringList, questions);
    for (int i = 0; i < unsaved; ++i)
        App::instance()->NewTerminal();
    TestSeams::prompter()->answerButton(QStringLiteral("Cancel"));
    QVERIFY(!App::instance()->DoSaveSession(false));
    QStringList texts;
    for (const Prompter::Message& m : TestSeams::prompter()->messages())
        texts << m.text;
    QCOMPARE(texts, questions);
    // The refusal comes before any file is asked for.
    QVERIFY(TestSeams::prompter()->fileRequests().isEmpty());
}

void tst_Documents::sessionWriteErrorIsAFailure_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::newRow("user") << false;
    QTest::newRow("automation: silent, still false") << true;
}

void tst_Documents::sessionWriteErrorIsAFailure()
{
    QFETCH(bool, scripted);
    App* app = App::instance();
    // One terminal with a file of its own, so that the save gets as far as writing.
    app->ReadFolderItem(settingsFile(QStringLiteral("saved")), false);
    // Set directly, so no file question comes up. The folder does not exist, so the file cannot be
    // created.
    app->SessionDocument = m_dir.filePath(QStringLiteral("no/such/folder/x.QuillmarSession"));
    app->ScriptIsRunning = scripted;
    const bool written = app->DoSaveSession(false);
    // Put back before the checks, because a failed check leaves the function at once and would
    // keep the flag set for later rows.
    app->ScriptIsRunning = false;
    QVERIFY(!written);
    const QList<Prompter::Message> messages = TestSeams::prompter()->messages();
    QCOMPARE(messages.size(), scripted ? 0 : 1);
    if (!scripted) {
        QCOMPARE(messages.first().text, QStringLiteral("Error writing session file."));
        // Only the beginning is compared; what follows it is left open.
        QVERIFY(messages.first().explanation.startsWith(app->SessionDocument + QStringLiteral(" could not be written.")));
    }
}

// The .moc file is included below because a class with Q_OBJECT is declared in this .cpp file and
// not in a header.
QUILLMAR_TEST_MAIN(tst_Documents)
#include "tst_documents.moc"
