// The terminal window's send path: Send hands data to the automatic prefix and postfix
// macros or to the window's TransmitQueue, which owns the queue, the transmit task's run,
// echo and breaks. The window gives the queue what it needs through WinTermTransmitHost.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ProgressWheel.h"
#include "controls/Resources.h"
#include "prefs/AppPrefs.h"
#include "terminal/transmit/AutoMacros.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/NotificationsGlobals.h"

#include <QFileInfo>

namespace {

class WinTermTransmitHost : public TransmitHost {
public:
    explicit WinTermTransmitHost(winTerm& w) : m_w(w) {}
    const TerminalSettings& settings() const override { return m_w.settings(); }
    DataConnection* connection() const override { return m_w.tPort(); }
    TransmitThread* sender() const override { return m_w.txThread(); }
    bool portOpen() const override { return m_w.PortOpen; }
    bool flowHalted() const override { return m_w.TxFlowHaltedCTS || m_w.TxFlowHaltedXOFF; }
    bool& breakIsSet() override { return m_w.BreakIsSet; }
    int& txLedCode() override { return m_w.mLEDTX; }
    quint64& sentCount() override { return m_w.ByteCountTX; }
    double symbolTimeUs() override { return m_w.SymbolTime(); }
    void showTxActivity() override
    {
        if (LED* led = m_w.LEDTX())
            led->Update(0, false);
    }
    void capture(const QByteArray& data, const QString& label, bool atOnce) override { m_w.Capture(data, label, atOnce); }
    void localEcho(const QByteArray& sent) override { m_w.DoLocalEcho(sent); }
    bool deviceWentAway() override
    {
        DataConnection* port = m_w.tPort();
        if (port && port->ConnectionType() == DataConnection::Serial && m_w.LastSerialConnectionError == 22) {
            m_w.ProcessError();
            return true;
        }
        return false;
    }
    QWidget* openProgressWindow(std::shared_ptr<SendProgress> progress) override
    {
        if (!createSendProgressWindow)
            return nullptr;
        QWidget* window = createSendProgressWindow(&m_w, std::move(progress));
        if (window)
            m_w.ShowLocalModalWindow(window, false);
        return window;
    }
    void fileSent(const QString& file) override
    {
        AppPrefs* app = AppPrefs::current();
        if (app && app->Pref_AllowNotifications) {
            NotificationsGlobals::SendNotification(QStringLiteral("File transmission complete"), QStringLiteral("Quillmar"),
                                                   QFileInfo(file).fileName(), 0, 5000, 1);
        } else if (SoundPtr sound = Resources::_x_SendTextDone()) {
            sound->play();
        }
    }

private:
    winTerm& m_w;
};

}  // namespace

TransmitQueue* winTerm::transmitQueue()
{
    if (!m_transmitQueue)
        m_transmitQueue = new TransmitQueue(std::make_unique<WinTermTransmitHost>(*this), *this, this);
    return m_transmitQueue;
}

void winTerm::Send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    if (data.isEmpty())
        return;
    if (settings().UnpauseOnSend && PauseDisplay())
        DoPauseDisplay(false);

    if (!raw) {
        if (std::optional<AutoMacroRun> run = wrapWithAutoMacros(data, settings().AutoPrefixMacro, settings().AutoPostfixMacro, settings().TxMacros)) {
            SuppressProgress = suppressProgress;
            // Data wrapped while a macro runs waits for its turn instead of being dropped.
            TransmitThread* macro = txMacroThread();
            if (macro && (macro->isRunning() || !macro->Queued.isEmpty()))
                macro->Queued.append({run->macro, run->label});
            else
                DoTxMacro(run->macro, run->label);
            return;
        }
    }
    transmitQueue()->send(data, localEchoAllowed, startNow, suppressProgress);
    ForwardData(data, QStringLiteral("T"));
}

void winTerm::StartTXthread()
{
    transmitQueue()->start();
}

void winTerm::KillTXthread()
{
    transmitQueue()->kill();
    if (ProgressWheel* wheel = wheelStatus()) {
        wheel->setVisible(false);
        wheel->repaint();
    }
}

QCoro::Task<> winTerm::txThread_Run(TransmitThread* sender, CoopToken token)
{
    return transmitQueue()->run(sender, std::move(token));
}
