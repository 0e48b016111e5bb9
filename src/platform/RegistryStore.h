// RegistryStore: a small stand-in for the system registry that file associations are written
// to: keys by full path ("HKEY_CURRENT_USER\Software\Classes\.stc"), each with a default value
// (value name "") and named string values, kept in an INI file in the preferences folder
// ("registry.ini"). Nothing is written anywhere else.
//
// As for a user without administrator rights, only the hives in writableHives accept writes
// (by default HKEY_CURRENT_USER); writing elsewhere, or a file that cannot be saved, is an
// access error the caller can tell from other failures (the setters return false).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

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

private:
    bool writable(const QString& keyPath) const;
    static QString settingsKey(const QString& keyPath, const QString& valueName);
    std::unique_ptr<QSettings> m_settings;
};
