// TerminalSubDialogs: the settings dialogs a terminal window shows over itself, as the
// commands that open them call them. Each makes its dialog for the window, shows it modally
// through DialogTerminal::showOverTerminal and deletes it. The result is in the window's own
// fields; each returns false when the window has gone or started closing meanwhile, and the
// caller then stops without reading it.
//
//   // the quick menu's "Custom...":
//   if (!TerminalSubDialogs::customPort(*this)) return;
//   if (CustomPortName.isEmpty()) CustomPortName = PortName; else PortName = CustomPortName;
#pragma once

#include <QString>

class DialogTerminal;
class QDialog;
class QWidget;

namespace TerminalSubDialogs {

// "TCP Configuration": an accepted OK has written PortName; Cancel or a refused name leave it.
bool tcpConfiguration(DialogTerminal& terminal);
// "Custom Serial Port": CustomPortName holds the trimmed name, "" after Cancel.
bool customPort(DialogTerminal& terminal);
// "Autocapture Filename": CustomCaptureName holds the text as typed (set it to the
// generated name first).
bool captureFilename(DialogTerminal& terminal);
// "File Transfer" for a task, "SEND" or "RECV": FileXferAbort is false after OK, and
// FileXferMode then holds the protocol.
bool fileXferProtocol(DialogTerminal& terminal, const QString& task);

// The dialogs alone, for a command that shows them itself (the caller deletes them).
QWidget* makeCaptureFilename(DialogTerminal* terminal);
QDialog* makeFileXferConfig(DialogTerminal* terminal, const QString& task);

}  // namespace TerminalSubDialogs
