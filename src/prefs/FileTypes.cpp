/*
 * Builds the file types once and answers questions about them: which patterns they show in a
 * dialog and which paths they match. Two function-local modules own the types, and the accessors
 * return plain pointers into them. _InitFileTypes() has to run before the accessors give anything
 * but nullptr. Matching and dialog filters both work from the semicolon-separated extension
 * string, split anew by extensionList().
 */
#include "prefs/FileTypes.h"

#include <QFileInfo>
#include <QList>
#include <memory>

namespace {
struct Module {
    // Each type lives in its own heap object, so pointers given out by add() stay good when the
    // list grows.
    QList<std::shared_ptr<const FileType>> pAllFileTypes;
    const FileType* add(FileType t)
    {
        pAllFileTypes.append(std::make_shared<const FileType>(std::move(t)));
        return pAllFileTypes.last().get();
    }
};

struct FileTypesModule : Module {
    const FileType* pConnection = nullptr;
    const FileType* pSession = nullptr;
    const FileType* pSettings = nullptr;
};
FileTypesModule& fileTypes()
{
    static FileTypesModule m;
    return m;
}

struct TextTypesModule : Module {
    const FileType* pSpecialAny = nullptr;
    const FileType* pTextPlain = nullptr;
    const FileType* pTextPlainSave = nullptr;
    const FileType* pSpecialDropAny = nullptr;
};
TextTypesModule& textTypes()
{
    static TextTypesModule m;
    return m;
}

// Builds one of the program's own types; its MIME type comes from the identifier, as in
// "application/org.quillmar.session".
FileType documentType(const char* name, const char* extension, const char* creator, const char* identifier)
{
    FileType t;
    t.name = QString::fromLatin1(name);
    t.extensions = QString::fromLatin1(extension);
    t.macType = QStringLiteral("TEXT");
    t.macCreator = QString::fromLatin1(creator);
    t.identifier = QString::fromLatin1(identifier);
    t.mimeType = QStringLiteral("application/") + t.identifier;
    t.imported = false;
    t.conformsTo = QStringLiteral("public.text");
    return t;
}

// Builds a type the program doesn't own, marked as imported and left without a MIME type.
FileType genericType(const char* name, const char* extensions, const char* macType, const char* conformsTo, const char* identifier)
{
    FileType t;
    t.name = QString::fromLatin1(name);
    t.extensions = QString::fromLatin1(extensions);
    t.macType = QString::fromLatin1(macType);
    t.macCreator = QStringLiteral("????");
    t.imported = true;
    t.conformsTo = QString::fromLatin1(conformsTo);
    t.identifier = QString::fromLatin1(identifier);
    return t;
}
}

QStringList FileType::extensionList() const
{
    // Skipping empty parts makes "" an empty list instead of a list with one empty extension, and
    // matchesEveryFile() counts on that.
    return extensions.split(u';', Qt::SkipEmptyParts);
}

bool FileType::matchesEveryFile() const
{
    const QStringList list = extensionList();
    // One ".*" among other extensions is enough to match everything.
    return list.isEmpty() || list.contains(QStringLiteral(".*"));
}

QStringList FileType::patterns() const
{
    if (matchesEveryFile())
        return {QStringLiteral("*")};
    QStringList out;
    for (const QString& ext : extensionList())
        out.append(u'*' + ext);
    return out;
}

QString FileType::filter() const
{
    // For ".stc" the pattern is "(*.stc)" and the entry "Connection Connection (*.stc)".
    const QString pattern = u'(' + patterns().join(u' ') + u')';
    // A name that already shows its pattern ("Text File (*.txt)") is the whole entry.
    return name.endsWith(pattern) ? name : name + u' ' + pattern;
}

bool FileType::matches(const QString& path) const
{
    if (matchesEveryFile())
        return true;
    // Only the file name is compared, by its ending and without regard to case: "/tmp/A.STC"
    // matches ".stc", while a folder called "x.stc" in the path has no effect.
    const QString fileName = QFileInfo(path).fileName();
    for (const QString& ext : extensionList())
        if (fileName.endsWith(ext, Qt::CaseInsensitive))
            return true;
    return false;
}

namespace FileTypes {
void _Initialize()
{
    FileTypesModule& m = fileTypes();
    // pSettings is assigned last below, so once it is set all three types exist and a second call
    // adds no duplicates.
    if (m.pSettings)
        return;
    m.pConnection = m.add(documentType("Connection Connection", ".stc", "vkQM", "org.quillmar.legacy-settings"));
    m.pSession = m.add(documentType("Quillmar Session", ".QuillmarSession", "", "org.quillmar.session"));
    m.pSettings = m.add(documentType("Quillmar Settings", ".QuillmarSettings", "", "org.quillmar.settings"));
}
const FileType* Connection() { return fileTypes().pConnection; }
const FileType* Session() { return fileTypes().pSession; }
const FileType* Settings() { return fileTypes().pSettings; }
}

namespace TextTypes {
void _Initialize()
{
    TextTypesModule& m = textTypes();
    if (m.pSpecialAny)
        return;
    m.pSpecialAny = m.add(genericType("All Files", ".*", "????", "", ""));
    m.pTextPlain = m.add(genericType(
        "Text File",
        ".asc;.ascii;.bas;.bin;.c;.class;.cp;.cpp;.h;.hex;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "TEXT",
        "public.data, public.content", "public.text"));
    m.pTextPlainSave = m.add(genericType("Text File (*.txt)", ".txt", "TEXT", "public.data, public.content", "public.text"));
    m.pSpecialDropAny = m.add(genericType("special/any", "", "????", "", ""));
}
const FileType* SpecialAny() { return textTypes().pSpecialAny; }
const FileType* TextPlain() { return textTypes().pTextPlain; }
const FileType* TextPlainSave() { return textTypes().pTextPlainSave; }
const FileType* SpecialDropAny() { return textTypes().pSpecialDropAny; }
}

void _InitFileTypes()
{
    FileTypes::_Initialize();
    TextTypes::_Initialize();
}

// Settings and Connection together give "Quillmar Settings, Connection Connection
// (*.QuillmarSettings *.stc)" followed by one entry for each, joined by ";;". An empty list gives
// an empty string.
QString fileDialogFilter(std::initializer_list<const FileType*> types)
{
    QStringList entries;
    QStringList names, patterns;
    bool anyAll = false;
    for (const FileType* t : types) {
        // Accessors give nullptr before _InitFileTypes(), and such types are left out.
        if (!t)
            continue;
        entries.append(t->filter());
        names.append(t->name);
        patterns.append(t->patterns());
        anyAll = anyAll || t->matchesEveryFile();
    }
    // A combined entry is pointless with one type, or when one of them already shows every file.
    if (entries.size() > 1 && !anyAll)
        entries.prepend(names.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(u' ') + u')');
    return entries.join(QStringLiteral(";;"));
}

const FileType* documentTypeOf(const QString& path)
{
    // The first match wins, in this order. Before _InitFileTypes() all three are null and the
    // result is nullptr.
    for (const FileType* t : {FileTypes::Settings(), FileTypes::Connection(), FileTypes::Session()})
        if (t && t->matches(path))
            return t;
    return nullptr;
}
