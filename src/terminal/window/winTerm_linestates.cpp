// The status bar's serial lines: the six line LEDs, the bold state of the clickable labels,
// CTS flow-control bookkeeping, the line reads and writes, and the clicks on the "RTS",
// "DTR" and transmit indicators and the quick-menu button.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"

#include <QLabel>

namespace {

void setBold(QLabel* label, bool bold)
{
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

bool releasedInside(QWidget* control, int x, int y)
{
    return control && x >= 0 && x <= control->width() - 1 && y >= 0 && y <= control->height() - 1;
}

}  // namespace

void winTerm::SetLED(int lineIndex, bool active, bool force)
{
    const int state = tPort() && PortOpen ? (active ? 0 : 1) : -1;
    if (LED* led = LEDStat(lineIndex))
        led->Update(state, force);
}

void winTerm::CheckLineStates(bool force)
{
    DataConnection* port = tPort();
    const bool open = port && PortOpen;
    const bool serial = port && port->ConnectionType() == DataConnection::Serial;
    if (open) {
        for (int i = 0; i < 6; ++i) {
            if (!serial) {
                if (LED* led = LEDStat(i))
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
                if (!port->Settings.flowCTS) {
                    TxFlowHaltedCTS = false;
                } else {
                    // The CTS LED still shows the previous level: that gives the edge.
                    const bool wasOn = LEDStat(1) && LEDStat(1)->State() == 0;
                    if (level) {
                        TxFlowHaltedCTS = false;
                        if (!wasOn && transmitState().TxDataWaiting) {
                            if (LED* tx = LEDTX())
                                tx->Update(0, false);
                            transmitState().TxDataWaiting = false;
                        }
                    } else {
                        TxFlowHaltedCTS = true;
                        if (wasOn)
                            mLEDTX = 21;
                    }
                }
            }
            SetLED(i, level, force);
        }
    } else {
        for (int i = 0; i < 6; ++i)
            SetLED(i, false, force);
    }

    if (serial) {
        QLabel* rts = labLineStat(0);
        QLabel* dtr = labLineStat(2);
        if (PortOpen) {
            // Written only when wrong (bold must be the opposite of the flow-control switch).
            if (rts && (rts->font().bold() == settings().FlowControlCTS || force))
                setBold(rts, !settings().FlowControlCTS);
            if (dtr && (dtr->font().bold() == settings().FlowControlDTR || force))
                setBold(dtr, !settings().FlowControlDTR);
        } else {
            for (QLabel* label : {rts, dtr})
                if (label && (label->font().bold() || force))
                    setBold(label, false);
        }
    }
    if (QLabel* tx = labTX()) {
        const bool bold = PortOpen && serial;
        if (tx->font().bold() != bold)
            setBold(tx, bold);
    }
    if (port && !port->Settings.flowXON) {
        XOFFactive = false;
        TxFlowHaltedXOFF = false;
    }
}

bool winTerm::GetRTS()
{
    return tPort() && tPort()->RequestToSend();
}

bool winTerm::GetDTR()
{
    return tPort() && tPort()->DataTerminalReady();
}

bool winTerm::GetCTS()
{
    return tPort() && tPort()->ClearToSend();
}

bool winTerm::GetDSR()
{
    return tPort() && tPort()->DataSetReady();
}

bool winTerm::GetDCD()
{
    return tPort() && tPort()->DataCarrierDetect();
}

bool winTerm::GetRI()
{
    return tPort() && tPort()->RingIndicator();
}

void winTerm::SetRTS(bool state)
{
    if (DataConnection* port = tPort()) {
        port->setRequestToSend(state);
        port->Reset();
    }
}

void winTerm::SetDTR(bool state)
{
    if (DataConnection* port = tPort(); port && !settings().FlowControlDTR) {
        port->setDataTerminalReady(state);
        port->Reset();
    }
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

void winTerm::toggleOutputLine(int index)
{
    if (!PortOpen)
        return;
    if (index == 0)
        SetRTS(!GetRTS());
    else if (index == 2)
        SetDTR(!GetDTR());
}

bool winTerm::labLineStat_MouseDown(QLabel*, int, int)
{
    return PortOpen;
}

void winTerm::labLineStat_MouseUp(QLabel* label, int x, int y)
{
    if (releasedInside(label, x, y))
        toggleOutputLine(controlIndex(label));
}

bool winTerm::LEDStat_MouseDown(LED*, int, int)
{
    return PortOpen;
}

void winTerm::LEDStat_MouseUp(LED* led, int x, int y)
{
    if (releasedInside(led, x, y))
        toggleOutputLine(controlIndex(led));
}

void winTerm::popStatus_Action(ToolButtonCanvas* button)
{
    if (!button)
        return;
    const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
    const int x = int(double(topLeft.x()) + double(button->width()) / 2.0);
    const int y = int(double(topLeft.y()) + double(button->height()) / 2.0);
    ShowQuickMenu(QPoint(x, y));
}
