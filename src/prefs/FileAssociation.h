// Registration of the program's three document types (settings, legacy settings, sessions)
// in the registry store, tried under HKEY_CLASSES_ROOT, then HKEY_LOCAL_MACHINE\Software\Classes,
// then HKEY_CURRENT_USER\Software\Classes, stopping at the first root that takes it. The open
// command runs the program with the document's path. App::AssociateFileTypes calls
// associateFileTypes() with the running program's paths; failures are not reported.
#pragma once

#include <QList>
#include <QString>

class RegistryStore;
struct FileType;

struct ProgramPaths {
    QString executable;       // native path of the program
    QString resourcesFolder;  // where "DocIcon0.ico" and "DocIcon1.ico" are looked for

    // The running program and its "Quillmar Resources" folder beside it.
    static ProgramPaths running();
};

void associateFileType(RegistryStore& registry, const ProgramPaths& program, const QString& extension,
                       const QString& description, const QString& iconFileName, qint64 version);
void associateFileTypes(RegistryStore& registry, const ProgramPaths& program);

// The three document types as they are registered, in order: the type, its description,
// its icon file and the version of its program identifier.
struct DocumentAssociation {
    const FileType* type;
    QString description;
    QString iconFile;
    qint64 version;
};
QList<DocumentAssociation> documentAssociations();
