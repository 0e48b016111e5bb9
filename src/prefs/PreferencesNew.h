// PreferencesNew: the application's preferences store. It keeps keyed values (Booleans,
// integers, texts) in insertion order, writes them as an XML property list
// "<name>_Prefs.plist" and reads them back as texts, and owns the per-user folder `Dir`
// that holds every other per-user file of the program.
//
//   PreferencesNew pref("Quillmar");          // folder "Quillmar" in the config folder
//   pref.SetupAppData();                      // copies a file left in the old place
//   bool read = pref.ReadFile();
//   bool smart = PreferencesNew::valueText(pref.Get("Pref_SmartPause", true)) == "True";
//   pref.Put("Pref_SmartPause", false);
//   pref.WriteFile();                         // atomic, mode 0600
//
// Problems are told to the user through seams().prompter(); the store then carries on in
// memory. A folder or file that could not be obtained is an empty path.
#pragma once

#include "prefs/WindowSettings.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QWidget;

class PreferencesNew {
public:
    using WindowSettings = ::WindowSettings;

    // The store's format version, checked at start.
    static constexpr int Version = 2;

    // baseFolder is the user's configuration folder; empty means the standard one.
    explicit PreferencesNew(const QString& name, const QString& baseFolder = QString());

    // Empty when the folder could not be obtained.
    QString Dir() const { return mDir; }
    QString PrefsFile() const { return mPrefsFile; }
    QString PagePrefsFile() const { return mPagePrefsFile; }

    // Returns the value under key; a missing key first gets def stored under it.
    QVariant Get(const QString& key, const QVariant& def);
    void Put(const QString& key, const QVariant& value);
    // The value under key, or def when there is none; stores nothing.
    QVariant Peek(const QString& key, const QVariant& def = QVariant()) const;
    bool Contains(const QString& key) const { return m_index.contains(key); }
    QStringList Keys() const;
    void Clear();

    // True when the file was read and held at least one "<key>...</key>". A file that is there
    // but refused (unreadable, too large, not a file, no preferences in it) is kept as
    // "<file>.bak" (0600) when the file is next written.
    bool ReadFile();
    // What ReadFile does with the file's text: puts every "<key>" with its "<string>".
    bool ReadText(const QString& text);
    // Writes the whole map; true when the file was written.
    bool WriteFile();
    void DeleteFile();

    void WritePagePrefsFile(const QString& text);
    QString ReadPagePrefsFile();
    void DeletePagePrefsFile();

    // Copies "Quillmar_Prefs.plist" from the configuration folder itself (where older
    // versions kept it) when the new file is missing; the old file stays.
    void SetupAppData();

    // Window geometry under four keys: name + "_Left", "_Top", "_Width", "_Heigth".
    void PutWin(const QString& name, const WindowSettings& settings);
    WindowSettings GetWin(const QString& name);
    static WindowSettings CreateWindowSettings(const QWidget* window);
    static void ApplyWindowSettings(const WindowSettings& settings, QWidget* window, bool applyLimits);

    // The text a value is written as: "True"/"False", decimal, or the text itself.
    static QString valueText(const QVariant& value);

private:
    static QString ToXML(QString text);
    static QString FromXML(QString text);
    QByteArray fileText() const;

    QString m_name;
    QString m_baseFolder;
    QList<QPair<QString, QVariant>> m_entries;
    QHash<QString, qsizetype> m_index;
    QString mDir;
    QString mPrefsFile;
    QString mPagePrefsFile;
    bool m_keepBeforeWrite = false;
};
