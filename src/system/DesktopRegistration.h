// DesktopRegistration: makes the program's document types known to the Linux desktop, the
// freedesktop way, in the user's own data folder ($XDG_DATA_HOME, else ~/.local/share)
// and nowhere else:
//   mime/packages/<id>.xml              the types: name, file-name patterns, icon
//   applications/<id>.desktop           the program: name, icon, Exec with %F, MimeType
//   icons/hicolor/<n>x<n>/{apps,mimetypes}/<icon>.png
// Each file is written atomically and only when its content changed. The desktop's caches
// are then refreshed with update-mime-database and update-desktop-database where they are
// installed (argument lists, never a shell); a missing tool is not an error.
//
//   if (DesktopRegistration::writeFiles(dataHome, program, types))
//       co_await DesktopRegistration::refreshCaches(dataHome);
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

struct DesktopDocumentType {
    QString mimeType;       // "application/org.quillmar.settings"
    QString comment;        // what a file manager calls the type
    QStringList patterns;   // "*.QuillmarSettings"
    int weight = 50;        // over other types with the same pattern when higher
    QString iconSource;     // a picture file the type's icons are scaled from
    QString iconName() const;  // the type's icon: "application-org.quillmar.settings"
};

struct DesktopProgram {
    QString desktopId;      // "org.quillmar.Quillmar": names the entry, the package and the icon
    QString name;
    QString genericName;
    QString comment;
    QString executable;     // absolute path of the program
    QString iconSource;
};

namespace DesktopRegistration {

// The icon sizes written, in pixels.
QList<int> iconSizes();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString dataHome();

QByteArray mimePackage(const QList<DesktopDocumentType>& types);
// The desktop entry; empty when the program's path cannot be written on an Exec line (it
// holds a line end or another control character).
QByteArray desktopEntry(const DesktopProgram& program, const QList<DesktopDocumentType>& types);
// The path as one quoted Exec argument, escaped for the quoting and the value rules.
QString execArgument(const QString& path);

// Writes the package, the entry and the icons below dataHome; false when a file could not
// be written. `changed` is set when anything was (re)written.
bool writeFiles(const QString& dataHome, const DesktopProgram& program, const QList<DesktopDocumentType>& types,
                bool* changed = nullptr);
// Runs the cache tools over dataHome's "mime" and "applications" folders.
QCoro::Task<> refreshCaches(QString dataHome);

} // namespace DesktopRegistration
