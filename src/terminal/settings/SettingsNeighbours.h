// SettingsNeighbours: the application services the settings code needs from the application
// core, the preferences and stores and the port and baud-rate lists, in one place. Each
// function is the least form of the service the settings code relies on; when the owning
// subsystem provides the service, the function forwards to it and nothing else changes.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;
class winTerm;

namespace SettingsNeighbours {

// Error display: a modal message (stop icon for type 3) through the Prompter, then, for a
// terminal, the window's error log.
void errorMessage(const QString& title, const QString& message, const QString& explanation, winTerm* term,
                  bool asNotification, int type);

// The name of the first serial port of the application's port list, "" when it is empty.
QString defaultPortName();
// The port is in the list or is an existing serial or character device (a pty included).
bool isPortAvailable(const QString& name);
// "TCP:" host ":" port or "TCPSERVER:" port.
bool isTcpPortName(const QString& name);
// The application's baud rates: the standard ones plus "baudrates.ini", sorted.
QList<int> applicationBaudRates();

bool fontAvailable(const QString& name);
void setStayOnTop(QWidget* window, bool onTop);
// Moves the window when (left, top) lies on a screen; with withSize also sizes it within
// its minimum and maximum.
void applyWindowSettings(QWidget* window, int top, int left, int width, int height, bool withSize);

// The preferences folder (may not exist yet) and the default settings text found first of
// "default.QuillmarSettings" and "default.stc" there.
QString prefsFolder();
QString readDefaultSettings();
// Appends a line end and the file's content to `text`, then trims; shows the read error
// (unless quiet) and returns false when the file cannot be read.
bool readSettings(const QString& file, QString& text, bool quiet);

// The three application preferences the settings code reads (all off by default).
struct Prefs {
    bool DefaultIncludePort = false;
    bool DefaultIncludeWindowPos = false;
    bool RestoreLastSession = false;
};
Prefs& prefs();

// The recent-files list (newest first) and the session being collected.
void addRecentFile(const QString& file);
const QStringList& recentFiles();
void addSession(const QString& name, const QString& file);
const QList<QPair<QString, QString>>& sessionEntries();
void clearSession();

// Now as "YYYY-MM-DD HH:MM:SS".
QString timeStamp();
// Classic message box: flags & 7 buttons, flags & 0x70 icon; returns the classic code.
int msgBoxNew(const QString& text, int flags, const QString& title);
// Appends a line to the developer debug log.
void debugPrint(const QString& line);
const QStringList& debugLines();

}  // namespace SettingsNeighbours
