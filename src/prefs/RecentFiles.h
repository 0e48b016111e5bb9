// RecentFiles: the settings files the user opened or saved most recently, newest first, at
// most 10 (Load takes a longer file whole). It fills the File menu's Open Recent submenu and
// lives between runs in "RecentFiles.ini" (one path a line) in the preferences folder.
//
//   RecentFiles recent(pref->Dir());
//   connect(&recent, &RecentFiles::MenuItemSelected, app, &App::OpenRecentDocument);
//   recent.Load();                   // at start
//   recent.GenerateMenu(openRecent); // on every menu-enabling pass
//   recent.Save();                   // at quit (atomic)
#pragma once

#include <QObject>
#include <QStringList>

class QMenu;

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 10;

    explicit RecentFiles(const QString& prefsDir, QObject* parent = nullptr);

    // Puts file at the top unless it is already listed (then nothing moves).
    void Add(const QString& file);
    // Writes the list; false when the file could not be written (nothing is told).
    bool Save();
    // Replaces the list by the file's; stops at the first entry that no longer exists.
    void Load();
    void GenerateMenu(QMenu* submenu);
    void Delete();

    bool HasItems() const { return !mRecentFiles.isEmpty(); }
    QStringList Items() const { return mRecentFiles; }
    QString listFile() const;

    // The handlers of the submenu's items.
    bool OpenRecentItemAction(int index);
    bool OpenRecentClearAction();

signals:
    void MenuItemSelected(const QString& file);

private:
    QString FileList() const;
    void ParseList(const QString& text);

    QString m_prefsDir;
    QStringList mRecentFiles;  // native paths, newest first
};
