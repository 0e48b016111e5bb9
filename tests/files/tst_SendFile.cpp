// The one reader of a file to send: what it takes (regular files only, never waiting, and
// what is no regular file never opened), the length it gives (what the file holds, whatever
// size it reports: files under /proc and /sys), its limits, what the check of the first
// bytes says, a file without a true size read in pieces, and a streamed file that changes
// after it was opened, which fails the read rather than giving other bytes than those of the
// file that was opened; several reads at once of files without a true size, which take turns
// within one budget and one bound on what they hold together, a bound only such files count
// in.
#include "PseudoFiles.h"
#include "TestFiles.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "files/SendFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray sendFileBytes(qsizetype n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

QString sendFileWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() ? path : QString();
}

// The whole file, read in pieces as a send reads it; false when a read failed.
bool sendFileReadAll(const SendFile& file, qint64 piece, QByteArray& out)
{
    for (qint64 pos = 0; pos < file.size(); pos += piece)
        if (!file.read(pos, piece, out))
            return false;
    return true;
}

} // namespace

class tst_SendFile : public QObject {
    Q_OBJECT
private slots:
    void whatIsTakenAndItsLength_data();
    void whatIsTakenAndItsLength();
    void aStreamedFileMustStayAsOpened_data();
    void aStreamedFileMustStayAsOpened();
    void readsAtOnceShareOneBudgetAndTheMemoryBound();
};

void tst_SendFile::whatIsTakenAndItsLength_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("checked");  // what the check of the first bytes says
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("counted");  // in the bound of what files without a true size hold
    const qint64 text = kMaxSendFileBytes, transfer = kSendFileNoLimit;
    const int ok = int(SendFileRead::Ok), refused = int(SendFileRead::NotOpened), tooLarge = int(SendFileRead::TooLarge);
    const int notRegular = int(SendFileRead::NotRegular);
    QTest::newRow("small file") << "small" << text << ok << ok << true << false;
    QTest::newRow("empty file") << "empty" << transfer << ok << ok << true << false;
    QTest::newRow("large file, streamed") << "large" << transfer << ok << ok << false << false;
    QTest::newRow("/proc, size 0") << "proc" << transfer << ok << ok << true << true;
    QTest::newRow("/proc, size 0, megabytes") << "maps" << text << ok << ok << true << true;
    QTest::newRow("/sys, size 4096 with a few bytes") << "sys" << text << ok << ok << true << false;
    QTest::newRow("300 MB as text") << "sparse" << text << tooLarge << tooLarge << false << false;
    QTest::newRow("300 MB by a transfer, streamed") << "sparse" << transfer << ok << ok << false << false;
    // Its length is found only by reading it to its end, which the check leaves to the send.
    QTest::newRow("/proc past the limit of what is held") << "/proc/self/pagemap" << transfer << tooLarge << ok << false << false;
    QTest::newRow("FIFO") << "fifo" << transfer << notRegular << notRegular << false << false;
    QTest::newRow("tty") << "tty" << transfer << notRegular << notRegular << false << false;
    QTest::newRow("folder") << "folder" << transfer << notRegular << notRegular << false << false;
    QTest::newRow("device") << "/dev/zero" << transfer << notRegular << notRegular << false << false;
    QTest::newRow("missing") << "missing" << text << refused << refused << false << false;
    QTest::newRow("first read fails") << "/proc/self/mem" << transfer << refused << refused << false << false;
}

void tst_SendFile::whatIsTakenAndItsLength()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QFETCH(int, result);
    QFETCH(int, checked);
    QFETCH(bool, held);
    QFETCH(bool, counted);
    QTemporaryDir dir;
    std::optional<PseudoFiles::ProcEnviron> env;
    std::optional<PseudoFiles::ProcMaps> maps;
    QString path = dir.filePath(kind);
    QByteArray content;
    int master = -1;
    const auto closeMaster = qScopeGuard([&] {
        if (master >= 0)
            ::close(master);
    });
    if (kind == "small" || kind == "empty" || kind == "large") {
        content = sendFileBytes(kind == "small" ? 5000 : kind == "large" ? 300 * 1024 + 7 : 0, 3);
        QVERIFY(!sendFileWrite(path, content).isEmpty());
    } else if (kind == "proc") {
        env.emplace(150 * 1024);
        path = env->path();
        content = env->content();
        QVERIFY(content.size() >= 150 * 1024);
    } else if (kind == "maps") {
        maps.emplace(4 * 1024 * 1024);
        path = maps->path();
        QVERIFY(!path.isEmpty());
        content = maps->content();
    } else if (kind == "sys") {
        path = PseudoFiles::shortSysfsFile();
        if (path.isEmpty())
            QSKIP("no file under /sys reports more bytes than it holds here");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    } else if (kind == "sparse") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(300) * 1024 * 1024));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);  // no writer: must not wait
    } else if (kind == "tty") {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);  // a terminal of the test's own
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        path = QString::fromLocal8Bit(::ptsname(master));
    } else if (kind == "folder") {
        path = dir.path();
    } else if (kind.startsWith('/')) {
        path = kind;
    }

    // What is no regular file is refused without being opened (a tty's lines would change).
    TestFiles::OpenWatch watch(path);
    QVERIFY(watch.isValid() || kind == "missing");
    const SendFileOpened opened = QCoro::waitFor(openSendFile(path, limit));
    const std::shared_ptr<const SendFile> file = opened.file;
    QCOMPARE(int(opened.result), result);
    QCOMPARE(int(checkSendFile(path, limit).result), checked);
    if (kind == "fifo" || kind == "tty")
        QCOMPARE(watch.opens(), 0);
    if (result != int(SendFileRead::Ok)) {
        QVERIFY(!file);
        QCOMPARE(sendFileBytesHeld(), qint64(0));  // what it read is freed
        return;
    }
    QCOMPARE(file->held(), held);
    // Only a file without a true size counts in the program's bound, in whole pages.
    const qint64 page = SendFileBytes::kPage;
    QCOMPARE(sendFileBytesHeld(), counted ? (file->size() + page - 1) / page * page : qint64(0));
    if (kind == "sparse") {
        QCOMPARE(file->size(), qint64(300) * 1024 * 1024);
        QByteArray piece;
        QVERIFY(file->read(file->size() - 1000, 4096, piece));
        QCOMPARE(piece, QByteArray(1000, '\0'));
        return;
    }
    QCOMPARE(file->size(), qint64(content.size()));
    for (qint64 piece : {qint64(128), qint64(1024), qint64(256 * 1024)}) {
        QByteArray read;
        QVERIFY(sendFileReadAll(*file, piece, read));
        QCOMPARE(read, content);
    }
    QByteArray none;
    QVERIFY(file->read(file->size(), 10, none) && none.isEmpty());
    QVERIFY(!file->read(file->size() + 1, 10, none));
}

void tst_SendFile::aStreamedFileMustStayAsOpened_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("size");
    QTest::newRow("cut short") << "cut" << qint64(400 * 1024);
    QTest::newRow("grown") << "grow" << qint64(400 * 1024);
    QTest::newRow("rewritten in place") << "rewrite" << qint64(400 * 1024);
    QTest::newRow("rewritten in place, its times put back") << "rewrite, old times" << qint64(400 * 1024);
    QTest::newRow("replaced at its path") << "replace" << qint64(400 * 1024);
    QTest::newRow("removed") << "remove" << qint64(400 * 1024);
    // A short file is read whole when opened: what is sent is what it held then.
    QTest::newRow("short file rewritten after it was opened") << "rewrite" << qint64(3000);
}

void tst_SendFile::aStreamedFileMustStayAsOpened()
{
    QFETCH(QString, change);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QByteArray content = sendFileBytes(size, 9);
    const QString path = sendFileWrite(dir.filePath("log.txt"), content);
    QVERIFY(!path.isEmpty());
    struct stat opened {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &opened), 0);
    const struct timespec mtimeWhenOpened = opened.st_mtim;
    const std::shared_ptr<const SendFile> file = QCoro::waitFor(openSendFile(path, kSendFileNoLimit)).file;
    QVERIFY(file);
    QByteArray first;
    QVERIFY(file->read(0, 1024, first));

    QFile f(path);
    if (change == "cut") {
        QVERIFY(f.resize(size / 2));
    } else if (change == "grow") {
        QVERIFY(f.open(QIODevice::Append) && f.write("more") == 4);
    } else if (change == "rewrite") {
        QElapsedTimer t;  // a later modification time than the file's
        t.start();
        QVERIFY(QTest::qWaitFor([&] { return t.elapsed() >= 20; }, 1000));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(size - 10) && f.write("changed") == 7);
    } else if (change == "rewrite, old times") {
        // Same size, same modification time: only the status change time tells. (The
        // system's clock for file times moves in ticks of a few milliseconds.)
        QElapsedTimer t;
        t.start();
        QVERIFY(QTest::qWaitFor([&] { return t.elapsed() >= 20; }, 1000));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(size - 10) && f.write("changed") == 7 && f.flush());
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        const struct timespec times[2] = {before.st_atim, mtimeWhenOpened};
        QCOMPARE(::futimens(f.handle(), times), 0);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QVERIFY(after.st_size == opened.st_size && after.st_mtim.tv_sec == opened.st_mtim.tv_sec
                && after.st_mtim.tv_nsec == opened.st_mtim.tv_nsec);
    } else if (change == "replace") {
        QVERIFY(!sendFileWrite(dir.filePath("other"), content).isEmpty());
        QCOMPARE(::rename(QFile::encodeName(dir.filePath("other")).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        QVERIFY(f.remove());
    }
    f.close();

    QByteArray rest;
    const bool read = file->read(1024, size, rest);
    QCOMPARE(read, file->held());
    if (read) {
        QCOMPARE(first + rest, content);
    } else {
        QVERIFY(rest.isEmpty());
        QVERIFY2(file->failure().contains("changed"), qPrintable(file->failure()));
    }
}

void tst_SendFile::readsAtOnceShareOneBudgetAndTheMemoryBound()
{
    // Four reads at once of a file that reports size 0 and holds more than a file without a
    // true size may (this process's page map). Between two ticks of a timer they read about
    // one pass's budget together, not one each; what they hold never passes the program's
    // bound: when it would, the read that came last gives way, its memory freed at once; the
    // first is refused as too large; nothing stays held, and the memory is given back.
    constexpr int kReads = 4;
    const QString path = QStringLiteral("/proc/self/pagemap");
    const qint64 residentBefore = TestFiles::residentBytes();
    std::vector<SendFileOpened> outcomes(kReads);
    std::vector<int> ended;
    qint64 lastHeld = sendFileBytesHeld(), mostAdded = 0, peak = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        const qint64 held = sendFileBytesHeld();
        mostAdded = std::max(mostAdded, held - lastHeld);
        peak = std::max(peak, held);
        lastHeld = held;
    });
    ticker.start();
    const auto read = [&](int i) -> QCoro::Task<> {
        outcomes[size_t(i)] = co_await openSendFile(path, kMaxSendFileBytes);
        ended.push_back(i);
    };
    for (int i = 0; i < kReads; ++i)
        read(i);
    QVERIFY(waitOnProgress([&] { return ended.size() == size_t(kReads); }, [&] { return sendFileBytesHeld(); }));
    ticker.stop();
    QCOMPARE(ended, (std::vector<int>{3, 2, 1, 0}));
    QCOMPARE(outcomes[0].result, SendFileRead::TooLarge);
    for (int i = 1; i < kReads; ++i)
        QCOMPARE(outcomes[size_t(i)].result, SendFileRead::NoRoom);
    QCOMPARE(sendFileRefusal(outcomes[1]),
             QString("The selected file cannot be sent now: the files read into memory to be sent already hold close to "
                     "256 MB, the most they may hold together. Send it again once they have been sent."));
    QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks)));
    QVERIFY2(mostAdded <= 3 * SendFileBytes::kPiece / 2, qPrintable(QStringLiteral("%1 KiB between two ticks").arg(mostAdded >> 10)));
    QVERIFY2(peak <= kMaxHeldSendFileBytes, qPrintable(QStringLiteral("%1 MiB held").arg(peak >> 20)));
    QCOMPARE(sendFileBytesHeld(), qint64(0));
    qint64 resident = 0;
    QVERIFY2(waitOnProgress([&] { return TestFiles::residentBytes() - residentBefore < 32 * 1024 * 1024; }, TestFiles::residentBytes,
                            kProgressStallMs, &resident),
             qPrintable(QStringLiteral("%1 MiB still resident").arg((resident - residentBefore) >> 20)));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SendFile)
#include "tst_SendFile.moc"
