// winTerm: one terminal window, owning one connection and its views. Its settings are one
// value it holds (settings(), a TerminalSettings); its run-time state is the plain structs it
// inherits (one per concern, fields under their own names); its controls are typed members reached through accessors named after them;
// its menu items are reached by name and its commands are its TerminalCommands part.
//
// Every subsystem that gives the window behaviour declares its methods in its own section
// below and defines them beside this header (winTerm_connection.cpp, ...); the plain parts
// they drive live in the subsystem's own folder.
// Construction: new winTerm runs Layout, CreateControls, the controls'
// Open handlers and Event_Open; the creator then loads settings with LoadSettings.
#pragma once

#include "dialogs/DialogTerminal.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/TerminalSettings.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/TerminalForwarding.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/transmit/MacroTarget.h"
#include "terminal/window/WindowState.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/views/ViewAppearance.h"
#include "menus/MainMenuTable.h"
#include "ui/RegisteredTerminal.h"
#include "terminal/control/TerminalControl.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

class AnchorSurface;
class RasterView;
class TerminalChart;
struct WinTermControlDesign;
class BetterToolBar;
class BetterToolbarButton;
class CoopToken;
class DataConnection;
class Figure;
class Graph;
class LED;
class MenuUpdater;
class MyStyleRun;
class NewBevelButton;
class NewEditField;
class PlainView;
class ProgressWheel;
class ToolButtonCanvas;
class Trace;
class MacroRunner;
class TerminalKeyboard;
class TransmitQueue;
struct TransmitState;
class FileTransfer;
class multiModem;
class TransmitThread;
class WinMenuItem;
class QAction;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPainter;
class QPrinter;
class QScrollBar;
class QTableWidget;
class QTextEdit;
class QTimer;

// The items of the menu bar that have an accessor of their own name, from the one menu
// table; wNon and UntitledSeparator have accessors of their own kind.
#define QM_WINTERM_MENU_ITEMS(X) QM_MAIN_MENU_ITEM_NAMES(X)

class WindowRegistry;

class winTerm : public QMainWindow,
                public RegisteredTerminal,
                public TerminalControl,
                public DialogTerminal,
                public MacroTarget,
                public WindowState {
    Q_OBJECT
public:
    // windows: the registry the window joins as it opens, taking its window ID; none: the
    // application's (WindowRegistry::current()).
    explicit winTerm(WindowRegistry* windows = nullptr, QWidget* parent = nullptr);
    ~winTerm() override;

    int ID = 0;

    // The window's settings: one value, read and written through the settings key table; the
    // options dialog edits a copy and assigns it on OK.
    const TerminalSettings& settings() const { return m_settings; }
    TerminalSettings& settings() { return m_settings; }

    // ---- The window as the dialogs and parts below it see it (winTerm_control.cpp) ----
    // DialogTerminal and FindTarget (dialogs/),
    // MacroTarget (terminal/transmit/): they reach the window only through these.
    TerminalSettings& terminalSettings() override { return m_settings; }
    void setChanged(bool changed) override;
    QPointer<QWidget>& boundDialog() override { return CurrentModalWindow; }
    void showOverTerminal(QWidget* dialog, bool modal) override;
    void hideInvisibleCanvas() override;
    void zoomChart(int step, bool restoreAutoLimits) override;
    QString& customPortName() override { return m_connection->CustomPortName; }
    QString& customCaptureName() override { return m_capture->file().CustomCaptureName; }
    bool& fileXferAbort() override;
    QString searchText() override;
    void findText(const QString& text) override;
    int searchFormat() override;
    void findInFormat(const QString& text, int format) override;
    void updateMacroButton() override;
    void send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw) override;
    QList<QPointer<QWidget>>& sendStringWindows() override;
    QPointer<QWidget>& sendProgressWindow() override;
    TransmitThread* transmitThread() override;
    void runMacro(const QByteArray& macro, const QString& label) override;
    void abortMacro() override;

    // ---- Terminal window: construction, controls, window events, menus (src/terminal/window/) ----

    // Construction steps, run once by the constructor in this order.
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void describeStatusLights();

    // The window's content area (below the menu bar and toolbar), laid out for 700 x 480.
    QWidget* content() const;
    // Closes the window; appQuitting tells the close check that the application quits.
    bool closeTerminal(bool appQuitting);

    // Control accessors: the same object on every call.
    BetterToolBar* mWinTermToolBar() const;
    QTimer* ConnectionTimer() const;
    NewEditField* txtDataWrap() const;
    QLineEdit* txtLine() const;
    TransmitThread* txThread() const;
    QTableWidget* listData() const;
    NewEditField* txtDataNoWrap() const;
    QWidget* InvisibleCanvas() const;
    QTextEdit* PrintArea() const;
    DataConnection* tPort() const;
    QTimer* DeviceMonitor() const;
    QWidget* cvData() const;
    Figure* figData() const;
    TransmitThread* txMacroThread() const;
    QScrollBar* figScrollX() const;
    QScrollBar* figScrollY() const;
    // The views made at their first use, or null while not made (the accessors above make them).
    NewEditField* madeTxtDataWrap() const { return m_txtDataWrap; }
    NewEditField* madeTxtDataNoWrap() const { return m_txtDataNoWrap; }
    QTableWidget* madeListData() const { return m_listData; }
    QWidget* madeCvData() const { return m_cvData; }
    Figure* madeFigData() const { return m_figData; }
    QScrollBar* madeFigScrollX() const { return m_figScrollX; }
    QScrollBar* madeFigScrollY() const { return m_figScrollY; }
    // The views' left edge, where the hex list is.
    int viewsLeft() const;
    QLabel* labTX() const;
    LED* LEDTX() const;
    QLabel* labLineStat(int index) const;
    LED* LEDStat(int index) const;
    QLabel* labStatus(int index) const;
    QLabel* labRX() const;
    LED* LEDRX() const;
    ProgressWheel* wheelStatus() const;
    ToolButtonCanvas* popStatus() const;
    NewBevelButton* btnHistory() const;
    // Whether an open terminal in the application's registry holds the window ID.
    static bool windowIdInUse(int id);
    bool keptOnTop() const override { return settings().KeepOnTop; }
    void applyPreferences() override;
    // The element index of a member of labLineStat, LEDStat or labStatus; -1 for others.
    static int controlIndex(const QObject* control);

    // Menu-item accessors: the item of that name in this window's menu bar.
#define QM_DECLARE_MENU_ITEM(name) QAction* name() const;
    QM_WINTERM_MENU_ITEMS(QM_DECLARE_MENU_ITEM)
#undef QM_DECLARE_MENU_ITEM
    WinMenuItem* wNon() const;
    QAction* UntitledSeparator(int index) const;

    // The menu update (automatic enabling, then the application's and the window's
    // enabling) that opening a menu or pressing a shortcut runs; tests run it directly.
    void UpdateMenuBar();

    // Runs the window's command of that name (TerminalCommands::commandNames), compared
    // without regard to case; false when it is none of them or left the command unhandled.
    bool HandleMenuCommand(const QString& name);
    // The default of a command that neither the window nor the application handled: Select
    // All selects the whole text of the focused text field, or of the plain view.
    bool HandleStandardEditCommand(const QString& name);

    // Window events (behaviour in winTerm_events.cpp).
    void Event_EnableMenuItems();
    void Event_Close();
    void Event_Open();
    bool Event_CancelClose(bool appQuitting);  // true keeps the window open
    void Event_ContentsChanged();
    void Event_Activate();
    void Event_Maximize();
    void Event_Minimize();
    void Event_Resized();
    void Event_Resizing();


protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenuBar();
    void createStatusLabel(int index, const QString& text, const QRect& geometry, bool bold, const QString& tooltip);
    void createLineStateIndicator(int index);
    LED* createLED(LED* led, const WinTermControlDesign& design, const char* tooltip);
    NewEditField* createPlainView(const char* name, bool wrap);
    // The views a window may never show are made at their first use (the accessors), in
    // the current settings, layout and view; see winTerm.cpp.
    NewEditField* makePlainView(bool wrap);
    QTableWidget* makeListData();
    QTextEdit* makePrintArea();
    QWidget* makeCvData();
    Figure* makeFigData();
    QRect lateRect(const WinTermControlDesign& design) const;
    void fitLateView(QWidget* view);
    void orderLateControls(std::initializer_list<QWidget*> made);
    int viewsOpenHeight() const;
    void bindControlEvents(QWidget* control);
    void runControlOpenHandlers();
    QAction* menuItem(const char* name) const;
    int takeWindowId();
    void freeWindowId();

    TerminalSettings m_settings;
    bool m_controlsOpen = false;  // the controls made at construction have opened
    int m_viewsBottomGap = -1;     // below the views, as the terminal mode last laid them out
    AnchorSurface* m_content = nullptr;
    BetterToolBar* m_mWinTermToolBar = nullptr;
    QTimer* m_ConnectionTimer = nullptr;
    NewEditField* m_txtDataWrap = nullptr;
    QLineEdit* m_txtLine = nullptr;
    TransmitThread* m_txThread = nullptr;
    QTableWidget* m_listData = nullptr;
    NewEditField* m_txtDataNoWrap = nullptr;
    QWidget* m_InvisibleCanvas = nullptr;
    QTextEdit* m_PrintArea = nullptr;
    DataConnection* m_tPort = nullptr;
    QTimer* m_DeviceMonitor = nullptr;
    QWidget* m_cvData = nullptr;
    Figure* m_figData = nullptr;
    TransmitThread* m_txMacroThread = nullptr;
    QScrollBar* m_figScrollX = nullptr;
    QScrollBar* m_figScrollY = nullptr;
    QLabel* m_labTX = nullptr;
    LED* m_LEDTX = nullptr;
    QLabel* m_labLineStat[6] = {};
    LED* m_LEDStat[6] = {};
    QLabel* m_labStatus[3] = {};
    QLabel* m_labRX = nullptr;
    LED* m_LEDRX = nullptr;
    ProgressWheel* m_wheelStatus = nullptr;
    ToolButtonCanvas* m_popStatus = nullptr;
    NewBevelButton* m_btnHistory = nullptr;
    MenuUpdater* m_menuUpdater = nullptr;
    QTimer* m_resizedTimer = nullptr;
    QPointer<WindowRegistry> m_windows;
    bool m_changed = false;
    bool m_closingForQuit = false;
    // A close that nobody can be asked about (automation, a quit without questions) and that
    // a dialog bound to the window held up, such as a transfer's progress window: it is
    // carried out once the dialog has gone; a quit is then asked of the application again.
    enum class PendingClose { None, Close, Quit };
    PendingClose m_pendingClose = PendingClose::None;
    void closeWhenFree(bool appQuitting);
    void retryPendingClose();

public:
    // ---- Connection layer (winTerm_connection.cpp; the timer in winTerm_receive.cpp) ----
    // The connection's parts (terminal/connection/): TerminalConnection owns the run state
    // and the work, ConnectionIndicators the status bar's lights and labels and the flow
    // flags. The names below are references into the state; the methods forward to them.
    ConnectionIndicators& indicators() { return *m_indicators; }
private:
    static std::unique_ptr<TerminalConnection> makeConnection(winTerm& w);
    static std::unique_ptr<ConnectionIndicators> makeIndicators(winTerm& w);
    const std::unique_ptr<TerminalConnection> m_connection = makeConnection(*this);
    const std::unique_ptr<ConnectionIndicators> m_indicators = makeIndicators(*this);
public:
    void DoOptions(bool modal);
    void EnableConnectButton();
    void DisableConnectButton();
    // The timer's tick: the views' steps around the connection's (TerminalConnection::tick).
    void ConnectionTimerAction();

    // ---- Terminal settings (winTerm_settings.cpp) ----
    // The settings' part (terminal/settings/SettingsDocument.h): the settings text, settings
    // files, sessions, the offered baud rates and the error log; it owns the document's path.
    // The methods below forward to it.
    SettingsDocument& settingsDocument() { return *m_document; }
private:
    static std::unique_ptr<SettingsDocument> makeSettingsDocument(winTerm& w);
    const std::unique_ptr<SettingsDocument> m_document = makeSettingsDocument(*this);
public:
    // The terminal mode gave the views this height: views made later take it.
    void viewsLaidOut(int viewHeight);
    // The views' look from the settings (terminal/views/ViewAppearance.h): fonts, colours,
    // size steps and the terminal mode's layout; the methods below forward to it.
    ViewAppearance& appearance() { return *m_appearance; }
private:
    static std::unique_ptr<ViewAppearance> makeViewAppearance(winTerm& w);
    const std::unique_ptr<ViewAppearance> m_appearance = makeViewAppearance(*this);
public:
    void showInvisibleCanvas();
private:
    void updateWindowPos();
public:
    // Applies settings().WinPos (read from a "WindowPosition" line) now and once more 100 ms later.
    void applyWindowPosition();

    // ---- Receive and display pipeline (src/terminal/receive/) ----
    // The receive path's parts: the pipeline (wired to the connection, the capture,
    // forwarding, the send path's loopback and the views), the capture and forwarding.
    ReceivePipeline& receivePipeline() { return *m_receive; }
    TerminalCapture& capture() { return *m_capture; }
    TerminalForwarding& forwarding() { return *m_forwarding; }
private:
    static std::unique_ptr<TerminalCapture> makeCapture(winTerm& w);
    static std::unique_ptr<TerminalForwarding> makeForwarding(winTerm& w);
    const std::unique_ptr<TerminalCapture> m_capture = makeCapture(*this);
    const std::unique_ptr<TerminalForwarding> m_forwarding = makeForwarding(*this);
    static std::unique_ptr<ReceivePipeline> makeReceivePipeline(winTerm& w);
    const std::unique_ptr<ReceivePipeline> m_receive = makeReceivePipeline(*this);
public:
    // The connection timer's period, kept within MinRefreshInterval..MaxRefreshInterval ms.
    static constexpr int MinRefreshInterval = 10;
    static constexpr int MaxRefreshInterval = 10000;
    int RefreshInterval() const;
    void RefreshInterval(int ms);
    void SetRefreshInterval(int ms);
    // Brings the active view up to date with RXBuffer; the plain view reads only the bytes
    // that arrived since it last drew.
    // The plain view's part (terminal/views/PlainView.h): the whole buffer in the text area.
    // The plain view's text for Copy, printing and saving: the selection, or everything.
    // Appends data to a file chosen in a save dialog; text is passed as UTF-8, buffer
    // contents byte for byte.
    // The raster view's picture; null until the view first drew.
    // Receive helpers.
    // The text of one hex-view cell (column 0 hex pairs, 1 characters).
    // The hex view's part: its rows, their layout and the byte selection. HexCharClicked is
    // its selection (byte positions in RXBuffer, -1 for none; the plain view selects the
    // same bytes), numHexChars its bytes per row.
    // The views' part: their run state, switching, drawing, scrolling, find, copy and the
    // selection; the view methods above and the controls' handlers forward to it.
    TerminalViews& views() { return *m_views; }
private:
    static std::unique_ptr<TerminalViews> makeTerminalViews(winTerm& w);
    const std::unique_ptr<TerminalViews> m_views = makeTerminalViews(*this);
    std::unique_ptr<TerminalChart> m_chart;  // made at its first use
public:
    // The views' run state that many of the window's files still use under these names.
    // Makes the "Autocapture Filename" dialog for a window (set by the dialog's module); its
    // OK stores the name in CustomCaptureName. Without it no name is asked for.
    static inline std::function<QWidget*(winTerm*)> createCaptureFilenameDialog;

    // ---- Transmit, keyboard and macros (src/terminal/transmit/) ----
    // The send path's parts, made with the window (winTerm_transmit.cpp): TransmitQueue
    // (queue, paced run, echo, text files, breaks; it owns the transmit run state),
    // MacroRunner (the macro task) and TerminalKeyboard (what typed keys send, the line
    // history).
    TransmitQueue* transmitQueue() { return m_transmitQueue; }
    MacroRunner* macroRunner() { return m_macroRunner; }
    TerminalKeyboard& keyboard() { return *m_keyboard; }
    // The settings' macros as the items of a Macros menu, after its first two items.
    void buildMacrosMenu(QMenu* menu, bool withShortcuts);
private:
    void makeSendPath();
    TransmitQueue* m_transmitQueue = nullptr;
    MacroRunner* m_macroRunner = nullptr;
    std::unique_ptr<TerminalKeyboard> m_keyboard;
public:

    // ---- Terminal commands, toolbar, printing and find (src/terminal/frame/, src/terminal/commands/) ----
    // The commands' part (the menu table and commands, the menu enabling, the toolbar's
    // buttons and their updates, the quick menu); the methods below that other code calls
    // forward to it (winTerm_commands.cpp).
    TerminalCommands& commands() { return *m_commands; }
private:
    static std::unique_ptr<TerminalCommands> makeTerminalCommands(winTerm& w);
    const std::unique_ptr<TerminalCommands> m_commands = makeTerminalCommands(*this);
public:
    QList<BetterToolbarButton*>& ToolBarButtons = m_commands->toolBarButtons;
    bool ShowToolbar() const;
    void ShowToolbar(bool show);
    // Printing and saving text (terminal/output/TerminalOutput.h).
    TerminalOutput& output() { return *m_output; }
private:
    static std::unique_ptr<TerminalOutput> makeOutput(winTerm& w);
    const std::unique_ptr<TerminalOutput> m_output = makeOutput(*this);
public:
    bool DoPrint(bool showDialog);
    bool DoPageSetup();
    void InitializeToolbar();
    void UpdateCaptureButtons();
    void UpdateConnButtons();
    void UpdateMacroButton();
    void UpdatePauseButtons();
    void UpdateTimeStampButtons();
    void UpdateViewButtons();
    void InitializeToolButtons();
    bool ShowQuickMenu(const QPoint& position);
    // The connection options opened on their "Fonts" page.
    void openFontSettings();
    // The window removes its styled printout's page when it closes.
    void removeStyledPrintPage();
    // A new send-string window, the macro manager, the find dialog of the view (hex: true
    // for the hex view); each opens over the window when its module has set the hook.
    void OpenSendString();
    void OpenMacroManager();
    void OpenFindDialog();
    static inline std::function<QWidget*(winTerm*)> createSendString;
    static inline std::function<QWidget*(winTerm*)> createMacroManager;
    static inline std::function<QWidget*(winTerm*, bool hex)> createFindDialog;

    // ---- File transfer (src/filetransfer/) ----
    // The transfers' part (commands, start, run state, status); made at its first use. The
    // methods below forward to it.
    FileTransfer* fileTransfer();
    FileTransfer* m_fileTransfer = nullptr;
    // Opens the progress window of a transfer over this window.
    QWidget* OpenFileXferProgress();
    void DoSendFiles(bool again);
    void DoReceiveFiles(bool again);
    void SendFiles(const QStringList& files, int mode);
    void ReceiveFiles(const QString& target, int mode);
    // True while the part's latest transfer runs: it alone reads the connection then,
    // and the receive pipeline reads nothing.
    bool FileXferRunning() const;
    // Makes the protocol dialog for a window and a task ("SEND" or "RECV"); set by the
    // dialog's module. Unset: the commands ask with a message box.
    static inline std::function<QDialog*(winTerm*, const QString&)> createFileXferConfig;

    // ---- Terminal chart view (src/terminal/chartview/, winTerm_views.cpp) ----
    // The chart's part (drawing, zoom, its figure's events and menu, export); made at its
    // first use. The methods below forward to it.
    TerminalChart& chart();
    void DisplayChart(const QByteArray& text, bool limitsOnly);
    // The same from RXBuffer: the chart parses only the bytes that arrived since it last did.
    void DisplayChartFromBuffer(bool limitsOnly);
    void PrintGraph(QPainter* page);
    void ZoomGraph(int step, bool restoreAutoLimits);
    void DoCopyChartData(bool withTimeStamps);

    // ---- TerminalControl: forwarders for the application and automation (winTerm_control.cpp) ----
    QWidget* widget() override;
    bool closeWindow(bool appQuitting) override;
    bool closing() const override;
    QString windowName() override;
    bool scripted() const override;
    void setScripted(bool scripted) override;
    void logError(const QString& title, const QString& message, const QString& detail) override;
    bool printData() override;
    void pauseDisplay(bool pause) override;
    void refreshViews() override;
    void appearanceChanged() override;
    void rebuildMacrosMenu(bool withShortcuts) override;
    QString document() const override;
    void setDocument(const QString& path) override;
    bool tempDocument() const override;
    bool settingsChanged() const override;
    bool loadSettingsFile(const QString& path) override;
    bool saveSettingsFile(const QString& name, bool saveAs, bool asDefault) override;
    QString settingsText(bool excludeWindowPos, bool excludePort) override;
    void applySettingsText(const QString& text) override;
    bool hasParameter(const QString& key) override;
    void applyPortOptions() override;
    DataConnection* connection() override;
    bool portOpen() const override;
    bool connectPending() const override;
    TerminalConnection* connectionPart() override { return m_connection.get(); }
    void connectPort() override;
    void disconnectPort() override;
    void stopPolling() override;
    void stopConnection() override;
    int lastSerialError() const override;
    void flushPort() override;
    void resetPort() override;
    void sendTimedBreak(double seconds) override;
    void setBreak(bool on) override;
    bool breakSet() const override;
    bool lineState(Line line) override;
    void setLineState(Line line, bool on) override;
    void sendData(const QByteArray& data) override;
    QByteArray enterKeyBytes(const QByteArray& text) override;
    qint64 bytesLeftToSend() const override;
    void readReceived() override;
    void injectReceived(const QByteArray& data) override;
    CircularStringBuffer* receiveBuffer() override;
    void clearData() override;
    void appendViewText(const QByteArray& text) override;
    void clearViews() override;
    void setDisplayOn(bool on) override;
    bool startCapture(const QString& file, bool append) override;
    void stopCapture() override;
    void pauseCapture() override;
    void resumeCapture() override;
    void setSentFiles(const QStringList& files) override;
    void sendTextFile(const QString& file) override;
    bool transferRunning() const override;
    void sendFiles(const QStringList& files, int mode) override;
    void setReceiveTarget(const QString& target) override;
    void receiveFiles(const QString& target, int mode) override;
    qint64 transferStatus() const override;
};
