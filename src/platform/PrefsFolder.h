// The preferences folder: "Quillmar" under the user's configuration folder. It holds every
// per-user file of the program (preferences, sessions, recent files, "ports.ini", crash
// report). ensurePrefsFolder() creates it with mode 0700, or makes an existing one 0700.
#pragma once

#include <QString>

QString prefsFolderPath();
// Creates the folder when needed; returns false when it cannot be made.
bool ensurePrefsFolder();
// The same for any folder of the program's own: made with mode 0700 when missing; an
// existing one of this user's own is made 0700 as well.
bool ensurePrivateFolder(const QString& path);
// Gives an existing regular file (not a link) mode 0600; false when it is none or that fails.
bool makeFilePrivate(const QString& path);
// The per-user folder for files that last one run (the single-instance lock and socket, the
// page of a styled printout): the runtime folder when it is private to the user (0700, the
// user's own, not a link), else "Quillmar/runtime" in the user's cache folder, made 0700;
// never a shared folder. Empty when neither can be had.
QString privateRuntimeFolder();
