// Resources: the named pictures, sounds and HTML pages the program loads at run time. Each
// resource has a getter `Resources::_x_<name>()` (names in ResourceNames.h) that loads it at
// first use and hands the same shared object to every later caller:
//
//   PicturePtr led = Resources::_x_LEDgreenON();   // null when the files are missing
//   if (SoundPtr s = Resources::_x_TerminalBeep()) s->play();
//   QString form = Resources::_x_qm_form();        // empty when the file is missing
//
// A picture that failed to load is tried again at the next call; a sound or page is looked
// for once per run. Files are looked for, in order, in "Quillmar Resources" next to the
// program, in the build's generated resources and in the source tree's resources folder.
#pragma once

#include "controls/Picture.h"
#include "controls/ResourceNames.h"
#include "controls/Sound.h"

#include <QString>
#include <QStringList>

namespace Resources {

QStringList searchFolders();
// Replaces the folders searched (tests); an empty list restores the defaults.
void setSearchFolders(const QStringList& folders);
// The path of the first folder's file of that name, or empty.
QString locate(const QString& fileName);

// The cache behind one picture getter: retried until a load succeeds.
class PictureResource {
public:
    explicit PictureResource(QString name) : m_name(std::move(name)) {}
    PicturePtr get();

private:
    QString m_name;
    PicturePtr pic;
};

// The cache behind one sound getter: looked for once.
class SoundResource {
public:
    explicit SoundResource(QString name) : m_name(std::move(name)) {}
    SoundPtr get();

private:
    QString m_name;
    bool loaded = false;
    SoundPtr permaSound;
};

// The cache behind one page getter: read once.
class PageResource {
public:
    explicit PageResource(QString name) : m_name(std::move(name)) {}
    QString get();

private:
    QString m_name;
    bool loaded = false;
    QString permaText;
};

#define QUILLMAR_DECLARE_PICTURE(name) PicturePtr _x_##name();
#define QUILLMAR_DECLARE_SOUND(name) SoundPtr _x_##name();
#define QUILLMAR_DECLARE_PAGE(name) QString _x_##name();
QUILLMAR_PICTURES(QUILLMAR_DECLARE_PICTURE)
QUILLMAR_SOUNDS(QUILLMAR_DECLARE_SOUND)
QUILLMAR_PAGES(QUILLMAR_DECLARE_PAGE)
#undef QUILLMAR_DECLARE_PICTURE
#undef QUILLMAR_DECLARE_SOUND
#undef QUILLMAR_DECLARE_PAGE

// Every name of each kind, in table order.
QStringList pictureNames();
QStringList soundNames();
QStringList pageNames();

}  // namespace Resources
