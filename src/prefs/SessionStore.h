// SessionStore: a session is the set of open terminal windows, kept as a text file of
// "name<TAB>settings-file path" lines. The store builds such a list (AddSession), writes it
// (SaveSession), reads it back and reopens each window (LoadSession), and keeps the last
// session of the run in "LastSession.ini" / "LastSession.bak" in the preferences folder.
//
//   auto s = app->NewSessionStore();           // or SessionStore(prefsDir, ops)
//   s->AddSession("Modem", "/home/u/modem.QuillmarSettings");
//   s->SaveSession("/home/u/lab.QuillmarSession");         // atomic
//
// Windows are opened and renamed through SessionWindowOps, which the application fills.
// Temporary settings files of never-saved windows ("_Temp<ms>_<name>.QuillmarSettings" in the
// preferences folder) survive only while a session names them.
#pragma once

#include "prefs/SessionWindowOps.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class SessionStore {
public:
    explicit SessionStore(const QString& prefsDir, SessionWindowOps ops = {});

    // Longest window name a session line gives (longer ones are cut).
    static constexpr qsizetype MaxWindowNameLength = 1024;

    void AddSession(const QString& name, const QString& settingsFile);
    bool LoadLastSession();
    // Writes "LastSession.ini" and sweeps abandoned temporary files; false when the
    // session could not be written (the previous files then stay as they were).
    bool SaveLastSession();
    void DeleteLastSession();
    // False when a file could not be deleted; the walk stops there.
    bool DeleteAbandonedFiles();
    // Writes the session built so far; true also when there was nothing to write. On a
    // failed write, error (when given) receives the reason, errorNumber the system's error
    // code (0: the reason is the program's own), and the old file stays whole.
    bool SaveSession(const QString& file, QString* error = nullptr, int* errorNumber = nullptr);
    // False when the file could not be read; error (when given) then says why.
    bool LoadSession(const QString& file, QString* error = nullptr);

    int Count() const { return int(mSessionPairs.size()); }
    QString errorLog() const { return merrorLog; }

    // The name a never-saved window's settings get: "_Temp", the milliseconds, "_", the
    // window name (with "/" made harmless) and ".QuillmarSettings".
    static QString TempDocumentName(qint64 milliseconds, const QString& windowName);
    // True for a file of that form lying directly in prefsDir (paths compared exactly).
    static bool IsTempDocument(const QString& file, const QString& prefsDir);
    // True for a file name of that form, in any letter case.
    static bool IsTempDocumentName(const QString& fileName);

    // The last-session files in the preferences folder.
    QString lastSessionFile() const;
    QString lastSessionBackup() const;

private:
    QString resolvePath(const QString& path, const QString& sessionFolder) const;

    QString m_prefsDir;
    SessionWindowOps m_ops;
    QList<QPair<QString, QString>> mSessionPairs;
    QSet<QString> tempFilenames;
    QString merrorLog;
};
