#include "prefs/SessionStore.h"

#include "files/AtomicFile.h"
#include "files/BoundedFile.h"
#include "platform/PrefsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kSettingsExtension = QStringLiteral(".QuillmarSettings");

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

} // namespace

SessionStore::SessionStore(const QString& prefsDir, SessionWindowOps ops) : m_prefsDir(prefsDir), m_ops(std::move(ops))
{
}

QString SessionStore::lastSessionFile() const
{
    return m_prefsDir.isEmpty() ? QString() : QDir(m_prefsDir).filePath(QStringLiteral("LastSession.ini"));
}

QString SessionStore::lastSessionBackup() const
{
    return m_prefsDir.isEmpty() ? QString() : QDir(m_prefsDir).filePath(QStringLiteral("LastSession.bak"));
}

QString SessionStore::TempDocumentName(qint64 milliseconds, const QString& windowName)
{
    QString name = windowName;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).remove(QChar(0));
    return QStringLiteral("_Temp") + QString::number(milliseconds) + QLatin1Char('_') + name + kSettingsExtension;
}

bool SessionStore::IsTempDocumentName(const QString& fileName)
{
    // Only the form TempDocumentName makes, so a user's file that merely contains "_Temp"
    // is never taken for one; letter case does not count ("_temp1_a.quillmarsettings").
    static const QRegularExpression form(QStringLiteral("^_Temp[0-9]+_[^/]*\\.QuillmarSettings$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(fileName).hasMatch();
}

bool SessionStore::IsTempDocument(const QString& file, const QString& prefsDir)
{
    if (file.isEmpty() || prefsDir.isEmpty())
        return false;
    const QFileInfo info(file);
    return QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QDir(prefsDir).absolutePath())
        && IsTempDocumentName(info.fileName());
}

void SessionStore::AddSession(const QString& name, const QString& settingsFile)
{
    if (settingsFile.isEmpty())
        return;
    mSessionPairs.append({name, QDir::toNativeSeparators(QFileInfo(settingsFile).absoluteFilePath())});
    if (IsTempDocument(settingsFile, m_prefsDir))
        tempFilenames.insert(QFileInfo(settingsFile).fileName());
}

bool SessionStore::SaveSession(const QString& file, QString* error, int* errorNumber)
{
    if (mSessionPairs.isEmpty())
        return true;
    QStringList lines;
    for (auto [name, path] : mSessionPairs) {
        // A TAB or line end in a window title would make its line unreadable.
        static const QRegularExpression breaking(QStringLiteral("[\t\r\n]"));
        name.replace(breaking, QStringLiteral(" "));
        lines << name + QLatin1Char('\t') + path;
    }
    if (file.isEmpty())
        return false;
    // Files of the preferences folder are the user's alone.
    const bool inPrefsFolder = !m_prefsDir.isEmpty()
        && QDir::cleanPath(QFileInfo(file).absolutePath()) == QDir::cleanPath(QDir(m_prefsDir).absolutePath());
    return writeFileAtomically(file, lines.join(QLatin1Char('\n')).toUtf8(), inPrefsFolder, error, errorNumber);
}

QString SessionStore::resolvePath(const QString& path, const QString& sessionFolder) const
{
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = QDir::cleanPath(sessionFolder);
    for (const QString& component : normalised.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (current == QLatin1String("/"))
                return {};  // more ".." than folders
            current = QFileInfo(current).path();
        } else if (component == QLatin1String("~")) {
            current = QDir::homePath();
        } else {
            current = QDir(current).filePath(component);
        }
    }
    return current;
}

bool SessionStore::LoadSession(const QString& file, QString* error)
{
    // A session file is a few lines; a FIFO, a device or a huge file is not one.
    const BoundedRead read = readBoundedFile(file);
    if (!read.ok()) {
        if (error)
            *error = read.reason();
        return false;
    }
    const QStringList lines = splitLines(QString::fromUtf8(read.bytes));
    const QString sessionFolder = QFileInfo(file).absolutePath();

    tempFilenames.clear();
    merrorLog.clear();
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 2)
            continue;
        // The name becomes a window title; a longer one cannot be meant and would take
        // seconds to lay out.
        const QString name = fields.at(0).left(MaxWindowNameLength);
        QString path = fields.at(1);
        QString item;
        if (path.startsWith(QLatin1Char('.')) || path.startsWith(QLatin1Char('~'))) {
            item = resolvePath(path, sessionFolder);
            if (!item.isEmpty())
                path = QDir::toNativeSeparators(item);
        } else if (QDir::isAbsolutePath(path)) {
            item = path;
        }
        if (!item.isEmpty() && QFileInfo::exists(item)) {
            QWidget* window = m_ops.openDocument ? m_ops.openDocument(item) : nullptr;
            if (!window)
                merrorLog += QStringLiteral("Error loading: ") + path + QLatin1Char('\n');
            if (IsTempDocument(item, m_prefsDir)) {
                tempFilenames.insert(QFileInfo(item).fileName());
                if (window && m_ops.detachFromTemp)
                    m_ops.detachFromTemp(window, name);
            }
        } else {
            merrorLog += QStringLiteral("Not found: ") + path + QLatin1Char('\n');
        }
    }
    merrorLog = merrorLog.trimmed();
    return true;
}

bool SessionStore::LoadLastSession()
{
    const QString ini = lastSessionFile();
    if (ini.isEmpty())
        return false;
    if (!QFileInfo::exists(ini)) {
        const QString bak = lastSessionBackup();
        if (!QFileInfo(bak).isFile())
            return false;
        // The backup goes only once its copy is in place; a failed copy leaves it, and the
        // temporary files it names, for the next start.
        if (!QFile::copy(bak, ini))
            return false;
        QFile::remove(bak);
    }
    const bool result = LoadSession(ini);
    DeleteLastSession();
    return result;
}

bool SessionStore::SaveLastSession()
{
    merrorLog.clear();
    if (m_prefsDir.isEmpty() || !ensurePrivateFolder(m_prefsDir))
        return false;
    // The new session is written before the backup goes, so a failed write keeps the
    // backup for the next start.
    if (!SaveSession(lastSessionFile()))
        return false;
    const QString bak = lastSessionBackup();
    if (QFileInfo::exists(bak) && !QFile::remove(bak))
        return false;
    return DeleteAbandonedFiles();
}

void SessionStore::DeleteLastSession()
{
    mSessionPairs.clear();
    DeleteAbandonedFiles();
    const QString ini = lastSessionFile();
    if (ini.isEmpty() || !QFileInfo::exists(ini))
        return;
    if (!QFileInfo(ini).isFile()) {
        QFile::remove(ini);  // nothing of a session to keep in a FIFO or a device node
        return;
    }
    const QString bak = lastSessionBackup();
    if (QFileInfo::exists(bak) && !QFile::remove(bak))
        return;
    if (!QFile::copy(ini, bak))
        return;
    QFile::remove(ini);
}

bool SessionStore::DeleteAbandonedFiles()
{
    if (m_prefsDir.isEmpty())
        return true;
    const QFileInfoList entries =
        QDir(m_prefsDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QFileInfo& entry = entries.at(i);
        if (entry.isSymLink() || !entry.isFile())
            continue;
        if (!IsTempDocumentName(entry.fileName()) || tempFilenames.contains(entry.fileName()))
            continue;
        if (!QFile::remove(entry.absoluteFilePath()))
            return false;  // the rest stays, and so do the names still needed
    }
    tempFilenames.clear();
    return true;
}
