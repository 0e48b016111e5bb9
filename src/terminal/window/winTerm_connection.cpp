// The terminal window's side of its connection: the host through which the window's
// TerminalConnection (terminal/connection/) reaches it, the window's connection methods as
// forwarders to that part, the Connect item's caption and the connection options.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"
#include "prefs/AppServices.h"
#include "connection/DataConnection.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/window/WinTermOptions.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"
#include "terminal/transmit/TransmitThread.h"

#include <QAction>
#include <QTimer>

namespace {

class WinTermConnectionHost final : public ConnectionHost {
public:
    explicit WinTermConnectionHost(winTerm& w) : m_w(w) {}

    const TerminalSettings& settings() const override { return m_w.settings(); }
    DataConnection* port() const override { return m_w.tPort(); }
    QWidget* window() override { return &m_w; }
    QString windowTitle() override { return m_w.WindowTitle(); }
    bool& scriptRunning() override { return m_w.ScriptIsRunning; }
    void showError(const QString& title, const QString& message, const QString& explanation, bool overWindow,
                   bool asNotification, int iconType) override
    {
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(title, message, explanation, overWindow ? &m_w : nullptr, asNotification, iconType);
    }
    void logError(const QString& title, const QString& message, const QString& detail) override
    {
        m_w.LogError(title, message, detail);
    }
    void openOptions() override { m_w.DoOptions(false); }
    void connectPendingChanged(bool pending) override
    {
        if (QAction* item = m_w.ConnectionConnect())
            item->setEnabled(!pending && !m_w.CurrentModalWindow);
        m_w.UpdateConnButtons();
    }
    void clearFirstInstance() override
    {
        if (AppServices* app = AppServices::current())
            app->ClearFirstInstance(&m_w);
    }
    bool& forwardConnectQuiet() override { return m_w.forwardConnectQuiet; }
    void releaseForwardHold() override { m_w.releaseForwardHold(); }
    void opened() override
    {
        m_w.DisableConnectButton();
        if (TransmitThread* macro = m_w.txMacroThread(); macro && macro->isPaused())
            macro->Resume();
        m_w.PauseDisplay(false);
    }
    void drainReceived() override { m_w.drainReceived(); }
    void haltTransmit() override
    {
        if (TransmitThread* macro = m_w.txMacroThread(); macro && macro->isRunning())
            macro->Pause();
        if (TransmitThread* tx = m_w.txThread())
            tx->Cancel = true;
    }
    void dropTransmit(bool closedByError) override
    {
        m_w.transmitState().TxBuffer.clear();
        if (!closedByError)
            m_w.DoClearBreak();
        else
            m_w.KillTXthread();
    }
    void closed(bool closedByError) override
    {
        if (m_w.transmitState().mWinSendProgress)
            m_w.transmitState().mWinSendProgress->close();
        if (!closedByError)
            m_w.EnableConnectButton();
        else
            QTimer::singleShot(1000, &m_w, [w = &m_w] { w->EnableConnectButton(); });
        m_w.PauseDisplay(false);
    }
    void tick() override { m_w.ConnectionTimerAction(); }
    void showActivity() override { m_w.SetRXTXLEDs(); }
    bool millisecondTimeStamps() const override { return m_w.millisecondTimeStamps(); }
    void readReceived() override { m_w.GetReceivedData(QByteArray()); }
    void showStatus() override { m_w.SetStatusLabels(); }
    void checkLineStates(bool force) override { m_w.CheckLineStates(force); }

private:
    winTerm& m_w;
};

}  // namespace

std::unique_ptr<TerminalConnection> winTerm::makeConnection(winTerm& w)
{
    return std::make_unique<TerminalConnection>(std::make_unique<WinTermConnectionHost>(w));
}

void winTerm::DoConnect()
{
    m_connection->connect();
}

void winTerm::DoDisconnect()
{
    m_connection->disconnect(false);
}

void winTerm::Disconnected(bool closedByError)
{
    m_connection->disconnect(closedByError);
}

bool winTerm::ConnectPending() const
{
    return m_connection->connectPending();
}

void winTerm::SetPortOptions()
{
    m_connection->setPortOptions();
}

void winTerm::ProcessError()
{
    m_connection->processError();
}

void winTerm::DeviceMonitorAction(bool closedByError)
{
    m_connection->deviceMonitor(closedByError);
}

void winTerm::DeviceMonitor_Action(QTimer*)
{
    m_connection->deviceMonitor(false);
}

void winTerm::tPort_ConnectFinished(DataConnection*)
{
    m_connection->connectFinished();
}

void winTerm::tPort_Error(DataConnection*, int errorNumber)
{
    m_connection->errorRaised(errorNumber);
}

void winTerm::tPort_Connected(DataConnection*)
{
    m_connection->clientConnected();
}

void winTerm::EnableConnectButton()
{
    UpdateConnButtons();
    if (QAction* item = ConnectionConnect(); item && item->text() == QLatin1String("&Disconnect"))
        item->setText(QStringLiteral("&Connect"));
}

void winTerm::DisableConnectButton()
{
    UpdateConnButtons();
    if (QAction* item = ConnectionConnect(); item && item->text() == QLatin1String("&Connect"))
        item->setText(QStringLiteral("&Disconnect"));
}

void winTerm::DoOptions(bool modal)
{
    // One dialog per window: an open one comes to the front.
    if (QWidget* open = mWinConnOptions) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    ExpertMode = seams().keyboard().alt();
    ShowLocalModalWindow(new WinConnOptions(std::make_unique<WinTermOptions>(this)), modal);
}
