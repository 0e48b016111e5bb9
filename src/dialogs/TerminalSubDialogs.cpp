#include "dialogs/TerminalSubDialogs.h"

#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winTCPconfig.h"
#include "terminal/window/winTerm.h"

#include <QPointer>

namespace {

// The nested loop may take the window (and the dialog, its child) away.
bool runOverTerminal(winTerm& terminal, SettingsSubDialog* created)
{
    QPointer<winTerm> window(&terminal);
    QPointer<SettingsSubDialog> dialog(created);
    terminal.ShowLocalModalWindow(dialog, true);
    if (dialog)
        dialog->ensureClosed();  // a script may answer without pressing a button
    delete dialog.data();
    return window && !window->isClosing;
}

}  // namespace

namespace TerminalSubDialogs {

bool tcpConfiguration(winTerm& terminal)
{
    return runOverTerminal(terminal, new winTCPconfig(&terminal));
}

bool customPort(winTerm& terminal)
{
    return runOverTerminal(terminal, new winCustomPort(&terminal));
}

bool captureFilename(winTerm& terminal)
{
    return runOverTerminal(terminal, new winCaptureFilename(&terminal));
}

bool fileXferProtocol(winTerm& terminal, const QString& task)
{
    return runOverTerminal(terminal, new winFileXferConfig(&terminal, task));
}

QWidget* makeCaptureFilename(winTerm* terminal)
{
    return new winCaptureFilename(terminal);
}

QDialog* makeFileXferConfig(winTerm* terminal, const QString& task)
{
    return new winFileXferConfig(terminal, task);
}

}  // namespace TerminalSubDialogs
