// Every file and folder chooser the program opens, reached from its command: its kind, title,
// prompt and the caption of its choosing button. On screen the desktop's own chooser shows
// where the desktop offers one, with the title and the captions; else Qt's, which shows the
// prompt above the files too.
#include "TestMain.h"
#include "DesktopFileChooser.h"
#include "SendWays.h"
#include "app/App.h"
#include "controls/NewBevelButton.h"
#include "controls/RadioGroup.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "menus/MenuUpdate.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "TestTerminal.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

// Checks the choosers at two levels. everyChooserFromItsCommand keeps the scripted prompter and
// compares the request each command makes, without anything on screen. The other tests use a
// RealPrompter together with a DesktopFileChooser, which plays a desktop that offers a chooser,
// offers none or fails to show it, and look at what appears. Choosers are modal, so choose() sets
// a timer beforehand that reads and cancels Qt's dialog from inside its own event loop. init and
// cleanup leave App without terminals and session between rows.
class tst_FileDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyChooserFromItsCommand_data();
    void everyChooserFromItsCommand();
    void chooserShowsPromptAndCaptions_data();
    void chooserShowsPromptAndCaptions();
    void desktopChooserShows_data();
    void desktopChooserShows();
    void desktopChooserOverItsWindow_data();
    void desktopChooserOverItsWindow();

private:
    // Qt's own chooser as it showed.
    struct WidgetDialog {
        // Stays false unless Qt's dialog was really visible, which is how desktopChooserShows
        // proves that it did not appear as well.
        bool shown = false;
        QString title, prompt, accept, reject;
        bool promptOnTop = false;
    };
    static QStringList choose(int kind, const Prompter::FileRequest& r, WidgetDialog& seen);
    Prompter::FileRequest sendFileRequest() const;
    static void answerProtocol(const QString& caption) { SendWays::answerProtocol(caption); }
    static bool menuItem(TerminalControl* w, const char* name);
    QTemporaryDir m_dir;
};

void tst_FileDialogs::init()
{
    TestSeams::reset();
    App::instance()->SuppressDialogs = false;
}

void tst_FileDialogs::cleanup()
{
    // On while the windows are deleted, then off again, as the rows need their choosers.
    App::instance()->SuppressDialogs = true;
    // A list of its own, so deleting windows does not change what the loop runs over.
    const QList<TerminalControl*> windows = TerminalControl::openTerminals();
    for (TerminalControl* w : windows)
        delete w->widget();
    App::instance()->SessionDocument.clear();
    App::instance()->SuppressDialogs = false;
}

// The menu item chosen as from the menu bar: enabled for the moment first.
bool tst_FileDialogs::menuItem(TerminalControl* w, const char* name)
{
    QMenuBar* bar = TestTerminal::menuBar(w);
    MenuUpdater* updater = bar->findChild<MenuUpdater*>();
    if (!updater)
        return false;
    // Brings the enabled states up to date, so the check below judges the item as it is now and
    // not as it was when the menu was last updated.
    updater->update();
    // Found by object name, not by the text shown in the menu.
    QAction* action = bar->findChild<QAction*>(QLatin1String(name));
    // Triggering a disabled action does nothing, so this is reported as false instead of leaving
    // the caller to wait for a chooser that never comes.
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void tst_FileDialogs::everyChooserFromItsCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");  // kind and title
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("accept");
    QTest::newRow("open settings") << "FileOpen" << "open file: Open Connection Options" << "Select a file" << "";
    QTest::newRow("save settings") << "FileSaveAs" << "save file: Save Connection Options"
                                   << "Select a filename and destination for the connection options" << "";
    QTest::newRow("open session") << "SessionOpenSession" << "open file: Open Quillmar Session" << "Select a file" << "";
    QTest::newRow("save session") << "SessionSaveSessionAs" << "save file: Save Quillmar Session"
                                  << "Select a filename and destination for the Quillmar session" << "";
    QTest::newRow("start capture") << "CapturetoTextfileStart" << "save file: Capture to Text File"
                                   << "Select a filename and destination for the capture data" << "";
    QTest::newRow("append capture") << "CapturetoTextFileAppend" << "open file: Select Capture File"
                                    << "Select an existing capture file" << "Select Capture File";
    QTest::newRow("save received data") << "Save Receive Buffer Contents..." << "save file: Capture to Text File"
                                        << "Select a filename and destination for the data" << "";
    // Two words: the menu item, then the caption of the protocol to answer with. The protocol
    // decides the kind of chooser: XMODEM asks for one file, YMODEM for several, and when
    // receiving for a file name or a folder.
    QTest::newRow("send one file") << "ConnectionSendFiles XMODEM" << "open file: Send File" << "Select a file to be sent"
                                   << "Select File";
    QTest::newRow("send files") << "ConnectionSendFiles YMODEM" << "open files: Send File(s)"
                                << "Select one or more files to be sent" << "Select Files";
    QTest::newRow("receive one file") << "ConnectionReceiveFiles XMODEM" << "save file: Receive File"
                                      << "Enter a name for the received file" << "Save File";
    QTest::newRow("receive files") << "ConnectionReceiveFiles YMODEM" << "select folder: Receive Files"
                                   << "Select a folder for the received data" << "Select";
    QTest::newRow("capture folder") << "btnCapturePath" << "select folder: Capture File Path" << "Select a location"
                                    << "Select";
}

// Runs one command up to its chooser, cancels it and compares the recorded request. Most commands
// are menu items; the capture folder's button and the item in the context menu need their own way
// in.
void tst_FileDialogs::everyChooserFromItsCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(QString, prompt);
    QFETCH(QString, accept);
    App* app = App::instance();
    TerminalControl* w = app->NewTerminal();
    QVERIFY(w);
    // The transfer rows need a port that opens; connectPort has to succeed with this name.
    w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    if (command == u"SessionSaveSessionAs") {
        // A window with a settings file, so the session has something to hold.
        TestSeams::prompter()->answerFile(m_dir.filePath(QStringLiteral("saved.QuillmarSettings")));
        QVERIFY(w->saveSettingsFile(QStringLiteral("saved"), true, false));
    }
    // Saving the settings above asked for a file too. The second reset drops that question, so the
    // wait below cannot end on it.
    TestSeams::reset();

    TestSeams::prompter()->answerFile(QString());  // every chooser is cancelled
    const QStringList words = command.split(u' ');
    // Both conditions are needed: "Save Receive Buffer Contents..." has spaces too, but splits
    // into four words and is handled further down.
    if (words.size() == 2 && words[0].startsWith(u"Connection")) {
        w->connectPort();
        QVERIFY(w->portOpen());
        // Given before the menu item is triggered, as the protocol is asked for ahead of the
        // files.
        answerProtocol(words[1]);
        QVERIFY(menuItem(w, qPrintable(words[0])));
    } else if (command == u"Save Receive Buffer Contents...") {
        QVERIFY(w->receiveBuffer());
        // Something has to be in the buffer for there to be contents to save; the item is checked
        // to be enabled below.
        w->receiveBuffer()->append("received");
        QMenu menu;
        QVERIFY(TestTerminal::views(w).plainContextMenu(TestTerminal::textField(w), &menu));
        // Stays null if no item has this text, and the check after the loop then fails before it
        // is used.
        QAction* item = nullptr;
        for (QAction* a : menu.actions())
            if (a->text() == command)
                item = a;
        QVERIFY(item && item->isEnabled());
        TestTerminal::views(w).plainContextMenuAction(TestTerminal::textField(w), item);
    } else if (command == u"btnCapturePath") {
        TestTerminal::openOptions(w, false);
        auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(w));
        QVERIFY(d);
        auto* button = qobject_cast<NewBevelButton*>(d->control(command));
        QVERIFY(button);
        // The button's signal is emitted directly, so no mouse click and no visible position are
        // needed.
        emit button->Action();
    } else {
        QVERIFY(menuItem(w, qPrintable(command)));
    }

    // Waits, as a command may put its question only after returning to the event loop.
    QTRY_VERIFY(!TestSeams::prompter()->fileRequests().isEmpty());
    // Other questions may be recorded as well. The filter keeps those of the form "open file: Send
    // File", and the last of them belongs to this command.
    QCOMPARE(TestSeams::prompter()->questions().filter(u": ").last(), question);
    const Prompter::FileRequest r = TestSeams::prompter()->fileRequests().last();
    QCOMPARE(r.prompt, prompt);
    QCOMPARE(r.acceptCaption, accept);
    // Over the window it was chosen in.
    QWidget* over = command == u"btnCapturePath" ? TestTerminal::optionsDialog(w) : w->widget();
    // The request may name a widget inside the window, so its top-level window is compared. The
    // capture folder is chosen from the options dialog and must lie over that, not over the
    // terminal.
    QCOMPARE(r.parent ? r.parent->window() : nullptr, over);
    // Nothing was asked that the row had not prepared an answer for.
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_FileDialogs::desktopChooserOverItsWindow_data()
{
    QTest::addColumn<QString>("command");
    for (const char* command : {"FileOpen", "FileSaveAs", "SessionOpenSession", "CapturetoTextfileStart"})
        QTest::newRow(command) << command;
}

// The desktop's own chooser is told the window it belongs to, so the desktop places it there.
void tst_FileDialogs::desktopChooserOverItsWindow()
{
    QFETCH(QString, command);
    TerminalControl* w = App::instance()->NewTerminal();
    QVERIFY(w);
    w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    // Once the window is exposed it has a native window handle, which the chooser's parent is
    // compared with below.
    QVERIFY(QTest::qWaitForWindowExposed(w->widget()));
    DesktopFileChooser chooser(DesktopFileChooser::Offered);  // answers nothing: cancelled
    // setPrompter hands back the scripted prompter, which is kept here until the end of the test.
    std::unique_ptr<Prompter> scripted = seams().setPrompter(std::make_unique<RealPrompter>());
    // Runs on every way out, also after a failed check, so later rows get the scripted prompter
    // back. It is declared after the chooser and therefore runs before the chooser goes away.
    const auto restore = qScopeGuard([&scripted] { seams().setPrompter(std::move(scripted)); });
    QVERIFY(menuItem(w, qPrintable(command)));
    QTRY_COMPARE(chooser.shown().size(), 1);
    QVERIFY(w->widget()->windowHandle());
    QCOMPARE(chooser.shown().at(0).parent, static_cast<const QWindow*>(w->widget()->windowHandle()));
}

// Runs the chooser of `kind` (0 open, 1 open several, 2 save, 3 folder). Qt's own dialog,
// if it shows, is looked at and cancelled.
QStringList tst_FileDialogs::choose(int kind, const Prompter::FileRequest& r, WidgetDialog& seen)
{
    // Has to run before the chooser opens: the call below returns only after the dialog has
    // closed, and until then the timer fires in the dialog's event loop.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Qt keeps a QFileDialog object even when the desktop's chooser shows, and marks it with
        // WA_DontShowOnScreen. Without this test that hidden object would count as Qt's dialog and
        // be cancelled.
        if (!d || !d->isVisible() || d->testAttribute(Qt::WA_DontShowOnScreen))
            return;
        seen.shown = true;
        seen.title = d->windowTitle();
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("prompt"))) {
            seen.prompt = label->text();
            const QWidget* lookIn = d->findChild<QWidget*>(QStringLiteral("lookInCombo"));
            // On top means that the label ends at or above the upper edge of the folder box. A
            // label that is hidden, or a dialog without that box, does not count.
            seen.promptOnTop = label->isVisible() && lookIn && label->geometry().bottom() <= lookIn->geometry().top();
        }
        if (auto* box = d->findChild<QDialogButtonBox*>()) {
            // The choosing button is Save in a dialog for saving and Open in the others, so the
            // button depends on the mode.
            if (QPushButton* b = box->button(d->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                          : QDialogButtonBox::Open))
                seen.accept = b->text();
            if (QPushButton* b = box->button(QDialogButtonBox::Cancel))
                seen.reject = b->text();
        }
        // Ends the modal loop; the call that opened the dialog then returns with nothing chosen.
        d->reject();
    });
    watch.start();
    RealPrompter real;
    switch (kind) {
    // The single-file kinds are wrapped in a list. Cancelled, they give a list with one empty
    // string, where several files may give an empty list.
    case 0: return {real.openFile(r)};
    case 1: return real.openFiles(r);
    case 2: return {real.saveFile(r)};
    default: return {real.selectFolder(r)};
    }
}

// The same request serves all four kinds, so the title stays "Send File" even when saving; only
// the passing on of the texts is tested.
Prompter::FileRequest tst_FileDialogs::sendFileRequest() const
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Send File");
    r.prompt = QStringLiteral("Select a file to be sent");
    r.acceptCaption = QStringLiteral("Select File");
    r.directory = m_dir.path();
    return r;
}

// A desktop that offers no chooser of its own, or whose chooser cannot show: Qt's, with the
// prompt above the files.
void tst_FileDialogs::chooserShowsPromptAndCaptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("desktop");
    const std::pair<const char*, DesktopFileChooser::Kind> desktops[] = {
        {"no desktop chooser", DesktopFileChooser::None}, {"desktop chooser fails", DesktopFileChooser::FailsToShow}};
    const char* const kinds[] = {"open", "open several", "save", "folder"};
    // Two desktops with four kinds each give eight rows, named like "save, no desktop chooser".
    for (const auto& [name, desktop] : desktops)
        for (int kind = 0; kind < 4; ++kind)
            QTest::addRow("%s, %s", kinds[kind], name) << kind << int(desktop);
}

void tst_FileDialogs::chooserShowsPromptAndCaptions()
{
    QFETCH(int, kind);
    QFETCH(int, desktop);
    DesktopFileChooser chooser{DesktopFileChooser::Kind(desktop)};
    const Prompter::FileRequest r = sendFileRequest();
    WidgetDialog seen;
    // join makes a list with one empty string and an empty list equal, so one comparison covers
    // all kinds of cancelled choice.
    QCOMPARE(choose(kind, r, seen).join(QString()), QString());
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, r.title);
    QCOMPARE(seen.prompt, r.prompt);
    QVERIFY(seen.promptOnTop);
    QCOMPARE(seen.accept, r.acceptCaption);
    QCOMPARE(seen.reject, QString("Cancel"));
    // Holds for the failing desktop as well: a chooser that could not show is not recorded as
    // shown.
    QVERIFY(chooser.shown().isEmpty());
}

void tst_FileDialogs::desktopChooserShows_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("open") << 0;
    QTest::newRow("open several") << 1;
    QTest::newRow("save") << 2;
    QTest::newRow("folder") << 3;
}

// A desktop whose theme offers its own chooser (GTK, KDE, the portal): that one shows, with
// the title, the choosing button's caption and the folder, and its choice is the answer.
void tst_FileDialogs::desktopChooserShows()
{
    QFETCH(int, kind);
    DesktopFileChooser chooser(DesktopFileChooser::Offered);
    // Only "open several" can answer with two files, and the folder kind answers with a folder;
    // the others get one file.
    const QStringList files = kind == 3   ? QStringList{m_dir.path()}
                              : kind == 1 ? QStringList{m_dir.filePath("a.txt"), m_dir.filePath("b.txt")}
                                          : QStringList{m_dir.filePath("a.txt")};
    chooser.answer(files);
    const Prompter::FileRequest r = sendFileRequest();
    WidgetDialog seen;
    QCOMPARE(choose(kind, r, seen), files);
    QVERIFY(!seen.shown);
    QCOMPARE(chooser.shown().size(), 1);
    const DesktopFileChooser::Shown shown = chooser.shown().at(0);
    QCOMPARE(shown.title, r.title);
    QCOMPARE(shown.acceptLabel, r.acceptCaption);
    QCOMPARE(shown.directory, m_dir.path());
    // Exactly one kind each sets these three; for "open", kind 0, all three are false.
    QCOMPARE(shown.save, kind == 2);
    QCOMPARE(shown.several, kind == 1);
    QCOMPARE(shown.folders, kind == 3);

    // Cancelled there: nothing chosen.
    WidgetDialog again;
    // The answer given above was used up by the first call, so this one is cancelled.
    QCOMPARE(choose(kind, r, again).join(QString()), QString());
    QVERIFY(!again.shown);
    // The second call also reached the desktop's chooser; an empty result alone would not show
    // that.
    QCOMPARE(chooser.shown().size(), 2);
}

QUILLMAR_TEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
