/*
 * Getters generated from the name tables each own one static cache object, which builds the file
 * names, asks locate() for their paths and keeps what was loaded. The search folders are read at
 * each lookup, so a change of folders affects later lookups but not what a cache already holds.
 * The caches take no lock around their loading.
 */
#include "controls/Resources.h"

#include "BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Resources {

namespace {

QStringList& overrideFolders()
{
    static QStringList folders;
    return folders;
}

QStringList defaultFolders()
{
    QStringList folders;
    // applicationDirPath() needs an application object, so before one exists this folder is left
    // out.
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Quillmar Resources"));
#ifdef QUILLMAR_BUILD_RESOURCES
    folders << QStringLiteral(QUILLMAR_BUILD_RESOURCES);
#endif
#ifdef QUILLMAR_SOURCE_RESOURCES
    folders << QStringLiteral(QUILLMAR_SOURCE_RESOURCES);
#endif
    return folders;
}

}  // namespace

QStringList searchFolders()
{
    return overrideFolders().isEmpty() ? defaultFolders() : overrideFolders();
}

void setSearchFolders(const QStringList& folders)
{
    overrideFolders() = folders;
}

QString locate(const QString& fileName)
{
    // The first match wins for each file separately, so the scales of one picture may come from
    // different folders.
    for (const QString& folder : searchFolders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

PicturePtr PictureResource::get()
{
    if (pic)
        return pic;
    // A scale that isn't found stays in the list as an empty path, which keeps the others at their
    // positions.
    const QStringList files{locate(m_name + ".png"), locate(m_name + "@2x.png"), locate(m_name + "@3x.png")};
    pic = Picture::open(files);
    return pic;
}

SoundPtr SoundResource::get()
{
    if (loaded)
        return permaSound;
    // Set before the attempt, so a missing file isn't searched for again.
    loaded = true;
    permaSound = Sound::open(locate(m_name + ".wav"));
    return permaSound;
}

QString PageResource::get()
{
    if (loaded)
        return permaText;
    loaded = true;
    QFile f(locate(m_name + ".html"));
    if (f.open(QIODevice::ReadOnly))
        permaText = QString::fromUtf8(f.readAll());
    return permaText;
}

// The static is built at the getter's first call, not at program start. For LEDredON this defines
// _x_LEDredON() with a cache named "LEDredON".
#define QUILLMAR_DEFINE_GETTER(Kind, Result, name) \
    Result _x_##name()                             \
    {                                              \
        static Kind cache(QStringLiteral(#name));  \
        return cache.get();                        \
    }
#define QUILLMAR_DEFINE_PICTURE(name) QUILLMAR_DEFINE_GETTER(PictureResource, PicturePtr, name)
#define QUILLMAR_DEFINE_SOUND(name) QUILLMAR_DEFINE_GETTER(SoundResource, SoundPtr, name)
#define QUILLMAR_DEFINE_PAGE(name) QUILLMAR_DEFINE_GETTER(PageResource, QString, name)
QUILLMAR_PICTURES(QUILLMAR_DEFINE_PICTURE)
QUILLMAR_SOUNDS(QUILLMAR_DEFINE_SOUND)
QUILLMAR_PAGES(QUILLMAR_DEFINE_PAGE)

#define QUILLMAR_NAME(name) QStringLiteral(#name),
QStringList pictureNames() { return {QUILLMAR_PICTURES(QUILLMAR_NAME)}; }
QStringList soundNames() { return {QUILLMAR_SOUNDS(QUILLMAR_NAME)}; }
QStringList pageNames() { return {QUILLMAR_PAGES(QUILLMAR_NAME)}; }

}  // namespace Resources
