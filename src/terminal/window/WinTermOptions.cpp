/*
 * Carries out the options dialog's requests on one terminal window, mostly by passing each call
 * straight to a field or method of it. No settings are copied here: reads see the window's present
 * state and writes take effect on it at once. The window is held by a QPointer, which turns null
 * when the window is destroyed, so calls belong within the window's lifetime.
 */
#include "terminal/window/WinTermOptions.h"

#include "connection/DataConnection.h"
#include "controls/BetterToolBar.h"
#include "terminal/window/winTerm.h"
#include "ui/WindowRegistry.h"

#include <limits>

WinTermOptions::WinTermOptions(winTerm* terminal) : m_term(terminal) {}

const TerminalSettings& WinTermOptions::settings() { return m_term->settings(); }

QWidget* WinTermOptions::widget() { return m_term; }
QString WinTermOptions::WindowTitle() { return m_term->WindowTitle(); }

// Windows that share a title each add an entry, so the list can hold duplicates.
QStringList WinTermOptions::terminalNames()
{
    QStringList names;
    for (winTerm* t : WindowRegistry::openTerminals<winTerm>())
        names << t->WindowTitle();
    return names;
}

void WinTermOptions::Changed(bool changed) { m_term->Changed(changed); }

bool WinTermOptions::portOpen() { return m_term->PortOpen; }
QString WinTermOptions::customPortName() { return m_term->CustomPortName; }
QList<int> WinTermOptions::baudRates() { return m_term->BaudRates; }
void WinTermOptions::setCustomBaudrate(int rate) { m_term->CustomBaudrate = rate; }
void WinTermOptions::setOptionsDialog(QWidget* dialog) { m_term->mWinConnOptions = dialog; }
QWidget* WinTermOptions::optionsDialog() { return m_term->mWinConnOptions; }
void WinTermOptions::setBoundWindow(QWidget* window) { m_term->CurrentModalWindow = window; }
int WinTermOptions::lastOptionsPage() { return m_term->LastPrefTab; }
void WinTermOptions::setLastOptionsPage(int page) { m_term->LastPrefTab = page; }
bool WinTermOptions::expertMode() { return m_term->ExpertMode; }
void WinTermOptions::setExpertMode(bool on) { m_term->ExpertMode = on; }
QList<BetterToolbarButton*> WinTermOptions::toolbarButtons() { return m_term->ToolBarButtons; }

void WinTermOptions::setMacros(const QStringList& records) { m_term->settings().TxMacros = records; }

void WinTermOptions::GetBaudRates() { m_term->GetBaudRates(); }

// A buffer is created first if there is none, then resized. The setting takes the capacity the
// buffer really has afterwards, not the requested size, and is capped to fit an int: a capacity of
// 3000000000 is stored as 2147483647.
bool WinTermOptions::resizeReceiveBuffer(qint64 size)
{
    if (!m_term->RXBuffer)
        m_term->RXBuffer = std::make_unique<CircularStringBuffer>(m_term->settings().RXBufferSize);
    const bool resized = m_term->RXBuffer->setCapacity(qsizetype(size));
    // The setting follows the buffer at once, so the two agree even if the dialog goes first.
    m_term->settings().RXBufferSize = int(std::min<qint64>(m_term->RXBuffer->capacity(), std::numeric_limits<int>::max()));
    return resized;
}

// Until a buffer exists, the size it would be created with is reported.
qint64 WinTermOptions::receiveBufferSize()
{
    return m_term->RXBuffer ? m_term->RXBuffer->capacity() : m_term->settings().RXBufferSize;
}

void WinTermOptions::PauseDisplay(bool pause) { m_term->PauseDisplay(pause); }

// Reads the buttons from the toolbar itself in index order, whereas toolbarButtons returns the
// window's own list; empty when there is no toolbar.
QList<BetterToolbarButton*> WinTermOptions::toolbarItems()
{
    QList<BetterToolbarButton*> items;
    if (BetterToolBar* bar = m_term->mWinTermToolBar())
        for (int i = 0; i < bar->Count(); ++i)
            items << bar->ButtonAt(i);
    return items;
}

void WinTermOptions::HideInvisibleCanvas() { m_term->HideInvisibleCanvas(); }

// Overwrites the whole object, including what setMacros and resizeReceiveBuffer wrote, so edited
// must already carry those values for them to survive.
void WinTermOptions::replaceSettings(const TerminalSettings& edited) { m_term->settings() = edited; }
void WinTermOptions::forgetLostPort() { m_term->LostPort = false; }
void WinTermOptions::ApplyFontSettings() { m_term->ApplyFontSettings(); }
void WinTermOptions::setToolbarShown(bool show) { m_term->ShowToolbar(show); }
void WinTermOptions::InitializeToolbar() { m_term->InitializeToolbar(); }
void WinTermOptions::setRefreshInterval(int ms) { m_term->RefreshInterval(ms); }
void WinTermOptions::SetStatusLabels() { m_term->SetStatusLabels(); }
void WinTermOptions::SetTerminalMode(int mode) { m_term->SetTerminalMode(mode); }

// Without a port object the call does nothing.
void WinTermOptions::setConnectionType(int type)
{
    if (DataConnection* port = m_term->tPort())
        port->setConnectionType(type);
}

void WinTermOptions::SetPortOptions() { m_term->SetPortOptions(); }
