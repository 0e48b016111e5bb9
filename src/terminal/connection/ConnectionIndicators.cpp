/*
 * Turns the state of a connection into lights, label texts and flow flags, and passes clicks on
 * them back to the port. Three refresh paths run separately: checkLineStates for the modem lines,
 * showActivity for the receive and transmit lights, showStatus for the texts. They meet in the
 * TerminalConnection, where the first one and applyXonXoff write the halt flags that the other two
 * show. Controls may be null until setControls has run, so each use tests for that.
 */
#include "terminal/connection/ConnectionIndicators.h"

#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "connection/StatusLabelText.h"
#include "connection/transport/Transport.h"
#include "controls/ElidedLabel.h"
#include "controls/LED.h"
#include "controls/ProgressWheel.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/SettingConverters.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace {

void setBold(QLabel* label, bool bold)
{
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

// Judged by the window colour of the application palette: lightness runs from 0 to 255, and the
// lower half counts as dark.
bool darkAppearance()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

void writeLabel(ElidedLabel* label, const QString& text, const QColor& colour)
{
    if (!label)
        return;
    label->showText(text);
    // The palette is replaced only for a new colour, since setting one makes the label update even
    // when it looks the same.
    if (label->palette().color(QPalette::WindowText) != colour) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
}

void writeTooltip(QLabel* label, const QString& tip)
{
    if (label && label->toolTip() != tip)
        label->setToolTip(tip);
}

}  // namespace

ConnectionIndicators::ConnectionIndicators(std::unique_ptr<IndicatorsHost> host, TerminalConnection& connection)
    : m_host(std::move(host)), m_connection(connection)
{
}

ConnectionIndicators::~ConnectionIndicators() = default;

// ---- line states ----

void ConnectionIndicators::setLED(int lineIndex, bool active, bool force)
{
    // The state is -1 unless there is a port object and the connection is open; active is then
    // ignored. Otherwise 0 is lit and 1 is dark.
    const int state = m_connection.port() && m_connection.PortOpen ? (active ? 0 : 1) : -1;
    if (LED* led = lineLED(lineIndex))
        led->Update(state, force);
}

// Polls the port once for all six lines, in the index order of StatusBarControls. The CTS step
// depends on the light not having been rewritten yet, so setLED must stay at the end of each pass.
void ConnectionIndicators::checkLineStates(bool force)
{
    TerminalConnection& c = m_connection;
    const ConnectionSettings& s = m_host->connectionSettings();
    DataConnection* port = m_connection.port();
    const bool open = port && c.PortOpen;
    const bool lines = port && port->transport().hasModemLines();
    if (open) {
        for (int i = 0; i < 6; ++i) {
            // A transport without modem lines has no levels to read, so its lights go off although
            // the connection is open.
            if (!lines) {
                if (LED* led = lineLED(i))
                    led->Update(-1, force);
                continue;
            }
            bool level = false;
            switch (i) {
            case 0: level = port->RequestToSend(); break;
            case 1: level = port->ClearToSend(); break;
            case 2: level = port->DataTerminalReady(); break;
            case 3: level = port->DataSetReady(); break;
            case 4: level = port->DataCarrierDetect(); break;
            default: level = port->RingIndicator(); break;
            }
            if (i == 1) {
                // Without CTS flow control the line cannot hold back sending, so a halt set
                // earlier is lifted at the next poll.
                if (!port->Settings.flowCTS) {
                    c.TxFlowHaltedCTS = false;
                } else {
                    // The CTS LED still shows the previous level: that gives the edge.
                    LED* ctsLed = lineLED(1);
                    // State 0 means CTS was on at the last poll. If the level is now on and wasOn
                    // is false, the line has just risen: data that was waiting lights the transmit
                    // LED at once and the waiting mark is cleared. A steady level changes neither.
                    // Without a CTS LED wasOn stays false, so each poll with the level on counts
                    // as a rise.
                    const bool wasOn = ctsLed && ctsLed->State() == 0;
                    if (level) {
                        c.TxFlowHaltedCTS = false;
                        if (!wasOn && m_host->txDataWaiting()) {
                            if (LED* tx = m_controls.txLED)
                                tx->Update(0, false);
                            m_host->txDataWaiting() = false;
                        }
                    } else {
                        c.TxFlowHaltedCTS = true;
                        if (wasOn)
                            c.mLEDTX = 21;
                    }
                }
            }
            setLED(i, level, force);
        }
    } else {
        for (int i = 0; i < 6; ++i)
            setLED(i, false, force);
    }

    // The port object can exist while the connection is closed, so this tests the transport alone
    // and lets the closed branch below take the bold away again.
    if (lines) {
        QLabel* rtsLabel = lineLabel(0);
        QLabel* dtrLabel = lineLabel(2);
        // Bold marks a label that can be clicked. With FlowControlCTS off, RTS is bold; when the
        // switch goes on, bold equals the switch and the label is set back to plain.
        if (c.PortOpen) {
            // Written only when wrong (bold must be the opposite of the flow-control switch).
            if (rtsLabel && (rtsLabel->font().bold() == s.FlowControlCTS || force))
                setBold(rtsLabel, !s.FlowControlCTS);
            if (dtrLabel && (dtrLabel->font().bold() == s.FlowControlDTR || force))
                setBold(dtrLabel, !s.FlowControlDTR);
        } else {
            for (QLabel* label : {rtsLabel, dtrLabel})
                if (label && (label->font().bold() || force))
                    setBold(label, false);
        }
    }
    if (QLabel* tx = m_controls.txLabel) {
        const bool bold = c.PortOpen && lines;  // a click sets a break
        if (tx->font().bold() != bold)
            setBold(tx, bold);
    }
    // An XOFF received before the flow control was switched off would otherwise keep sending
    // halted, with no XON being awaited to release it.
    if (port && !port->Settings.flowXON) {
        c.XOFFactive = false;
        c.TxFlowHaltedXOFF = false;
    }
}

// ---- activity and flow ----

void ConnectionIndicators::applyXonXoff(XonXoffVerdict verdict)
{
    TerminalConnection& c = m_connection;
    switch (verdict) {
    case XonXoffVerdict::Resume:
        // Only an XON that ends a halt lights the transmit LED and drops the waiting mark; a
        // further XON finds XOFFactive false and leaves both alone.
        if (c.XOFFactive) {
            if (LED* led = m_controls.txLED)
                led->Update(0, false);
            m_host->txDataWaiting() = false;
        }
        c.XOFFactive = false;
        c.TxFlowHaltedXOFF = false;
        break;
    case XonXoffVerdict::Halt:
        c.XOFFactive = true;
        c.TxFlowHaltedXOFF = true;
        break;
    case XonXoffVerdict::None:
        break;
    }
}

void ConnectionIndicators::showReceiving()
{
    if (LED* led = m_controls.rxLED)
        led->Update(0, false);
}

void ConnectionIndicators::showSending()
{
    if (LED* led = m_controls.txLED)
        led->Update(0, false);
}

// Picks one code per light for this tick, replacing what showReceiving and showSending lit since
// the last one. A transport still waiting for its peer is treated like a closed connection.
void ConnectionIndicators::showActivity()
{
    TerminalConnection& c = m_connection;
    DataConnection* port = m_connection.port();
    LED* rx = m_controls.rxLED;
    LED* tx = m_controls.txLED;
    const bool live = port && c.PortOpen && !port->transport().awaitingPeer();
    if (!live) {
        if (rx)
            rx->Update(-1, false);
        if (tx)
            tx->Update(-1, false);
        return;
    }
    // The clock starts with the program: a stamp of 0 is no error yet.
    const double nowMs = double(seams().clock().microseconds()) / 1000.0;
    // The stamp and the duration are in milliseconds, as nowMs is: a stamp of 5000 with a duration
    // of 200 shows the error until nowMs reaches 5200. The error takes precedence over available
    // data.
    const bool errorShown = c.GotRXerrStamp > 0 && c.GotRXerrStamp + c.ErrLEDduration > nowMs;
    if (rx)
        rx->Update(errorShown ? 20 : (m_host->dataAvailable() ? 0 : 1), false);
    const bool halted = m_connection.flowHalted();
    int code = 1;
    // The order sets the priority: a break comes before a halt, and a halt before pending data, so
    // bytes left to send do not light the LED while flow control holds them.
    if (c.BreakIsSet)
        code = halted ? 20 : 0;
    else if (halted)
        code = 21;
    else if (m_host->bytesLeftToSend() > 0 || c.mLEDTX == 0)
        code = 0;
    if (tx)
        tx->Update(code, false);
    // A 0 in mLEDTX asks for one lit tick even when nothing is left to send. Resetting it here
    // uses that request up; the early return above leaves it pending.
    c.mLEDTX = 1;
}

// ---- status labels ----

StatusLabelInputs ConnectionIndicators::statusInputs()
{
    // Takes a snapshot by value, so that showStatus can compare it as a whole. Without a port the
    // transport fields keep their defaults, and the settings are still filled in.
    const TerminalConnection& c = m_connection;
    const ConnectionSettings& s = m_host->connectionSettings();
    StatusLabelInputs in;
    if (const DataConnection* port = m_connection.port()) {
        const Transport& t = port->transport();
        in.isDevice = t.isDevice();
        in.hasBaudRate = t.hasBaudRate();
        in.awaitingPeer = t.awaitingPeer();
        in.acceptedPeer = t.acceptedPeer();
    }
    in.portName = s.PortName;
    in.portsEmpty = PortLookup::portsEmpty();
    in.port = PortLookup::portInfo(s.PortName);  // the list only: a TCP or NULL name is not in it
    in.dataBitsText = SettingConverters::DataBits.toText(s.DataBits);
    in.parityLetter = SettingConverters::Parity.toText(s.Parity);
    in.stopBitsText = SettingConverters::StopBits.toText(s.StopBits);
    in.flowCTS = s.FlowControlCTS;
    in.flowDTR = s.FlowControlDTR;
    in.flowXON = s.FlowControlXON;
    in.xoffActive = c.XOFFactive;
    in.ioctlError = c.ioctlErrorOccured;

    in.portOpen = c.PortOpen;
    in.lastError = c.LastConnectionErrorMessage;
    in.showTimer = s.ShowConnectionTimer;
    // Reading the clock in other cases would make each snapshot differ from the last and defeat
    // the comparison in showStatus.
    if (c.PortOpen && in.showTimer)  // the only text that shows the time
        in.now = seams().clock().now();
    in.connectionTime = c.ConnectionTime;
    in.showCounts = s.ShowRxTxByteCounts;
    in.bytesRX = c.ByteCountRX;
    in.bytesTX = c.ByteCountTX;
    in.showCaptureName = s.ShowCaptureFileName;
    in.softwareFlow = s.UseSoftwareSupportedFlowControl;
    in.haltedCTS = c.TxFlowHaltedCTS;
    in.haltedXOFF = c.TxFlowHaltedXOFF;
    in.breakSet = c.BreakIsSet;
    // The host comes last and gets the filled structure, so what it writes wins over the values
    // above.
    m_host->statusInputs(in);
    return in;
}

void ConnectionIndicators::showStatus()
{
    const StatusLabelInputs in = statusInputs();
    const bool dark = darkAppearance();
    // The appearance is part of the comparison because the colours below depend on it: a switch
    // from light to dark must rewrite the labels even when the inputs are equal.
    if (!m_connection.StatusLabelsShown.changed(in, dark))
        return;
    const StatusLabelTexts t = buildStatusLabelTexts(in);

    writeLabel(m_controls.status[0], t.portText, statusColour(t.portColour, dark));
    writeTooltip(m_controls.status[0], t.portTooltip);
    writeLabel(m_controls.status[1], t.connectionText, statusColour(t.connectionColour, dark));
    writeTooltip(m_controls.status[1], t.captureTooltip);
    if (ElidedLabel* pause = m_controls.status[2]) {
        writeLabel(pause, t.pauseText, statusColour(t.pauseColour, dark));
        // isHidden tells whether this label itself was hidden. isVisible would also be false while
        // the window is not shown, and the label would then be set again for no reason.
        if (!t.pauseText.isEmpty() && pause->isHidden())
            pause->setVisible(true);
        else if (t.pauseText.isEmpty() && !pause->isHidden())
            pause->setVisible(false);
    }
    if (QLabel* tx = m_controls.txLabel; tx && tx->text() != t.txCaption)
        tx->setText(t.txCaption);
}

// ---- modem lines ----

bool ConnectionIndicators::rts() const
{
    return m_connection.port() && m_connection.port()->RequestToSend();
}

bool ConnectionIndicators::dtr() const
{
    return m_connection.port() && m_connection.port()->DataTerminalReady();
}

bool ConnectionIndicators::cts() const
{
    return m_connection.port() && m_connection.port()->ClearToSend();
}

bool ConnectionIndicators::dsr() const
{
    return m_connection.port() && m_connection.port()->DataSetReady();
}

bool ConnectionIndicators::dcd() const
{
    return m_connection.port() && m_connection.port()->DataCarrierDetect();
}

bool ConnectionIndicators::ri() const
{
    return m_connection.port() && m_connection.port()->RingIndicator();
}

void ConnectionIndicators::setRTS(bool on)
{
    if (DataConnection* port = m_connection.port()) {
        port->setRequestToSend(on);
        port->Reset();
    }
}

void ConnectionIndicators::setDTR(bool on)
{
    // Under DTR flow control the request is dropped silently, so a click that arrives through
    // toggleOutputLine has no effect either.
    if (DataConnection* port = m_connection.port(); port && !m_host->connectionSettings().FlowControlDTR) {
        port->setDataTerminalReady(on);
        port->Reset();
    }
}

void ConnectionIndicators::toggleOutputLine(int index)
{
    if (!m_connection.PortOpen)
        return;
    // The new level is the opposite of what the port reports now, not of what the LED shows. Other
    // indexes belong to input lines and are ignored.
    if (index == 0)
        setRTS(!rts());
    else if (index == 2)
        setDTR(!dtr());
}

namespace {

// Coordinates are relative to the control and end at size minus one: in a control 40 wide, x 39 is
// inside and 40 is not. A null control counts as outside, so callers need no test of their own.
bool releasedInside(const QWidget* control, int x, int y)
{
    return control && x >= 0 && x <= control->width() - 1 && y >= 0 && y <= control->height() - 1;
}

} // namespace

bool ConnectionIndicators::pressTaken() const
{
    return m_connection.PortOpen;
}

void ConnectionIndicators::transmitReleased(const QWidget* control, int x, int y)
{
    if (!releasedInside(control, x, y) || !m_connection.PortOpen)
        return;
    // A break needs a transport with modem lines; on others the click does nothing. Setting or
    // clearing it is left to the host.
    if (DataConnection* port = m_connection.port(); port && port->transport().hasModemLines())
        m_host->toggleBreak();
}

void ConnectionIndicators::lineReleased(const QWidget* control, int index, int x, int y)
{
    if (releasedInside(control, x, y))
        toggleOutputLine(index);
}

void ConnectionIndicators::showTransmitting(bool sending)
{
    ProgressWheel* wheel = m_controls.wheel;
    // Repeated calls with the same state end here, so the wheel is touched only when sending
    // starts or stops.
    if (!wheel || sending == wheel->isVisible())
        return;
    wheel->setVisible(sending);
    wheel->update();
}

QPoint ConnectionIndicators::menuPoint(const QWidget& button)
{
    const QPoint topLeft = button.mapToGlobal(QPoint(0, 0));
    // Half pixels are cut off towards zero: a left edge at 100 and a width of 25 give 112.5, so x
    // is 112.
    return QPoint(int(double(topLeft.x()) + double(button.width()) / 2.0),
                  int(double(topLeft.y()) + double(button.height()) / 2.0));
}
