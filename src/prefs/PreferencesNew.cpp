/*
 * Holds keyed values in memory in the order they were first set, and carries them to and from a
 * property list in the user's folder. The constructor settles the paths; without a usable folder
 * they stay empty, and the methods that touch a file test for that first. ReadFile hands the text
 * to ReadText, which stores pairs through Put, and WriteFile turns the entries back into text
 * through fileText. A flag set by ReadFile makes WriteFile move a refused file aside before
 * replacing it. The page preferences are separate plain text beside it.
 */
#include "prefs/PreferencesNew.h"

#include "files/AtomicFile.h"
#include "files/BoundedFile.h"
#include "files/FileError.h"
#include "platform/PrefsFolder.h"
#include "prefs/PrefsMessages.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

namespace {

const QString kKeyOpen = QStringLiteral("<key>");
const QString kKeyClose = QStringLiteral("</key>");
const QString kStringOpen = QStringLiteral("<string>");
const QString kStringClose = QStringLiteral("</string>");

// Stops right after "<dict>" because every entry written by fileText starts with its own line end.
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>";

const QString kWarning = QStringLiteral("Warning");

// indexOf that remembers its last answer: for a start within [searched from, found at] the
// answer is the same, so searches that move forward read each character about once.
class PrefsTagFinder {
public:
    // Keeps references, so the text and the tag must outlive the finder.
    PrefsTagFinder(const QString& text, const QString& tag) : m_text(text), m_tag(tag) {}

    qsizetype from(qsizetype start)
    {
        // After from(0) found a tag at 40, from(10) returns 40 at once and from(41) searches
        // again. A remembered -1 also holds for every later start. Without m_searched the initial
        // -1 would pass for a real answer and every tag would seem missing.
        if (m_searched && start >= m_searchedFrom && (m_found < 0 || start <= m_found))
            return m_found;
        m_searched = true;
        m_searchedFrom = start;
        m_found = m_text.indexOf(m_tag, start);
        return m_found;
    }

private:
    const QString& m_text;
    const QString& m_tag;
    bool m_searched = false;
    qsizetype m_searchedFrom = 0;
    qsizetype m_found = -1;
};

} // namespace

PreferencesNew::PreferencesNew(const QString& name, const QString& baseFolder)
    : m_name(name),
      m_baseFolder(baseFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                        : baseFolder)
{
    Clear();
    const QString dir = m_baseFolder.isEmpty() ? QString() : QDir(m_baseFolder).filePath(name);
    if (dir.isEmpty() || !ensurePrivateFolder(dir)) {
        prefsMsgBox(QStringLiteral("Error accessing ") + name + QStringLiteral(" in ")
                        + QDir::toNativeSeparators(m_baseFolder)
                        + QStringLiteral("\n\nPlease make sure this directory exists and is accessible."),
                    32, name + QStringLiteral(" - Warning"));
        return;
    }
    // Set only once the folder is ready, so an empty path always means there is no folder to write
    // to.
    mDir = dir;
    mPrefsFile = QDir(mDir).filePath(name + QStringLiteral("_Prefs.plist"));
    mPagePrefsFile = QDir(mDir).filePath(name + QStringLiteral("_PagePrefs.plist"));
}

QVariant PreferencesNew::Get(const QString& key, const QVariant& def)
{
    // The default becomes a real entry, so the next WriteFile saves it too. Use Peek to look
    // without adding.
    if (!m_index.contains(key))
        Put(key, def);
    return m_entries.at(m_index.value(key)).second;
}

void PreferencesNew::Put(const QString& key, const QVariant& value)
{
    // An existing key keeps its place and only its value changes. Positions in m_index stay right
    // because entries are only appended or cleared all together, so removing a single one would
    // need a reindex.
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        m_entries[*it].second = value;
        return;
    }
    // The size before the append is the new entry's position: the first key gets 0. Appending
    // first would make every position one too high.
    m_index.insert(key, m_entries.size());
    m_entries.append({key, value});
}

QVariant PreferencesNew::Peek(const QString& key, const QVariant& def) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? def : m_entries.at(*it).second;
}

QStringList PreferencesNew::Keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        keys << entry.first;
    return keys;
}

void PreferencesNew::Clear()
{
    m_entries.clear();
    m_index.clear();
}

QString PreferencesNew::valueText(const QVariant& value)
{
    // QVariant's own text for a Boolean is lower case. A value read back from the file is already
    // the text "True" and passes through unchanged, so comparing with "True" works before and
    // after a restart.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QString PreferencesNew::ToXML(QString text)
{
    // "&" goes first; otherwise the "&" of a fresh "&lt;" would be escaped again, into "&amp;lt;".
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

QString PreferencesNew::FromXML(QString text)
{
    // "&amp;" last, so "&amp;lt;" becomes "&lt;" and not "<".
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QByteArray PreferencesNew::fileText() const
{
    QString text = QString::fromLatin1(kHeader);
    for (const auto& [key, value] : m_entries) {
        // The key "a" with value 1 gives "<key>a</key>" and "<string>1</string>" on tabbed lines
        // with a tab-only line between them. ReadText looks only for the tags, so this spacing
        // carries no meaning there.
        text += QStringLiteral("\n\t<key>") + ToXML(key) + QStringLiteral("</key>\n\t");
        text += QStringLiteral("\n\t<string>") + ToXML(valueText(value)) + QStringLiteral("</string>\n\t");
    }
    text += QStringLiteral("</dict>\n</plist>\n");
    text += QLatin1Char('\n');  // the line end of the final write-line
    return text.toUtf8();
}

bool PreferencesNew::WriteFile()
{
    // An empty store is refused before any file is touched, so it cannot replace saved preferences
    // with an empty list.
    if (m_entries.isEmpty()) {
        prefsPlainMessage(QStringLiteral("Can't write preferences because none have been set"));
        return false;
    }
    const QByteArray bytes = fileText();
    if (mPrefsFile.isEmpty()) {
        prefsMsgBox(QStringLiteral("Error creating preferences file.\n\nError: FolderItem is NIL"), 0, kWarning);
        return false;
    }
    // A file refused when it was read is kept aside before it is replaced.
    if (m_keepBeforeWrite) {
        const QString kept = mPrefsFile + QStringLiteral(".bak");
        const QByteArray from = QFile::encodeName(mPrefsFile);
        const QByteArray to = QFile::encodeName(kept);
        // The rename replaces an earlier ".bak", so only the latest refused file is kept. ENOENT
        // means the file has gone since it was read, which leaves nothing to keep and is no reason
        // to stop.
        if (::rename(from.constData(), to.constData()) != 0 && errno != ENOENT) {
            // Copied at once, since building the message may change errno.
            const int error = errno;
            prefsMsgBox(QStringLiteral("Error creating preferences file.\n\n") + fileErrorTextLine(error)
                            + QStringLiteral("\nThe unreadable preferences file could not be kept as ") + kept + u'.',
                        0, kWarning);
            return false;
        }
        makeFilePrivate(kept);
        // Cleared so that the next write does not move the good file over the kept one.
        m_keepBeforeWrite = false;
    }
    // Written atomically: a failed write leaves the previous file whole.
    QString error;
    int errorNumber = 0;
    if (!writeFileAtomically(mPrefsFile, bytes, true, &error, &errorNumber)) {
        prefsMsgBox(QStringLiteral("Error creating preferences file.\n\n") + fileErrorTextLine(errorNumber, error), 0,
                    kWarning);
        return false;
    }
    return true;
}

bool PreferencesNew::ReadFile()
{
    if (mPrefsFile.isEmpty()) {
        prefsMsgBox(QStringLiteral("Error reading preferences.\n\nError: FolderItem is NIL"), 0, kWarning);
        return false;
    }
    // A missing file needs no keeping and is not reported, as on a first start. Entries already in
    // memory stay, and the file's values replace those under the same keys.
    m_keepBeforeWrite = false;
    const BoundedRead read = readBoundedFile(mPrefsFile);
    if (read.status == BoundedRead::Missing)
        return false;
    m_keepBeforeWrite = true;  // until the file shows to be preferences
    if (!read.ok()) {
        prefsMsgBox(QStringLiteral("Error reading preferences.\n\n") + fileErrorTextLine(read.error, read.ownReason())
                        + QStringLiteral("\nA new preferences file will be created."),
                    0, kWarning);
        return false;
    }
    // Text without a complete key returns false with no message, and leaves the flag set for
    // WriteFile.
    m_keepBeforeWrite = !ReadText(QString::fromUtf8(read.bytes));
    return !m_keepBeforeWrite;
}

bool PreferencesNew::ReadText(const QString& text)
{
    // Every search below starts at or after the previous one for the same tag, so each
    // remembers where it found its tag last: a tag missing from the rest of the text is
    // looked for once, not once per key, and the whole read stays one pass.
    PrefsTagFinder keyOpen{text, kKeyOpen};
    PrefsTagFinder keyClose{text, kKeyClose};
    PrefsTagFinder stringOpen{text, kStringOpen};
    PrefsTagFinder stringClose{text, kStringClose};

    // Tells preferences from other text before anything is stored: false means no entry was
    // changed. True only promises one key with its closing tag, not that a pair was stored.
    const qsizetype first = keyOpen.from(0);
    if (first < 0 || keyClose.from(first + kKeyOpen.size()) < 0)
        return false;

    // A value counts only when its "<string>" comes before the next "<key>", so one odd
    // entry cannot shift every later pair; a broken tag ends the scan.
    qsizetype p = 0;
    // For "<key>a</key><string>1</string>" the key starts at 5 and ends at 6, the "<string>" is at
    // 12, the value runs from 20 to 21, and the next round starts at 30.
    while (true) {
        const qsizetype k = keyOpen.from(p);
        if (k < 0)
            break;
        const qsizetype keyStart = k + kKeyOpen.size();
        const qsizetype keyEnd = keyClose.from(keyStart);
        if (keyEnd < 0)
            break;
        const qsizetype nextKey = keyOpen.from(keyStart);
        // In "<key>a<key>b</key>" the next "<key>" at 6 comes before the "</key>" at 12, so "a" is
        // dropped and the scan resumes at "b".
        if (nextKey >= 0 && nextKey < keyEnd) {  // "<key>" without its "</key>"
            p = nextKey;
            continue;
        }
        const qsizetype afterKey = keyEnd + kKeyClose.size();
        const qsizetype s = stringOpen.from(afterKey);
        // With no "<string>" left, no later key can have a value either.
        if (s < 0)
            break;
        const qsizetype followingKey = keyOpen.from(afterKey);
        // In "<key>a</key><key>b</key><string>1</string>" the key at 12 comes before the string at
        // 24, so "a" is skipped and "b" gets "1".
        if (followingKey >= 0 && followingKey < s) {  // this key has no string of its own
            p = followingKey;
            continue;
        }
        const qsizetype valueStart = s + kStringOpen.size();
        const qsizetype valueEnd = stringClose.from(valueStart);
        if (valueEnd < 0)
            break;
        // Unescaped only after the cut, so a value that holds "</string>" in escaped form cannot
        // end early. Every value arrives as text, and for a repeated key the last one wins.
        Put(FromXML(text.mid(keyStart, keyEnd - keyStart)), FromXML(text.mid(valueStart, valueEnd - valueStart)));
        p = valueEnd + kStringClose.size();
    }
    return true;
}

void PreferencesNew::DeleteFile()
{
    // Only the file goes; the entries stay in memory, and a later WriteFile creates it again.
    if (!mPrefsFile.isEmpty() && QFile::exists(mPrefsFile))
        QFile::remove(mPrefsFile);
}

void PreferencesNew::WritePagePrefsFile(const QString& text)
{
    if (mPagePrefsFile.isEmpty()) {
        prefsPlainMessage(QStringLiteral("couldn't write page preferences File"));
        return;
    }
    QString error;
    int errorNumber = 0;
    if (!writeFileAtomically(mPagePrefsFile, (text + QLatin1Char('\n')).toUtf8(), true, &error, &errorNumber))
        prefsMsgBox(QStringLiteral("Error creating preferences file.\n\n") + fileErrorTextLine(errorNumber, error), 0,
                    kWarning);
}

QString PreferencesNew::ReadPagePrefsFile()
{
    // A missing file gives an empty text silently, while a failed read gives the same empty text
    // after a message.
    if (mPagePrefsFile.isEmpty() || !QFile::exists(mPagePrefsFile))
        return {};
    const BoundedRead read = readBoundedFile(mPagePrefsFile);
    if (!read.ok()) {
        prefsMsgBox(QStringLiteral("Error reading preferences.\n\n") + fileErrorTextLine(read.error, read.ownReason())
                        + QStringLiteral("\nA new preferences file will be created."),
                    0, kWarning);
        return {};
    }
    return QString::fromUtf8(read.bytes);
}

void PreferencesNew::DeletePagePrefsFile()
{
    if (!mPagePrefsFile.isEmpty() && QFile::exists(mPagePrefsFile))
        QFile::remove(mPagePrefsFile);
}

void PreferencesNew::SetupAppData()
{
    const QString oldFile = QDir(m_baseFolder).filePath(QStringLiteral("Quillmar_Prefs.plist"));
    // Call this before ReadFile, so that a copied file is read in the same run. A file already in
    // the new place is never overwritten.
    if (mPrefsFile.isEmpty() || QFile::exists(mPrefsFile) || !QFileInfo(oldFile).isFile())
        return;
    // Only a copy that worked is announced; the old file stays either way.
    if (!QFile::copy(oldFile, mPrefsFile))
        return;
    makeFilePrivate(mPrefsFile);
    // Only one empty line may appear in this prompt, because prefsMsgBox drops whatever follows a
    // second one.
    prefsMsgBox(QStringLiteral("Your Preferences File has been copied to a new location.\n\nOld location: ")
                    + QDir::toNativeSeparators(oldFile) + QStringLiteral("\nNew location: ")
                    + QDir::toNativeSeparators(mPrefsFile)
                    + QStringLiteral("\nYou may delete the file in the old location if you wish."),
                0, QStringLiteral("Quillmar"));
}
