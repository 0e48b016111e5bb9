// SettingsFileReader: brings connection-settings text in from disk. readSettingsFile
// appends a file's trimmed text to what the caller already has (default lines first, then
// the file's own); defaultSettingsFile finds the default settings file. App::ReadSettings
// and App::ReadDefaultSettings wrap them with the user's warning.
#pragma once

#include <QString>

struct SettingsReadError {
    QString phrase;  // " could not be opened." or " could not be read."
    int number = 0;  // the system's error number; 0 when none was given
    QString reason;  // the program's own reason when there is no number
};

// On success text becomes (text, "\n", content) trimmed as a whole; on failure text stays
// as it was and error says why.
bool readSettingsFile(const QString& file, QString& text, SettingsReadError* error);

// The warning's explanation for a failed read of file.
QString settingsReadExplanation(const QString& file, const SettingsReadError& error);

// The first of "default.QuillmarSettings" and "default.stc" in programDir, then the same
// two in prefsDir, that exists; "" when none does.
QString defaultSettingsFile(const QString& programDir, const QString& prefsDir);
