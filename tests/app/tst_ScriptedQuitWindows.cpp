// A script's Quit, sent from a python client of the packet socket or from curl, while the
// program has a question or a window up, each real (Qt's message boxes, choosers and dialogs,
// each in its own event loop). Every question the program puts up, whoever led to it, is
// answered as its Cancel would be and the application ends: received data's capture
// questions, the close questions, a transfer's protocol, files and outcome, a lost peer's
// warning, the settings choosers shown by other work, the quick menu. A window the user opened
// that keeps the quit (the connection options, a dialog they opened and a question asked over
// them, the quick menu's TCP configuration, the chart's properties, the macro manager, find,
// the preferences, and a chooser or dialog opened by the user's key: Open, a Save As with a
// name half typed, a transfer's protocol) is left to the user: Quit answers what it waits
// for, the program stays while the window does and ends once the user has closed it. A window
// that holds nothing of the user's (Send String) closes with it.
#include "TestMain.h"

#include "RemoteCommand.h"
#include "TcpPeer.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "controls/RadioGroup.h"
#include "controls/SmartColorWell.h"
#include "controls/ToolButtonCanvas.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/TerminalSubDialogs.h"
#include "dialogs/WinFind.h"
#include "dialogs/WinMacros.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/connoptions/OptionsSubDialogs.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/prefs/WinPrefs.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winTCPconfig.h"
#include "filetransfer/WinFileXferProgress.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// What a case has on screen when the Quit comes, and how it gets there.
struct QuitScene {
    TerminalControl* terminal = nullptr;
    TcpPeer* peer = nullptr;
    QString captures;  // the capture folder
    QString file;      // a file to send
    bool cancelled = false;
};

template <class W>
W* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

QMessageBox* shownBox(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

QStringList shownWindows()
{
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    return shown;
}

void chooseItem(TerminalControl* t, const char* name)
{
    TestTerminal::updateMenuBar(t);
    if (QAction* item = TestTerminal::menuItem(t, name))
        item->trigger();
}

// The item's shortcut pressed: the user's key, as the shortcut map hands it to the item.
void pressShortcut(TerminalControl* t, const char* name)
{
    TestTerminal::updateMenuBar(t);
    if (QAction* item = TestTerminal::menuItem(t, name)) {
        QShortcutEvent key(item->shortcut(), 0);
        QCoreApplication::sendEvent(item, &key);
    }
}

QLineEdit* chooserName(QFileDialog* chooser)
{
    return chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

// As the user leaves it: its Cancel button, else its close.
void closeAsUser(QWidget* w)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Cancel") && b->isVisible() && b->isEnabled()) {
            b->click();
            return;
        }
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

QWidget* optionsOf(const QuitScene& s)
{
    QWidget* options = TestTerminal::optionsDialog(s.terminal);
    return options && options->isVisible() ? options : nullptr;
}

void useCaptureTrigger(const QuitScene& s, bool askName)
{
    CaptureSettings& c = s.terminal->settings<CaptureSettings>();
    c.CaptureStartTriggerEnable = true;
    c.CaptureStartTrigger = "GO";
    c.CaptureAutoAppend = !askName;
    c.CaptureAskForFilename = askName;
    c.CaptureAutoFilename.clear();
    c.CapturePath = s.captures;
}

enum class AtQuit { Ends, WaitsForUser };

struct QuitCase {
    const char* name;
    AtQuit outcome;
    std::function<void(QuitScene&)> prepare;  // before the event loop
    std::function<void(QuitScene&)> open;     // from the event loop, as the user or the program does
    // The question or window the Quit meets; until it is up, steps a user takes to get there.
    std::function<QWidget*(QuitScene&)> up;
    std::function<void(QuitScene&)> step;
    // The window the quit waits for, when it is not the one that is up.
    std::function<QWidget*(QuitScene&)> held;
};

const std::vector<QuitCase>& quitCases()
{
    static const std::vector<QuitCase> cases = {
        // The program's questions.
        {"received data starts a capture without a file name", AtQuit::Ends,
         [](QuitScene& s) { useCaptureTrigger(s, false); }, [](QuitScene& s) { s.peer->send("GO"); },
         [](QuitScene&) -> QWidget* { return shownBox(QStringLiteral("No auto capture file name has been specified.")); },
         {}, {}},
        {"received data starts a capture that asks its file's name", AtQuit::Ends,
         [](QuitScene& s) { useCaptureTrigger(s, true); }, [](QuitScene& s) { s.peer->send("GO"); },
         [](QuitScene&) -> QWidget* { return shownWindow<winCaptureFilename>(); }, {}, {}},
        {"the user's close asks to save the settings", AtQuit::Ends,
         [](QuitScene& s) {
             s.terminal->settings<ConnectionSettings>().AutoDisconnect = true;
             TestTerminal::dialogTerminal(s.terminal)->setChanged(true);
         },
         [](QuitScene& s) { chooseItem(s.terminal, "FileCloseWindow"); },
         [](QuitScene&) -> QWidget* {
             return shownBox(QStringLiteral("Do you want to save the changes to the settings before closing?"));
         },
         {}, {}},
        {"the user's close asks about the open connection", AtQuit::Ends,
         [](QuitScene& s) { s.terminal->settings<ConnectionSettings>().AutoDisconnect = false; },
         [](QuitScene& s) { chooseItem(s.terminal, "FileCloseWindow"); },
         [](QuitScene&) -> QWidget* {
             return shownBox(QStringLiteral("The connection is still open. Do you really want to close the terminal?"));
         },
         {}, {}},
        {"a transfer asks its protocol", AtQuit::Ends, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionSendFiles"); },
         [](QuitScene&) -> QWidget* { return shownWindow<winFileXferConfig>(); }, {}, {}},
        {"a transfer asks its files", AtQuit::Ends, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionSendFiles"); },
         [](QuitScene&) -> QWidget* { return shownWindow<QFileDialog>(); },
         [](QuitScene&) {
             if (winFileXferConfig* protocol = shownWindow<winFileXferConfig>())
                 protocol->btnOK()->click();
         },
         {}},
        {"a transfer's outcome", AtQuit::Ends, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionSendFiles"); },
         [](QuitScene&) -> QWidget* { return shownBox(QStringLiteral("Transmission failed.\n\nAborting. Sending 5 x CAN")); },
         [](QuitScene& s) {
             // The user picks XMODEM and the file; the peer refuses every block, so the
             // transfer fails and offers its log.
             if (winFileXferConfig* protocol = shownWindow<winFileXferConfig>()) {
                 for (int i = 0; i < protocol->rProtocol()->count(); ++i)
                     if (protocol->rProtocol()->rowText(i) == QLatin1String("XMODEM"))
                         protocol->rProtocol()->button(i)->click();
                 protocol->btnOK()->click();
             } else if (QFileDialog* files = shownWindow<QFileDialog>()) {
                 files->selectFile(s.file);
                 static_cast<QDialog*>(files)->accept();  // as its Open button
             } else if (shownWindow<WinFileXferProgress>() && !std::exchange(s.cancelled, true)) {
                 s.peer->send(QByteArray(40, '\x15'));
             }
         },
         {}},
        {"the peer has gone: a warning", AtQuit::Ends,
         [](QuitScene& s) { s.terminal->settings<ConnectionSettings>().AutoReconnect = false; },
         [](QuitScene& s) { s.peer->closeConnection(); },
         [](QuitScene&) -> QWidget* { return shownWindow<QMessageBox>(); }, {}, {}},
        {"a settings file to open, chosen for other work", AtQuit::Ends, {},
         [](QuitScene& s) { chooseItem(s.terminal, "FileOpen"); },
         [](QuitScene&) -> QWidget* { return shownWindow<QFileDialog>(); }, {}, {}},
        {"the settings saved under a name, chosen for other work", AtQuit::Ends, {},
         [](QuitScene& s) { chooseItem(s.terminal, "FileSaveAs"); },
         [](QuitScene&) -> QWidget* { return shownWindow<QFileDialog>(); }, {}, {}},
        {"the quick menu", AtQuit::Ends, {},
         [](QuitScene& s) { QTest::mouseClick(TestTerminal::statusPopup(s.terminal), Qt::LeftButton); },
         [](QuitScene&) -> QWidget* { return shownWindow<QMenu>(); }, {}, {}},
        // Windows the user opened that hold nothing of the user's.
        {"the send-string window", AtQuit::Ends, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionSendString"); },
         [](QuitScene&) -> QWidget* {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->isVisible() && w->windowTitle().startsWith(QLatin1String("Send String")))
                     return w;
             return nullptr;
         },
         {}, {}},
        // Windows the user opened that keep the quit.
        {"the connection options", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionOptions"); }, optionsOf, {}, {}},
        {"a dialog the connection options opened", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionOptions"); },
         [](QuitScene&) -> QWidget* { return shownWindow<winTCPconfig>(); },
         [](QuitScene& s) {
             // Its loop runs from the event loop, as the options' port list runs it.
             if (auto* options = qobject_cast<WinConnOptions*>(optionsOf(s)); options && !shownWindow<winTCPconfig>())
                 QTimer::singleShot(0, options, [options] { (void)optionsSubDialogs().tcpConfiguration(*options, {}); });
         },
         {}},
        {"a colour chooser of the connection options", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { chooseItem(s.terminal, "ConnectionOptions"); },
         [](QuitScene&) -> QWidget* { return shownWindow<QColorDialog>(); },
         [](QuitScene& s) {
             if (QWidget* options = optionsOf(s); options && !shownWindow<QColorDialog>())
                 if (auto* well = options->findChild<SmartColorWell*>())
                     QTimer::singleShot(0, well, [well] { well->click(); });
         },
         optionsOf},
        {"the quick menu's TCP configuration", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { (void)TerminalSubDialogs::tcpConfiguration(*TestTerminal::dialogTerminal(s.terminal)); },
         [](QuitScene&) -> QWidget* { return shownWindow<winTCPconfig>(); }, {}, {}},
        {"the chart's properties", AtQuit::WaitsForUser, {},
         [](QuitScene& s) {
             QAction item(QStringLiteral("Chart Properties..."));
             (void)TestTerminal::chart(s.terminal).contextMenuAction(&item);
         },
         [](QuitScene&) -> QWidget* { return shownWindow<winChartProperties>(); }, {}, {}},
        {"the macro manager", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { chooseItem(s.terminal, "MacrosManageMacros"); },
         [](QuitScene&) -> QWidget* { return shownWindow<WinMacros>(); }, {}, {}},
        {"find", AtQuit::WaitsForUser, {}, [](QuitScene& s) { chooseItem(s.terminal, "FindFind"); },
         [](QuitScene&) -> QWidget* { return shownWindow<WinFind>(); }, {}, {}},
        {"the preferences", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { chooseItem(s.terminal, "FilePreferences"); },
         [](QuitScene&) -> QWidget* { return shownWindow<WinPrefs>(); }, {}, {}},
        // Choosers and dialogs the user's key opened.
        {"the user's Open chooser", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { pressShortcut(s.terminal, "FileOpen"); },
         [](QuitScene&) -> QWidget* { return shownWindow<QFileDialog>(); }, {}, {}},
        {"the user's Save As, a name half typed", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { pressShortcut(s.terminal, "FileSaveAs"); },
         [](QuitScene&) -> QWidget* {
             QFileDialog* chooser = shownWindow<QFileDialog>();
             QLineEdit* name = chooserName(chooser);
             return name && name->text() == QLatin1String("half") ? chooser : nullptr;
         },
         [](QuitScene&) {
             if (QLineEdit* name = chooserName(shownWindow<QFileDialog>()); name && name->text() != QLatin1String("half")) {
                 name->clear();
                 QTest::keyClicks(name, QStringLiteral("half"));
             }
         },
         {}},
        {"the protocol of a transfer the user asked for", AtQuit::WaitsForUser, {},
         [](QuitScene& s) { pressShortcut(s.terminal, "ConnectionSendFiles"); },
         [](QuitScene&) -> QWidget* { return shownWindow<winFileXferConfig>(); }, {}, {}},
    };
    return cases;
}

const QuitCase* quitCase(const QString& name)
{
    for (const QuitCase& c : quitCases())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

}  // namespace

class tst_ScriptedQuitWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quitMeetsAWindow_data();
    void quitMeetsAWindow();

private:
    static ScriptEngine& engine() { return *App::instance()->mScriptEngine; }
    std::unique_ptr<Prompter> m_scripted;
};

void tst_ScriptedQuitWindows::initTestCase()
{
    App::instance()->Event_Open();
    QVERIFY(App::instance()->mScriptEngine);
}

void tst_ScriptedQuitWindows::init()
{
    TestSeams::reset();
    App* app = App::instance();
    app->SuppressDialogs = false;
    app->Pref_SkipSave = false;
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    // Qt's own message boxes, choosers and dialogs, with their event loops.
    m_scripted = seams().setPrompter(std::make_unique<RealPrompter>());
}

void tst_ScriptedQuitWindows::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !TerminalControl::of(w))
            w->close();
    App::instance()->SuppressDialogs = true;
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    App::instance()->SuppressDialogs = false;
    TestApp::stopRemoteServers();
    seams().setPrompter(std::move(m_scripted));
}

void tst_ScriptedQuitWindows::quitMeetsAWindow_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("channel");
    for (const QuitCase& c : quitCases())
        for (const char* channel : {"packet", "http"})
            QTest::addRow("%s, %s", c.name, channel) << QString::fromLatin1(c.name) << QString::fromLatin1(channel);
}

void tst_ScriptedQuitWindows::quitMeetsAWindow()
{
    QFETCH(QString, scene);
    QFETCH(QString, channel);
    const QuitCase* c = quitCase(scene);
    QVERIFY(c);
    const bool waits = c->outcome == AtQuit::WaitsForUser;

    // A terminal connected to a peer on 127.0.0.1.
    std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    const qint64 id = engine().NewWindow();
    TerminalControl* t = TestTerminal::withId(id);
    QVERIFY(t);
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port())));
    QVERIFY(QCoro::waitFor(engine().Connect(id)));
    QVERIFY(peer->waitForConnection());
    QTemporaryDir captures, files;
    QuitScene s{t, peer.get(), captures.path(), files.filePath(QStringLiteral("sent.txt"))};
    TestFiles::writeBytes(s.file, "0123456789");
    if (c->prepare)
        c->prepare(s);

    // Everything happens in the application's event loop, which the quit ends.
    QPointer<QWidget> up, held, closing;
    QString heldTitle;
    RemoteCommand quit;
    QByteArray answer;
    bool quitAsked = false, answered = false, userCloses = false, stillThere = false;
    QString failed;
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (!quitAsked) {
            up = c->up(s);
            if (!up) {
                if (c->step)
                    c->step(s);
                return;
            }
            held = c->held ? c->held(s) : up.data();
            heldTitle = held ? held->windowTitle() : QString();
            quitAsked = true;
            if (!quit.start(channel, QStringLiteral("Quit"), 0, {}))
                failed = QStringLiteral("the client did not start");
            return;
        }
        if (!quit.finished())
            return;
        if (!std::exchange(answered, true))
            answer = quit.answer();
        if (!waits)
            return;
        // A quit that waits: once the application has asked its windows to close, the window
        // is still there; then the user closes what is open, the innermost first.
        if (!userCloses) {
            if (TestApp::quitTimer()->isActive())
                return;
            stillThere = held && held->isVisible() && up && up->isVisible();
            userCloses = true;
        }
        if (closing && closing->isVisible())
            return;
        closing = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!closing && w->isVisible() && !TerminalControl::of(w))
                closing = w;
        if (closing)
            closeAsUser(closing);
    });
    QTimer::singleShot(0, t->widget(), [&] { c->open(s); });
    driver.start();
    const int ended = TestApp::runEventLoop(30000);
    driver.stop();
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(quitAsked, qPrintable(QStringLiteral("never up; shown: ") + shownWindows().join(QStringLiteral(", "))));
    QVERIFY2(ended == 0, qPrintable(QStringLiteral("the application did not end; shown: ") + shownWindows().join(QStringLiteral(", "))));
    if (waits) {
        QVERIFY(stillThere);
        QCOMPARE(QString::fromUtf8(answer), QStringLiteral("The quit waits for the user to close: ") + heldTitle);
    } else {
        QCOMPARE(answer, QByteArray());
    }
    QVERIFY2(shownWindows().isEmpty(), qPrintable(shownWindows().join(QStringLiteral(", "))));
    // Nothing was captured: a capture question was answered as Cancel.
    QCOMPARE(QDir(captures.path()).entryList(QDir::Files), QStringList());
}

QUILLMAR_TEST_MAIN(tst_ScriptedQuitWindows)
#include "tst_ScriptedQuitWindows.moc"
