// File types the program hands to its dialogs, to the desktop and to drop targets. FileTypes
// are the program's own documents (settings, legacy settings, sessions); TextTypes the generic
// ones (any file, text files, anything dropped). _InitFileTypes() sets both up once at process
// start; before that every accessor gives nullptr, after it the same object for the whole run.
//
//   prompter.openFile({.title = "Open Connection Options",
//                      .filter = fileDialogFilter({FileTypes::Settings(), FileTypes::Connection()})});
//   if (documentTypeOf(path) == FileTypes::Session()) ...
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

struct FileType {
    QString name;        // shown in a dialog's type list; also the type's key
    QString extensions;  // ".a;.b", ".*" for every file, "" for none
    QString macType;
    QString macCreator;
    QString mimeType;
    bool imported = false;  // false: the program's own document type
    QString conformsTo;
    QString identifier;     // uniform type identifier, "" where there is none

    QStringList extensionList() const;
    bool matchesEveryFile() const;  // ".*", or no extension at all
    // "*.QuillmarSettings"; "*" for a type that matches every file.
    QStringList patterns() const;
    // One entry of a Qt file-dialog filter, e.g. "Quillmar Settings (*.QuillmarSettings)".
    QString filter() const;
    bool matches(const QString& path) const;
};

namespace FileTypes {
void _Initialize();
const FileType* Connection();
const FileType* Session();
const FileType* Settings();
}

namespace TextTypes {
void _Initialize();
const FileType* SpecialAny();
const FileType* TextPlain();
const FileType* TextPlainSave();
const FileType* SpecialDropAny();
}

void _InitFileTypes();

// A dialog filter that offers the given types. Several document types first get one entry
// that shows them all together, then one entry each.
QString fileDialogFilter(std::initializer_list<const FileType*> types);

// The document type (FileTypes) a file belongs to by its extension, or nullptr.
const FileType* documentTypeOf(const QString& path);
