// The terminal window's side of its status bar: the host through which the window's
// ConnectionIndicators (terminal/connection/) reach its lights, labels and the pieces of the
// send path, receiving and capture they show; the line, LED and label methods as forwarders;
// the clicks on the "RTS", "DTR" and transmit indicators and the quick-menu button.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "connection/StatusLabelText.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/transmit/TransmitThread.h"

#include <QLabel>

namespace {

// Lets ConnectionIndicators show and switch the window's lines without knowing winTerm itself. The
// host copies nothing: each call reads the window again, so the indicators see its present state.
// makeIndicators joins host, indicators and connection, and the line and label methods then go
// through m_indicators. The click handlers work in two steps: the press is accepted only while the
// port is open, and the release acts only if it is still inside the control.
class WinTermIndicatorsHost final : public IndicatorsHost {
public:
    explicit WinTermIndicatorsHost(winTerm& w) : m_w(w) {}

    const TerminalSettings& settings() const override { return m_w.settings(); }
    DataConnection* port() const override { return m_w.tPort(); }
    LED* lineLED(int index) const override { return m_w.LEDStat(index); }
    QLabel* lineLabel(int index) const override { return m_w.labLineStat(index); }
    QLabel* statusLabel(int index) const override { return m_w.labStatus(index); }
    QLabel* txLabel() const override { return m_w.labTX(); }
    LED* txLED() const override { return m_w.LEDTX(); }
    LED* rxLED() const override { return m_w.LEDRX(); }
    // Returned by reference, so the indicators can change the flag in the window's transmit state
    // as well as read it.
    bool& txDataWaiting() override { return m_w.transmitState().TxDataWaiting; }
    qint64 bytesLeftToSend() const override { return m_w.transmitState().BytesLeftToSend; }
    bool dataAvailable() const override { return m_w.RXDataAvailable; }
    void statusInputs(StatusLabelInputs& in) override
    {
        in.baudText = m_w.c_BaudRate_val2str(m_w.settings().BaudRate);
        in.captureOpen = m_w.CaptureStream != nullptr;
        in.captureEnabled = m_w.CaptureEnabled;
        in.captureBytes = m_w.capture().progress.byteCount;
        in.captureFile = m_w.CaptureFile;
        // There may be no macro thread; the macro fields then keep whatever the caller put in
        // them.
        if (TransmitThread* macro = m_w.txMacroThread()) {
            in.macroRunning = macro->isRunning();
            in.macroLabel = macro->Label;
        }
        in.paused = m_w.PauseDisplay();
    }

private:
    // Not owned. The window must outlive the indicators that hold this host.
    winTerm& m_w;
};

// Both edges count as inside: a control 20 pixels wide accepts x from 0 to 19. A null control is
// never inside, so callers need no check of their own.
bool releasedInside(QWidget* control, int x, int y)
{
    return control && x >= 0 && x <= control->width() - 1 && y >= 0 && y <= control->height() - 1;
}

}  // namespace

// The indicators own the host through the unique_ptr. The window's m_connection is dereferenced
// here, so it must be set before this is called.
std::unique_ptr<ConnectionIndicators> winTerm::makeIndicators(winTerm& w)
{
    return std::make_unique<ConnectionIndicators>(std::make_unique<WinTermIndicatorsHost>(w), *w.m_connection);
}

void winTerm::CheckLineStates(bool force)
{
    m_indicators->checkLineStates(force);
}

void winTerm::SetStatusLabels()
{
    m_indicators->showStatus();
}

void winTerm::SetRXTXLEDs()
{
    m_indicators->showActivity();
}

void winTerm::applyXonXoff(XonXoffVerdict verdict)
{
    m_indicators->applyXonXoff(verdict);
}

bool winTerm::GetRTS()
{
    return m_indicators->rts();
}

bool winTerm::GetDTR()
{
    return m_indicators->dtr();
}

bool winTerm::GetCTS()
{
    return m_indicators->cts();
}

bool winTerm::GetDSR()
{
    return m_indicators->dsr();
}

bool winTerm::GetDCD()
{
    return m_indicators->dcd();
}

bool winTerm::GetRI()
{
    return m_indicators->ri();
}

void winTerm::SetRTS(bool state)
{
    m_indicators->setRTS(state);
}

void winTerm::SetDTR(bool state)
{
    m_indicators->setDTR(state);
}

// ---- clicks ----

bool winTerm::labTX_MouseDown(QLabel*, int, int)
{
    return PortOpen;
}

void winTerm::labTX_MouseUp(QLabel* label, int x, int y)
{
    if (!releasedInside(label, x, y))
        return;
    // Break is toggled only on a serial connection. The port pointer is tested before its type is
    // asked for, because PortOpen alone does not prove that there is a port object.
    if (PortOpen && tPort() && tPort()->ConnectionType() == DataConnection::Serial)
        DoToggleBreak();
}

bool winTerm::LEDTX_MouseDown(LED*, int, int)
{
    return PortOpen;
}

void winTerm::LEDTX_MouseUp(LED* led, int x, int y)
{
    if (!releasedInside(led, x, y))
        return;
    if (PortOpen && tPort() && tPort()->ConnectionType() == DataConnection::Serial)
        DoToggleBreak();
}

bool winTerm::labLineStat_MouseDown(QLabel*, int, int)
{
    return PortOpen;
}

// The label's index tells which line is meant. LEDStat_MouseUp passes the light's index to the
// same method, so a line can be switched by its label or its light.
void winTerm::labLineStat_MouseUp(QLabel* label, int x, int y)
{
    if (releasedInside(label, x, y))
        m_indicators->toggleOutputLine(controlIndex(label));
}

bool winTerm::LEDStat_MouseDown(LED*, int, int)
{
    return PortOpen;
}

void winTerm::LEDStat_MouseUp(LED* led, int x, int y)
{
    if (releasedInside(led, x, y))
        m_indicators->toggleOutputLine(controlIndex(led));
}

void winTerm::popStatus_Action(ToolButtonCanvas* button)
{
    if (!button)
        return;
    // The quick menu opens at the button's centre in screen coordinates, with fractions cut off: a
    // left edge at 100 and a width of 25 give 112.
    const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
    const int x = int(double(topLeft.x()) + double(button->width()) / 2.0);
    const int y = int(double(topLeft.y()) + double(button->height()) / 2.0);
    ShowQuickMenu(QPoint(x, y));
}
