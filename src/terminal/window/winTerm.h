// winTerm: one terminal window, a QMainWindow that lays out the controls, owns the
// terminal's parts and wires them to each other. Its settings are one value it holds
// (settings(), a TerminalSettings); the run state is the parts' (the few window fields are
// WindowState); its commands are one table in its TerminalCommands part.
//
// The parts are made with the window and wired there, each by the window's file of its
// subsystem (winTerm_connection.cpp, winTerm_receive.cpp, ...); the window's files and its
// tests call the parts directly. What other modules ask of a window is the narrow interfaces
// it implements (TerminalControl, DialogTerminal, MacroTarget, RegisteredTerminal), each
// override a call into a part.
// Construction: new winTerm makes its parts, runs Layout, CreateControls, the send path's
// parts, the controls' Open handlers and Event_Open; the creator then loads settings.
#pragma once

#include "dialogs/DialogTerminal.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/receive/TerminalForwarding.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/TerminalSettings.h"
#include "terminal/transmit/MacroTarget.h"
#include "terminal/views/MadeViews.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/views/ViewAppearance.h"
#include "terminal/window/WindowState.h"
#include "ui/RegisteredTerminal.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <memory>

class AnchorSurface;
class BetterToolBar;
class DataConnection;
class DisplayTextQueue;
class ElidedLabel;
class Figure;
class FileTransfer;
class LED;
class MacroRunner;
class NewBevelButton;
class NewEditField;
class ProgressWheel;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTableWidget;
class QTextEdit;
class QTimer;
class TerminalChart;
class TerminalKeyboard;
class ToolButtonCanvas;
class TransmitQueue;
class TransmitThread;
class WindowRegistry;
struct WinTermControlDesign;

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

    // ---- The parts (each made and wired by the window's file of its subsystem) ----
    TerminalConnection* connectionPart() override { return m_connection.get(); }
    ConnectionIndicators& indicators() { return *m_indicators; }
    SettingsDocument& settingsDocument() { return *m_document; }
    ViewAppearance& appearance() { return *m_appearance; }
    ReceivePipeline& receivePipeline() { return *m_receive; }
    TerminalCapture& capture() { return *m_capture; }
    TerminalForwarding& forwarding() { return *m_forwarding; }
    TerminalViews& views() { return *m_views; }
    TerminalChart& chart();               // made at its first use
    TransmitQueue* transmitQueue() { return m_transmitQueue; }
    MacroRunner* macroRunner() { return m_macroRunner; }
    TerminalKeyboard& keyboard() { return *m_keyboard; }
    TerminalCommands& commands() { return *m_commands; }
    TerminalOutput& output() { return *m_output; }
    FileTransfer* fileTransfer();         // made at its first use

    // ---- Controls: the same object on every call ----
    // The content area (below the menu bar and toolbar), laid out for 700 x 480.
    QWidget* content() const;
    BetterToolBar* mWinTermToolBar() const;
    QLineEdit* txtLine() const;
    NewBevelButton* btnHistory() const;
    ToolButtonCanvas* popStatus() const;
    // The views a window may never show are made by these at their first call, hidden, in
    // the current settings and layout; madeViews() gives them only where made.
    NewEditField* txtDataWrap() const;
    NewEditField* txtDataNoWrap() const;
    QTableWidget* listData() const;
    QWidget* cvData() const;
    Figure* figData() const;
    QScrollBar* figScrollX() const;
    QScrollBar* figScrollY() const;
    QTextEdit* PrintArea() const;
    MadeViews madeViews() const;
    // The views' left edge, where the hex list is.
    int viewsLeft() const;
    // The terminal mode gave the views this height: views made later take it.
    void viewsLaidOut(int viewHeight);

    // ---- What the window does itself ----
    // The item of that name in the window's menu bar (nullptr for none).
    QAction* menuItem(const char* name) const;
    // The connection timer's tick: the views' steps around the connection's, then the send
    // path's.
    void connectionTimerTick();
    // The connection timer's period, held within MinRefreshInterval..MaxRefreshInterval ms:
    // set with the setting, or the timer alone.
    static constexpr int MinRefreshInterval = 10;
    static constexpr int MaxRefreshInterval = 10000;
    void setRefreshInterval(int ms);
    void setTimerInterval(int ms);
    // The connection options dialog over the window (one at a time: an open one comes
    // forward); openFontSettings opens it on its "Fonts" page.
    void openOptions(bool modal);
    void openFontSettings();
    // The canvas that covers the window while a dialog is bound to it (hideInvisibleCanvas
    // takes it away).
    void showInvisibleCanvas();
    // Applies settings().WinPos (read from a "WindowPosition" line) now and once more 100 ms
    // later; a place another terminal window shows moves on (WindowCascade).
    void applyWindowPosition();
    // The settings' macros as the items of a Macros menu, after its first two items.
    void buildMacrosMenu(QMenu* menu, bool withShortcuts);

    // The dialogs other modules make for a window (set by their modules; unset, nothing
    // opens): the send-string window, the macro manager, the find dialog of the view (hex:
    // true for the hex view), the transfer protocol dialog for "SEND" or "RECV" and the
    // "Autocapture Filename" dialog, whose OK stores the name in CustomCaptureName.
    static inline std::function<QWidget*(winTerm*)> createSendString;
    static inline std::function<QWidget*(winTerm*)> createMacroManager;
    static inline std::function<QWidget*(winTerm*, bool hex)> createFindDialog;
    static inline std::function<QDialog*(winTerm*, const QString&)> createFileXferConfig;
    static inline std::function<QWidget*(winTerm*)> createCaptureFilenameDialog;

    // ---- The window as the dialogs and parts below it see it (winTerm_control.cpp) ----
    // DialogTerminal and FindTarget (dialogs/), MacroTarget (terminal/transmit/),
    // RegisteredTerminal (ui/).
    TerminalSettings& terminalSettings() override { return m_settings; }
    void setChanged(bool changed) override;
    QPointer<QWidget>& boundDialog() override { return CurrentModalWindow; }
    void showOverTerminal(QWidget* dialog, bool modal) override;
    void hideInvisibleCanvas() override;
    void zoomChart(int step, bool restoreAutoLimits) override;
    QString& customPortName() override;
    QString& customCaptureName() override;
    bool& fileXferAbort() override;
    QString searchText() override;
    void findText(const QString& text) override;
    int searchFormat() override;
    void findInFormat(const QString& text, int format) override;
    void send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw) override;
    QList<QPointer<QWidget>>& sendStringWindows() override;
    QPointer<QWidget>& sendProgressWindow() override;
    TransmitThread* transmitThread() override;
    void runMacro(const QByteArray& macro, const QString& label) override;
    void abortMacro() override;
    bool keptOnTop() const override { return settings().KeepOnTop; }
    void applyPreferences() override;

    // ---- TerminalControl: what the application and automation ask (winTerm_control.cpp) ----
    QWidget* widget() override;
    bool closeWindow(bool appQuitting) override;
    bool closing() const override;
    QWidget* closeHeldByUser() override;
    QString windowName() override;
    bool scripted() const override;
    void setScripted(bool scripted) override;
    void logError(const QString& title, const QString& message, const QString& detail) override;
    bool printData() override;
    void pauseDisplay(bool pause) override;
    // The end of a resize, told 150 ms after its last step, is told now if it is still to
    // come: Pause Display chosen meanwhile acts after it and is not undone by it.
    void finishResize();
    void refreshViews() override;
    void appearanceChanged() override;
    void rebuildMacrosMenu(bool withShortcuts) override;
    void updateMacroButton() override;
    QString document() const override;
    void setDocument(const QString& path) override;
    bool tempDocument() const override;
    bool settingsChanged() const override;
    bool loadSettingsFile(const QString& path) override;
    bool saveSettingsFile(const QString& name, bool saveAs, bool asDefault) override;
    bool saveSettingsTo(const QString& path) override;
    QString settingsText(bool excludeWindowPos, bool excludePort) override;
    void applySettingsText(const QString& text) override;
    bool hasParameter(const QString& key) override;
    void applyPortOptions() override;
    DataConnection* connection() override;
    bool portOpen() const override;
    bool connectPending() const override;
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
    bool sendData(const QByteArray& data) override;
    QByteArray enterKeyBytes(const QByteArray& text) override;
    qint64 bytesLeftToSend() const override;
    void readReceived() override;
    void injectReceived(const QByteArray& data) override;
    QCoro::Task<> receiveInTurn(QByteArray data) override;
    CircularStringBuffer* receiveBuffer() override;
    void clearData() override;
    void appendViewText(const QByteArray& text) override;
    QCoro::Task<> showTextInTurn(QByteArray text) override;
    void clearViews() override;
    void setDisplayOn(bool on) override;
    bool startCapture(const QString& file, bool append) override;
    void stopCapture() override;
    void pauseCapture() override;
    void resumeCapture() override;
    void setSentFiles(const QStringList& files) override;
    QCoro::Task<bool> sendTextFile(const QString& file) override;
    bool transferRunning() const override;
    void sendFiles(const QStringList& files, int mode) override;
    void setReceiveTarget(const QString& target) override;
    void receiveFiles(const QString& target, int mode) override;
    qint64 transferStatus() const override;

    // ---- Window events (winTerm_events.cpp) ----
    void Event_Open();
    bool Event_CancelClose(bool appQuitting);  // true keeps the window open
    void Event_Close();
    // While a close that nobody can be asked about waits (closeWhenFree): until when it waits
    // for the send at the most, on the program's clock; -1 while none waits.
    qint64 closeWaitsUntilUs() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction steps, run once by the constructor in this order (winTerm.cpp).
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void describeStatusLights();
    void buildMenuBar();
    void createStatusLabel(int index, const QString& text, bool bold, const QString& tooltip);
    void createLineStateIndicator(int index);
    LED* createLED(LED* led, const WinTermControlDesign& design, const char* tooltip);
    NewEditField* createPlainView(const char* name, bool wrap);
    void runControlOpenHandlers();
    // The views made at their first use (see winTerm.cpp).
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
    // The element index of a member of labLineStat, LEDStat or labStatus; -1 for others.
    static int controlIndex(const QObject* control);
    int takeWindowId();
    void freeWindowId();
    void updateWindowPos();
    // A new window no larger than its screen, opened beside other terminal windows, goes
    // where it hides none of them, made smaller where the screen leaves no room for a step.
    void fitAmongTerminals();
    void placeAmongTerminals();
    QRect freePlaceAmongTerminals(const QRect& wanted) const;
    // The window's events.
    void Event_ContentsChanged();
    void Event_Activate();
    // The window's keyboard goes back to its view when the window is left or entered with
    // the keyboard on its menu bar.
    void keepKeyboardOffMenuBar();
    void keepBoundDialogInFront();  // the window was maximized or minimized
    void Event_Resized();
    void Event_Resizing();
    // A close that nobody can be asked about (automation, a quit without questions) and that
    // a dialog bound to the window held up, such as a transfer's progress window: it is
    // carried out once the dialog has gone; a quit is then asked of the application again.
    // A send's progress window holds it for TransmitQueue::kCloseWaitMs at the most, less
    // when the rest of the send cannot go in that time at its peer's pace (the queue looks,
    // told closeWaitsUntilUs); then the send is let go and its window closes.
    void closeWhenFree(bool appQuitting);
    void retryPendingClose();

    TerminalSettings m_settings;

    // The parts, made in this order: each wires itself to those made before it.
    const std::unique_ptr<TerminalConnection> m_connection;
    const std::unique_ptr<ConnectionIndicators> m_indicators;
    const std::unique_ptr<SettingsDocument> m_document;
    const std::unique_ptr<ViewAppearance> m_appearance;
    const std::unique_ptr<TerminalCapture> m_capture;
    const std::unique_ptr<TerminalForwarding> m_forwarding;
    const std::unique_ptr<ReceivePipeline> m_receive;
    const std::unique_ptr<TerminalViews> m_views;
    const std::unique_ptr<TerminalCommands> m_commands;
    const std::unique_ptr<TerminalOutput> m_output;
    std::unique_ptr<TerminalChart> m_chart;      // made at its first use
    TransmitQueue* m_transmitQueue = nullptr;    // made with the tasks (children of the window)
    MacroRunner* m_macroRunner = nullptr;
    std::unique_ptr<TerminalKeyboard> m_keyboard;
    FileTransfer* m_fileTransfer = nullptr;      // made at its first use

    // The controls.
    bool m_controlsOpen = false;  // the controls made at construction have opened
    int m_viewsBottomGap = -1;     // below the views, as the terminal mode last laid them out
    DisplayTextQueue* m_scriptTexts = nullptr;  // showTextInTurn's, made at its first use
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
    ElidedLabel* m_labStatus[3] = {};
    QLabel* m_labRX = nullptr;
    LED* m_LEDRX = nullptr;
    ProgressWheel* m_wheelStatus = nullptr;
    ToolButtonCanvas* m_popStatus = nullptr;
    NewBevelButton* m_btnHistory = nullptr;
    QTimer* m_resizedTimer = nullptr;

    QPointer<WindowRegistry> m_windows;
    bool m_changed = false;
    bool m_closingForQuit = false;
    enum class PendingClose { None, Close, Quit };
    PendingClose m_pendingClose = PendingClose::None;
    qint64 m_closeAskedUs = 0;  // when the pending close was asked (the program's clock)
};
