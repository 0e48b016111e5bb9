// The commands without a window: a recording host behind a real menu bar and toolbar
// buttons. Menu items and toolbar buttons run the host's commands by name (case ignored),
// the captions a command reads back follow the state, and the focused plain view keeps
// Cut and Paste to itself.
#include "TestMain.h"

#include "ScriptedPrompter.h"
#include "controls/BetterMenuItem.h"
#include "controls/BetterToolbarButton.h"
#include "menus/MainMenuDefinition.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

// The settings groups the commands read and toggle.
struct CommandSettings : ViewSettings, ReceiveSettings, FrameSettings, ConnectionSettings {};

// Plays the window for TerminalCommands: the public fields are inputs a test sets, and log is the
// output it compares. The commands own the host, so a test takes a reference to it before moving
// the pointer in. That reference stays good, because moving a unique_ptr does not move the object,
// but it ends with the commands.
class RecordingHost final : public CommandsHost {
public:
    RecordingHost() : window(std::make_unique<QWidget>()), bar(new QMenuBar(window.get())) { buildMainMenu(bar); }

    // Declared before bar because members are initialised in this order and the menu bar is
    // created with this widget as its parent.
    std::unique_ptr<QWidget> window;
    // A plain pointer: the parent widget deletes the bar.
    QMenuBar* bar;
    // One object behind the four settings accessors below, each of which returns its base part, so
    // a test sets any option in one place.
    CommandSettings settings;
    // Serves both toolbarState() and menuState(), so buttons and menu items are always judged by
    // the same state.
    MenuState state;
    bool plainFocus = false;
    bool rts = false;
    QString search;
    QList<int> rates{9600, 115200};
    QString custom;
    QStringList log;

    QWidget* commandsWidget() override { return window.get(); }
    QMenuBar* commandsMenuBar() override { return bar; }
    // There is no toolbar here; the toolbar test reaches its buttons through toolBarButtons and
    // toolButton().
    BetterToolBar* commandsToolBar() override { return nullptr; }
    ViewSettings& viewSettings() override { return settings; }
    ReceiveSettings& receiveSettings() override { return settings; }
    FrameSettings& frameSettings() override { return settings; }
    ConnectionSettings& connectionSettings() override { return settings; }
    ToolbarState toolbarState() override { return state; }
    MenuState menuState() override { return state; }
    PicturePtr lineLight(int) override { return {}; }
    void buildMacrosMenu(QMenu*, bool) override {}
    bool plainViewFocused() override { return plainFocus; }
    // The comma operator records the call and then yields true, since note() returns nothing.
    bool selectAllPlain() override { return note("selectAllPlain"), true; }

    void openOptions() override { note("openOptions"); }
    void openSendString() override { note("openSendString"); }
    void openMacroManager() override { note("openMacroManager"); }
    void openFindDialog() override { note("openFindDialog"); }
    void save() override { note("save"); }
    void saveSettings(const QString& name, bool saveAs, bool asDefault) override
    {
        // The quotes keep an empty name visible: saving as default gives "saveSettings '' 0 1",
        // where 0 is saveAs and 1 is asDefault.
        note(QStringLiteral("saveSettings '%1' %2 %3").arg(name).arg(saveAs).arg(asDefault));
    }
    void print() override { note("print"); }
    void pageSetup() override { note("pageSetup"); }
    void connectPort() override { note("connectPort"); }
    void disconnectPort() override { note("disconnectPort"); }
    void flushPort() override { note("flushPort"); }
    void resetPort() override { note("resetPort"); }
    void sendBreak() override { note("sendBreak"); }
    void toggleBreak() override { note("toggleBreak"); }
    // RTS follows the field and DTR always reads as off, so a toggle can be tested in both
    // directions.
    bool lineOn(bool isRts) override { return isRts ? rts : false; }
    void setLine(bool isRts, bool on) override { note(QStringLiteral("setLine %1 %2").arg(isRts ? "RTS" : "DTR").arg(on)); }
    void sendFiles(bool again) override { note(QStringLiteral("sendFiles %1").arg(again)); }
    void receiveFiles(bool again) override { note(QStringLiteral("receiveFiles %1").arg(again)); }
    void startCapture() override { note("startCapture"); }
    void appendCapture() override { note("appendCapture"); }
    void pauseCapture() override { note("pauseCapture"); }
    void resumeCapture() override { note("resumeCapture"); }
    void stopCapture() override { note("stopCapture"); }
    void paste() override { note("paste"); }
    void copy() override { note("copy"); }
    void clearData() override { note("clearData"); }
    void pauseDisplay(bool pause) override { note(QStringLiteral("pauseDisplay %1").arg(pause)); }
    void setTimeStamps(bool on) override { note(QStringLiteral("setTimeStamps %1").arg(on)); }
    void switchViewerMode(int mode) override { note(QStringLiteral("switchViewerMode %1").arg(mode)); }
    void refresh() override { note("refresh"); }
    void setChanged(bool changed) override { note(QStringLiteral("setChanged %1").arg(changed)); }
    bool viewHasText() override { return true; }
    QString searchText() override { return search; }
    void findNext() override { note("findNext"); }
    void selectAllHex() override { note("selectAllHex"); }
    void zoomChartAll() override { note("zoomChartAll"); }
    void zoomChartAxis(bool x, bool in) override { note(QStringLiteral("zoom %1 %2").arg(x ? "X" : "Y", in ? "in" : "out")); }
    QString document() override { return QString(); }
    bool hasConnection() override { return true; }
    void useSerialPort() override { note("useSerialPort"); }
    void useTcpConnection() override { note("useTcpConnection"); }
    // Records the name but leaves the settings alone, so a changed PortName in a test was written
    // by the commands.
    void usePortName(const QString& name) override { note("usePortName " + name); }
    void applyPortOptions() override { note("applyPortOptions"); }
    const QList<int>& baudRates() override { return rates; }
    // Given out by reference, so the commands can store a custom name here; the quick menu test
    // reads it back from the field.
    QString& customPortName() override { return custom; }
    QString captureFileName() override { return QString(); }
    bool macroRunning() override { return false; }
    void abortMacro() override { note("abortMacro"); }
    // Answers as if the user had accepted the dialog, so the Custom... path goes on to use the
    // port.
    bool askCustomPort() override { return note("askCustomPort"), true; }
    void askTcpConfiguration() override { note("askTcpConfiguration"); }

private:
    void note(const QString& call) { log << call; }
    // Takes the plain literals; calls that build their text with arg() or + use the QString
    // overload.
    void note(const char* call) { log << QLatin1String(call); }
};

}  // namespace

class tst_TerminalCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row, so the seams are reset
    // for every run.
    void init() { TestSeams::reset(); }
    void menuCommands();
    void captionsFollowTheState();
    void focusedPlainViewKeepsCutAndPaste();
    void toolbarButtonsAndMenus();
    void quickMenuCustomPort();
    void quickMenuListsAValidTcpName_data();
    void quickMenuListsAValidTcpName();
    void quickMenuWindowGoneWhileShown();
};

// Runs a table of commands, each on a new host, and then the toggles and the search again with
// what they need in place.
void tst_TerminalCommands::menuCommands()
{
    struct Row {
        const char* name;
        int viewerMode;
        // Whether the command was taken, which is separate from whether it did anything:
        // FindFindNext without a search text is handled with no host call, FileNewTerm is not
        // handled.
        bool handled;
        QStringList calls;
    };
    // ViewWrapText appears three times because the viewer mode decides what follows the toggle:
    // mode 0 switches the viewer and refreshes, mode 3 just refreshes, and mode 1 makes no call.
    const Row rows[] = {
        {"ConnectionSendString", 0, true, {"openSendString"}},
        {"connectionoptions", 0, true, {"openOptions"}},
        {"FileSaveAsDefault", 0, true, {"saveSettings '' 0 1"}},
        {"ConnectionSendAgain", 0, true, {"sendFiles 1"}},
        {"ConnectionReceiveFiles", 0, true, {"receiveFiles 0"}},
        {"ViewScroll", 0, true, {"pauseDisplay 1"}},
        {"ViewWrapText", 0, true, {"switchViewerMode 0", "refresh"}},
        {"ViewWrapText", 3, true, {"refresh"}},
        {"ViewWrapText", 1, true, {}},
        {"ViewTimeStamps", 0, true, {"setChanged 1"}},
        {"ZoomChartZoominY", 2, true, {"zoom Y in", "refresh"}},
        {"ZoomChartZoomoutX", 2, true, {"zoom X out", "refresh"}},
        {"ZoomChartZoomAll", 2, true, {"zoomChartAll", "refresh"}},
        {"ViewHex", 0, true, {"switchViewerMode 1"}},
        {"EditSelectAll", 1, true, {"selectAllHex"}},
        {"EditSelectAll", 0, false, {}},
        {"FindFindNext", 0, true, {}},  // no search text: a beep
        {"ConnectionToggleRTS", 0, true, {}},  // port closed
        {"FileNewTerm", 0, false, {}},  // the application's
    };
    for (const Row& row : rows) {
        // A new host for each row, so neither the log nor a toggled setting carries over into the
        // next.
        auto host = std::make_unique<RecordingHost>();
        RecordingHost& h = *host;
        h.settings.ViewerMode = row.viewerMode;
        TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
        QCOMPARE(commands.handleMenuCommand(QLatin1String(row.name)), row.handled);
        QCOMPARE(h.log, row.calls);
        // The setting must flip in each of the three wrap rows, including mode 1, where the empty
        // log alone would not show that anything happened.
        if (qstrcmp(row.name, "ViewWrapText") == 0)
            QCOMPARE(h.settings.WrapPlainText, !ViewSettings().WrapPlainText);
    }
    // One beep for the whole table, from the search without a text. The RTS toggle on a closed
    // port is dropped silently.
    QCOMPARE(TestSeams::desktop()->calls, QStringList({"beep"}));

    auto host = std::make_unique<RecordingHost>();
    RecordingHost& h = *host;
    TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
    h.state.portOpen = true;
    // RTS is on and DTR reads as off, so the toggles ask for "RTS 0" and "DTR 1".
    h.rts = true;
    h.search = QStringLiteral("x");
    for (const char* name : {"ConnectionToggleRTS", "ConnectionToggleDTR", "FindFindNext"})
        QVERIFY(commands.handleMenuCommand(QLatin1String(name)));
    QCOMPARE(h.log, QStringList({"setLine RTS 0", "setLine DTR 1", "findNext"}));
}

void tst_TerminalCommands::captionsFollowTheState()
{
    // Connect and Start read their captions back after bringing the bar up to date, so a
    // shortcut that arrives without the menu having been shown acts on the state.
    auto host = std::make_unique<RecordingHost>();
    RecordingHost& h = *host;
    TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
    // The action is found by its object name, the same name the command is run by.
    QAction* connect = h.bar->findChild<QAction*>(QStringLiteral("ConnectionConnect"));
    QVERIFY(connect);
    connect->setText(QStringLiteral("&Disconnect"));  // stale
    commands.handleMenuCommand(QStringLiteral("ConnectionConnect"));
    // Only the state changes, not the caption, so the second run of the same command must find out
    // for itself that it now means disconnect.
    h.state.portOpen = true;
    commands.handleMenuCommand(QStringLiteral("ConnectionConnect"));
    commands.handleMenuCommand(QStringLiteral("CapturetoTextfileStart"));
    // An open capture that is not running counts as paused, so the same Start command now resumes
    // it.
    h.state.captureOpen = true;
    commands.handleMenuCommand(QStringLiteral("CapturetoTextfileStart"));
    QCOMPARE(h.log, QStringList({"connectPort", "disconnectPort", "startCapture", "resumeCapture"}));
    // The same text as the stale one set above, but now correct, because the port has been open
    // since the second command.
    QCOMPARE(connect->text(), QStringLiteral("&Disconnect"));
}

// Walks the edit commands with the plain view focused, then drops the focus to show that Cut is no
// longer taken.
void tst_TerminalCommands::focusedPlainViewKeepsCutAndPaste()
{
    auto host = std::make_unique<RecordingHost>();
    RecordingHost& h = *host;
    TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
    h.plainFocus = true;
    QVERIFY(commands.handleMenuCommand(QStringLiteral("EditPaste")));
    // Cut and Clear report that they were handled but leave nothing in the log; of the three menu
    // commands, Paste alone reaches the host.
    QVERIFY(commands.handleMenuCommand(QStringLiteral("editcut")));
    QVERIFY(commands.handleMenuCommand(QStringLiteral("EditClear")));
    // With the focus in the plain view, Select All goes to selectAllPlain(). The table in
    // menuCommands() has it unhandled in mode 0 without that focus.
    QVERIFY(commands.handleStandardEditCommand(QStringLiteral("EditSelectAll")));
    // Copy is not claimed here even while the view has the focus.
    QVERIFY(!commands.handleStandardEditCommand(QStringLiteral("EditCopy")));
    h.plainFocus = false;
    QVERIFY(!commands.handleMenuCommand(QStringLiteral("EditCut")));
    QCOMPARE(h.log, QStringList({"paste", "selectAllPlain"}));
}

void tst_TerminalCommands::toolbarButtonsAndMenus()
{
    auto host = std::make_unique<RecordingHost>();
    RecordingHost& h = *host;
    TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
    // Creates the buttons, so it has to come before any toolButton() lookup.
    commands.initializeToolButtons();
    QCOMPARE(commands.toolBarButtons.size(), TerminalCommands::toolbarButtonNames().size());

    h.state.portOpen = true;
    h.state.modemLines = h.state.baudRate = true;
    h.state.captureOpen = true;  // paused
    // Changing the state does not touch the buttons; these two calls read it and bring them up to
    // date.
    commands.updateConnButtons();
    commands.updateCaptureButtons();
    QVERIFY(commands.toolButton(QStringLiteral("Break"))->isEnabled());
    // The capture is open but not running, so Start is labelled as a resume and Pause, which needs
    // a running capture, is disabled.
    QCOMPARE(commands.toolButton(QStringLiteral("CaptureStart"))->Label, QStringLiteral("Resume Capture"));
    QVERIFY(!commands.toolButton(QStringLiteral("CapturePause"))->isEnabled());

    // The button is looked up in lower case, and its action follows the state: the port is open,
    // so it disconnects.
    commands.toolbarAction(commands.toolButton(QStringLiteral("connectiontoggle")));
    commands.toolbarAction(commands.toolButton(QStringLiteral("CaptureStart")));
    commands.toolbarAction(commands.toolButton(QStringLiteral("ViewToggle")));
    BetterToolbarButton* portMenu = commands.toolButton(QStringLiteral("PortMenu"));
    QMenu* menu = portMenu->menu<QMenu*>();
    QVERIFY(menu);
    // value(2) gives null if the menu has fewer than three entries, so a shortened menu shows up
    // as a missing "flushPort" and not as a failed index.
    commands.toolbarMenuAction(portMenu, menu->actions().value(2));  // Flush Port
    // A null action is ignored: five actions are run here and the log holds four calls.
    commands.toolbarMenuAction(portMenu, nullptr);
    QCOMPARE(h.log, QStringList({"disconnectPort", "resumeCapture", "switchViewerMode 1", "flushPort"}));
}

// Picks Custom... twice, first with no custom name stored and then with one, and checks which way
// the name is copied.
void tst_TerminalCommands::quickMenuCustomPort()
{
    ScriptedPrompter* p = TestSeams::prompter();
    auto host = std::make_unique<RecordingHost>();
    RecordingHost& h = *host;
    TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
    h.settings.PortName = QStringLiteral("/dev/ttyA");
    const QString serial = QStringLiteral("useSerialPort");

    // Without a custom name yet, the port's name becomes the custom name; with one, the port.
    p->answerMenu(QStringLiteral("Port/Custom..."));
    QVERIFY(!commands.showQuickMenu(QPoint()));
    QCOMPARE(h.custom, QStringLiteral("/dev/ttyA"));
    // Differs from the port's name, so the second pass shows the copy going from the custom name
    // to the port.
    h.custom = QStringLiteral("/dev/ttyB");
    p->answerMenu(QStringLiteral("Port/Custom..."));
    QVERIFY(!commands.showQuickMenu(QPoint()));
    QCOMPARE(h.settings.PortName, QStringLiteral("/dev/ttyB"));
    // Both passes make the same four calls in the same order; what differs is the field that was
    // written, checked above.
    QCOMPARE(h.log, QStringList({"askCustomPort", serial, "setChanged 1", "applyPortOptions",
                                 "askCustomPort", serial, "setChanged 1", "applyPortOptions"}));
    // A checked entry carries "[x]" before its name, so this finds /dev/ttyB unchecked: the menu
    // was shown before the port took over that name.
    QVERIFY(p->lastMenu().contains(QStringLiteral("  /dev/ttyB")));
}

// Splits names by whether they read as a TCP connection: the prefix may be in lower case, but a
// missing or negative port number keeps the name out of the menu.
void tst_TerminalCommands::quickMenuListsAValidTcpName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");  // shown, checked, among the ports
    QTest::newRow("client") << "TCP:127.0.0.1:23" << true;
    QTest::newRow("server, lower case") << "tcpserver:5000" << true;
    QTest::newRow("negative port") << "TCP:127.0.0.1:-23" << false;
    QTest::newRow("no port") << "TCP:127.0.0.1" << false;
    QTest::newRow("serial") << "/dev/ttyA" << false;
}

// Shows the menu for the row's port name, then leaves it through the NULL device so that the run
// ends the same way for each row.
void tst_TerminalCommands::quickMenuListsAValidTcpName()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    ScriptedPrompter* p = TestSeams::prompter();
    auto host = std::make_unique<RecordingHost>();
    RecordingHost& h = *host;
    TerminalCommands commands(std::move(host), AppPrefs::current(), AppServices::current());
    h.settings.PortName = name;
    p->answerMenu(QStringLiteral("Port/NULL Device"));
    QVERIFY(!commands.showQuickMenu(QPoint()));
    // The text holds the check mark and the name as typed, so one search covers both being listed
    // and being checked. It is the menu as shown, before the choice replaced the port's name.
    QCOMPARE(p->lastMenu().contains(QStringLiteral("  [x] ") + name), listed);
    QCOMPARE(h.settings.PortName, QStringLiteral("NULL"));
    // Choosing a named device marks the document changed but, unlike Custom..., does not ask for
    // the port options to be applied.
    QCOMPARE(h.log, QStringList({"usePortName NULL", "setChanged 1"}));
}

void tst_TerminalCommands::quickMenuWindowGoneWhileShown()
{
    // The window, and its commands with it, go while the menu is shown: nothing is run and
    // nothing of them is touched afterwards.
    ScriptedPrompter* p = TestSeams::prompter();
    // No reference to the host is kept in this test, because the host is destroyed along with the
    // commands during the call below.
    auto commands = std::make_unique<TerminalCommands>(std::make_unique<RecordingHost>(), AppPrefs::current(), AppServices::current());
    // The commands own the host and the host owns the widget, so this pointer turns null by itself
    // once the commands are gone.
    QPointer<QWidget> window = commands->host().commandsWidget();
    // A plain pointer for the call, since the unique_ptr is emptied while showQuickMenu() is still
    // running.
    TerminalCommands* shown = commands.get();
    // The first function destroys the commands while the menu is up; the second tells that the
    // window has gone.
    p->whileAsking([&] { commands.reset(); }, [&] { return !window; });
    // The object no longer exists when this returns. The result comes back by value, and shown
    // must not be used again.
    QVERIFY(!shown->showQuickMenu(QPoint()));
    QVERIFY(!window);
}

QUILLMAR_TEST_MAIN(tst_TerminalCommands)
#include "tst_TerminalCommands.moc"
