#include "app/TerminalLink.h"

#include "connection/DataConnection.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace TerminalLink {

QString Document(const winTerm* w)
{
    return w ? w->Document : QString();
}

void SetDocument(winTerm* w, const QString& path)
{
    w->Document = path;
}

bool KeepOnTop(const winTerm* w)
{
    return w && w->settings().KeepOnTop;
}

QString WindowTitle(const winTerm* w)
{
    return const_cast<winTerm*>(w)->WindowTitle();
}

void LogError(winTerm* w, const QString& title, const QString& message, const QString& explanation)
{
    w->LogError(title, message, explanation);
}

bool CloseForQuit(winTerm* w)
{
    return w->closeTerminal(true);
}

bool LoadSettings(winTerm* w, const QString& path)
{
    // No file: the default settings of a new window.
    if (path.isEmpty())
        return w->LoadSettings(QString(), true);
    return w->LoadSettings(path, false);
}

bool SaveSettings(winTerm* w, const QString& name, bool saveAs, bool asDefault)
{
    return w->SaveSettings(name, saveAs, asDefault);
}

bool IsATempDocument(const winTerm* w)
{
    return winTerm::IsATempDocument(w->Document);
}

void DoRefresh(winTerm* w)
{
    w->DoRefresh();
}

bool Changed(const winTerm* w)
{
    return w && w->Changed();
}

bool PortOpen(const winTerm* w)
{
    return w->PortOpen;
}

bool HasConnection(const winTerm* w)
{
    return w->tPort() != nullptr;
}

QString RetrieveSettings(const winTerm* w)
{
    return const_cast<winTerm*>(w)->RetrieveSettings(false, false);
}

void StopPolling(winTerm* w)
{
    if (QTimer* timer = w->ConnectionTimer())
        timer->stop();
}

void StopConnection(winTerm* w)
{
    if (DataConnection* c = w->tPort())
        c->Close();
    w->PortOpen = false;
}

void BuildMacrosMenu(winTerm* w, bool withShortcuts)
{
    if (QAction* macros = w->MacrosMenu(); macros && macros->menu())
        w->BuildMacrosMenu(macros->menu(), withShortcuts);
}

void UpdateMacroButton(winTerm* w)
{
    w->UpdateMacroButton();
}

} // namespace TerminalLink
