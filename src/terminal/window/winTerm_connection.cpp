// The terminal window's connect and disconnect road: port set-up from the port name,
// connecting with its error messages, the bookkeeping of an opened and a closed connection,
// the port options, error processing with automatic reconnection and the serial device
// monitor.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"
#include "prefs/AppServices.h"
#include "system/ErrorUtilities.h"
#include "connection/DataConnection.h"
#include "connection/transport/IOException.h"
#include "connection/PortLookup.h"
#include "connection/TCPconfig.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/window/WinTermOptions.h"
#include "platform/Clock.h"
#include "platform/KeyboardState.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "terminal/transmit/TransmitThread.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QTimeZone>
#include <limits>
#include <utility>

namespace {

QDateTime fromMSecs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

}  // namespace

// ---- connecting ----

void winTerm::DoConnect()
{
    DataConnection* port = tPort();
    if (!port || mConnectPending)
        return;  // one connect at a time
    QPointer<winTerm> self(this);
    setConnectPending(true);  // also while the port set-up asks its questions
    const bool ready = SetupSerialPort();
    if (!self)
        return;
    if (!ready || !mConnectPending) {  // refused, or closed while a question was open
        setConnectPending(false);
        forwardConnectQuiet = false;
        releaseForwardHold();
        return;
    }
    if (AppServices* app = AppServices::current())
        app->ClearFirstInstance(this);
    LastConnectionErrorMessage.clear();
    LastSerialConnectionError = 0;

    const bool client = port->ConnectionType() == DataConnection::TCP && !port->TCPisServer();
    try {
        port->Connect();
    } catch (const IOException& e) {
        setConnectPending(false);
        const int n = e.ErrorNumber;
        QString text = ErrorUtilities::GetSerialError(n);
        if (!e.Message.isEmpty() && text.startsWith(QLatin1String("Error ")))
            text = e.Message;  // a code without a text of its own: say what the system said
        LastConnectionErrorMessage = text;
        forwardConnectQuiet = false;
        QPointer<winTerm> self(this);
        if (!IsReconnect)  // else the device monitor reconnects when the port is back
            reportConnectionError(
                QStringLiteral("An Error Occured while attempting to open the port %1.").arg(settings().PortName),
                QString::number(n) + QStringLiteral(": ") + text);
        if (self)
            releaseForwardHold();
        return;
    }
    // A TCP client goes on in the background and ends in tPort_ConnectFinished (which may
    // already have run for an address refused at once).
    if (!client)
        connectOutcome();
}

void winTerm::setConnectPending(bool pending)
{
    mConnectPending = pending;
    if (QAction* item = ConnectionConnect())
        item->setEnabled(!pending && !CurrentModalWindow);
    UpdateConnButtons();
}

void winTerm::tPort_ConnectFinished(DataConnection*)
{
    if (mConnectPending)
        connectOutcome();
}

void winTerm::connectOutcome()
{
    setConnectPending(false);
    // A connect that forwarding started reports its failure as quietly as automation.
    const bool quiet = std::exchange(forwardConnectQuiet, false);
    QPointer<winTerm> self(this);
    DataConnection* port = tPort();
    if (!port) {
        releaseForwardHold();
        return;
    }
    const bool tcp = port->ConnectionType() == DataConnection::TCP;
    // A server that could not listen fails like a client that could not connect.
    const bool failed = tcp && (port->TCPisServer() ? !port->TCPisListening() : !port->TCPisConnected());
    if (failed) {
        const int code = port->TCPLastErrorCode();
        const QString text = code != 0 ? ErrorUtilities::GetSocketError(code) : QStringLiteral("Connection timed out");
        const QString prefix = code != 0 ? QString::number(code) + QStringLiteral(": ") : QString();
        LastConnectionErrorMessage = text;
        if (IsReconnect) {
            scheduleReconnect(settings().AutoReconnectDelay);
        } else {
            const bool wasScripted = std::exchange(ScriptIsRunning, ScriptIsRunning || quiet);
            reportConnectionError(QStringLiteral("A TCP Connection error occured."), prefix + text);
            if (!self)
                return;
            ScriptIsRunning = wasScripted;
        }
        releaseForwardHold();
        return;
    }
    Connected();
    if (self)
        releaseForwardHold();
}

void winTerm::reportConnectionError(const QString& message, const QString& explanation)
{
    if (ScriptIsRunning && !settings().UseConnectionErrorNotifications)
        return;  // the automation client reads LastConnectionErrorMessage
    const QString title = QStringLiteral("Quillmar - Warning (%1)").arg(WindowTitle());
    if (AppServices* app = AppServices::current())
        app->ErrorMessage(title, message, explanation, this, settings().UseConnectionErrorNotifications, 3);
}

void winTerm::scheduleReconnect(int delayMs)
{
    // One restartable timer: repeated requests never stack up extra attempts, and an
    // attempt that fires acts only while the window still waits to reconnect.
    if (!mReconnectTimer) {
        mReconnectTimer = new QTimer(this);
        mReconnectTimer->setSingleShot(true);
        connect(mReconnectTimer, &QTimer::timeout, this, [this] {
            if (!PortOpen && IsReconnect)
                DoConnect();
        });
    }
    mReconnectTimer->start(std::max(delayMs, 0));
}

void winTerm::Connected()
{
    LostPort = false;
    IsReconnect = false;
    PortOpen = true;
    if (mReconnectTimer)
        mReconnectTimer->stop();
    DisableConnectButton();
    const QDateTime now = seams().clock().now();
    ConnectionTime = now;
    if (!TerminalRunTime.isValid())
        TerminalRunTime = now;
    if (settings().ResetStatisticsWhenPortOpens) {
        ByteCountRX = 0;
        ByteCountTX = 0;
    } else if (DisconnectionTime.isValid()) {
        // DisconnectionTime holds the length of the last connection: carry on from there.
        ConnectionTime = fromMSecs(ConnectionTime.toMSecsSinceEpoch() - DisconnectionTime.toMSecsSinceEpoch());
    }
    XOFFactive = false;
    TxFlowHaltedCTS = false;
    TxFlowHaltedXOFF = false;
    if (TransmitThread* macro = txMacroThread(); macro && macro->isPaused())
        macro->Resume();
    PauseDisplay(false);
    ConnectionTimerAction();
}

void winTerm::DoDisconnect()
{
    Disconnected(false);
}

void winTerm::Disconnected(bool closedByError)
{
    drainReceived();
    if (mConnectPending)
        setConnectPending(false);  // the close below ends the connect under way
    if (TransmitThread* macro = txMacroThread(); macro && macro->isRunning())
        macro->Pause();
    if (TransmitThread* tx = txThread())
        tx->Cancel = true;
    if (DataConnection* port = tPort())
        port->Reset();
    transmitState().TxBuffer.clear();
    if (!closedByError)
        DoClearBreak();
    else
        KillTXthread();
    PortOpen = false;
    if (DataConnection* port = tPort())
        port->Close();
    if (transmitState().mWinSendProgress)
        transmitState().mWinSendProgress->close();
    if (!closedByError)
        EnableConnectButton();
    else
        QTimer::singleShot(1000, this, [this] { EnableConnectButton(); });
    PauseDisplay(false);
    ConnectionTimerAction();
    if (!ConnectionTime.isValid())
        DisconnectionTime = QDateTime();
    else
        DisconnectionTime = fromMSecs(seams().clock().now().toMSecsSinceEpoch() - ConnectionTime.toMSecsSinceEpoch());
    forwardConnectQuiet = false;
    releaseForwardHold();  // a connect this close ended: what waited for it is dropped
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

// ---- port set-up ----

bool winTerm::SetupSerialPort()
{
    DataConnection* port = tPort();
    if (!port)
        return false;
    const QString title = QStringLiteral("Quillmar - Warning (%1)").arg(WindowTitle());
    // Under automation nothing is asked: the client reads the reason from
    // LastConnectionErrorMessage.
    auto showError = [&](const QString& message, const QString& explanation) {
        if (ScriptIsRunning) {
            LastConnectionErrorMessage = message;
            return;
        }
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(title, message, explanation, nullptr, false, 3);
    };

    if (settings().PortName.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive)
        || settings().PortName.startsWith(QLatin1String("TCPSERVER:"), Qt::CaseInsensitive)) {
        port->setConnectionType(DataConnection::TCP);
        const std::optional<TCPconfig> config = parseTCPconfig(settings().PortName);
        if (!config) {
            showError(QStringLiteral("Invalid TCP configuration."),
                      QStringLiteral("Please specify a valid configuration via the Connection Settings."));
            return false;
        }
        port->Close();
        port->setTCPAddress(config->Address());
        // Out-of-range ports are kept as they are and refused by the connect.
        port->setTCPPort(int(std::clamp<qint64>(config->Port(), -1, 1 << 20)));
        port->setTCPisServer(config->isServer());
        // In seconds; the connection counts its waits in milliseconds (the ping's with one
        // second more), which must fit an int.
        port->ConnectionTimeout = std::clamp(settings().ConnectionTimeout, 0, std::numeric_limits<int>::max() / 1000 - 1);
        return true;
    }
    if (settings().PortName.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        port->setConnectionType(DataConnection::NULLdevice);
        port->Close();
        return true;
    }

    port->setConnectionType(DataConnection::Serial);
    PortLookup::addPort(settings().PortName);  // a device the user named counts as present
    if (PortLookup::portsEmpty()) {
        showError(QStringLiteral("There are no serial ports available on this system."),
                  QStringLiteral("Please add a compatible serial port adapter and re-scan the serial ports using the "
                                 "Connection Options."));
        return false;
    }
    int n = PortLookup::GetPortNumber(settings().PortName);
    if (n < 0 && ScriptIsRunning) {
        LastConnectionErrorMessage = QStringLiteral("The current serial port selection is not valid.");
        return false;
    }
    if (n < 0) {
        Prompter::Message m;
        m.title = title;
        m.icon = Prompter::Icon::Caution;
        m.text = QStringLiteral("The current serial port selection is not valid.");
        m.explanation = QStringLiteral("The specified serial port does not appear to be valid. Please reconnect your "
                                       "serial port device or select a different port.");
        m.buttons = {QStringLiteral("Select a different port..."), QStringLiteral("Attempt to connect anyway"),
                     QStringLiteral("Cancel")};
        m.defaultButton = 0;
        m.cancelButton = 2;
        m.parent = this;
        const QPointer<winTerm> self(this);
        const int answer = seams().prompter().message(m);
        if (!self)
            return false;  // the window closed while the question was on screen
        if (answer == 0) {
            CustomPortName.clear();
            DoOptions(false);
            return false;
        }
        if (answer != 1) {
            CustomPortName.clear();
            return false;
        }
        if (!PortLookup::addPort(settings().PortName))
            return false;
        n = PortLookup::GetPortNumber(settings().PortName);
        if (n < 0)
            return false;
        CustomPortName = settings().PortName;
    }
    port->Close();
    port->Device = PortLookup::deviceOf(n);
    SetPortOptions();
    return true;
}

// ---- port options ----

void winTerm::SetPortOptions()
{
    DataConnection* port = tPort();
    if (!port)
        return;
    // The port takes the real rate: a standard one or one of the window's list, else 9600.
    static constexpr int kStandard[] = {300,   600,   1200,  1800,  2400,  3600,  4800,   7200,
                                        9600,  14400, 19200, 28800, 38400, 57600, 115200, 230400};
    const bool known = std::find(std::begin(kStandard), std::end(kStandard), settings().BaudRate) != std::end(kStandard)
                       || BaudRates.contains(settings().BaudRate);
    port->Settings.baud = known && settings().BaudRate > 0 ? settings().BaudRate : 9600;
    port->Settings.dataBits = settings().DataBits;
    port->Settings.parity = settings().Parity;
    port->Settings.stopBits = settings().StopBits;
    port->Settings.flowCTS = settings().FlowControlCTS;
    port->Settings.flowDTR = settings().FlowControlDTR;
    port->Settings.flowXON = settings().FlowControlXON;
    port->setRequestToSend(settings().RTSDefaultState);
    port->setDataTerminalReady(settings().FlowControlDTR ? false : settings().DTRDefaultState);
    port->Reset();
}

// ---- error processing ----

void winTerm::ProcessError()
{
    if (!PortOpen) {
        ioctlErrorOccured = false;
        return;
    }
    const int code = LastSerialConnectionError;
    LastSerialConnectionError = 0;
    if (code == 0)
        return;
    DataConnection* port = tPort();
    const int type = port ? port->ConnectionType() : -1;
    QString text;
    if (type == DataConnection::Serial) {
        text = ErrorUtilities::GetSerialError(code);
        LastConnectionErrorMessage = text;
        if (code == 103 || code == 104)
            GotRXerrStamp = double(seams().clock().microseconds()) / 1000.0;
        if ((settings().IgnoreBreakCondition && code == 103) || (settings().IgnoreFramingErrors && code == 104))
            return;
        DeviceMonitorAction(true);
        if (LostPort)
            return;
        if (code == 22 && PortOpen) {
            LostPort = true;
            Disconnected(true);
            return;
        }
        if (code == 100 && IsReconnect)
            return;
        if (code == 25) {
            ioctlErrorOccured = true;
            return;
        }
    } else if (type == DataConnection::TCP) {
        text = ErrorUtilities::GetSocketError(code);
        LastConnectionErrorMessage = text;
        if (port->TCPisServer()) {
            drainReceived();
            port->Connect();  // listen again; a server never closes on an error
            return;
        }
        if (settings().AutoReconnect && (code == 64 || code == 102)) {
            Disconnected(true);
            IsReconnect = true;
            scheduleReconnect(settings().AutoReconnectDelay);
            return;
        }
    }
    Disconnected(true);
    const QString kind = type == DataConnection::TCP ? QStringLiteral("TCP Connection") : QStringLiteral("Serial Port");
    reportConnectionError(QStringLiteral("A %1 Error Occured").arg(kind), QString::number(code) + QStringLiteral(": ") + text);
}

void winTerm::checkSerialLineErrors()
{
    // A pending code goes first; the counts keep growing until a later tick reads them.
    if (!PortOpen || LastSerialConnectionError != 0)
        return;
    DataConnection* port = tPort();
    if (!port)
        return;
    const SerialErrorCounts added = port->TakeLineErrors();  // none but from a serial port
    if (const int code = SerialLineErrors::codeFor(added, settings().IgnoreBreakCondition, settings().IgnoreFramingErrors))
        LastSerialConnectionError = code;
}

// ---- serial device monitor ----

void winTerm::DeviceMonitor_Action(QTimer*)
{
    DeviceMonitorAction(false);
}

void winTerm::DeviceMonitorAction(bool closedByError)
{
    DataConnection* port = tPort();
    if (!port || port->ConnectionType() != DataConnection::Serial)
        return;
    if (PortLookup::skipEnumeration())
        return;
    if (PortLookup::systemDeviceCount() == PortCount && !LostPort)
        return;
    PortCount = PortLookup::systemDeviceCount();
    const bool present = PortLookup::SystemHasPort(settings().PortName);
    if (!present) {
        if (LostPort || !PortOpen)
            return;
        LostPort = true;
        LastConnectionErrorMessage = QStringLiteral("Lost serial port");
        LogError(QStringLiteral("Quillmar - Error"), QStringLiteral("Lost serial port ") + settings().PortName, QString());
        Disconnected(closedByError);
        return;
    }
    if (!LostPort || PortOpen)
        return;
    if (PortLookup::GetPortNumber(settings().PortName) < 0)
        PortLookup::addPort(settings().PortName);
    if (PortLookup::SystemHasPort(settings().PortName))
        LogError(QStringLiteral("Quillmar - Status"), QStringLiteral("Discovered serial port ") + settings().PortName, QString());
    if (settings().AutoReconnect) {
        IsReconnect = true;
        if (settings().AutoReconnectDelay < 1)
            DoConnect();
        else
            scheduleReconnect(settings().AutoReconnectDelay);
    }
    LostPort = false;
}
