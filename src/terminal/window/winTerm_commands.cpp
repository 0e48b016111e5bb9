// The window's commands: its menu items by name, the TerminalCommands part
// (src/terminal/frame/) made with the host it works through (the state snapshots and one
// call per command into the part that does it), the menu update and the dialogs a command
// opens.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitQueue.h"

#include "chart/Figure.h"
#include "chart/Graph.h"
#include "chart/Trace.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "controls/BetterToolBar.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "dialogs/TerminalSubDialogs.h"
#include "dialogs/WinFind.h"
#include "dialogs/WinMacros.h"
#include "dialogs/WinSendProgress.h"
#include "dialogs/winSendString.h"
#include "filetransfer/FileTransfer.h"
#include "menus/MenuUpdate.h"
#include "menus/WinMenuItem.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/views/PlainView.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>

namespace {

// Connects the command part to the window through WinTermCommands, which reports state as
// snapshots and carries commands out. A menu snapshot starts from the toolbar snapshot and stops
// there while a modal window is bound, so the two cannot disagree on the fields they share. The
// dialogs are made through static hooks that are filled in at load time at the end, and the
// openers test a hook before calling it. The host holds a bare reference to the window, so it must
// not be used once the window is gone, which matters after a dialog with a nested loop.
bool lastSendFilesExist(const QStringList& files)
{
    // An empty list has to be refused here, since the loop below would find nothing missing and
    // report success.
    if (files.isEmpty())
        return false;
    for (const QString& f : files)
        if (f.isEmpty() || !QFileInfo::exists(f))
            return false;
    return true;
}

// The dialogs a command opens over the window, through the hooks their modules set.
void openSendStringWindow(winTerm& w)
{
    // The send-string window registers itself in the transmit state's SendStringWindows.
    if (!winTerm::createSendString)
        return;
    // Raising and activating bring the window to the front with the keyboard, which show alone
    // does not promise.
    if (QWidget* window = winTerm::createSendString(&w)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void openMacroManagerOver(winTerm& w)
{
    if (winTerm::createMacroManager)
        if (QWidget* dialog = winTerm::createMacroManager(&w))
            w.showOverTerminal(dialog, false);
}

void openFindDialogOver(winTerm& w)
{
    const int view = w.settings().ViewerMode;
    // Only views 0 and 1 can be searched. View 1 passes true to the hook and gets the hex dialog,
    // view 0 gets the plain one, and the chart view, 2, opens nothing.
    if ((view != 0 && view != 1) || !winTerm::createFindDialog)
        return;
    if (QWidget* dialog = winTerm::createFindDialog(&w, view == 1))
        w.showOverTerminal(dialog, true);
}

class WinTermCommands final : public CommandsHost {
public:
    explicit WinTermCommands(winTerm& w) : m_w(w) {}

    QWidget* commandsWidget() override { return &m_w; }
    QMenuBar* commandsMenuBar() override { return m_w.menuBar(); }
    BetterToolBar* commandsToolBar() override { return m_w.mWinTermToolBar(); }
    // These four getters give out the same settings object under narrower types, so a change made
    // through one is seen through the others.
    ViewSettings& viewSettings() override { return m_w.settings(); }
    ReceiveSettings& receiveSettings() override { return m_w.settings(); }
    FrameSettings& frameSettings() override { return m_w.settings(); }
    ConnectionSettings& connectionSettings() override { return m_w.settings(); }

    ToolbarState toolbarState() override
    {
        ToolbarState s;
        s.portOpen = m_w.connectionPart()->PortOpen;
        s.connectPending = m_w.connectionPart()->connectPending();
        // Without a connection the modem line and baud rate flags keep their ToolbarState
        // defaults.
        if (DataConnection* port = m_w.connection()) {
            s.modemLines = port->transport().hasModemLines();
            s.baudRate = port->transport().hasBaudRate();
        }
        s.captureOpen = bool(m_w.capture().file().CaptureStream);
        // A paused capture is open but not running, so both flags are needed to tell it from a
        // stopped one.
        s.captureRunning = s.captureOpen && m_w.capture().file().CaptureEnabled;
        s.viewerMode = m_w.settings().ViewerMode;
        s.wrapPlainText = m_w.settings().WrapPlainText;
        s.timeStamps = m_w.settings().RXDataTimeStamp;
        s.displayPaused = m_w.views().pauseDisplay();
        return s;
    }

    MenuState menuState() override
    {
        MenuState s;
        // Assigns only the base part of the menu state, which fills all the toolbar fields and
        // leaves the others at their defaults.
        static_cast<ToolbarState&>(s) = toolbarState();
        s.dialogBound = bool(m_w.CurrentModalWindow);
        // With a modal window bound, everything below stays at its default, so dialogBound has to
        // be looked at before those fields are used.
        if (s.dialogBound)
            return s;
        const TerminalSettings& settings = m_w.settings();
        s.hasDocument = !m_w.settingsDocument().Document.isEmpty();
        // An empty selection list yields -1 and counts as no selection, while a start of 0, the
        // first position, counts as one.
        s.hexSelection = m_w.views().hex().selection().value(0, -1) >= 0;
        s.plainSelection = m_w.views().plainHasSelection();
        s.shiftHeld = seams().keyboard().shift();
        s.flowControlCTS = settings.FlowControlCTS;
        s.flowControlDTR = settings.FlowControlDTR;
        s.breakSet = m_w.connectionPart()->BreakIsSet;
        const FileTransferState& transfers = m_w.fileTransfer()->state();
        s.sendAgainFilesExist = lastSendFilesExist(transfers.files);
        s.receiveAgainTargetExists = !transfers.ReceiveFolderitem.isEmpty() && QFileInfo::exists(transfers.ReceiveFolderitem);
        // The chart is read only in its own view: reading it elsewhere would make it.
        if (settings.ViewerMode == 2) {
            const Graph* graph = m_w.figData() && !m_w.figData()->Graphs().isEmpty() ? m_w.figData()->Graph(0) : nullptr;
            s.chartTraces = graph ? int(graph->TraceCount()) : 0;
            s.chartHasPoints = graph && graph->TraceCount() > 0 && !graph->Trace(0)->x.isEmpty();
            // Reading the levels through chart() makes the chart part if it does not exist yet. In
            // the other views the chart fields keep their defaults.
            s.chartZoomLevelX = m_w.chart().state().GraphZoomLevelX;
            s.chartZoomLevelY = m_w.chart().state().GraphZoomLevelY;
        }
        s.chartXAutoLimits = settings.ChartXAutoLimits;
        s.chartYAutoLimits = settings.ChartYAutoLimits;
        if (const CircularStringBuffer* buffer = m_w.receivePipeline().buffer()) {
            // At least 1, so that a buffer with no capacity does not cause a division by zero.
            const qint64 size = qMax<qint64>(1, buffer->capacity());
            // The length is widened before the multiplication, because 30000000 times 100 no
            // longer fits in 32 bits. The fraction is cut off, not rounded: 999 of 1000 gives 99.
            s.bufferPercent = qint64(double(qint64(buffer->length()) * 100) / double(size));
        }
        return s;
    }

    PicturePtr lineLight(int index) override
    {
        // There are six lights, 0 to 5. An index outside that range, or a light that is not there,
        // gives an empty picture.
        LED* light = index >= 0 && index < 6 ? m_w.indicators().controls().lineLED[index] : nullptr;
        return light ? light->GetPic() : PicturePtr();
    }
    void buildMacrosMenu(QMenu* menu, bool withShortcuts) override { m_w.buildMacrosMenu(menu, withShortcuts); }

    bool plainViewFocused() override
    {
        const QWidget* focus = m_w.focusWidget();
        // The two plain text views are recognised by object name, so renaming either widget would
        // make this return false for it.
        return focus && (focus->objectName() == QLatin1String("txtDataWrap") || focus->objectName() == QLatin1String("txtDataNoWrap"));
    }

    bool selectAllPlain() override
    {
        // The text widget may not exist, and false tells the caller that nothing was selected.
        if (!m_w.views().txtData)
            return false;
        m_w.views().plainView().selectAll();
        return true;
    }

    void openOptions() override { m_w.openOptions(false); }
    void openSendString() override { openSendStringWindow(m_w); }
    void openMacroManager() override { openMacroManagerOver(m_w); }
    void openFindDialog() override { openFindDialogOver(m_w); }
    // The same call as saveSettings below, with the window title as the name and both flags off.
    void save() override { m_w.settingsDocument().saveSettings(m_w.windowTitle(), false, false); }
    void saveSettings(const QString& name, bool saveAs, bool asDefault) override { m_w.settingsDocument().saveSettings(name, saveAs, asDefault); }
    void print() override { m_w.output().print(true); }
    void pageSetup() override { m_w.output().pageSetup(); }
    void connectPort() override { m_w.connectionPart()->connect(); }
    void disconnectPort() override { m_w.disconnectPort(); }
    void flushPort() override { m_w.flushPort(); }
    void resetPort() override { m_w.resetPort(); }
    void sendBreak() override { m_w.transmitQueue()->sendBreak(0); }
    void toggleBreak() override { m_w.transmitQueue()->toggleBreak(); }
    bool lineOn(bool rts) override { return rts ? m_w.indicators().rts() : m_w.indicators().dtr(); }
    void setLine(bool rts, bool on) override { rts ? m_w.indicators().setRTS(on) : m_w.indicators().setDTR(on); }
    void sendFiles(bool again) override { m_w.fileTransfer()->sendCommand(again); }
    void receiveFiles(bool again) override { m_w.fileTransfer()->receiveCommand(again); }
    void startCapture() override { m_w.capture().chooseAndStart(); }
    void appendCapture() override { m_w.capture().chooseAndAppend(); }
    void pauseCapture() override { m_w.capture().pause(); }
    void resumeCapture() override { m_w.capture().resume(); }
    void stopCapture() override { m_w.capture().stop(); }
    void paste() override { m_w.keyboard().pasteClipboard(); }
    void copy() override { m_w.views().copy(); }

    void clearData() override
    {
        // Clearing also turns the display back on if it was off.
        m_w.views().DisplayON = true;
        m_w.views().clear();
    }

    void pauseDisplay(bool pause) override { m_w.pauseDisplay(pause); }
    void setTimeStamps(bool on) override
    {
        // The setting is written before the buttons are updated, since toolbarState reports the
        // time stamp state from it.
        m_w.settings().RXDataTimeStamp = on;
        m_w.setChanged(true);
        m_w.commands().updateTimeStampButtons();
    }
    void switchViewerMode(int mode) override { m_w.views().switchViewerMode(mode); }
    void refresh() override { m_w.views().refresh(); }
    void setChanged(bool changed) override { m_w.setChanged(changed); }

    bool viewHasText() override
    {
        // The hex view is judged by its rows. Every other mode, the chart included, falls through
        // to the text widget, and a missing widget counts as empty.
        if (m_w.settings().ViewerMode == 1)
            return m_w.listData()->rowCount() > 0;
        return m_w.views().txtData && !m_w.views().txtData->toPlainText().isEmpty();
    }

    QString searchText() override { return m_w.views().SearchString; }

    void findNext() override
    {
        // Moves the position on by one first, so the search does not begin at the place where the
        // last one stopped.
        ++m_w.views().FindPos;
        m_w.views().find();
    }

    void selectAllHex() override
    {
        const CircularStringBuffer* buffer = m_w.receivePipeline().buffer();
        // The pair holds the first and last positions, both inclusive: a length of 16 gives 0 and
        // 15. An empty or missing buffer gives 0 and -1.
        m_w.views().hex().selection() = {0, int(buffer ? buffer->length() : 0) - 1};
        // The selection is changed behind the table's back, so the table has to be told to
        // repaint.
        m_w.listData()->viewport()->update();
    }

    void zoomChartAll() override { m_w.chart().zoom(-1, true); }
    void zoomChartAxis(bool x, bool in) override { x ? m_w.chart().zoomX(in) : m_w.chart().zoomY(in); }
    QString document() override { return m_w.settingsDocument().Document; }

    bool hasConnection() override { return m_w.connection() != nullptr; }
    // This call and the two below use the connection without a test, so hasConnection must have
    // returned true before.
    void useSerialPort() override { m_w.connection()->useSerialPort(); }
    void useTcpConnection() override { m_w.connection()->useTcpConnection(); }
    void usePortName(const QString& name) override { m_w.connection()->usePortName(name); }
    void applyPortOptions() override { m_w.connectionPart()->setPortOptions(); }
    const QList<int>& baudRates() override { return m_w.connectionPart()->BaudRates; }
    // Returned by reference, so the caller can store a new name directly in the connection part.
    QString& customPortName() override { return m_w.connectionPart()->CustomPortName; }
    QString captureFileName() override { return m_w.capture().file().path; }
    bool macroRunning() override { return m_w.macroRunner()->running(); }
    void abortMacro() override { m_w.macroRunner()->abort(); }

    bool askCustomPort() override
    {
        // The dialog runs a nested loop: this host may be gone with its window when it returns.
        QPointer<winTerm> window(&m_w);
        // The order of the tests matters: the pointer turns null if the window was destroyed
        // during the dialog, and isClosing may be read only after that is ruled out. The guard is
        // a local variable, so it outlives this host. After a false result the caller must not
        // assume that the window still exists.
        return TerminalSubDialogs::customPort(m_w) && window && !window->isClosing;
    }

    void askTcpConfiguration() override { TerminalSubDialogs::tcpConfiguration(m_w); }

private:
    winTerm& m_w;
};

}  // namespace

std::unique_ptr<TerminalCommands> WinTermParts::commands(winTerm& w)
{
    // The part takes ownership of the host. The preferences and services are looked up once, when
    // the part is made.
    return std::make_unique<TerminalCommands>(std::make_unique<WinTermCommands>(w), AppPrefs::current(),
                                              AppServices::current());
}

// ---- Menu items ----

QAction* winTerm::menuItem(const char* name) const
{
    // Looks through all levels of the menu bar for an action with this object name, not its
    // visible text, and gives null if there is none.
    return menuBar()->findChild<QAction*>(QLatin1String(name));
}

// ---- dialogs a command opens ----

// The terminal window opens the send-string window, the find dialogs, the macro manager and
// the send-progress window through its hooks; they are set when the program is loaded.
namespace {

// The constant exists only so that its initializer runs at load time and sets the hooks. They are
// shared by all terminal windows rather than set for each one.
[[maybe_unused]] const bool sendFindMacroHooksSet = [] {
    winTerm::createSendString = [](winTerm* terminal) -> QWidget* {
        return terminal ? new winSendString(terminal) : nullptr;
    };
    winTerm::createMacroManager = [](winTerm* terminal) -> QWidget* {
        return terminal ? new WinMacros(terminal) : nullptr;
    };
    winTerm::createFindDialog = [](winTerm* terminal, bool hex) -> QWidget* {
        if (!terminal)
            return nullptr;
        if (hex)
            return new WinFindHex(terminal);
        return new WinFind(terminal);
    };
    createSendProgressWindow = [](QWidget* terminal, std::shared_ptr<SendProgress> progress) -> QWidget* {
        // The window shares ownership of the progress object, so the object stays alive as long as
        // the window holds it, even if the sender lets go first.
        return terminal ? new WinSendProgress(terminal, std::move(progress)) : nullptr;
    };
    return true;
}();

}  // namespace
