// The status bar's labels: builds their texts from the window's state (StatusLabelText)
// when that state changed since the last tick (StatusLabelMemo), and writes only what
// differs from what the labels show, so an unchanged tick builds and repaints nothing.
#include "terminal/window/winTerm.h"

#include "connection/TCPconfig.h"
#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "connection/StatusLabelText.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/transmit/TransmitThread.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace {

// Dark means that the application palette's window colour has a lightness under 128 on Qt's scale
// of 0 to 255: a window grey of 50 counts as dark, one of 240 as light.
bool darkAppearance()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Text and colour are compared separately, so a change of one leaves the other unwritten. A null
// label is skipped, which lets callers pass on whatever labStatus returns.
void writeLabel(QLabel* label, const QString& text, const QColor& colour)
{
    if (!label)
        return;
    if (label->text() != text)
        label->setText(text);
    if (label->palette().color(QPalette::WindowText) != colour) {
        // The label's own palette is copied and one role replaced, so its other colours survive.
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

// Takes the snapshot from which SetStatusLabels alone decides whether to rebuild. A state that
// influences a text but is not collected here would leave its label stale until some other input
// changes.
StatusLabelInputs winTerm::statusLabelInputs()
{
    StatusLabelInputs in;
    DataConnection* port = tPort();
    // Without a connection object the type is 0 and the tcpIs... fields further down keep their
    // defaults.
    in.connectionType = port ? port->ConnectionType() : 0;
    in.portName = settings().PortName;
    in.portsEmpty = PortLookup::portsEmpty();
    // Only a serial port's name has port information; looking a TCP or NULL name up would
    // scan the system's serial ports on every tick.
    if (!settings().PortName.startsWith(QLatin1String("TCP"), Qt::CaseInsensitive)
        && settings().PortName.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
        in.port = PortLookup::portInfo(settings().PortName);
    in.baudText = c_BaudRate_val2str(settings().BaudRate);
    in.dataBitsText = SettingConverters::DataBits.toText(settings().DataBits);
    in.parityLetter = SettingConverters::Parity.toText(settings().Parity);
    in.stopBitsText = SettingConverters::StopBits.toText(settings().StopBits);
    in.flowCTS = settings().FlowControlCTS;
    in.flowDTR = settings().FlowControlDTR;
    in.flowXON = settings().FlowControlXON;
    in.xoffActive = XOFFactive;
    in.ioctlError = ioctlErrorOccured;
    if (port) {
        in.tcpIsServer = port->TCPisServer();
        in.tcpIsConnected = port->TCPisConnected();
        in.tcpIsListening = port->TCPisListening();
        in.tcpRemoteAddress = port->TCPRemoteAddress();
    }
    // This role comes from the configured name, so it is known without a connection object;
    // tcpIsServer above is what the live connection reports.
    if (const std::optional<TCPconfig> config = parseTCPconfig(settings().PortName))
        in.tcpConfigIsServer = config->isServer();

    in.portOpen = PortOpen;
    in.lastError = LastConnectionErrorMessage;
    in.showTimer = settings().ShowConnectionTimer;
    // Filled in at other times too, the clock would make each snapshot differ from the last and
    // defeat the comparison in SetStatusLabels.
    if (PortOpen && in.showTimer)  // the only text that shows the time
        in.now = seams().clock().now();
    in.connectionTime = ConnectionTime;
    in.showCounts = settings().ShowRxTxByteCounts;
    in.bytesRX = ByteCountRX;
    in.bytesTX = ByteCountTX;
    in.captureOpen = CaptureStream != nullptr;
    in.captureEnabled = CaptureEnabled;
    in.captureBytes = capture().progress.byteCount;
    in.captureFile = CaptureFile;
    in.showCaptureName = settings().ShowCaptureFileName;
    if (TransmitThread* macro = txMacroThread()) {
        in.macroRunning = macro->isRunning();
        in.macroLabel = macro->Label;
    }
    in.softwareFlow = settings().UseSoftwareSupportedFlowControl;
    in.haltedCTS = TxFlowHaltedCTS;
    in.haltedXOFF = TxFlowHaltedXOFF;
    in.paused = PauseDisplay();
    in.breakSet = BreakIsSet;
    return in;
}

void winTerm::SetStatusLabels()
{
    const StatusLabelInputs in = statusLabelInputs();
    const bool dark = darkAppearance();
    // The appearance is compared along with the inputs because statusColour depends on it: after a
    // switch from light to dark the texts are equal but the colours are not.
    if (!StatusLabelsShown.changed(in, dark))
        return;
    const StatusLabelTexts t = buildStatusLabelTexts(in);

    writeLabel(labStatus(0), t.portText, statusColour(t.portColour, dark));
    writeTooltip(labStatus(0), t.portTooltip);
    writeLabel(labStatus(1), t.connectionText, statusColour(t.connectionColour, dark));
    writeTooltip(labStatus(1), t.captureTooltip);
    // The pause label takes up room only while it has a text. isHidden is asked rather than
    // isVisible, which is also false while the window itself is not shown and would then cause a
    // needless setVisible on a label already set to show.
    if (QLabel* pause = labStatus(2)) {
        writeLabel(pause, t.pauseText, statusColour(t.pauseColour, dark));
        if (!t.pauseText.isEmpty() && pause->isHidden())
            pause->setVisible(true);
        else if (t.pauseText.isEmpty() && !pause->isHidden())
            pause->setVisible(false);
    }
    if (QLabel* tx = labTX(); tx && tx->text() != t.txCaption)
        tx->setText(t.txCaption);
}
