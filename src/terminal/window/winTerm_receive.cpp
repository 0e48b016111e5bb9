// The door through which received bytes enter a terminal window: the window's side of its
// ReceivePipeline (terminal/receive/), which runs each chunk through the receive stages in
// their fixed order. The host below gives the pipeline what only the window has (the
// connection, lights and sounds, the send path, capture, forwarding, the views); the
// window's receive methods forward to the pipeline. The connection timer's tick is here
// too: the views' steps around the connection's, then the send path's.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "connection/transport/SerialBackend.h"
#include "controls/LED.h"
#include "controls/Resources.h"
#include "formats/TimeStamp.h"
#include "prefs/AppPrefs.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/transmit/TransmitThread.h"

#include <QPointer>
#include <QTimer>

static_assert(ReceivePipeline::kReadAheadBytes == SerialBackend::kReadBufferBytes);
static_assert(ReceivePipeline::kMostHeldBytes >= SerialBackend::kReaderBufferBytes);

namespace {

class WinTermReceiveHost final : public ReceiveHost {
public:
    explicit WinTermReceiveHost(winTerm& w) : m_w(w) {}

    const TerminalSettings& settings() const override { return m_w.settings(); }
    bool mayRead() const override
    {
        return !m_w.FileXferRunning() && m_w.PortOpen && !m_w.transmitState().WaitingForRemoteEcho && m_w.tPort();
    }
    bool waitingForEcho() const override { return m_w.transmitState().WaitingForRemoteEcho; }
    qint64 bytesWaiting() const override
    {
        DataConnection* port = m_w.tPort();
        return port ? port->RXBytesAvailable() : 0;
    }
    QByteArray read(qint64 maxBytes) override
    {
        DataConnection* port = m_w.tPort();
        return port ? port->Read(maxBytes) : QByteArray();
    }
    void showActivity() override
    {
        if (LED* led = m_w.LEDRX())
            led->Update(0, false);
    }
    void counted(qint64 bytes) override { m_w.ByteCountRX += quint64(bytes); }
    void flowControl(XonXoffVerdict verdict) override { m_w.applyXonXoff(verdict); }
    void ringBell() override
    {
        if (SoundPtr bell = Resources::_x_TerminalBeep())
            bell->play();
    }
    void playReceiveSound() override
    {
        if (SoundPtr sound = Resources::_x_telemetry())
            sound->play();
    }
    void loopback(const QByteArray& chunk) override { m_w.Send(chunk, false, false, true, false); }
    bool capture(const QByteArray& chunk, const QString& label) override
    {
        QPointer<winTerm> self(&m_w);
        m_w.Capture(chunk, label, false);
        return bool(self);
    }
    bool forward(const QByteArray& chunk) override
    {
        QPointer<winTerm> self(&m_w);
        m_w.ForwardData(chunk, QStringLiteral("R"));
        return bool(self);
    }
    void clearViews() override { m_w.DoClear(); }
    bool& localEchoActive() override { return m_w.transmitState().LocalEchoIsActive; }
    QByteArray timeStamp() override
    {
        const AppPrefs* app = AppPrefs::current();
        return ::timeStamp(m_w.settings().RXDataTimeStampFormat, app ? int(app->Pref_DateTimeFormat) : 0).toLatin1();
    }
    bool avoidFlicker() const override
    {
        const AppPrefs* app = AppPrefs::current();
        return app && app->Pref_AvoidUIFlicker;
    }
    bool displayPaused() const override { return m_w.PauseDisplay(); }
    bool displayOn() const override { return m_w.DisplayON; }
    int refreshIntervalMs() const override { return m_w.RefreshInterval(); }
    void drawAppend(const QByteArray& text) override { m_w.AppendTextData(text); }
    void drawFromBuffer() override { m_w.DisplayFromBuffer(); }
    void drawHome() override { m_w.DoHomeDisplay(); }

private:
    winTerm& m_w;
};

} // namespace

std::unique_ptr<ReceivePipeline> winTerm::makeReceivePipeline(winTerm& w)
{
    return std::make_unique<ReceivePipeline>(std::make_unique<WinTermReceiveHost>(w));
}

void winTerm::GetReceivedData(const QByteArray& injected)
{
    m_receive->intake(injected);
}

void winTerm::drainReceived()
{
    m_receive->drain();
}

void winTerm::Receive(const QByteArray& data)
{
    m_receive->receive(data);
}

void winTerm::DoBell(const QByteArray& received)
{
    m_receive->bell(received);
}

void winTerm::DoEscClear(QByteArray& data, const QByteArray& clearSequence, bool clearViews)
{
    m_receive->clearCodes(data, clearSequence, clearViews);
}

void winTerm::AppendToDisplay(const QByteArray& data, bool home)
{
    m_receive->appendToDisplay(data, home);
}

void winTerm::flushDisplay()
{
    m_receive->flushDisplay();
}

void winTerm::tPort_DataReceived(DataConnection* connection)
{
    m_receive->dataReceived(connection ? connection->RXBytesAvailable() : -1,
                            ReceivePipeline::millisecondStamps(settings(), CaptureEnabled));
}

void winTerm::DoRXDataTimeStamp(QByteArray& data)
{
    m_receive->stamp(data);
}

QByteArray winTerm::SpecialCharacterHandling(const QByteArray& text, bool forCapture)
{
    return SpecialCharacters::handle(text, filterOptions(settings()), forCapture);
}

void winTerm::DoTimestamps(bool on)
{
    settings().RXDataTimeStamp = on;
    Changed(true);
    UpdateTimeStampButtons();
}

// ---- the connection timer ----

void winTerm::ConnectionTimer_Action(QTimer*)
{
    ConnectionTimerAction();
}

void winTerm::ConnectionTimerAction()
{
    m_views->tick();
    // The connection's share: errors, activity LEDs, receiving, status bar and line states.
    // An error's message may run an event loop in which the window goes.
    if (!m_connection->tick())
        return;
    m_indicators->showTransmitting(txThread() && txThread()->isRunning());
    m_views->redrawIfChanged();
    // Queued data starts the transmit task shortly after the tick.
    if (!transmitState().TxBuffer.isEmpty())
        QTimer::singleShot(1, this, [this] { StartTXthread(); });
}
