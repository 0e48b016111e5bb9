// Terminal windows for tests that reach them through the window's interfaces
// (TerminalControl, DialogTerminal) and the few calls below. Only TestTerminal.cpp includes
// the window's class, so a test written on this is not recompiled when that class changes.
//
//   TestTerminal w;                        // a new window, deleted with w unless gone before
//   w->applySettingsText(text);            // TerminalControl
//   TestTerminal::connectionTick(w.control());
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class TerminalChart;
class CaptureFile;
class CircularStringBuffer;
class DialogTerminal;
class FileTransfer;
class LED;
class NewEditField;
class PlainView;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPoint;
class QTableWidget;
class QTimer;
class ReceivePipeline;
class SettingsDocument;
class ConnectionIndicators;
class TerminalConnection;
class TerminalControl;
class multiModem;
struct TransmitState;
class winTerm;

// Used by the terminal tests' calls.
class BetterToolBar;
class BetterToolbarButton;
class NewBevelButton;
class ProgressWheel;
class QImage;
class QKeyEvent;
class QLineEdit;
class QMimeData;
class QScrollBar;
class QTextEdit;
class ToolButtonCanvas;
class TransmitQueue;
class TransmitThread;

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
    // The window as the application's calls take it (declared only: pass it on).
    static winTerm* window(TerminalControl* t);

    // ---- Chart ----
    // The chart view's part (drawing, zoom, the figure's events and menu, export).
    static TerminalChart& chart(TerminalControl* t);
    // Sets or clears the window's mark that it is closing.
    static void setClosing(TerminalControl* t, bool closing);

    // ---- What the interfaces do not hand out ----
    // The plain view's text field in use (wrapping or not, by the settings).
    static QWidget* plainTextField(TerminalControl* t);
    static NewEditField* textField(TerminalControl* t);  // the same, as its class
    // The window's content area (below the menu bar and toolbar).
    static QWidget* content(TerminalControl* t);
    // The window with that ID in the application (nullptr for none), and its ID.
    static TerminalControl* withId(qint64 id);
    static int windowId(TerminalControl* t);
    // The application's untouched start-up window (nullptr for none), and forgetting it.
    static TerminalControl* firstInstance();
    static void forgetFirstInstance();
    // The window's timers: the connection tick and the device monitor.
    static QTimer* connectionTimer(TerminalControl* t);
    static QTimer* deviceMonitor(TerminalControl* t);
    // One tick of each, as their timers run them.
    static void connectionTick(TerminalControl* t);
    static void deviceMonitorTick(TerminalControl* t, bool closedByError);
    // The status bar's labels, set from the settings and the connection.
    static void setStatusLabels(TerminalControl* t);
    static QLabel* statusLabel(TerminalControl* t, int index);
    // The rates the window offers for its port.
    static const QList<int>& baudRates(TerminalControl* t);
    // The window's mark that its port is open, set without opening one.
    static void markPortOpen(TerminalControl* t, bool open);
    // The files of the last send (set by a send or setSentFiles).
    static QStringList sentFiles(TerminalControl* t);
    // The running or last transfer's task (nullptr when none) and its receive target.
    static multiModem* transfer(TerminalControl* t);
    static QString receiveTarget(TerminalControl* t);
    // The message of the last connection error; empty for none.
    static QString lastConnectionError(TerminalControl* t);
    // Marks the window as closing (its close accepted), so that what it still owns goes quietly.
    static void markClosing(TerminalControl* t);
    // Opens the connection options over the window; the options dialog while it is open.
    static void openOptions(TerminalControl* t, bool modal);
    static QWidget* optionsDialog(TerminalControl* t);
    // Shows or hides the toolbar; switches the view (0 plain, 1 hex, 2 chart, 3 raster).
    static void showToolbar(TerminalControl* t, bool show);
    static void switchView(TerminalControl* t, int view);
    // Marks the settings changed (as an edit does).
    static void setChanged(TerminalControl* t, bool changed);
    // The plain view's model; its whole text and its selected text.
    static PlainView& plainView(TerminalControl* t);
    static QString plainWholeText(TerminalControl* t);
    static QString plainSelectedText(TerminalControl* t);
    // Home (the buffer's start), Copy, and Find from the position held with the search text.
    static void homeDisplay(TerminalControl* t);
    static void copy(TerminalControl* t);
    static void setSearchText(TerminalControl* t, const QString& text);
    static int& findPos(TerminalControl* t);
    static void find(TerminalControl* t);
    static void setSearchFormat(TerminalControl* t, int format);  // 0 text, 1 hex
    // The hex view: its table, a cell's text, bytes per row and the selected bytes (first, last).
    static QTableWidget* hexTable(TerminalControl* t);
    static QString hexCellText(TerminalControl* t, int row, int column);
    static int hexBytesPerRow(TerminalControl* t);
    static QList<int>& hexSelection(TerminalControl* t);
    // Whether the display is paused (by the user or by the smart pause).
    static bool displayPaused(TerminalControl* t);
    // The menu bar's enabling brought up to date; the Edit menu's Copy and Select All.
    static void updateMenuBar(TerminalControl* t);
    static QAction* editCopy(TerminalControl* t);
    static QAction* editSelectAll(TerminalControl* t);
    // The plain and hex views' context menus, built into base; an item of the plain one run.
    static bool plainContextMenu(TerminalControl* t, QMenu* base);
    static void plainContextMenuAction(TerminalControl* t, QAction* item);
    static bool hexContextMenu(TerminalControl* t, QMenu* base);
    // The close event's questions and saving; true keeps the window open.
    static bool cancelClose(TerminalControl* t, bool appQuitting);
    // The window's capture.
    static CaptureFile& capture(TerminalControl* t);
    // Prints the view in use, asking with the print dialog or not.
    static bool print(TerminalControl* t, bool showDialog);
    // Where a styled printout's page is written.
    static QString styledPrintFileName();

    // ---- Dialogs and app ----
    // The window's menu bar, and the names of the menu commands the window handles.
    static QMenuBar* menuBar(TerminalControl* t);
    static QStringList menuHandlerNames(TerminalControl* t);
    // The item of that name in the window's menu bar (nullptr for none).
    static QAction* menuItem(TerminalControl* t, const char* name);
    // Runs the window's own handler of the menu command (FindFind, MacrosManageMacros, ...)
    // directly; true when it handled the command.
    static bool menuAction(TerminalControl* t, const char* name);
    // The window's file transfer part.
    static FileTransfer* fileTransfer(TerminalControl* t);
    // Opens a transfer's progress window over the window.
    static QWidget* openTransferProgress(TerminalControl* t);
    // The window's send state and its receive pipeline.
    static TransmitState& transmitState(TerminalControl* t);
    static ReceivePipeline& receivePipeline(TerminalControl* t);
    // The bytes counted for the status bar, and the TX and RX lights.
    static quint64 bytesSent(TerminalControl* t);
    static quint64 bytesReceived(TerminalControl* t);
    static LED* txLight(TerminalControl* t);
    static LED* rxLight(TerminalControl* t);
    // The quick menu shown at a point.
    static bool showQuickMenu(TerminalControl* t, const QPoint& position);
    // Runs a macro from its settings record (text, tab, label).
    static void runMacroRecord(TerminalControl* t, const QString& record);
    // The plain view's wrapping text field (whichever the settings use).
    static NewEditField* wrapTextField(TerminalControl* t);
    // The toolbar built again from the settings; whether it is shown.
    static void initializeToolbar(TerminalControl* t);
    static bool toolbarShown(TerminalControl* t);
    // The connection timer's period in ms (set within its bounds).
    static int refreshInterval(TerminalControl* t);
    static void setRefreshInterval(TerminalControl* t, int ms);
    // The page of the connection options shown last.
    static int lastOptionsPage(TerminalControl* t);
    // Whether the application set the window's protocol dialog for transfers.
    static bool transferProtocolDialogSet();

    // ---- Terminal tests ----
    // The receive filters (special characters, TABs) over text, as the views or capture run them.
    static QByteArray specialCharacters(TerminalControl* t, const QByteArray& text, bool forCapture);
    // The settings' fonts and colours given to the views.
    static void applyFontSettings(TerminalControl* t);
    // The input line; the status bar's TX and RX labels and its line-state labels (0..5).
    static QLineEdit* inputLine(TerminalControl* t);
    static QLabel* txLabel(TerminalControl* t);
    static QLabel* rxLabel(TerminalControl* t);
    static QLabel* lineStateLabel(TerminalControl* t, int index);
    // Loading found the settings' port missing.
    static bool lostPort(TerminalControl* t);
    // Keeps the window in the session store (as quitting does); whether a path is such a
    // session's temporary document.
    static void storeSession(TerminalControl* t);
    static bool isTempDocument(const QString& path);
    // The window as its dialogs reach it.
    static DialogTerminal* dialogTerminal(TerminalControl* t);
    // The plain view's text field for unwrapped text.
    static NewEditField* noWrapTextField(TerminalControl* t);
    // The macro task; a macro run from its text and label; aborting the running one.
    static TransmitThread* macroThread(TerminalControl* t);
    static void runMacro(TerminalControl* t, const QByteArray& macro, const QString& label);
    static void abortMacro(TerminalControl* t);
    // The settings' macros built into menu after its first two items.
    static void buildMacrosMenu(TerminalControl* t, QMenu* menu, bool withShortcuts);
    // A received batch's XON and XOFF applied to sending; whether XOFF or CTS halts it.
    static void xonXoff(TerminalControl* t, const QByteArray& received);
    static bool txHaltedByXoff(TerminalControl* t);
    static bool& txHaltedByCts(TerminalControl* t);
    // The break toggled as its menu item does.
    static void toggleBreak(TerminalControl* t);
    // A rate added to those the window offers for its port.
    static void addBaudRate(TerminalControl* t, int rate);
    // The transmit queue.
    static TransmitQueue* transmitQueue(TerminalControl* t);
    // The running send stopped at once, keeping what is queued.
    static void killTransmit(TerminalControl* t);
    // Raw (0), line (1) or line-and-raw (2) input mode laid out.
    static void setTerminalMode(TerminalControl* t, int mode);
    // The connection timer's period set (held to its bounds), the setting left as it is.
    static void setTimerInterval(TerminalControl* t, int ms);
    // The input line's history button.
    static NewBevelButton* historyButton(TerminalControl* t);
    // Paste as the menu item does.
    static void paste(TerminalControl* t);
    // The capture started as a start trigger or a connect starts it (with the default
    // settings' name when asked).
    static void startAutoCapture(TerminalControl* t, bool defaultSettings);
    // The bytes first..last selected in both views.
    static void applySelection(TerminalControl* t, int first, int last);
    // The scroll position the smart pause compares with.
    static int lastScrollPos(TerminalControl* t);
    // The raster view's picture; null until the view first drew.
    static const QImage& rasterPicture(TerminalControl* t);
    // Data appended to a file chosen in a save dialog; the folder last saved to.
    static void saveText(TerminalControl* t, const QByteArray& data);
    static QString& lastSaveFolder(TerminalControl* t);
    // The rates the window offers for its port, replaced.
    static void setBaudRates(TerminalControl* t, const QList<int>& rates);
    // The toolbar, its catalogue of buttons (in creation order) and a catalogue button by name.
    static BetterToolBar* toolBar(TerminalControl* t);
    static QList<BetterToolbarButton*>& toolBarButtons(TerminalControl* t);
    static BetterToolbarButton* toolButton(TerminalControl* t, const QString& name);
    static QStringList toolbarButtonNames();
    // The capture buttons brought up to date.
    static void updateCaptureButtons(TerminalControl* t);
    // A toolbar button pressed; an item of a button's drop-down menu chosen.
    static void toolBarAction(TerminalControl* t, QAction* button);
    static void toolBarMenuAction(TerminalControl* t, QAction* button, QAction* item);
    // The custom rate (-1 for none).
    static int& customBaudRate(TerminalControl* t);
    // The settings' part: the settings text and files, the offered rates and their texts.
    static SettingsDocument& settingsDocument(TerminalControl* t);
    // A view's font size stepped (0 text, 1 hex); false when it did not change.
    static bool changeFontSize(TerminalControl* t, int view, int steps);
    // The status bar's pop-up button, the chart's horizontal scroll bar, the raster canvas.
    static ToolButtonCanvas* statusPopup(TerminalControl* t);
    static QScrollBar* chartScrollX(TerminalControl* t);
    static QWidget* rasterCanvas(TerminalControl* t);
    // The canvas that covers the window while a dialog is bound to it, and showing it.
    static QWidget* invisibleCanvas(TerminalControl* t);
    static void showInvisibleCanvas(TerminalControl* t);
    // The window's controls and their places written to the debug window.
    static void showControlDimensions(TerminalControl* t);
    // ---- Connection ----
    // The window's connection part (its run state and its work) and its status-bar lights.
    static TerminalConnection& connection(TerminalControl* t);
    static ConnectionIndicators& indicators(TerminalControl* t);
    // The Connection > Connect item of the window's menu bar.
    static QAction* connectItem(TerminalControl* t);
    // Runs a menu command by name as the menu bar would; false when unhandled.
    static bool handleMenuCommand(TerminalControl* t, const QString& name);
    // The window's own menu enabling (after the automatic one).
    static void enableMenuItems(TerminalControl* t);
    // The status bar's six line LEDs (RTS, CTS, DTR, DSR, DCD, RI), and the line states
    // read again.
    static LED* lineLED(TerminalControl* t, int index);
    static void checkLineStates(TerminalControl* t, bool force);

    // ---- Window tests ----
    // A window of the application holds the ID.
    static bool windowIdInUse(int id);
    // The close was asked for as the application quits.
    static bool appQuitting(TerminalControl* t);
    // The menu item as the window's accessor of that name gives it (nullptr for a name
    // without one); the Window menu's first item and the indexed separator.
    static QAction* menuItemAccessor(TerminalControl* t, const char* name);
    static QAction* noWindowsItem(TerminalControl* t);
    static QAction* untitledSeparator(TerminalControl* t, int index);
    // The index of a control of an indexed group (-1 for others).
    static int controlIndex(const QWidget* control);
    // The print text area, the status bar's progress wheel and the send task.
    static QTextEdit* printArea(TerminalControl* t);
    static ProgressWheel* statusWheel(TerminalControl* t);
    static TransmitThread* sendThread(TerminalControl* t);
    // Data sent as the window's own calls send it (echo allowed, started now or queued,
    // no progress window, raw).
    static void send(TerminalControl* t, const QByteArray& data, bool localEchoAllowed, bool startNow,
                     bool suppressProgress, bool raw);

private:
    TerminalControl* m_control = nullptr;
    QPointer<QWidget> m_widget;
};
