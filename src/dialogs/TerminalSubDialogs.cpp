/*
 * Runs settings dialogs over a terminal window in a nested event loop and tells the caller whether
 * that window can still be used. The bool functions differ only in the dialog they create;
 * runOverTerminal shows it, deletes it and looks the terminal up again. The make functions only
 * construct a dialog and leave showing it to the caller.
 */
#include "dialogs/TerminalSubDialogs.h"

#include "dialogs/DialogTerminal.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winTCPconfig.h"

#include <QPointer>

namespace {

// The nested loop may take the window (and the dialog, its child) away.
bool runOverTerminal(DialogTerminal& terminal, SettingsSubDialog* created)
{
    QPointer<QWidget> window(terminal.widget());
    QPointer<SettingsSubDialog> dialog(created);
    terminal.showOverTerminal(dialog, true);
    if (dialog)
        dialog->ensureClosed();  // a script may answer without pressing a button
    // If the window took the dialog with it, the QPointer is null here and deleting null does
    // nothing.
    delete dialog.data();
    // The terminal reference may dangle by now, so the terminal is found again through the guarded
    // window pointer.
    DialogTerminal* still = DialogTerminal::of(window.data());
    return still && !still->closing();
}

}  // namespace

namespace TerminalSubDialogs {

bool tcpConfiguration(DialogTerminal& terminal)
{
    return runOverTerminal(terminal, new winTCPconfig(terminal.widget()));
}

bool customPort(DialogTerminal& terminal)
{
    return runOverTerminal(terminal, new winCustomPort(terminal.widget()));
}

bool captureFilename(DialogTerminal& terminal)
{
    return runOverTerminal(terminal, new winCaptureFilename(terminal.widget()));
}

bool fileXferProtocol(DialogTerminal& terminal, const QString& task)
{
    return runOverTerminal(terminal, new winFileXferConfig(terminal.widget(), task));
}

QWidget* makeCaptureFilename(DialogTerminal* terminal)
{
    return new winCaptureFilename(terminal ? terminal->widget() : nullptr);
}

QDialog* makeFileXferConfig(DialogTerminal* terminal, const QString& task)
{
    return new winFileXferConfig(terminal ? terminal->widget() : nullptr, task);
}

}  // namespace TerminalSubDialogs
