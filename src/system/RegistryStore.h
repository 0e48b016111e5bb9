// RegistryStore: a small stand-in for the system registry that file associations are written
// to: keys by full path ("HKEY_CURRENT_USER\Software\Classes\.stc"), each with a default value
// (value name "") and named string values, kept in a text file in the preferences folder
// ("registry.ini"). Nothing is written anywhere else.
//
// The file is read once, when the store is made, with the program's bounded reader: only a
// regular file of reasonable size is read and the open never waits (a FIFO there is refused,
// and the store starts empty). It is written whole and atomically by sync(), only when
// something was set. Its form, one section per key:
//
//   [HKEY_CURRENT_USER\Software\Classes\.stc]
//   @="Quillmar.Settings.1"
//   "PerceivedType"="text"
//
// As for a user without administrator rights, only the hives in writableHives accept writes
// (by default HKEY_CURRENT_USER); writing elsewhere, or a file that cannot be saved, is an
// access error the caller can tell from other failures (the setters return false).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class RegistryStore {
public:
    // The store in the preferences folder.
    RegistryStore();
    explicit RegistryStore(const QString& iniPath);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    QStringList writableHives{QStringLiteral("HKEY_CURRENT_USER")};
    // Keys (with their subkeys) that refuse writes, as a key with a restrictive access list.
    QStringList deniedKeys;

    static QString defaultPath();
    QString path() const;

    // Opens (and creates) a key for writing; false when its hive refuses access.
    bool openKey(const QString& keyPath);
    // Sets a string value ("" names the default value); false on an access error.
    bool setValue(const QString& keyPath, const QString& valueName, const QString& value);
    std::optional<QString> value(const QString& keyPath, const QString& valueName = QString()) const;
    bool keyExists(const QString& keyPath) const;
    // Writes what was set to the file; false when the file could not be saved.
    bool sync();

    // The file's text for keys and their values, and back (lines that do not parse are
    // skipped).
    using Keys = QMap<QString, QMap<QString, QString>>;
    static QByteArray serialize(const Keys& keys);
    static Keys parse(const QByteArray& text);

private:
    bool writable(const QString& keyPath) const;
    // Backslash and "/" both separate the parts of a key path; empty parts are dropped.
    static QString normalKey(const QString& keyPath);

    QString m_path;
    Keys m_keys;  // opened keys by normal path, each with its values ("" the default)
    bool m_dirty = false;
};
