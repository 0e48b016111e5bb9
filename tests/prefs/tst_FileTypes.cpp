// The document and generic file types: their fields, their dialog filters and which files
// they take.
#include "TestRegistry.h"
#include "prefs/FileTypes.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Checks the file types behind the accessors in FileTypes and TextTypes, the dialog filters built
// from them and the lookup of a type by path. The accessors give null until _InitFileTypes has
// run, and the first test makes that call for the whole program run. Qt Test runs the slots in the
// order they are declared, so noTypesBeforeInitialisation must stay first and the later tests rely
// on it. The data functions pass accessors, finished filter texts or paths to the tests, which
// compare them with fixed expected values.
class tst_FileTypes : public QObject {
    Q_OBJECT
private slots:
    void noTypesBeforeInitialisation();
    void fields_data();
    void fields();
    void sameObjectsForTheWholeRun();
    void documentIdentifiersDiffer();
    void dialogFilters_data();
    void dialogFilters();
    void openDialogShowsOnlySettingsFiles();
    void documentTypeOf_data();
    void documentTypeOf();
    void dropTypeTakesEveryFile();
};

using Accessor = const FileType* (*)();
// Qt Test keeps a column's values by their metatype, so the function pointer type must be declared
// before it can be fetched.
Q_DECLARE_METATYPE(Accessor)

void tst_FileTypes::noTypesBeforeInitialisation()
{
    QVERIFY(!FileTypes::Settings());
    QVERIFY(!TextTypes::SpecialAny());
    // The leading :: picks the free function; inside the class the slot of the same name, which
    // takes no argument, would hide it.
    QVERIFY(!::documentTypeOf("a.stc"));
    _InitFileTypes();
    QVERIFY(FileTypes::Settings());
    QVERIFY(TextTypes::SpecialDropAny());
}

void tst_FileTypes::fields_data()
{
    // The rows hold the accessor and not its result; fields() calls it. The Accessor(...) cast
    // gives the cell the column's exact type, which Qt Test compares when a row is filled.
    QTest::addColumn<Accessor>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("macType");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QString>("conformsTo");

    QTest::newRow("Connection") << Accessor(FileTypes::Connection) << "Connection Connection" << ".stc" << "TEXT" << "vkQM" << false << "public.text";
    QTest::newRow("Session") << Accessor(FileTypes::Session) << "Quillmar Session" << ".QuillmarSession" << "TEXT" << "" << false << "public.text";
    QTest::newRow("Settings") << Accessor(FileTypes::Settings) << "Quillmar Settings" << ".QuillmarSettings" << "TEXT" << "" << false << "public.text";
    // This type and SpecialDropAny both take any file, yet their extension fields differ: ".*"
    // here, empty there.
    QTest::newRow("SpecialAny") << Accessor(TextTypes::SpecialAny) << "All Files" << ".*" << "????" << "????" << true << "";
    QTest::newRow("TextPlain") << Accessor(TextTypes::TextPlain) << "Text File"
                               << ".asc;.ascii;.bas;.bin;.c;.class;.cp;.cpp;.h;.hex;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt"
                               << "TEXT" << "????" << true << "public.data, public.content";
    QTest::newRow("TextPlainSave") << Accessor(TextTypes::TextPlainSave) << "Text File (*.txt)" << ".txt" << "TEXT" << "????" << true << "public.data, public.content";
    QTest::newRow("SpecialDropAny") << Accessor(TextTypes::SpecialDropAny) << "special/any" << "" << "????" << "????" << true << "";
}

void tst_FileTypes::fields()
{
    QFETCH(Accessor, type);
    QFETCH(QString, name);
    QFETCH(QString, extensions);
    QFETCH(QString, macType);
    QFETCH(QString, creator);
    QFETCH(bool, imported);
    QFETCH(QString, conformsTo);
    const FileType* t = type();
    QVERIFY(t);
    QCOMPARE(t->name, name);
    QCOMPARE(t->extensions, extensions);
    QCOMPARE(t->macType, macType);
    QCOMPARE(t->macCreator, creator);
    QCOMPARE(t->imported, imported);
    QCOMPARE(t->conformsTo, conformsTo);
    // Imported types carry no MIME type. The three document types do, and
    // documentIdentifiersDiffer() checks theirs.
    if (imported)
        QCOMPARE(t->mimeType, QString());
}

void tst_FileTypes::sameObjectsForTheWholeRun()
{
    const FileType* settings = FileTypes::Settings();
    const FileType* any = TextTypes::SpecialAny();
    // A second call must leave the objects where they are: the comparisons below are of addresses,
    // so a pointer fetched earlier stays usable.
    _InitFileTypes();
    QCOMPARE(FileTypes::Settings(), settings);
    QCOMPARE(TextTypes::SpecialAny(), any);
    // The list from ".asc" to ".txt" has 19 entries; a repeated initialisation that appended them
    // again would raise the number.
    QCOMPARE(TextTypes::TextPlain()->extensionList().size(), 19);
}

void tst_FileTypes::documentIdentifiersDiffer()
{
    // A set drops duplicates, so a size of 3 after three insertions proves that the values differ.
    QSet<QString> ids, mimes, names;
    for (const FileType* t : {FileTypes::Connection(), FileTypes::Session(), FileTypes::Settings()}) {
        QVERIFY(!t->identifier.isEmpty());
        QCOMPARE(t->mimeType, QStringLiteral("application/") + t->identifier);
        ids << t->identifier;
        mimes << t->mimeType;
        names << t->name;
    }
    QCOMPARE(ids.size(), 3);
    QCOMPARE(mimes.size(), 3);
    QCOMPARE(names.size(), 3);  // the names are the keys documents are dispatched by
}

void tst_FileTypes::dialogFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // These filters are built while the rows are made, so the types must exist by then. Two
    // document types give a joint entry first, with both names and both patterns, and then one
    // entry for each type.
    QTest::newRow("open settings")
        << fileDialogFilter({FileTypes::Settings(), FileTypes::Connection()})
        << "Quillmar Settings, Connection Connection (*.QuillmarSettings *.stc);;"
           "Quillmar Settings (*.QuillmarSettings);;Connection Connection (*.stc)";
    // No joint entry appears here. The name "Text File (*.txt)" already ends in its pattern, which
    // is not added a second time, and the extension ".*" turns into "*".
    QTest::newRow("capture and save text") << fileDialogFilter({TextTypes::TextPlainSave(), TextTypes::SpecialAny()})
                                           << "Text File (*.txt);;All Files (*)";
    QTest::newRow("send files") << fileDialogFilter({TextTypes::SpecialAny()}) << "All Files (*)";
    QTest::newRow("session") << fileDialogFilter({FileTypes::Session()}) << "Quillmar Session (*.QuillmarSession)";
}

void tst_FileTypes::dialogFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(filter, expected);
}

void tst_FileTypes::openDialogShowsOnlySettingsFiles()
{
    QTemporaryDir dir;
    // "d" has no extension and "f.stc.bak" has .stc only in the middle, so neither may pass the
    // patterns.
    for (const char* name : {"a.QuillmarSettings", "b.stc", "c.txt", "d", "e.QuillmarSession", "f.stc.bak"})
        QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
    // The first entry, up to the first ";;", is the joint one that covers both settings types.
    const QString first = fileDialogFilter({FileTypes::Settings(), FileTypes::Connection()}).section(";;", 0, 0);
    // Takes the text in the closing parentheses, "*.QuillmarSettings *.stc"; split at the space,
    // it gives the two name filters for the folder listing.
    const QString patterns = QRegularExpression(QStringLiteral("\\(([^)]*)\\)$")).match(first).captured(1);
    const QStringList shown = QDir(dir.path()).entryList(patterns.split(u' '), QDir::Files, QDir::Name);
    QCOMPARE(shown, (QStringList{"a.QuillmarSettings", "b.stc"}));
}

void tst_FileTypes::documentTypeOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("legacy") << "/x/old.stc" << "Connection Connection";
    QTest::newRow("legacy upper case") << "/x/OLD.STC" << "Connection Connection";
    QTest::newRow("settings") << "/x/port.QuillmarSettings" << "Quillmar Settings";
    QTest::newRow("session") << "/x/work.QuillmarSession" << "Quillmar Session";
    // TextPlain lists .txt, but it is no document type, so the lookup finds nothing.
    QTest::newRow("text") << "/x/notes.txt" << "";
    // The whole name is "stc": without a dot it is not an extension.
    QTest::newRow("no extension") << "/x/stc" << "";
    // The dot belongs to the folder; the file's own name has none.
    QTest::newRow("extension in the folder") << "/x.stc/file" << "";
}

void tst_FileTypes::documentTypeOf()
{
    QFETCH(QString, path);
    QFETCH(QString, typeName);
    const FileType* t = ::documentTypeOf(path);
    // A null result becomes an empty text, so an empty typeName in a row means that no type is
    // found.
    QCOMPARE(t ? t->name : QString(), typeName);
}

void tst_FileTypes::dropTypeTakesEveryFile()
{
    // The paths cover a listed extension, no extension, a leading dot and a document of the
    // program itself.
    for (const char* path : {"/x/a.bin", "/x/noext", "/x/.hidden", "/x/a.QuillmarSettings"}) {
        QVERIFY(TextTypes::SpecialDropAny()->matches(path));
        QVERIFY(TextTypes::SpecialAny()->matches(path));
    }
    QVERIFY(!TextTypes::TextPlainSave()->matches("/x/a.bin"));
    QVERIFY(TextTypes::TextPlain()->matches("/x/a.hpp"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_FileTypes)
#include "tst_FileTypes.moc"
