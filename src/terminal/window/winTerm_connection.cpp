// The terminal window's side of its connection: TerminalConnection and ConnectionIndicators
// (terminal/connection/), made with the hosts through which they reach it, and the
// connection options dialog with its view of the window (WinTermOptions).
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "terminal/transmit/TerminalKeyboard.h"
#include "terminal/transmit/TransmitQueue.h"

#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "connection/StatusLabelText.h"
#include "controls/BetterToolBar.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "filetransfer/FileTransfer.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "prefs/AppServices.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/window/WinTermOptions.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <limits>

namespace {

// Holds nothing but a reference to the window and looks up each part at the moment of the call, so
// building the host touches no part of the window. The window must outlive it. Two of the
// overrides hand out references to the window's own flags, so a write made by the connection is
// seen by the window at once, with no copy to keep in step.
class WinTermConnectionHost final : public ConnectionHost {
public:
    explicit WinTermConnectionHost(winTerm& w) : m_w(w) {}

    const ConnectionSettings& connectionSettings() const override { return m_w.settings(); }
    QWidget* window() override { return &m_w; }
    QString windowName() override { return m_w.settingsDocument().windowName(); }
    bool& scriptRunning() override { return m_w.ScriptIsRunning; }
    void showError(const QString& title, const QString& message, const QString& explanation, bool overWindow,
                   bool asNotification, int iconType) override
    {
        // Without a current AppServices the message is dropped silently. With overWindow false the
        // parent is null, so the message is not tied to this window.
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(title, message, explanation, overWindow ? &m_w : nullptr, asNotification, iconType);
    }
    void logError(const QString& title, const QString& message, const QString& detail) override
    {
        m_w.settingsDocument().logError(title, message, detail);
    }
    void openOptions() override { m_w.openOptions(false); }
    void connectPendingChanged(bool pending) override
    {
        // Connect stays disabled while a connect is pending and also while CurrentModalWindow is
        // set, which the options dialog's view does through setBoundWindow(). The toolbar buttons
        // are updated even when the menu item does not exist.
        if (QAction* item = m_w.menuItem("ConnectionConnect"))
            item->setEnabled(!pending && !m_w.CurrentModalWindow);
        m_w.commands().updateConnButtons();
    }
    void clearFirstInstance() override
    {
        if (AppServices* app = AppServices::current())
            app->ClearFirstInstance(&m_w);
    }
    bool& forwardConnectQuiet() override { return m_w.forwarding().connectQuiet; }
    void releaseForwardHold() override { m_w.forwarding().releaseHold(); }
    void opened() override
    {
        m_w.commands().showConnected(true);
        // The counterpart of haltTransmit(): a macro paused there goes on once the port is open
        // again. The isPaused() test keeps a task in any other state untouched.
        if (TransmitThread& macro = m_w.macroRunner()->task(); macro.isPaused())
            macro.Resume();
        m_w.views().pauseDisplay(false);
    }
    void drainReceived() override { m_w.receivePipeline().drain(); }
    void haltTransmit() override
    {
        // The macro is paused, not ended, so that opened() can resume it. The sender's Cancel flag
        // is set whether or not a macro was running, because queued data can be on its way without
        // one.
        if (TransmitThread& macro = m_w.macroRunner()->task(); macro.isRunning())
            macro.Pause();
        m_w.transmitQueue()->sender().Cancel = true;
    }
    void dropTransmit(bool closedByError) override
    {
        // What was handed in to be sent goes with the connection it was sent on: queued
        // data and text files (also those still read), data the automatic macros wrap,
        // a transfer and the file it reads.
        m_w.transmitQueue()->dropQueued();
        m_w.macroRunner()->dropWrapped();
        if (m_w.transferRunning())
            m_w.fileTransfer()->lineClosed();
        // After an ordinary close the break is cleared through the queue. After an error the queue
        // is killed instead, and the transmitting indicator is put out here.
        if (!closedByError) {
            m_w.transmitQueue()->clearBreak();
        } else {
            m_w.transmitQueue()->kill();
            m_w.indicators().showTransmitting(false);
        }
    }
    void closed(bool closedByError) override
    {
        // The progress window is held by a QPointer, which turns null when the window is
        // destroyed, so this test also covers one that was closed and deleted earlier.
        if (m_w.transmitQueue()->state().mWinSendProgress)
            m_w.transmitQueue()->state().mWinSendProgress->close();
        // After an error the window goes on showing the connection for one second (1000 ms) before
        // it changes. Passing the window as the timer's context drops the call if the window is
        // destroyed within that second, so the captured pointer is not used after its end.
        if (!closedByError)
            m_w.commands().showConnected(false);
        else
            QTimer::singleShot(1000, &m_w, [w = &m_w] { w->commands().showConnected(false); });
        m_w.views().pauseDisplay(false);
    }
    void tick() override { m_w.connectionTimerTick(); }
    void showActivity() override { m_w.indicators().showActivity(); }
    bool millisecondTimeStamps() const override
    {
        // The answer depends on the settings and on whether capture is enabled right now, so it
        // can change while the port stays open and is worked out anew on each call.
        return ReceivePipeline::millisecondStamps(m_w.settings(), m_w.capture().file().CaptureEnabled);
    }
    void readReceived() override { m_w.receivePipeline().readInTurn(); }
    void showStatus() override { m_w.indicators().showStatus(); }
    void checkLineStates(bool force) override { m_w.indicators().checkLineStates(force); }

private:
    winTerm& m_w;
};

// Gives ConnectionIndicators what it displays, read from the transmit queue, receive pipeline,
// capture, macro runner and views at the time of each call. As with the connection's host, the
// window is only referenced and must outlive it.
class WinTermIndicatorsHost final : public IndicatorsHost {
public:
    explicit WinTermIndicatorsHost(winTerm& w) : m_w(w) {}

    const ConnectionSettings& connectionSettings() const override { return m_w.settings(); }
    bool& txDataWaiting() override { return m_w.transmitQueue()->state().TxDataWaiting; }
    qint64 bytesLeftToSend() const override { return m_w.transmitQueue()->state().BytesLeftToSend; }
    bool dataAvailable() const override { return m_w.receivePipeline().dataAvailable(); }
    void statusInputs(StatusLabelInputs& in) override
    {
        // The text comes from the document, while the rate itself comes from the settings.
        in.baudText = m_w.settingsDocument().baudRateText(m_w.settings().BaudRate);
        const CaptureFile& capture = m_w.capture().file();
        // An existing stream and enabled capture are separate facts, and both are passed on, so
        // the label can tell an open file from one that is being written to.
        in.captureOpen = capture.CaptureStream != nullptr;
        in.captureEnabled = capture.CaptureEnabled;
        in.captureBytes = capture.progress.byteCount;
        in.captureFile = capture.path;
        in.macroRunning = m_w.macroRunner()->running();
        in.macroLabel = m_w.macroRunner()->task().Label;
        in.paused = m_w.views().pauseDisplay();
    }
    void toggleBreak() override { m_w.transmitQueue()->toggleBreak(); }

private:
    winTerm& m_w;
};

}  // namespace

std::unique_ptr<TerminalConnection> WinTermParts::connection(winTerm& w)
{
    return std::make_unique<TerminalConnection>(std::make_unique<WinTermConnectionHost>(w));
}

std::unique_ptr<ConnectionIndicators> WinTermParts::indicators(winTerm& w)
{
    // The connection part is dereferenced here, so the window must already hold the result of
    // connection() before this runs.
    auto indicators = std::make_unique<ConnectionIndicators>(std::make_unique<WinTermIndicatorsHost>(w), *w.connectionPart());
    // The connection gets a plain pointer while the caller owns the object. The indicators in turn
    // keep a reference to the connection, so the two have to be taken down with both directions in
    // mind.
    w.connectionPart()->setIndicators(indicators.get());
    return indicators;
}

void winTerm::openOptions(bool modal)
{
    // One dialog per window: an open one comes to the front.
    if (QWidget* open = mWinConnOptions) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    // Whether Alt is held is read once, before the dialog is constructed, so expertMode() already
    // answers correctly inside its constructor. Bringing an open dialog to the front returns
    // earlier and changes neither this flag nor the dialog's modality.
    ExpertMode = seams().keyboard().alt();
    showOverTerminal(new WinConnOptions(std::make_unique<WinTermOptions>(this)), modal);
}

// ---- the connection options dialog's view of the window ----

WinTermOptions::WinTermOptions(winTerm* terminal) : m_term(terminal) {}

const TerminalSettings& WinTermOptions::settings() { return m_term->settings(); }

QWidget* WinTermOptions::widget() { return m_term; }
QString WinTermOptions::windowName() { return m_term->settingsDocument().windowName(); }

// The list follows the window registry, is empty when there is no registry, and is neither sorted
// nor freed of duplicates.
QStringList WinTermOptions::terminalNames()
{
    QStringList names;
    for (TerminalControl* t : TerminalControl::openTerminals())
        names << t->windowName();
    return names;
}

void WinTermOptions::setChanged(bool changed) { m_term->setChanged(changed); }

bool WinTermOptions::portOpen() { return m_term->connectionPart()->PortOpen; }
QString WinTermOptions::customPortName() { return m_term->connectionPart()->CustomPortName; }
QList<int> WinTermOptions::baudRates() { return m_term->connectionPart()->BaudRates; }
void WinTermOptions::setCustomBaudrate(int rate) { m_term->connectionPart()->CustomBaudrate = rate; }
// This pointer is what openOptions() tests to find an open dialog; openOptions() itself does not
// assign it.
void WinTermOptions::setOptionsDialog(QWidget* dialog) { m_term->mWinConnOptions = dialog; }
QWidget* WinTermOptions::optionsDialog() { return m_term->mWinConnOptions; }
void WinTermOptions::setBoundWindow(QWidget* window) { m_term->CurrentModalWindow = window; }
int WinTermOptions::lastOptionsPage() { return m_term->LastPrefTab; }
void WinTermOptions::setLastOptionsPage(int page) { m_term->LastPrefTab = page; }
bool WinTermOptions::expertMode() { return m_term->ExpertMode; }
void WinTermOptions::setExpertMode(bool on) { m_term->ExpertMode = on; }
QList<BetterToolbarButton*> WinTermOptions::toolbarButtons() { return m_term->commands().toolBarButtons; }

// Only the stored records change here. Marking the settings as changed is a separate call to
// setChanged().
void WinTermOptions::setMacros(const QStringList& records) { m_term->settings().TxMacros = records; }

void WinTermOptions::GetBaudRates() { m_term->settingsDocument().GetBaudRates(); }

// The stored setting is read back from the buffer instead of being taken from size, so it matches
// the real capacity even when the resize fails. The setting is an int and is capped: a capacity of
// 3,000,000,000 is stored as 2,147,483,647, while receiveBufferSize() still reports the full
// figure.
bool WinTermOptions::resizeReceiveBuffer(qint64 size)
{
    CircularStringBuffer& buffer = m_term->receivePipeline().ringBuffer();
    const bool resized = buffer.setCapacity(qsizetype(size));
    // The setting follows the buffer at once, so the two agree even if the dialog goes first.
    m_term->settings().RXBufferSize = int(std::min<qint64>(buffer.capacity(), std::numeric_limits<int>::max()));
    return resized;
}

qint64 WinTermOptions::receiveBufferSize()
{
    // buffer() can be null, and then the configured size stands in for the real one.
    const CircularStringBuffer* buffer = m_term->receivePipeline().buffer();
    return buffer ? buffer->capacity() : m_term->settings().RXBufferSize;
}

void WinTermOptions::pauseDisplay(bool pause) { m_term->views().pauseDisplay(pause); }

// These are the items on the bar now, in bar order, as opposed to the command part's own list
// returned by toolbarButtons(). Without a toolbar the list is empty.
QList<BetterToolbarButton*> WinTermOptions::toolbarItems()
{
    QList<BetterToolbarButton*> items;
    if (BetterToolBar* bar = m_term->mWinTermToolBar())
        for (int i = 0; i < bar->Count(); ++i)
            items << bar->ButtonAt(i);
    return items;
}

void WinTermOptions::hideInvisibleCanvas() { m_term->hideInvisibleCanvas(); }

// Every field is overwritten, including the buffer size written by resizeReceiveBuffer() and the
// records from setMacros(), so the edited copy must already carry those values. Nothing is applied
// here: fonts, toolbar, refresh interval, terminal mode and port options each need their own call.
void WinTermOptions::replaceSettings(const TerminalSettings& edited) { m_term->settings() = edited; }
void WinTermOptions::forgetLostPort() { m_term->connectionPart()->LostPort = false; }
void WinTermOptions::ApplyFontSettings() { m_term->appearance().ApplyFontSettings(); }
void WinTermOptions::setToolbarShown(bool show) { m_term->commands().showToolbar(show); }
void WinTermOptions::initializeToolbar() { m_term->commands().initializeToolbar(); }
void WinTermOptions::setRefreshInterval(int ms) { m_term->setRefreshInterval(ms); }
void WinTermOptions::showStatus() { m_term->indicators().showStatus(); }
void WinTermOptions::SetTerminalMode(int mode) { m_term->appearance().SetTerminalMode(mode); }

void WinTermOptions::usePortName(const QString& name)
{
    // Without a connection object the name is not passed on, and nothing is reported.
    if (DataConnection* port = m_term->connection())
        port->usePortName(name);
}

bool WinTermOptions::portHasBaudRate()
{
    DataConnection* port = m_term->connection();
    // No connection object counts as having no baud rate.
    return port && port->transport().hasBaudRate();
}

void WinTermOptions::setPortOptions() { m_term->connectionPart()->setPortOptions(); }
