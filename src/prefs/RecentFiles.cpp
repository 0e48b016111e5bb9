/*
 * Keeps recently used paths in memory, and moves them to and from a small text file and a menu.
 * Add and the clearing item change only the list in memory; Save makes that lasting and Load
 * replaces it. Menu items carry list positions, not paths, so GenerateMenu has to run again after
 * the list changes.
 */
#include "prefs/RecentFiles.h"

#include "files/AtomicFile.h"
#include "files/BoundedFile.h"
#include "platform/PrefsFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

RecentFiles::RecentFiles(const QString& prefsDir, QObject* parent) : QObject(parent), m_prefsDir(prefsDir) {}

QString RecentFiles::listFile() const
{
    return m_prefsDir.isEmpty() ? QString() : QDir(m_prefsDir).filePath(QStringLiteral("RecentFiles.ini"));
}

void RecentFiles::Add(const QString& file)
{
    if (file.isEmpty())
        return;
    // Made absolute so that a relative and a full path to one file compare equal as text.
    const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (mRecentFiles.contains(path))
        return;
    mRecentFiles.prepend(path);
    // A loop, because Load may bring in more than the limit: 12 loaded and one added shrink to 10
    // here.
    while (mRecentFiles.size() > kMaxEntries)
        mRecentFiles.removeLast();
}

QString RecentFiles::FileList() const
{
    return mRecentFiles.join(QLatin1Char('\n'));
}

bool RecentFiles::Save()
{
    if (m_prefsDir.isEmpty() || !ensurePrivateFolder(m_prefsDir))
        return false;
    // An empty list is written too, so a cleared list also replaces the stored one.
    return writeFileAtomically(listFile(), FileList().toUtf8(), true);
}

void RecentFiles::Load()
{
    mRecentFiles.clear();
    const QString path = listFile();
    if (path.isEmpty())
        return;
    const BoundedRead read = readBoundedFile(path);
    // A missing or unreadable file just leaves the list empty.
    if (!read.ok())
        return;
    ParseList(QString::fromUtf8(read.bytes));
}

void RecentFiles::ParseList(const QString& text)
{
    // "\r\n" comes first so that it counts as one line end; as two it would make an empty line,
    // which ends the list.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    for (const QString& line : trimmed.split(lineEnd)) {
        // The first entry that is gone ends the list, and drops what follows it.
        if (line.isEmpty() || !QDir::isAbsolutePath(line) || !QFileInfo::exists(line))
            return;
        mRecentFiles.append(line);
    }
}

void RecentFiles::GenerateMenu(QMenu* submenu)
{
    if (!submenu)
        return;
    const QList<QAction*> old = submenu->actions();
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        submenu->removeAction(old.at(i));
        // Only actions the submenu owns are deleted; one with another parent is merely taken out.
        if (old.at(i)->parent() == submenu)
            delete old.at(i);
    }
    if (mRecentFiles.isEmpty())
        return;
    submenu->setEnabled(true);
    submenu->menuAction()->setEnabled(true);
    for (int i = 0; i < mRecentFiles.size(); ++i) {
        QString text = QFileInfo(mRecentFiles.at(i)).fileName();
        // A single "&" would mark a shortcut letter, so "a&b" is passed as "a&&b" to show as
        // "a&b".
        auto* item = new QAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")), submenu);
        item->setObjectName(QStringLiteral("FileOpenRecentItem"));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { OpenRecentItemAction(i); });
        submenu->addAction(item);
    }
    auto* separator = new QAction(submenu);
    separator->setSeparator(true);
    separator->setObjectName(QStringLiteral("FileOpenRecentSeparator"));
    submenu->addAction(separator);
    auto* clear = new QAction(QStringLiteral("Clear List"), submenu);
    clear->setObjectName(QStringLiteral("FileOpenRecentClear"));
    connect(clear, &QAction::triggered, this, [this] { OpenRecentClearAction(); });
    submenu->addAction(clear);
}

bool RecentFiles::OpenRecentItemAction(int index)
{
    // The list may have shrunk since the menu was built, so an outdated position is ignored.
    if (index >= 0 && index < mRecentFiles.size())
        emit MenuItemSelected(mRecentFiles.at(index));
    return true;
}

bool RecentFiles::OpenRecentClearAction()
{
    mRecentFiles.clear();  // the file keeps the old list until Save
    return true;
}

void RecentFiles::Delete()
{
    mRecentFiles.clear();
    const QString path = listFile();
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
}
