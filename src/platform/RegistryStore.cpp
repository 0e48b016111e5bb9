/*
 * Maps registry-style key paths onto groups of one INI file. A write first passes the hive and
 * denied-key check in openKey, which also leaves the marker that keyExists looks for; setValue
 * then stores the text in the key's values group. Changes sit in QSettings until it syncs; sync()
 * also narrows the file's permissions, and the destructor calls it.
 */
#include "platform/RegistryStore.h"

#include "platform/PrefsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// QSettings takes "\" and "/" as group separators, so a key path maps onto nested groups;
// a key's own values sit under the group ".values" so they cannot clash with subkeys.
const QString valuesGroup = QStringLiteral(".values");
const QString defaultValueName = QStringLiteral("@");
// A separate entry lets a key exist before it has any values.
const QString existsMarker = QStringLiteral(".key");

QString groupOf(const QString& keyPath)
{
    QString g = keyPath;
    g.replace(u'\\', u'/');
    return g;
}
}

RegistryStore::RegistryStore() : RegistryStore(defaultPath()) {}

RegistryStore::RegistryStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

RegistryStore::~RegistryStore()
{
    sync();
}

QString RegistryStore::defaultPath()
{
    return QDir(prefsFolderPath()).filePath(QStringLiteral("registry.ini"));
}

QString RegistryStore::path() const
{
    return m_settings->fileName();
}

bool RegistryStore::writable(const QString& keyPath) const
{
    const QString hive = keyPath.section(u'\\', 0, 0);
    if (!writableHives.contains(hive, Qt::CaseInsensitive))
        return false;
    // The added backslash keeps a denied "A\B" from also blocking "A\Bc", while "A\B\C" is
    // refused.
    for (const QString& denied : deniedKeys)
        if (keyPath.compare(denied, Qt::CaseInsensitive) == 0
            || keyPath.startsWith(denied + u'\\', Qt::CaseInsensitive))
            return false;
    return true;
}

QString RegistryStore::settingsKey(const QString& keyPath, const QString& valueName)
{
    // An empty name under "HKEY_CURRENT_USER\Software" gives
    // "HKEY_CURRENT_USER/Software/.values/@".
    return groupOf(keyPath) + u'/' + valuesGroup + u'/' + (valueName.isEmpty() ? defaultValueName : valueName);
}

bool RegistryStore::openKey(const QString& keyPath)
{
    if (!writable(keyPath))
        return false;
    // Marks this key alone: its parents get no marker, so keyExists stays false for them until
    // they are opened too.
    m_settings->setValue(groupOf(keyPath) + u'/' + existsMarker, true);
    return true;
}

bool RegistryStore::setValue(const QString& keyPath, const QString& valueName, const QString& value)
{
    if (!openKey(keyPath))
        return false;
    m_settings->setValue(settingsKey(keyPath, valueName), value);
    return true;
}

std::optional<QString> RegistryStore::value(const QString& keyPath, const QString& valueName) const
{
    const QVariant v = m_settings->value(settingsKey(keyPath, valueName));
    // Invalid means nothing is stored; a stored empty string still comes back as a value.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool RegistryStore::keyExists(const QString& keyPath) const
{
    return m_settings->contains(groupOf(keyPath) + u'/' + existsMarker);
}

bool RegistryStore::sync()
{
    const QString folder = QFileInfo(m_settings->fileName()).absolutePath();
    if (folder == QFileInfo(prefsFolderPath()).absoluteFilePath())
        ensurePrefsFolder();  // made private (0700) like every per-user folder of the program
    else
        QDir().mkpath(folder);
    m_settings->sync();
    // Comes after the write, since the file may not exist before it.
    if (QFileInfo(m_settings->fileName()).isFile())
        makeFilePrivate(m_settings->fileName());
    return m_settings->status() == QSettings::NoError;
}
