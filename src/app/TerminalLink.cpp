/*
 * Thin forwarding layer that lets the application core act on a terminal window without using its
 * control class directly. It keeps no state of its own. Three of the queries accept a null window
 * and answer with a default; the other calls use the pointer at once, so their callers must hold a
 * live window.
 */
#include "app/TerminalLink.h"

#include "terminal/control/TerminalControl.h"
#include "terminal/settings/FrameSettings.h"

namespace TerminalLink {

// A null window gives the same empty path as one that was never saved.
QString Document(TerminalControl* w)
{
    return w ? w->document() : QString();
}

void SetDocument(TerminalControl* w, const QString& path)
{
    w->setDocument(path);
}

bool KeepOnTop(TerminalControl* w)
{
    return w && w->settings<FrameSettings>().KeepOnTop;
}

QString WindowTitle(TerminalControl* w)
{
    return w->windowName();
}

void LogError(TerminalControl* w, const QString& title, const QString& message, const QString& explanation)
{
    w->logError(title, message, explanation);
}

// The argument true marks the close as part of a quit.
bool CloseForQuit(TerminalControl* w)
{
    return w->closeWindow(true);
}

bool LoadSettings(TerminalControl* w, const QString& path)
{
    return w->loadSettingsFile(path);
}

bool SaveSettings(TerminalControl* w, const QString& name, bool saveAs, bool asDefault)
{
    return w->saveSettingsFile(name, saveAs, asDefault);
}

bool IsATempDocument(TerminalControl* w)
{
    return w->tempDocument();
}

void DoRefresh(TerminalControl* w)
{
    w->refreshViews();
}

// A null window counts as unchanged, so nothing is asked about it.
bool Changed(TerminalControl* w)
{
    return w && w->settingsChanged();
}

bool PortOpen(TerminalControl* w)
{
    return w->portOpen();
}

// Tests only that a connection object exists; whether its port is open is a separate question,
// answered by PortOpen.
bool HasConnection(TerminalControl* w)
{
    return w->connection() != nullptr;
}

QString RetrieveSettings(TerminalControl* w)
{
    return w->settingsText(false, false);
}

void StopPolling(TerminalControl* w)
{
    w->stopPolling();
}

void StopConnection(TerminalControl* w)
{
    w->stopConnection();
}

void BuildMacrosMenu(TerminalControl* w, bool withShortcuts)
{
    w->rebuildMacrosMenu(withShortcuts);
}

void UpdateMacroButton(TerminalControl* w)
{
    w->updateMacroButton();
}

} // namespace TerminalLink
