// Registering the three document types: the root that takes them, the entries, the icon
// lookup and a repeated run.
#include "TestMain.h"
#include "TestApp.h"
#include "system/RegistryStore.h"
#include "prefs/FileAssociation.h"
#include "platform/PrefsFolder.h"

#include <QTemporaryDir>

// Runs associateFileTypes against a RegistryStore and checks which root takes the entries, what is
// stored there and that a second run leaves the same bytes. programWithIcons lays out a resources
// folder in a temporary directory, and the tests then read back what the call stored beneath the
// two identifiers v1 and v2. The first three tests keep the store in an ini file of their own. The
// last one goes through TestApp to the store at the default path and needs that file to be absent
// when it begins.
class tst_FileAssociation : public QObject {
    Q_OBJECT
private slots:
    void fallsBackToTheUserRoot_data();
    void fallsBackToTheUserRoot();
    void withoutIconsNoDefaultIcon();
    void runningTwiceChangesNothing();
    void appWritesOnlyThePrefsFolderStore();
};

namespace {
// Both settings extensions, .QuillmarSettings and .stc, point to v1; .QuillmarSession points to
// v2.
const QString v1 = QStringLiteral("Ambrel's Freeware.Quillmar.1");
const QString v2 = QStringLiteral("Ambrel's Freeware.Quillmar.2");

ProgramPaths programWithIcons(const QTemporaryDir& dir)
{
    // The folder has to exist before the icons, since QFile::open does not create missing parent
    // folders.
    QDir(dir.path()).mkdir("Quillmar Resources");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The icons exist by name but have no content.
    for (const char* icon : {"DocIcon0.ico", "DocIcon1.ico"})
        QFile(dir.filePath(QStringLiteral("Quillmar Resources/") + icon)).open(QIODevice::WriteOnly);
    return {dir.filePath("quillmar"), dir.filePath("Quillmar Resources")};
}
}

// The rows widen the set of writable hives. The expected root is the first writable one in the
// order classes root, machine classes, user classes, so the second row expects the machine root
// although the user's hive is writable too.
void tst_FileAssociation::fallsBackToTheUserRoot_data()
{
    QTest::addColumn<QStringList>("writable");
    QTest::addColumn<QString>("root");
    QTest::newRow("only the user's root") << QStringList{"HKEY_CURRENT_USER"} << "HKEY_CURRENT_USER\\Software\\Classes";
    QTest::newRow("machine classes writable") << QStringList{"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}
                                              << "HKEY_LOCAL_MACHINE\\Software\\Classes";
    QTest::newRow("everything writable") << QStringList{"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}
                                         << "HKEY_CLASSES_ROOT";
}

void tst_FileAssociation::fallsBackToTheUserRoot()
{
    QFETCH(QStringList, writable);
    QFETCH(QString, root);
    QTemporaryDir dir;
    const ProgramPaths program = programWithIcons(dir);
    RegistryStore reg(dir.filePath("registry.ini"));
    // The hives must be set before the call, which picks its root from them.
    reg.writableHives = writable;
    associateFileTypes(reg, program);

    const QString r = root + u'\\';
    // The legacy call came second and rewrote the shared settings identifier.
    QCOMPARE(reg.value(r + v1), QStringLiteral("Quillmar Connection Settings (Legacy)"));
    // The identifier names itself as the current version.
    QCOMPARE(reg.value(r + v1 + "\\CurVer"), v1);
    QCOMPARE(reg.value(r + v1 + "\\DefaultIcon"), QDir::toNativeSeparators(dir.filePath("Quillmar Resources/DocIcon0.ico")));
    // The expected text is "<executable>" "%1", both parts quoted so that a path with spaces stays
    // one argument; the Windows shell puts the document's path in place of %1.
    QCOMPARE(reg.value(r + v1 + "\\shell\\open\\command"), u'"' + program.executable + QStringLiteral("\" \"%1\""));
    QCOMPARE(reg.value(r + v2), QStringLiteral("Quillmar Session"));
    QCOMPARE(reg.value(r + v2 + "\\DefaultIcon"), QDir::toNativeSeparators(dir.filePath("Quillmar Resources/DocIcon1.ico")));
    QCOMPARE(reg.value(r + ".QuillmarSettings"), v1);
    QCOMPARE(reg.value(r + ".stc"), v1);
    QCOMPARE(reg.value(r + ".QuillmarSession"), v2);
    QVERIFY(!reg.value(r + ".stc", "PerceivedType"));
    QVERIFY(!reg.value(r + ".stc", "ContentType"));

    // The roots tried before the one that took it hold nothing.
    for (const QString& other : QStringList{"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE\\Software\\Classes",
                                            "HKEY_CURRENT_USER\\Software\\Classes"})
        if (other != root)
            QVERIFY(!reg.keyExists(other + u'\\' + v1));
}

void tst_FileAssociation::withoutIconsNoDefaultIcon()
{
    QTemporaryDir dir;
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\");
    // No folder at all, a folder without the two icons, and an empty path: none may lead to a
    // DefaultIcon key.
    for (const QString& resources : {dir.filePath("missing"), dir.path(), QString()}) {
        // writableHives keeps its initial value here, and the checks count on that leading to the
        // user's root.
        RegistryStore reg(dir.filePath("registry.ini"));
        associateFileTypes(reg, {dir.filePath("quillmar"), resources});
        QCOMPARE(reg.value(root + v1), QStringLiteral("Quillmar Connection Settings (Legacy)"));
        QVERIFY(!reg.keyExists(root + v1 + "\\DefaultIcon"));
        QVERIFY(!reg.keyExists(root + v2 + "\\DefaultIcon"));
    }
}

void tst_FileAssociation::runningTwiceChangesNothing()
{
    QTemporaryDir dir;
    const ProgramPaths program = programWithIcons(dir);
    const QString path = dir.filePath("registry.ini");
    // The store lives only inside the lambda, so it is gone before the file is read.
    auto run = [&] {
        RegistryStore reg(path);
        associateFileTypes(reg, program);
    };
    run();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    // The same QFile is opened again below, and open() fails on a file that is still open.
    f.close();
    // Without this check, two files lacking the entries would also compare equal.
    QVERIFY(first.contains("Quillmar Session"));
    run();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), first);
}

void tst_FileAssociation::appWritesOnlyThePrefsFolderStore()
{
    QVERIFY(!QFile::exists(RegistryStore::defaultPath()));
    TestApp::associateFileTypes();
    // The store must lie directly in the preferences folder, not in a folder below it.
    QCOMPARE(QFileInfo(RegistryStore::defaultPath()).absolutePath(), QFileInfo(prefsFolderPath()).absoluteFilePath());
    RegistryStore reg;
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\");
    QCOMPARE(reg.value(root + ".QuillmarSession"), v2);
    QCOMPARE(reg.value(root + v1 + "\\shell\\open\\command"),
             u'"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + QStringLiteral("\" \"%1\""));
    // The preferences folder is private.
    QCOMPARE(QFile::permissions(prefsFolderPath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

QUILLMAR_TEST_MAIN(tst_FileAssociation)
#include "tst_FileAssociation.moc"
