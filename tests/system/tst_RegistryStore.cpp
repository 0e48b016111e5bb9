// The registry store's file: names and values with quotes, line breaks, brackets and
// non-ASCII text come back whole from a fresh store, an unchanged store writes nothing,
// and a FIFO or an oversized file at the path is refused without waiting: the store starts
// empty and a save into the FIFO fails instead of hanging.
#include "TestRegistry.h"
#include "TestFiles.h"
#include "files/BoundedFile.h"
#include "system/RegistryStore.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>  // mkfifo

class tst_RegistryStore : public QObject {
    Q_OBJECT
private slots:
    void awkwardTextComesBackWhole();
    void onlyARegularFileIsRead();
};

void tst_RegistryStore::awkwardTextComesBackWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("registry.ini");
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\.odd]\n[x%20é");
    const QList<std::pair<QString, QString>> values{
        {QString(), QStringLiteral("\"quoted\" \\ back")},
        {QStringLiteral("na=me\"\r\n"), QStringLiteral("line\nbreak\r")},
        {QStringLiteral("@"), QString()},
    };
    {
        RegistryStore reg(path);
        for (const auto& [name, value] : values)
            QVERIFY(reg.setValue(key, name, value));
        QVERIFY(reg.openKey(QStringLiteral("HKEY_CURRENT_USER/Empty//Key\\")));
        QVERIFY(!reg.setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\X"), QString(), QStringLiteral("v")));
    }
    QCOMPARE(TestFiles::modeOf(path), 0600);
    const QByteArray written = TestFiles::readBytes(path);
    RegistryStore reread(path);
    for (const auto& [name, value] : values)
        QCOMPARE(reread.value(key, name), std::optional<QString>(value));
    QVERIFY(!reread.value(key, QStringLiteral("missing")));
    QVERIFY(reread.keyExists(QStringLiteral("HKEY_CURRENT_USER\\Empty\\Key")));
    QVERIFY(!reread.keyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\X")));
    // Setting what is already there changes nothing on disk.
    QVERIFY(reread.setValue(key, values[0].first, values[0].second));
    QVERIFY(QFile::remove(path));
    QVERIFY(reread.sync());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(written.contains("[HKEY_CURRENT_USER\\Empty\\Key]\n"));
}

void tst_RegistryStore::onlyARegularFileIsRead()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("registry.ini");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        RegistryStore reg(fifo);  // nobody writes the FIFO: opening it must not wait
        QVERIFY(!reg.keyExists(QStringLiteral("HKEY_CURRENT_USER")));
        QVERIFY(reg.setValue(QStringLiteral("HKEY_CURRENT_USER\\K"), QString(), QStringLiteral("v")));
        QVERIFY(!reg.sync());  // nobody reads it either
    }
    QVERIFY(!QFileInfo(fifo).isFile());  // still the FIFO: not replaced

    const QString big = dir.filePath("big.ini");
    QByteArray text = "[HKEY_CURRENT_USER\\K]\n@=\"v\"\n";
    text += QByteArray(kMaxTextFileBytes, ';');
    TestFiles::writeBytes(big, text);
    RegistryStore oversized(big);
    QVERIFY(!oversized.keyExists(QStringLiteral("HKEY_CURRENT_USER\\K")));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_RegistryStore)
#include "tst_RegistryStore.moc"
