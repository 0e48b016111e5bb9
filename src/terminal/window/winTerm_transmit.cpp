// The terminal window's side of the send path. The parts in terminal/transmit/ own it:
// TransmitQueue (queue, the transmit task's run, echo, text files, breaks) and MacroRunner
// (the macro task). The window gives them what they need through WinTermTransmitHost and
// WinTermMacroHost; its transmit methods that other modules call forward to them.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ProgressWheel.h"
#include "controls/Resources.h"
#include "terminal/transmit/MacroRunner.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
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
    int& txLedCode() override { return m_w.connectionPart().mLEDTX; }
    quint64& sentCount() override { return m_w.ByteCountTX; }
    double symbolTimeUs() override { return m_w.SymbolTime(); }
    void showTxActivity() override
    {
        if (LED* led = m_w.LEDTX())
            led->Update(0, false);
    }
    void capture(const QByteArray& data, const QString& label, bool atOnce) override { m_w.Capture(data, label, atOnce); }
    void echoBell(const QByteArray& data) override { m_w.DoBell(data); }
    void echoClearCodes(QByteArray& data, const QByteArray& clearSequence) override
    {
        m_w.DoEscClear(data, clearSequence, false);
    }
    void echoTimeStamp(QByteArray& data) override { m_w.DoRXDataTimeStamp(data); }
    void echoDisplay(const QByteArray& data, bool home) override { m_w.AppendToDisplay(data, home); }
    void resumeDisplayForSend() override
    {
        if (m_w.settings().UnpauseOnSend && m_w.PauseDisplay())
            m_w.DoPauseDisplay(false);
    }
    void forwardSent(const QByteArray& data) override { m_w.ForwardData(data, QStringLiteral("T")); }
    void reportSendFileError(const QString& explanation) override
    {
        AppServices* app = AppServices::current();
        if (!m_w.ScriptIsRunning && app)
            app->ErrorMessage(QStringLiteral("Send Text File (%1)").arg(m_w.WindowTitle()), QStringLiteral("An Error occured."),
                              explanation, nullptr, false, 3);
    }
    void rememberSendFolder(const QString& folder) override
    {
        if (AppPrefs* app = AppPrefs::current())
            app->LastSendTextFolder = folder;
    }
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

class WinTermMacroHost : public MacroHost {
public:
    explicit WinTermMacroHost(winTerm& w) : m_w(w) {}
    TransmitThread* macroThread() const override { return m_w.txMacroThread(); }
    TransmitThread* sender() const override { return m_w.txThread(); }
    bool portOpen() const override { return m_w.PortOpen; }
    double symbolTimeUs() override { return m_w.SymbolTime(); }
    void setRTS(bool on) override { m_w.SetRTS(on); }
    void setDTR(bool on) override { m_w.SetDTR(on); }
    void macroStateChanged() override { m_w.UpdateMacroButton(); }

private:
    winTerm& m_w;
};

}  // namespace

TransmitQueue* winTerm::transmitQueue()
{
    if (!m_transmitQueue) {
        m_transmitQueue = new TransmitQueue(std::make_unique<WinTermTransmitHost>(*this), this);
        m_macroRunner = new MacroRunner(std::make_unique<WinTermMacroHost>(*this), *m_transmitQueue, this);
        m_transmitQueue->setMacroRunner(m_macroRunner);
    }
    return m_transmitQueue;
}

MacroRunner* winTerm::macroRunner()
{
    transmitQueue();
    return m_macroRunner;
}

TransmitState& winTerm::transmitState()
{
    return transmitQueue()->state();
}

const TransmitState& winTerm::transmitState() const
{
    return m_transmitQueue->state();  // made by the constructor
}

void winTerm::Send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    transmitQueue()->submit(data, localEchoAllowed, startNow, suppressProgress, raw);
}

void winTerm::SendTextFile(const QString& file)
{
    transmitQueue()->sendTextFile(file);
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

void winTerm::DoTxMacro(const QByteArray& macro, const QString& label)
{
    macroRunner()->start(macro, label);
}

void winTerm::AbortMacro()
{
    macroRunner()->abort();
}
