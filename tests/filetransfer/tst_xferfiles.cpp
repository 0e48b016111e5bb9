// The file side of received transfers: only regular files are written, new files never
// replace or follow what is there, names from a peer lose their folders.
#include "TestRegistry.h"
#include "filetransfer/XferFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Checks the file rules of received transfers on real temporary folders: which part of a peer's
// name is kept, which targets are refused, and how a free name is found. Each slot first lays out
// obstacles such as a file, a FIFO or a dangling link, makes one or more calls, then looks at the
// folder and at the contents of the files. The obstacles must still be as they were afterwards,
// which matters as much as the result of the call.
class tst_XferFiles : public QObject {
    Q_OBJECT
private slots:
    void safeNames_data();
    void safeNames();
    void onlyRegularFilesAreReceivedInto();
    void newFilesNeverReplaceOrFollow();
    void renameKeepsWhatIsThere();
    void newFileTakesTheFirstFreeName();
};

void tst_XferFiles::safeNames_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "a.txt" << "a.txt";
    QTest::newRow("blank") << "a b.txt" << "a b.txt";
    QTest::newRow("parent") << "../a" << "a";
    QTest::newRow("absolute") << "/etc/passwd" << "passwd";
    // A backslash separates folders here too, although it is an ordinary character in a Unix file
    // name.
    QTest::newRow("backslash") << "c:\\x\\y.bin" << "y.bin";
    QTest::newRow("trailing slash") << "dir/" << "";
    QTest::newRow("dot") << "." << "";
    // What follows the last slash is "..", which names a folder, so nothing is left. Only the
    // exact names "." and ".." are dropped; "..a" below stays.
    QTest::newRow("dot dot") << "a/.." << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("dots inside") << "..a" << "..a";
}

void tst_XferFiles::safeNames()
{
    QFETCH(QString, peer);
    QFETCH(QString, safe);
    QCOMPARE(XferFiles::safeName(peer), safe);
}

void tst_XferFiles::onlyRegularFilesAreReceivedInto()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!XferFiles::createTarget(fifo));  // returns at once, no reader needed
    // The device can normally be written by anyone, so its type has to be the reason for the
    // refusal.
    QVERIFY(!XferFiles::createTarget("/dev/null"));
}

void tst_XferFiles::newFilesNeverReplaceOrFollow()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QFile taken(dir.filePath("t"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("old");
    taken.close();
    // A link under the next free name points outside; it is skipped, not followed.
    QVERIFY(QFile::link(elsewhere.filePath("victim"), dir.filePath("t_2")));
    QString name;
    auto file = XferFiles::createNew(dir.path(), "t", &name);
    QVERIFY(file);
    // "t" is a file and "t_2" a link, so the numbering, which starts at 2, reaches 3.
    QCOMPARE(name, QString("t_3"));
    file->write("new");
    file.reset();
    // Opening "t_2" for writing through the link would have created "victim" here.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    QFile check(dir.filePath("t"));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("old"));
}

void tst_XferFiles::renameKeepsWhatIsThere()
{
    QTemporaryDir dir;
    // Each file holds its own name, so the content shows later which file ended up under a name.
    const auto make = [&](const QString& n) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(n.toUtf8());
    };
    make("from");
    make("existing");
    // QFile::exists() answers false for a link whose target is missing, so a check by that call
    // alone would take this name as free.
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    QVERIFY(!XferFiles::renameNoReplace(dir.filePath("from"), dir.filePath("existing")));
    QVERIFY(!XferFiles::renameNoReplace(dir.filePath("from"), dir.filePath("dangling")));
    QVERIFY(QFileInfo(dir.filePath("dangling")).isSymLink());
    QVERIFY(XferFiles::renameNoReplace(dir.filePath("from"), dir.filePath("to")));
    QVERIFY(!QFileInfo::exists(dir.filePath("from")));
    QFile to(dir.filePath("to"));
    QVERIFY(to.open(QIODevice::ReadOnly));
    QCOMPARE(to.readAll(), QByteArray("from"));
}

void tst_XferFiles::newFileTakesTheFirstFreeName()
{
    QTemporaryDir dir;
    {
        // The inner scope closes the file, so that "older" is on disk before the call.
        QFile taken(dir.filePath("log.txt"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("older");
    }
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("log_2.txt")));

    const QString path = XferFiles::writeNewFile(dir.path(), "log.txt", "line 1\nline 2");
    // The number goes before the extension.
    QCOMPARE(path, dir.filePath("log_3.txt"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("line 1\nline 2"));
    // What was there stays as it was, and nothing else is left behind.
    QFile older(dir.filePath("log.txt"));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
    QVERIFY(QFileInfo(dir.filePath("log_2.txt")).isSymLink());
    // QDir::System is needed to list the dangling link. The three are log.txt, log_2.txt and
    // log_3.txt; a leftover working file would make four.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 3);

    // A folder that cannot take the file: no path, no file.
    QCOMPARE(XferFiles::writeNewFile(dir.filePath("missing"), "log.txt", "x"), QString());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_XferFiles)
#include "tst_xferfiles.moc"
