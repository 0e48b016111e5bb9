#include "terminal/connection/TerminalConnection.h"

#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "connection/PortName.h"
#include "connection/transport/IOException.h"
#include "connection/transport/SerialLineErrors.h"
#include "connection/transport/Transport.h"
#include "formats/SettingBounds.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "system/ErrorUtilities.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace {

QDateTime fromMSecs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

}  // namespace

TerminalConnection::TerminalConnection(std::unique_ptr<ConnectionHost> host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
}

TerminalConnection::~TerminalConnection() = default;

// ---- what the receive pipeline reads ----

bool TerminalConnection::receiving() const
{
    return PortOpen && m_port;
}

qint64 TerminalConnection::bytesWaiting() const
{
    return m_port ? m_port->RXBytesAvailable() : 0;
}

qint64 TerminalConnection::bytesArriving() const
{
    return m_port ? m_port->RXBytesArriving() : 0;
}

QByteArray TerminalConnection::read(qint64 maxBytes)
{
    return m_port ? m_port->Read(maxBytes) : QByteArray();
}

void TerminalConnection::received(qint64 bytes)
{
    if (m_indicators)
        m_indicators->showReceiving();
    ByteCountRX += quint64(bytes);
}

void TerminalConnection::flowControl(XonXoffVerdict verdict)
{
    if (m_indicators)
        m_indicators->applyXonXoff(verdict);
}

void TerminalConnection::showSending()
{
    if (m_indicators)
        m_indicators->showSending();
}

bool TerminalConnection::serialDeviceLost()
{
    if (!m_port || !m_port->transport().isDevice() || LastSerialConnectionError != 22)
        return false;
    processError();
    return true;
}

const ConnectionSettings& TerminalConnection::settings() const
{
    return m_host->connectionSettings();
}

// ---- connecting ----

void TerminalConnection::connect()
{
    DataConnection* port = m_port;
    if (!port || m_connectPending)
        return;  // one connect at a time
    QPointer<TerminalConnection> self(this);
    setConnectPending(true);  // also while the port set-up asks its questions
    // Every attempt starts without a code: a set-up that refuses the port leaves its own.
    LastSerialConnectionError = 0;
    const bool ready = setupPort();
    if (!self)
        return;
    if (!ready || !m_connectPending) {  // refused, or closed while a question was open
        setConnectPending(false);
        m_host->forwardConnectQuiet() = false;
        m_host->releaseForwardHold();
        return;
    }
    m_host->clearFirstInstance();
    LastConnectionErrorMessage.clear();
    LastSerialConnectionError = 0;

    const bool background = port->transport().opensInBackground();
    try {
        port->Connect();
    } catch (const IOException& e) {
        setConnectPending(false);
        const int n = e.ErrorNumber;
        QString text = ErrorUtilities::GetSerialError(n);
        if (!e.Message.isEmpty() && text.startsWith(QLatin1String("Error ")))
            text = e.Message;  // a code without a text of its own: say what the system said
        if (n != 0)  // a failure without a number is no error to report
            LastConnectionErrorMessage = text;
        m_host->forwardConnectQuiet() = false;
        if (n != 0 && !IsReconnect)  // else the device monitor reconnects when the port is back
            reportConnectionError(
                QStringLiteral("An Error Occured while attempting to open the port %1.").arg(settings().PortName),
                QString::number(n) + QStringLiteral(": ") + text);
        if (self)
            m_host->releaseForwardHold();
        return;
    }
    // A TCP client goes on in the background and ends in connectFinished (which may
    // already have run for an address refused at once).
    if (!background)
        connectOutcome();
}

void TerminalConnection::setConnectPending(bool pending)
{
    const bool ended = m_connectPending && !pending;
    m_connectPending = pending;
    m_host->connectPendingChanged(pending);
    if (ended)
        emit connectEnded();
}

void TerminalConnection::connectFinished()
{
    if (m_connectPending)
        connectOutcome();
}

void TerminalConnection::connectOutcome()
{
    setConnectPending(false);
    // A connect that forwarding started reports its failure as quietly as automation.
    const bool quiet = std::exchange(m_host->forwardConnectQuiet(), false);
    QPointer<TerminalConnection> self(this);
    DataConnection* port = m_port;
    if (!port) {
        m_host->releaseForwardHold();
        return;
    }
    // A server that could not listen fails like a client that could not connect.
    const Transport& transport = port->transport();
    if (transport.openFailed()) {
        const int code = transport.lastErrorCode();
        if (code != 0)  // a refusal the transport made itself raised no error: a script reads it here
            LastSerialConnectionError = code;
        const QString text = code != 0 ? transport.errorText(code) : QStringLiteral("Connection timed out");
        const QString prefix = code != 0 ? QString::number(code) + QStringLiteral(": ") : QString();
        LastConnectionErrorMessage = text;
        if (IsReconnect) {
            scheduleReconnect(settings().AutoReconnectDelay);
        } else {
            bool& scripted = m_host->scriptRunning();
            const bool wasScripted = std::exchange(scripted, scripted || quiet);
            reportConnectionError(QStringLiteral("A %1 error occured.").arg(transport.title()), prefix + text);
            if (!self)
                return;
            m_host->scriptRunning() = wasScripted;
        }
        m_host->releaseForwardHold();
        return;
    }
    connected();
    if (self)
        m_host->releaseForwardHold();
}

void TerminalConnection::reportConnectionError(const QString& message, const QString& explanation)
{
    if (m_host->scriptRunning() && !settings().UseConnectionErrorNotifications)
        return;  // the automation client reads LastConnectionErrorMessage
    const QString title = QStringLiteral("Quillmar - Warning (%1)").arg(m_host->windowName());
    m_host->showError(title, message, explanation, true, settings().UseConnectionErrorNotifications, 3);
}

void TerminalConnection::scheduleReconnect(int delayMs)
{
    // One restartable timer: repeated requests never stack up extra attempts, and an
    // attempt that fires acts only while the window still waits to reconnect.
    if (!m_reconnectTimer) {
        m_reconnectTimer = new QTimer(this);
        m_reconnectTimer->setSingleShot(true);
        QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
            if (!PortOpen && IsReconnect)
                connect();
        });
    }
    m_reconnectTimer->start(std::max(delayMs, 0));
}

void TerminalConnection::cancelReconnect()
{
    IsReconnect = false;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
}

void TerminalConnection::connected()
{
    LostPort = false;
    IsReconnect = false;
    PortOpen = true;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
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
    m_host->opened();
    m_host->tick();
}

void TerminalConnection::disconnect(bool closedByError)
{
    m_host->drainReceived();
    if (m_connectPending)
        setConnectPending(false);  // the close below ends the connect under way
    m_host->haltTransmit();
    if (DataConnection* port = m_port)
        port->Reset();
    m_host->dropTransmit(closedByError);
    PortOpen = false;
    if (DataConnection* port = m_port)
        port->Close();
    m_host->closed(closedByError);
    m_host->tick();
    if (!ConnectionTime.isValid())
        DisconnectionTime = QDateTime();
    else
        DisconnectionTime = fromMSecs(seams().clock().now().toMSecsSinceEpoch() - ConnectionTime.toMSecsSinceEpoch());
    m_host->forwardConnectQuiet() = false;
    m_host->releaseForwardHold();  // a connect this close ended: what waited for it is dropped
}

// ---- port set-up ----

bool TerminalConnection::setupPort()
{
    DataConnection* port = m_port;
    if (!port)
        return false;
    const QString title = QStringLiteral("Quillmar - Warning (%1)").arg(m_host->windowName());
    // Under automation nothing is asked: the client reads the reason from
    // LastConnectionErrorMessage.
    auto showError = [&](const QString& message, const QString& explanation) {
        if (m_host->scriptRunning()) {
            LastConnectionErrorMessage = message;
            return;
        }
        m_host->showError(title, message, explanation, false, false, 3);
    };

    const QString& name = settings().PortName;
    if (!port->usePortName(name)) {
        // Never read as a name it resembles: the connect fails, and a script reads the code.
        const PortName::Reading reading = PortName::read(name);
        LastSerialConnectionError = reading.error;
        showError(reading.isTcp() ? QStringLiteral("Invalid TCP configuration.")
                                  : QStringLiteral("The current serial port selection is not valid."),
                  reading.problem + QStringLiteral(" Please specify a valid configuration via the Connection Settings."));
        return false;
    }
    if (!port->transport().isDevice()) {
        port->Close();
        // In seconds, at most an hour; 0 or less as 0.
        port->ConnectionTimeout = SettingBounds::clampInt("ConnectionTimeout", settings().ConnectionTimeout);
        return true;
    }

    // A serial port that cannot be had fails as an open of a missing device does.
    constexpr int kPortNotFound = 101;
    LastSerialConnectionError = kPortNotFound;
    PortLookup::addPort(name);  // a device the user named counts as present
    if (PortLookup::portsEmpty()) {
        showError(QStringLiteral("There are no serial ports available on this system."),
                  QStringLiteral("Please add a compatible serial port adapter and re-scan the serial ports using the "
                                 "Connection Options."));
        return false;
    }
    int n = PortLookup::GetPortNumber(name);
    if (n < 0 && m_host->scriptRunning()) {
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
        m.parent = m_host->window();
        const QPointer<TerminalConnection> self(this);
        const int answer = seams().prompter().message(m);
        if (!self)
            return false;  // the window closed while the question was on screen
        if (answer == 0) {
            CustomPortName.clear();
            m_host->openOptions();
            return false;
        }
        if (answer != 1) {
            CustomPortName.clear();
            return false;
        }
        // The port name is read again: it is the window's, which the question left as it was.
        if (!PortLookup::addPort(settings().PortName))
            return false;
        n = PortLookup::GetPortNumber(settings().PortName);
        if (n < 0)
            return false;
        CustomPortName = settings().PortName;
    }
    LastSerialConnectionError = 0;
    port->Close();
    port->Device = PortLookup::deviceOf(n);
    setPortOptions();
    return true;
}

// ---- port options ----

void TerminalConnection::setPortOptions()
{
    DataConnection* port = m_port;
    if (!port)
        return;
    const ConnectionSettings& s = settings();
    // The port takes the real rate: a standard one or one of the window's list, else 9600.
    static constexpr int kStandard[] = {300,   600,   1200,  1800,  2400,  3600,  4800,   7200,
                                        9600,  14400, 19200, 28800, 38400, 57600, 115200, 230400};
    const bool known = std::find(std::begin(kStandard), std::end(kStandard), s.BaudRate) != std::end(kStandard)
                       || BaudRates.contains(s.BaudRate);
    port->Settings.baud = known && s.BaudRate > 0 ? s.BaudRate : 9600;
    port->Settings.dataBits = s.DataBits;
    port->Settings.parity = s.Parity;
    port->Settings.stopBits = s.StopBits;
    port->Settings.flowCTS = s.FlowControlCTS;
    port->Settings.flowDTR = s.FlowControlDTR;
    port->Settings.flowXON = s.FlowControlXON;
    port->setRequestToSend(s.RTSDefaultState);
    port->setDataTerminalReady(s.FlowControlDTR ? false : s.DTRDefaultState);
    port->Reset();
}

// ---- error processing ----

void TerminalConnection::processError()
{
    if (!PortOpen) {
        ioctlErrorOccured = false;
        return;
    }
    const int code = LastSerialConnectionError;
    LastSerialConnectionError = 0;
    if (code == 0)
        return;
    DataConnection* port = m_port;
    Transport* transport = port ? &port->transport() : nullptr;
    const QString text = transport ? transport->errorText(code) : QString();
    if (!text.isEmpty())
        LastConnectionErrorMessage = text;
    if (transport && transport->isDevice()) {
        if (code == 103 || code == 104)
            GotRXerrStamp = double(seams().clock().microseconds()) / 1000.0;
        if ((settings().IgnoreBreakCondition && code == 103) || (settings().IgnoreFramingErrors && code == 104))
            return;
        deviceMonitor(true);
        if (LostPort)
            return;
        if (code == 22 && PortOpen) {
            LostPort = true;
            disconnect(true);
            return;
        }
        if (code == 100 && IsReconnect)
            return;
        if (code == 25) {
            ioctlErrorOccured = true;
            return;
        }
    } else if (transport && transport->reopensAfterError()) {
        m_host->drainReceived();
        // What was handed in for the client that left goes with it, not to the next one.
        m_host->dropTransmit(false);
        port->Connect();  // a server listens again; it never closes on an error
        return;
    } else if (transport && settings().AutoReconnect && transport->peerLost(code)) {
        disconnect(true);
        IsReconnect = true;
        scheduleReconnect(settings().AutoReconnectDelay);
        return;
    }
    const QString kind = transport ? transport->title() : QStringLiteral("Serial Port");
    disconnect(true);
    reportConnectionError(QStringLiteral("A %1 Error Occured").arg(kind), QString::number(code) + QStringLiteral(": ") + text);
}

void TerminalConnection::checkSerialLineErrors()
{
    // A pending code goes first; the counts keep growing until a later tick reads them.
    if (!PortOpen || LastSerialConnectionError != 0)
        return;
    DataConnection* port = m_port;
    if (!port)
        return;
    const SerialErrorCounts added = port->TakeLineErrors();  // none but from a serial port
    if (const int code = SerialLineErrors::codeFor(added, settings().IgnoreBreakCondition, settings().IgnoreFramingErrors))
        LastSerialConnectionError = code;
}

// ---- serial device monitor ----

void TerminalConnection::deviceMonitor(bool closedByError)
{
    DataConnection* port = m_port;
    if (!port || !port->transport().isDevice())
        return;
    if (PortLookup::skipEnumeration())
        return;
    if (PortLookup::systemDeviceCount() == PortCount && !LostPort)
        return;
    PortCount = PortLookup::systemDeviceCount();
    const QString& name = settings().PortName;
    const bool present = PortLookup::SystemHasPort(name);
    if (!present) {
        if (LostPort || !PortOpen)
            return;
        LostPort = true;
        LastConnectionErrorMessage = QStringLiteral("Lost serial port");
        m_host->logError(QStringLiteral("Quillmar - Error"), QStringLiteral("Lost serial port ") + name, QString());
        disconnect(closedByError);
        return;
    }
    if (!LostPort || PortOpen)
        return;
    if (PortLookup::GetPortNumber(name) < 0)
        PortLookup::addPort(name);
    if (PortLookup::SystemHasPort(name))
        m_host->logError(QStringLiteral("Quillmar - Status"), QStringLiteral("Discovered serial port ") + name, QString());
    if (settings().AutoReconnect) {
        IsReconnect = true;
        if (settings().AutoReconnectDelay < 1)
            connect();
        else
            scheduleReconnect(settings().AutoReconnectDelay);
    }
    LostPort = false;
}

// ---- the timer's tick ----

bool TerminalConnection::tick()
{
    // Errors (the driver's line-error counts among them), then the activity lights. An
    // error's message may run an event loop in which the window goes.
    QPointer<TerminalConnection> self(this);
    checkSerialLineErrors();
    processError();
    if (!self)
        return false;
    m_host->showActivity();

    // Receiving; with millisecond time stamps each data event schedules its own read.
    if (!m_host->millisecondTimeStamps()) {
        if (DataConnection* port = m_port; port && PortOpen)
            port->Poll();
        m_host->readReceived();
        if (!self)
            return false;
    }

    // Status bar and line states.
    m_host->showStatus();
    m_host->checkLineStates(false);
    return true;
}
