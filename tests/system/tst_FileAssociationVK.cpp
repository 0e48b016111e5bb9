// Registration of a document type in the registry store: what is written, what refuses, and
// what stays after a partial failure.
#include "TestRegistry.h"
#include "system/RegistryStore.h"
#include "system/FileAssociationVK.h"

#include <QTemporaryDir>
#include <QTest>

// Each test describes a document type in a FileAssociationVK bound to a RegistryStore, calls
// Register and checks its result against the keys in the store. The store is an ini file in a
// temporary folder, and init makes both anew, so no key carries over from one test to the next.
// fill supplies a complete description; tests then add to it or override parts of it before
// registering. The cases separate two kinds of refusal: one that comes before anything is written,
// and one that comes midway and leaves the earlier keys in place.
class tst_FileAssociationVK : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesTheLayout();
    void incompleteDataWritesNothing_data();
    void incompleteDataWritesNothing();
    void negativeVersionKeepsItsSign();
    void emptyOptionalValuesLeaveExistingOnesAlone();
    void laterRegistrationOfTheSameProgIdStands();
    void verbAddedTwiceLastCommandStands();
    void refusedRootWritesNothing();
    void failureOnSecondExtensionKeepsWhatWasWritten();
    void unsaveableStoreRefuses();

private:
    void fill(FileAssociationVK& fa, qint64 version = 1);
    // Declared before m_reg, so that even without cleanup the store would be destroyed first,
    // while its folder still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryStore> m_reg;
};

namespace {
const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");
// Company, product and version joined by points, so it matches fill only with the default version
// 1.
const QString progId = QStringLiteral("Ambrel's Freeware.Quillmar.1");
}

void tst_FileAssociationVK::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_reg = std::make_unique<RegistryStore>(m_dir->filePath("registry.ini"));
}

void tst_FileAssociationVK::cleanup()
{
    // The store goes before its folder, because a store may still write its file when it is
    // destroyed.
    m_reg.reset();
    m_dir.reset();
}

void tst_FileAssociationVK::fill(FileAssociationVK& fa, qint64 version)
{
    fa.setCompanyName("Ambrel's Freeware");
    fa.setProductName("Quillmar");
    fa.setFriendlyName("Quillmar Session");
    fa.setVersion(version);
    fa.AddVerb("open", "\"/opt/q/quillmar\" \"%1\"");
    // The first name has its point and the second lacks it; both end up as the one key
    // ".QuillmarSession".
    fa.AddExtension(".QuillmarSession", "QuillmarSession", "text", "application/x-test");
    // Replaces the default root HKEY_CLASSES_ROOT, which Register refuses. Without this line every
    // test that expects success would fail.
    fa.setRegistryKey(root);
}

void tst_FileAssociationVK::writesTheLayout()
{
    FileAssociationVK fa(*m_reg);
    // Checked before fill, which overwrites the default root.
    QCOMPARE(fa.RegistryKey(), QStringLiteral("HKEY_CLASSES_ROOT"));
    fill(fa);
    // fill sets no icon, so the DefaultIcon key is written only because of this line.
    fa.setIconPath("/opt/q/DocIcon1.ico");
    QCOMPARE(fa.progID(), progId);
    QVERIFY(fa.Register());

    // Read back through a fresh store: it went to the file.
    RegistryStore reread(m_dir->filePath("registry.ini"));
    const QString id = root + u'\\' + progId;
    QCOMPARE(reread.value(id), QStringLiteral("Quillmar Session"));
    QCOMPARE(reread.value(id + "\\CurVer"), progId);
    QCOMPARE(reread.value(id + "\\DefaultIcon"), QStringLiteral("/opt/q/DocIcon1.ico"));
    QVERIFY(reread.keyExists(id + "\\shell"));
    QCOMPARE(reread.value(id + "\\shell\\open\\command"), QStringLiteral("\"/opt/q/quillmar\" \"%1\""));
    // The long name "QuillmarSession" gets its point and so writes the same key again.
    const QString ext = root + "\\.QuillmarSession";
    QCOMPARE(reread.value(ext), progId);
    QCOMPARE(reread.value(ext, "PerceivedType"), QStringLiteral("text"));
    QCOMPARE(reread.value(ext, "ContentType"), QStringLiteral("application/x-test"));
    QVERIFY(!reread.keyExists(root + "\\QuillmarSession"));
}

void tst_FileAssociationVK::incompleteDataWritesNothing_data()
{
    QTest::addColumn<QString>("missing");
    // Each row leaves out exactly one required item, so the refusal can only come from that item.
    // The icon has no row because it is optional.
    for (const char* m : {"company", "product", "friendly", "version", "verb", "extension"})
        QTest::newRow(m) << QString::fromLatin1(m);
}

void tst_FileAssociationVK::incompleteDataWritesNothing()
{
    QFETCH(QString, missing);
    FileAssociationVK fa(*m_reg);
    fa.setCompanyName(missing == "company" ? "" : "C");
    fa.setProductName(missing == "product" ? "" : "P");
    fa.setFriendlyName(missing == "friendly" ? "" : "F");
    // Zero alone stands for a missing version; a negative one is accepted, as the test with -3
    // shows.
    fa.setVersion(missing == "version" ? 0 : 1);
    if (missing != "verb")
        fa.AddVerb("open", "x");
    if (missing != "extension")
        fa.AddExtension("stc", "stc", "", "");
    fa.setRegistryKey(root);
    QVERIFY(!fa.Register());
    // Not even the root key was opened, so the data is checked before the first write.
    QVERIFY(!m_reg->keyExists(root));
    QVERIFY(!QFile::exists(m_dir->filePath("registry.ini")));
}

void tst_FileAssociationVK::negativeVersionKeepsItsSign()
{
    FileAssociationVK fa(*m_reg);
    fill(fa, -3);
    QVERIFY(fa.Register());
    // The sign stays in the ProgID, so -3 gives a name ending in ".-3" and not ".3".
    QCOMPARE(m_reg->value(root + "\\Ambrel's Freeware.Quillmar.-3"), QStringLiteral("Quillmar Session"));
}

void tst_FileAssociationVK::emptyOptionalValuesLeaveExistingOnesAlone()
{
    const QString id = root + u'\\' + progId;
    // Both old values sit under keys that this registration handles, one for the icon and one for
    // the extension's type.
    QVERIFY(m_reg->setValue(id + "\\DefaultIcon", "", "old.ico"));
    QVERIFY(m_reg->setValue(root + "\\.stc", "PerceivedType", "old"));
    FileAssociationVK fa(*m_reg);
    fill(fa);
    fa.AddExtension("stc", ".stc", "", "");  // no point given: one is put in front
    QVERIFY(fa.Register());
    QCOMPARE(m_reg->value(id + "\\DefaultIcon"), QStringLiteral("old.ico"));
    // The extension's default value is written even though its type and content type were left
    // empty.
    QCOMPARE(m_reg->value(root + "\\.stc"), progId);
    QCOMPARE(m_reg->value(root + "\\.stc", "PerceivedType"), QStringLiteral("old"));
    QVERIFY(!m_reg->keyExists(root + "\\stc"));
    QVERIFY(!m_reg->keyExists(root + "\\..stc"));
}

void tst_FileAssociationVK::laterRegistrationOfTheSameProgIdStands()
{
    FileAssociationVK first(*m_reg);
    fill(first);
    first.setFriendlyName("Quillmar Connection Settings");
    QVERIFY(first.Register());
    // Filled by hand, since fill would add ".QuillmarSession" again and hide whether the first
    // registration's extension survives. Company, product and version match the first object, so
    // both share one ProgID.
    FileAssociationVK second(*m_reg);
    second.setCompanyName("Ambrel's Freeware");
    second.setProductName("Quillmar");
    second.setVersion(1);
    second.setFriendlyName("Quillmar Connection Settings (Legacy)");
    second.AddVerb("open", "cmd2");
    second.AddExtension(".stc", ".stc", "", "");
    second.setRegistryKey(root);
    QVERIFY(second.Register());
    QCOMPARE(m_reg->value(root + u'\\' + progId), QStringLiteral("Quillmar Connection Settings (Legacy)"));
    // Register removes nothing: the first object's extension still points to the shared ProgID,
    // and so now leads to the second object's name and command.
    QCOMPARE(m_reg->value(root + "\\.QuillmarSession"), progId);
    QCOMPARE(m_reg->value(root + "\\.stc"), progId);
    QCOMPARE(m_reg->value(root + u'\\' + progId + "\\shell\\open\\command"), QStringLiteral("cmd2"));
}

void tst_FileAssociationVK::verbAddedTwiceLastCommandStands()
{
    FileAssociationVK fa(*m_reg);
    fill(fa);
    // fill has already added "open" with another command; the same verb name leads to one key,
    // where the last command counts.
    fa.AddVerb("open", "second");
    QVERIFY(fa.Register());
    QCOMPARE(m_reg->value(root + u'\\' + progId + "\\shell\\open\\command"), QStringLiteral("second"));
}

void tst_FileAssociationVK::refusedRootWritesNothing()
{
    // The first is the root an object starts with, so a caller that forgets setRegistryKey is
    // refused as well.
    for (const QString& refused : QStringList{"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE\\Software\\Classes"}) {
        FileAssociationVK fa(*m_reg);
        fill(fa);
        fa.setRegistryKey(refused);
        QVERIFY(!fa.Register());
        QVERIFY(!m_reg->keyExists(refused));
        QVERIFY(!m_reg->keyExists(refused + u'\\' + progId));
    }
}

void tst_FileAssociationVK::failureOnSecondExtensionKeepsWhatWasWritten()
{
    // The store will refuse this one key, while the ProgID and the first extension can still be
    // written.
    m_reg->deniedKeys = {root + "\\.stc"};
    FileAssociationVK fa(*m_reg);
    fill(fa);
    fa.AddExtension(".stc", ".stc", "", "");
    // Here false does not mean that nothing was written: the ProgID and the extensions before the
    // failing one stay, with no rollback.
    QVERIFY(!fa.Register());
    QCOMPARE(m_reg->value(root + u'\\' + progId), QStringLiteral("Quillmar Session"));
    QCOMPARE(m_reg->value(root + "\\.QuillmarSession"), progId);
    QVERIFY(!m_reg->keyExists(root + "\\.stc"));
}

void tst_FileAssociationVK::unsaveableStoreRefuses()
{
    // The store's folder is a plain file, so the store cannot be saved.
    QVERIFY(QFile(m_dir->filePath("blocker")).open(QIODevice::WriteOnly));
    RegistryStore blocked(m_dir->filePath("blocker/registry.ini"));
    FileAssociationVK fa(blocked);
    fill(fa);
    // The description is complete and the root is allowed, so the refusal comes from the store:
    // Register does not report success for keys that cannot reach the disk.
    QVERIFY(!fa.Register());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_FileAssociationVK)
#include "tst_FileAssociationVK.moc"
