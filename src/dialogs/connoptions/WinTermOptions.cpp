/*
 * Gives the options code its access to one terminal window by passing calls on to the winTerm
 * received at construction. The state accessors return that same object seen through its different
 * base classes, so a change made through one of them is at once a change of the window. The
 * pointer is used without a test, so the window has to outlive the calls made here. Only the
 * receive buffer, the port and the toolbar, which may be absent, are tested first.
 */
#include "dialogs/connoptions/WinTermOptions.h"

#include "connection/DataConnection.h"
#include "controls/BetterToolBar.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"

WinTermOptions::WinTermOptions(winTerm* terminal) : m_term(terminal) {}

ConnectionState& WinTermOptions::connection() { return *m_term; }
TransmitState& WinTermOptions::transmit() { return *m_term; }
ReceiveState& WinTermOptions::receive() { return *m_term; }
ViewState& WinTermOptions::view() { return *m_term; }
CaptureState& WinTermOptions::capture() { return *m_term; }
WindowState& WinTermOptions::window() { return *m_term; }

QWidget* WinTermOptions::widget() { return m_term; }
QString WinTermOptions::WindowTitle() { return m_term->WindowTitle(); }

QStringList WinTermOptions::terminalNames()
{
    QStringList names;
    for (winTerm* t : Globals::Terminals())
        names << t->WindowTitle();
    return names;
}

void WinTermOptions::Changed(bool changed) { m_term->Changed(changed); }
bool WinTermOptions::ShowToolbar() { return m_term->ShowToolbar(); }
void WinTermOptions::ShowToolbar(bool show) { m_term->ShowToolbar(show); }
int WinTermOptions::RefreshInterval() { return m_term->RefreshInterval(); }
void WinTermOptions::RefreshInterval(int ms) { m_term->RefreshInterval(ms); }
void WinTermOptions::PauseDisplay(bool pause) { m_term->PauseDisplay(pause); }
void WinTermOptions::GetBaudRates() { m_term->GetBaudRates(); }

// A missing buffer is first created at the size in the settings, so that a refused resize still
// leaves one whose capacity receiveBufferSize can report. The answer is that of setCapacity;
// getReceiveBuffer takes false as a refusal.
bool WinTermOptions::resizeReceiveBuffer(qint64 size)
{
    if (!m_term->RXBuffer)
        m_term->RXBuffer = std::make_unique<CircularStringBuffer>(m_term->RXBufferSize);
    return m_term->RXBuffer->setCapacity(qsizetype(size));
}

// Before a buffer exists, the configured size stands in for its capacity.
qint64 WinTermOptions::receiveBufferSize()
{
    return m_term->RXBuffer ? m_term->RXBuffer->capacity() : m_term->RXBufferSize;
}

void WinTermOptions::SetTerminalMode(int mode) { m_term->SetTerminalMode(mode); }

// Without a port object the type is not passed on.
void WinTermOptions::setConnectionType(int type)
{
    if (DataConnection* port = m_term->tPort())
        port->setConnectionType(type);
}

void WinTermOptions::SetPortOptions() { m_term->SetPortOptions(); }
void WinTermOptions::SetStatusLabels() { m_term->SetStatusLabels(); }
void WinTermOptions::ApplyFontSettings() { m_term->ApplyFontSettings(); }
void WinTermOptions::InitializeToolbar() { m_term->InitializeToolbar(); }

// The buttons come in toolbar order; a window without a toolbar gives an empty list.
QList<BetterToolbarButton*> WinTermOptions::toolbarItems()
{
    QList<BetterToolbarButton*> items;
    if (BetterToolBar* bar = m_term->mWinTermToolBar())
        for (int i = 0; i < bar->Count(); ++i)
            items << bar->ButtonAt(i);
    return items;
}

void WinTermOptions::HideInvisibleCanvas() { m_term->HideInvisibleCanvas(); }
