/*
 * Describes each document type to a FileAssociationVK and has it register under one registry root
 * after another until one accepts. The type list supplies extension, description, icon and
 * version, and the program paths supply the open command and the icon folder.
 */
#include "prefs/FileAssociation.h"

#include "system/RegistryStore.h"
#include "prefs/FileTypes.h"
#include "system/FileAssociationVK.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ProgramPaths ProgramPaths::running()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
            QDir(dir).filePath(QStringLiteral("Quillmar Resources"))};
}

void associateFileType(RegistryStore& registry, const ProgramPaths& program, const QString& extension,
                       const QString& description, const QString& iconFileName, qint64 version)
{
    FileAssociationVK fa(registry);
    fa.AddExtension(extension, extension, QString(), QString());
    // Both parts are quoted so that paths with spaces stay whole: C:\My Apps\q.exe gives "C:\My
    // Apps\q.exe" "%1".
    fa.AddVerb(QStringLiteral("open"), u'"' + program.executable + u'"' + u' ' + QStringLiteral("\"%1\""));
    fa.setCompanyName(QStringLiteral("Ambrel's Freeware"));
    fa.setProductName(QStringLiteral("Quillmar"));
    fa.setFriendlyName(QStringLiteral("Quillmar ") + description);
    fa.setVersion(version);
    // No icon path is set unless the file exists. The folder is checked too, because QDir takes an
    // empty path as the working directory.
    const QFileInfo icon(QDir(program.resourcesFolder).filePath(iconFileName));
    if (!program.resourcesFolder.isEmpty() && icon.isFile())
        fa.setIconPath(QDir::toNativeSeparators(icon.absoluteFilePath()));

    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE\\Software\\Classes"}) {
        fa.setRegistryKey(QString::fromLatin1(root));
        if (fa.Register())
            return;
    }
    // The last root to try; its result is not passed on.
    fa.setRegistryKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"));
    fa.Register();
}

QList<DocumentAssociation> documentAssociations()
{
    _InitFileTypes();  // the extensions come from the document types
    return {
        {FileTypes::Settings(), QStringLiteral("Connection Settings"), QStringLiteral("DocIcon0.ico"), 1},
        {FileTypes::Connection(), QStringLiteral("Connection Settings (Legacy)"), QStringLiteral("DocIcon0.ico"), 1},
        {FileTypes::Session(), QStringLiteral("Session"), QStringLiteral("DocIcon1.ico"), 2},
    };
}

void associateFileTypes(RegistryStore& registry, const ProgramPaths& program)
{
    // Only the first extension of a type is registered, ".stc" for the legacy settings.
    for (const DocumentAssociation& a : documentAssociations())
        associateFileType(registry, program, a.type->extensionList().value(0), a.description, a.iconFile, a.version);
}
