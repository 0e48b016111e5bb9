// TerminalLink: what the application core reads and asks of a terminal window, in one
// place: its settings document, keep-on-top setting, title, error log, settings loading and
// saving, and the connection state the crash report records. Each call forwards to the
// window's TerminalControl.
#pragma once

#include <QString>

class TerminalControl;

namespace TerminalLink {

// The settings file the window was loaded from or last saved to; empty when never saved.
QString Document(TerminalControl* w);
void SetDocument(TerminalControl* w, const QString& path);
bool KeepOnTop(TerminalControl* w);
// The title without the unsaved mark, trimmed.
QString WindowTitle(TerminalControl* w);
// Stops the window's connection timer: no more polling, receiving or error processing.
void StopPolling(TerminalControl* w);
void LogError(TerminalControl* w, const QString& title, const QString& message, const QString& explanation);
// Reads the settings file into the window (empty path: the default settings); false when
// the file cannot be read.
bool LoadSettings(TerminalControl* w, const QString& path);
// Asks for a file and saves the window's settings there; false when cancelled or failed.
bool SaveSettings(TerminalControl* w, const QString& name, bool saveAs, bool asDefault);
bool IsATempDocument(TerminalControl* w);
// The window's settings are changed and not saved: closing it asks about them.
bool Changed(TerminalControl* w);
void DoRefresh(TerminalControl* w);
// Closes the window as the application quits (it stores its session entry); false when it
// stays open.
bool CloseForQuit(TerminalControl* w);
// Rebuilds the macro items of the Macros menu in the window's own bar, and its toolbar's
// macro button, after the menu shortcuts were switched.
void BuildMacrosMenu(TerminalControl* w, bool withShortcuts);
void UpdateMacroButton(TerminalControl* w);

// Crash report: connection state and the full settings text.
bool PortOpen(TerminalControl* w);
bool HasConnection(TerminalControl* w);
QString RetrieveSettings(TerminalControl* w);
// Stops polling and closes the connection, leaving the window's PortOpen false.
void StopConnection(TerminalControl* w);

} // namespace TerminalLink
