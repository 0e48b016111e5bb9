/*
 * Keeps the whole store in a map in memory: the constructor fills it from the file, openKey() and
 * setValue() change it, and sync() writes it back as a whole, at the latest from the destructor.
 * Key paths go through normalKey() before each lookup, because the map compares exact text.
 * serialize() and parse() mirror each other, so an escape added to one needs its counterpart in
 * the other.
 */
#include "system/RegistryStore.h"

#include "files/AtomicFile.h"
#include "files/BoundedFile.h"
#include "platform/PrefsFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A quoted name or value: backslash, quote, CR and LF escaped with a backslash.
QByteArray registryQuote(const QString& text)
{
    QByteArray out = "\"";
    // This works on UTF-8 bytes; those of a multi-byte character are all above 127, so none is
    // taken for a quote or a backslash. Line breaks must be escaped because parse() splits the
    // text at them first.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + '"';
}

// Reads a quoted text at `at` (on its opening quote); false when it is not one.
bool registryUnquote(const QByteArray& line, qsizetype& at, QString& text)
{
    if (at >= line.size() || line[at] != '"')
        return false;
    QByteArray raw;
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            text = QString::fromUtf8(raw);
            return true;
        }
        // The pair is consumed together, so C:\\new in the file gives C:\new: the second backslash
        // is spent before the n is reached. Any other escaped character stands for itself.
        if (c == '\\' && at + 1 < line.size()) {
            c = line[++at];
            c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        raw += c;
    }
    return false;
}

// A key path in a section line: only what would end the line or the section is encoded.
QByteArray registryKeyText(const QString& key)
{
    // The percent sign and the closing bracket are not in the list, so a]b is written a%5Db and a
    // literal percent survives the decoding in parse().
    return key.toUtf8().toPercentEncoding("\\/ .-_~!$&'()*+,;=:@[{}#^`|<>\"?");
}

}  // namespace

RegistryStore::RegistryStore() : RegistryStore(defaultPath()) {}

RegistryStore::RegistryStore(const QString& iniPath) : m_path(iniPath)
{
    const BoundedRead read = readBoundedFile(iniPath);
    if (read.ok())
        m_keys = parse(read.bytes);
}

RegistryStore::~RegistryStore()
{
    // The result is lost here; a caller that must know whether the save worked calls sync() itself
    // beforehand.
    sync();
}

QString RegistryStore::defaultPath()
{
    return QDir(prefsFolderPath()).filePath(QStringLiteral("registry.ini"));
}

QString RegistryStore::path() const
{
    return m_path;
}

QString RegistryStore::normalKey(const QString& keyPath)
{
    QString key = keyPath;
    key.replace(u'/', u'\\');
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

bool RegistryStore::writable(const QString& keyPath) const
{
    const QString hive = keyPath.section(u'\\', 0, 0);
    if (!writableHives.contains(hive, Qt::CaseInsensitive))
        return false;
    // The added backslash limits the match to whole key parts: denying A\B refuses A\B\C but not
    // A\Bc. Entries are compared as they stand, so they must be in normal form.
    for (const QString& denied : deniedKeys)
        if (keyPath.compare(denied, Qt::CaseInsensitive) == 0
            || keyPath.startsWith(denied + u'\\', Qt::CaseInsensitive))
            return false;
    return true;
}

bool RegistryStore::openKey(const QString& keyPath)
{
    const QString key = normalKey(keyPath);
    if (!writable(key))
        return false;
    if (!m_keys.contains(key)) {
        m_keys.insert(key, {});
        m_dirty = true;
    }
    return true;
}

bool RegistryStore::setValue(const QString& keyPath, const QString& valueName, const QString& value)
{
    if (!openKey(keyPath))
        return false;
    QMap<QString, QString>& values = m_keys[normalKey(keyPath)];
    const auto stored = values.constFind(valueName);
    // Storing an equal value again does not mark the store as changed, which spares a file write.
    if (stored == values.cend() || *stored != value) {
        values.insert(valueName, value);
        m_dirty = true;
    }
    return true;
}

std::optional<QString> RegistryStore::value(const QString& keyPath, const QString& valueName) const
{
    const auto key = m_keys.constFind(normalKey(keyPath));
    if (key == m_keys.cend())
        return std::nullopt;
    const auto v = key->constFind(valueName);
    if (v == key->cend())
        return std::nullopt;
    return *v;
}

bool RegistryStore::keyExists(const QString& keyPath) const
{
    return m_keys.contains(normalKey(keyPath));
}

bool RegistryStore::sync()
{
    if (!m_dirty)
        return true;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (folder == QFileInfo(prefsFolderPath()).absoluteFilePath())
        ensurePrefsFolder();  // made private (0700) like every per-user folder of the program
    else
        QDir().mkpath(folder);
    if (!writeFileAtomically(m_path, serialize(m_keys), true))
        return false;
    // Reached only after a successful write, so a failed save stays pending for the next call.
    m_dirty = false;
    return true;
}

QByteArray RegistryStore::serialize(const Keys& keys)
{
    QByteArray out;
    // The map's sorted order makes equal contents give equal bytes. A key without values still
    // gets its section, so it exists after a reload.
    for (auto key = keys.cbegin(); key != keys.cend(); ++key) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + registryKeyText(key.key()) + "]\n";
        for (auto v = key->cbegin(); v != key->cend(); ++v)
            out += (v.key().isEmpty() ? QByteArray("@") : registryQuote(v.key())) + '=' + registryQuote(*v) + '\n';
    }
    return out;
}

RegistryStore::Keys RegistryStore::parse(const QByteArray& text)
{
    Keys keys;
    QMap<QString, QString>* current = nullptr;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('[') && line.endsWith(']') && line.size() > 2) {
            const QString key = normalKey(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(1, line.size() - 2))));
            // Repeated sections merge into one key, a later value replacing an earlier one. After
            // a section whose path has no parts, values are skipped until the next section.
            current = key.isEmpty() ? nullptr : &keys[key];
            continue;
        }
        if (!current || line.isEmpty())
            continue;
        qsizetype at = 0;
        QString name;
        if (line.startsWith("@="))
            at = 1;
        else if (!registryUnquote(line, at, name))
            continue;
        QString value;
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        if (registryUnquote(line, at, value) && at == line.size())
            current->insert(name, value);
    }
    return keys;
}
