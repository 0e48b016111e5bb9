// The reader and the appender of the program's own text files take regular files only, and
// never open anything else at the path: a FIFO's open could wait, and a tty's open and close
// raise and drop its DTR, which resets many boards.
#include "TestFiles.h"
#include "TestRegistry.h"
#include "files/BoundedFile.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_BoundedFile : public QObject {
    Q_OBJECT
private slots:
    void onlyARegularFileIsOpened_data();
    void onlyARegularFileIsOpened();
};

void tst_BoundedFile::onlyARegularFileIsOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");  // what the reader says
    QTest::addColumn<bool>("appended");
    QTest::newRow("regular file") << "file" << int(BoundedRead::Ok) << true;
    QTest::newRow("missing: the appender makes it") << "missing" << int(BoundedRead::Missing) << true;
    QTest::newRow("FIFO") << "fifo" << int(BoundedRead::NotRegular) << false;
    QTest::newRow("tty") << "tty" << int(BoundedRead::NotRegular) << false;
    QTest::newRow("folder") << "folder" << int(BoundedRead::NotRegular) << false;
}

void tst_BoundedFile::onlyARegularFileIsOpened()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(bool, appended);
    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    int master = -1;
    const auto closeMaster = qScopeGuard([&] {
        if (master >= 0)
            ::close(master);
    });
    if (kind == "file") {
        TestFiles::writeBytes(path, "held\n");
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "tty") {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);  // a terminal of the test's own
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        path = QString::fromLocal8Bit(::ptsname(master));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    }
    TestFiles::OpenWatch watch(kind == "missing" ? dir.path() : path);
    QVERIFY(watch.isValid());

    const BoundedRead read = readBoundedFile(path);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.bytes, status == int(BoundedRead::Ok) ? QByteArray("held\n") : QByteArray());
    QCOMPARE(appendToFile(path, "more\n", true), appended);
    if (appended)
        QCOMPARE(TestFiles::readBytes(path), kind == "file" ? QByteArray("held\nmore\n") : QByteArray("more\n"));
    else
        QCOMPARE(watch.opens(), 0);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_BoundedFile)
#include "tst_BoundedFile.moc"
