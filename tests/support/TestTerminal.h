// Terminal windows for tests that reach them through the window's interfaces
// (TerminalControl, DialogTerminal), its parts and its controls. Only TestTerminal.cpp
// includes the window's class, so a test written on this is not recompiled when that class
// changes. A test works a part the way the window does (TestTerminal::views(t).find()) and
// a control the way a user does (a key, a click, a drop on the widget).
//
//   TestTerminal w;                        // a new window, deleted with w unless gone before
//   w->applySettingsText(text);            // TerminalControl
//   TestTerminal::receivePipeline(w.control()).flushDisplay();
#pragma once

#include "TestProgress.h"

#include <QPointer>
#include <QWidget>

class BetterToolBar;
class ConnectionIndicators;
class DialogTerminal;
class FileTransfer;
class LED;
class MacroRunner;
class NewBevelButton;
class NewEditField;
class ProgressWheel;
class QAction;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollBar;
class QTableWidget;
class QTextEdit;
class QTimer;
class ReceivePipeline;
class SettingsDocument;
class TerminalCapture;
class TerminalChart;
class TerminalCommands;
class TerminalConnection;
class TerminalControl;
class TerminalKeyboard;
class TerminalOutput;
class TerminalViews;
class ToolButtonCanvas;
class TransmitQueue;
class TransmitThread;
class ViewAppearance;
class winTerm;

class TestTerminal {
public:
    // A new terminal window, not shown; it joins the application's window registry.
    TestTerminal();
    ~TestTerminal();
    TestTerminal(const TestTerminal&) = delete;
    TestTerminal& operator=(const TestTerminal&) = delete;

    // A new window owned by the caller (delete control->widget()).
    static TerminalControl* create();

    TerminalControl* control() const { return m_control; }
    TerminalControl* operator->() const { return m_control; }
    // The window itself; nullptr once it has been deleted.
    QWidget* widget() const { return m_widget; }
    DialogTerminal* dialogs() const;
    // The window's class (declared only: for the options dialog's adapter), and the window as
    // its dialogs reach it.
    static winTerm* window(TerminalControl* t);
    static DialogTerminal* dialogTerminal(TerminalControl* t);

    // ---- The window's parts ----
    static TerminalConnection& connection(TerminalControl* t);
    static ConnectionIndicators& indicators(TerminalControl* t);
    static SettingsDocument& settingsDocument(TerminalControl* t);
    static ViewAppearance& appearance(TerminalControl* t);
    static ReceivePipeline& receivePipeline(TerminalControl* t);
    // Draws what came now and lets the event loop run until the pipeline is idle: an update
    // converts for a bounded time, a slow build may need several. False (with a warning that
    // names drawProgress()) once nothing moved for stallMs.
    static bool drawCaughtUp(TerminalControl* t, int stallMs = kProgressStallMs);
    // How far the window's intake and views got: the buffer's end, the plain view's index and
    // window, its rebuild, the raster picture drawn. It changes while they work.
    static QString drawProgress(TerminalControl* t);
    // The picture a raster view of the window's canvas shows of its whole receive buffer,
    // made afresh and drawn until it caught up: what the window's raster view shows once it
    // has.
    static QImage rasterPictureOfBuffer(TerminalControl* t);
    static TerminalCapture& capture(TerminalControl* t);
    static TerminalViews& views(TerminalControl* t);
    static TerminalChart& chart(TerminalControl* t);
    static TransmitQueue* transmitQueue(TerminalControl* t);
    static MacroRunner* macroRunner(TerminalControl* t);
    static TerminalKeyboard& keyboard(TerminalControl* t);
    static TerminalCommands& commands(TerminalControl* t);
    static TerminalOutput& output(TerminalControl* t);
    static FileTransfer* fileTransfer(TerminalControl* t);

    // ---- The window's controls ----
    // The content area (below the menu bar and toolbar).
    static QWidget* content(TerminalControl* t);
    // The plain view's text field in use (wrapping or not, by the settings), and each of them.
    static NewEditField* textField(TerminalControl* t);
    static NewEditField* wrapTextField(TerminalControl* t);
    static NewEditField* noWrapTextField(TerminalControl* t);
    // The hex view's table, the raster canvas, the chart's horizontal scroll bar.
    static QTableWidget* hexTable(TerminalControl* t);
    static QWidget* rasterCanvas(TerminalControl* t);
    static QScrollBar* chartScrollX(TerminalControl* t);
    // The input line and its history button; the toolbar.
    static QLineEdit* inputLine(TerminalControl* t);
    static NewBevelButton* historyButton(TerminalControl* t);
    static BetterToolBar* toolBar(TerminalControl* t);
    // The status bar: its labels (0..2), the TX and RX labels and lights, the line-state
    // labels and LEDs (RTS, CTS, DTR, DSR, DCD, RI), the transmit wheel, the quick-menu button.
    static QLabel* statusLabel(TerminalControl* t, int index);
    static QLabel* txLabel(TerminalControl* t);
    static QLabel* rxLabel(TerminalControl* t);
    static LED* txLight(TerminalControl* t);
    static LED* rxLight(TerminalControl* t);
    static QLabel* lineStateLabel(TerminalControl* t, int index);
    static LED* lineLED(TerminalControl* t, int index);
    static ProgressWheel* statusWheel(TerminalControl* t);
    static ToolButtonCanvas* statusPopup(TerminalControl* t);
    // The canvas that covers the window while a dialog is bound to it, and showing it.
    static QWidget* invisibleCanvas(TerminalControl* t);
    static void showInvisibleCanvas(TerminalControl* t);
    // The print text area.
    static QTextEdit* printArea(TerminalControl* t);
    // The connection timer and the device monitor; the send and macro tasks.
    static QTimer* connectionTimer(TerminalControl* t);
    static QTimer* deviceMonitor(TerminalControl* t);
    // The timer that tells the end of a resize (which resumes a paused display).
    static QTimer* resizedTimer(TerminalControl* t);
    // The timer on which the send path looks at its peer's pace while a send's progress
    // window is up: each of its timeouts is a look.
    static QTimer* peerPaceWatch(TerminalControl* t);
    static TransmitThread* sendThread(TerminalControl* t);
    static TransmitThread* macroThread(TerminalControl* t);

    // ---- Menus ----
    // The window's menu bar and its item of that name (nullptr for none); the Window menu's
    // first item and the indexed separator.
    static QMenuBar* menuBar(TerminalControl* t);
    static QAction* menuItem(TerminalControl* t, const char* name);
    static QAction* noWindowsItem(TerminalControl* t);
    static QAction* untitledSeparator(TerminalControl* t, int index);
    // Runs the window's own command of that name (FindFind, MacrosManageMacros, ...)
    // directly; true when it handled the command.
    static bool menuAction(TerminalControl* t, const char* name);
    // The menu update a menu's opening or a shortcut runs.
    static void updateMenuBar(TerminalControl* t);
    // The settings' macros built into menu after its first two items.
    static void buildMacrosMenu(TerminalControl* t, QMenu* menu, bool withShortcuts);

    // ---- The window itself ----
    // The window with that ID in the application (nullptr for none), and its ID.
    static TerminalControl* withId(qint64 id);
    static int windowId(TerminalControl* t);
    // The application's untouched start-up window (nullptr for none), and forgetting it.
    static TerminalControl* firstInstance();
    static void forgetFirstInstance();
    // One tick of the connection timer, as the timer runs it.
    static void connectionTick(TerminalControl* t);
    // The connection timer's period in ms, held within its bounds, and the setting with it.
    static void setRefreshInterval(TerminalControl* t, int ms);
    // The window's mark that it is closing (its close accepted), so that what it still owns
    // goes quietly; whether the close was asked for as the application quits.
    static void setClosing(TerminalControl* t, bool closing);
    // A test's window gone without questions: its port closed and the window deleted.
    static void discard(TerminalControl* t, QWidget* window);
    static bool appQuitting(TerminalControl* t);
    // The close event's questions and saving; true keeps the window open.
    static bool cancelClose(TerminalControl* t, bool appQuitting);
    // Opens the connection options over the window; the options dialog while it is open and
    // the page it showed last.
    static void openOptions(TerminalControl* t, bool modal);
    static QWidget* optionsDialog(TerminalControl* t);
    static int lastOptionsPage(TerminalControl* t);
    // Whether the application set the window's protocol dialog for transfers.
    static bool transferProtocolDialogSet();

private:
    TerminalControl* m_control = nullptr;
    QPointer<QWidget> m_widget;
};
