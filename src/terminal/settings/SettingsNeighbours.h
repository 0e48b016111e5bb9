// SettingsNeighbours: the application services the settings code uses (error display, port
// and baud-rate lists, preferences, stores, message boxes), reached in one place. Each
// forwards to the application object; without one (plain-logic tests) it does the least the
// settings code relies on.
#pragma once

#include <QList>
#include <QString>

class QWidget;
class TerminalControl;

namespace SettingsNeighbours {

// The application's error display: a modal message (icon 0 none, 1 note, 2 caution,
// 3 stop), then, for a terminal, its error log.
void errorMessage(const QString& title, const QString& message, const QString& explanation, TerminalControl* term,
                  bool asNotification, int type);

// The first serial port of the application's port list, "" when it is empty.
QString defaultPortName();
bool isPortAvailable(const QString& name);
// The application's baud rates, ascending.
QList<int> applicationBaudRates();

bool fontAvailable(const QString& name);
void setStayOnTop(QWidget* window, bool onTop);
void applyWindowSettings(QWidget* window, int top, int left, int width, int height, bool withSize);

// The preferences folder (may not exist yet); the default settings text; a settings file's
// content appended to `text` (false, after a warning unless quiet, when it cannot be read).
QString prefsFolder();
QString readDefaultSettings();
bool readSettings(const QString& file, QString& text, bool quiet);

bool prefDefaultIncludePort();
bool prefDefaultIncludeWindowPos();
bool prefRestoreLastSession();
void addRecentFile(const QString& file);
void addSession(const QString& name, const QString& file);

// Now as "YYYY-MM-DD HH:MM:SS".
QString timeStamp();
// The classic message box: flags & 7 buttons, flags & 0x70 icon; the classic result code.
int msgBoxNew(const QString& text, int flags, const QString& title);
// A line in the developer's debug window.
void debugPrint(const QString& line);

}  // namespace SettingsNeighbours
