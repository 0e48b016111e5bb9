// The transfer engine sends to lrzsz's rx and rb over a socat pty pair, in every mode, a
// small and a large file and a YMODEM batch; what arrives is the file (XMODEM: with the fill
// of the last block, since the protocol carries no length). Files whose reported size is not
// their length (under /proc and /sys) arrive whole, and a file that changes while it is sent
// fails the transfer, also one rewritten in place with its old times put back. The sizes around the block boundaries go between two engines in the
// protocol test.
#include "PseudoFiles.h"
#include "TestRegistry.h"
#include "XferTestSupport.h"

#include <QElapsedTimer>
#include <sys/stat.h>

using namespace XferTest;

class tst_LrzszSend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void xmodemFamily_data();
    void xmodemFamily();
    void ymodemBatch();
    void filesThatDoNotHoldTheirSize_data();
    void filesThatDoNotHoldTheirSize();
    void aFileThatChangesWhileSentFails_data();
    void aFileThatChangesWhileSentFails();

private:
    // rb for YMODEM, rx into got.bin for the others, on the pty's far end, into <dir>/in.
    void startReceiver(Lrzsz& peer, int mode);

    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LrzszSend::startReceiver(Lrzsz& peer, int mode)
{
    QDir().mkpath(m_dir->filePath("in"));
    if (mode == multiModem::YMODEM)
        peer.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));
    else
        peer.start("rx", {"-q", "-b", "-c", "got.bin"}, m_pair->pathB(), m_dir->filePath("in"));
}

void tst_LrzszSend::init()
{
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_LrzszSend::xmodemFamily_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rxArgs");
    QTest::addColumn<int>("size");
    const struct {
        int mode;
        const char* name;
        QStringList args;
    } modes[] = {
        {multiModem::XMODEM, "XMODEM", {"-b"}},
        {multiModem::XMODEMCRC, "XMODEM-CRC", {"-b", "-c"}},
        {multiModem::XMODEM1K, "XMODEM-1K", {"-b", "-c"}},
        {multiModem::XMODEM1K, "XMODEM-1K checksum", {"-b"}},
    };
    for (const auto& m : modes)
        // Large: long enough for the block numbers to wrap.
        for (int size : {129, m.mode == multiModem::XMODEM1K ? 300000 : 40000})
            // The checksum form of XMODEM-1K differs only in the check: the small file does.
            if (m.args.contains("-c") || m.mode != multiModem::XMODEM1K || size < 1024)
                QTest::addRow("%s %d", m.name, size) << m.mode << m.args << size;
}

void tst_LrzszSend::xmodemFamily()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rxArgs);
    QFETCH(int, size);
    const QByteArray original = randomBytes(size, quint32(size + mode));
    const QString source = writeFile(m_dir->filePath("source.bin"), original);

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    engine.make(mode).Send({source});
    Lrzsz rx;
    rx.start("rx", QStringList{"-q"} + rxArgs + QStringList{"got.bin"}, m_pair->pathB(), m_dir->path());
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QVERIFY(rx.waitFinished());
    QVERIFY2(rx.succeeded(), rx.errors().constData());

    const int block = mode == multiModem::XMODEM1K ? 1024 : 128;
    const qint64 sent = (std::max(size, 1) + block - 1) / block * block;
    QVERIFY2(engine.xm->Status == sent, qPrintable(engine.log()));
    QVERIFY(isPaddedCopy(readFile(m_dir->filePath("got.bin")), original, block));
    QVERIFY(engine.log().endsWith(QString("Transmission successful (ACK received), %1 bytes").arg(sent)));
}

void tst_LrzszSend::ymodemBatch()
{
    // Empty, small, a file long enough for the block numbers to wrap, a name with a blank.
    // (rb takes about two seconds between files of a batch.)
    const QList<QPair<QString, int>> specs = {
        {"empty.bin", 0}, {"a1025.bin", 1025}, {"big file.bin", 300000},
    };
    QStringList sources;
    QList<QByteArray> contents;
    for (const auto& [name, size] : specs) {
        contents << randomBytes(size, quint32(size * 7 + 1));
        sources << writeFile(m_dir->filePath("out/" + name), contents.constLast());
    }
    QDir().mkpath(m_dir->filePath("in"));

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    engine.make(multiModem::YMODEM).Send(sources);
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QVERIFY(rb.waitFinished());
    QVERIFY2(rb.succeeded(), rb.errors().constData());

    QCOMPARE(engine.xm->Status, qint64(specs.size()));
    for (int i = 0; i < specs.size(); ++i) {
        // Blanks in a name travel as "~".
        const QString arrived = QString(specs[i].first).replace(' ', '~');
        QCOMPARE(readFile(m_dir->filePath("in/" + arrived)), contents[i]);
    }
    QVERIFY(engine.log().contains("Sending NUL filename"));
    // rb asks for nothing after the block that closes the batch, and is not waited for.
    QVERIFY(!engine.log().section("Sending NUL filename", -1).contains("Missing CRC"));
    const QVariantMap last = engine.records.constLast();
    QCOMPARE(last.value("NumFiles").toLongLong(), qint64(specs.size()));
    QCOMPARE(last.value("Status").toLongLong(), qint64(specs.size()));
}

void tst_LrzszSend::filesThatDoNotHoldTheirSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    for (const char* file : {"proc", "sys"}) {
        QTest::addRow("XMODEM, %s", file) << int(multiModem::XMODEM) << file;
        QTest::addRow("XMODEM-1K, %s", file) << int(multiModem::XMODEM1K) << file;
        QTest::addRow("YMODEM, %s", file) << int(multiModem::YMODEM) << file;
    }
}

void tst_LrzszSend::filesThatDoNotHoldTheirSize()
{
    QFETCH(int, mode);
    QFETCH(QString, file);
    // Size 0, more bytes than any one read takes; or size 4096 with a few bytes.
    PseudoFiles::ProcEnviron env(150 * 1024);
    QVERIFY(file != "proc" || !env.path().isEmpty());
    const QString source = file == "proc" ? env.path() : PseudoFiles::shortSysfsFile();
    if (source.isEmpty())
        QSKIP("no file under /sys reports more bytes than it holds here");
    const QByteArray original = file == "proc" ? env.content() : readFile(source);
    QVERIFY(file != "proc" || original.size() >= 150 * 1024);

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    engine.make(mode).Send({source});
    Lrzsz peer;
    startReceiver(peer, mode);
    QVERIFY2(engine.waitDone(), qPrintable(engine.log().right(2000)));
    QVERIFY(peer.waitFinished());
    QVERIFY2(peer.succeeded(), peer.errors().constData());

    if (mode == multiModem::YMODEM) {
        // The header announced what was sent: rb keeps that many bytes.
        QCOMPARE(readFile(m_dir->filePath("in/" + QFileInfo(source).fileName())), original);
        QCOMPARE(engine.xm->Status, qint64(1));
    } else {
        const int block = mode == multiModem::XMODEM1K ? 1024 : 128;
        QVERIFY(isPaddedCopy(readFile(m_dir->filePath("in/got.bin")), original, block));
        QCOMPARE(engine.xm->Status, (original.size() + block - 1) / block * block);
    }
}

void tst_LrzszSend::aFileThatChangesWhileSentFails_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change");
    for (const char* change : {"cut short", "grown", "rewritten", "rewritten, its times put back"}) {
        QTest::addRow("XMODEM-1K, %s", change) << int(multiModem::XMODEM1K) << change;
        QTest::addRow("YMODEM, %s", change) << int(multiModem::YMODEM) << change;
    }
}

void tst_LrzszSend::aFileThatChangesWhileSentFails()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    const QByteArray original = randomBytes(4 * 1024 * 1024, 77);
    const QString source = writeFile(m_dir->filePath("log.bin"), original);

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    engine.make(mode).Send({source});
    Lrzsz peer;
    startReceiver(peer, mode);
    // Some blocks in, the file changes under the sender.
    QVERIFY2(engine.waitUntil([&] { return engine.xm->success_count >= 8; }), qPrintable(engine.log().right(2000)));
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadWrite));
    if (change == "cut short") {
        QVERIFY(f.resize(200 * 1024));
    } else if (change == "grown") {
        QVERIFY(f.seek(f.size()) && f.write("more") == 4);
    } else {
        QElapsedTimer t;  // a later modification time than the file's
        t.start();
        QVERIFY(QTest::qWaitFor([&] { return t.elapsed() >= 20; }, 1000));
        struct stat before {};
        QCOMPARE(::fstat(f.handle(), &before), 0);
        QVERIFY(f.seek(3 * 1024 * 1024) && f.write("changed") == 7 && f.flush());
        if (change.endsWith("put back")) {
            // The same size and times as before: only the status change time moved.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::futimens(f.handle(), times), 0);
        }
    }
    f.close();

    // The sender stops with a failure: never a success for another file than the one it
    // began, and never with the receiver left waiting.
    QVERIFY2(engine.waitDone(), qPrintable(engine.log().right(2000)));
    QCOMPARE(engine.xm->Status, qint64(-1));
    QVERIFY2(engine.log().contains("changed"), qPrintable(engine.log().right(2000)));
    QVERIFY(peer.waitFinished());
    QVERIFY(!peer.succeeded());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_LrzszSend)
#include "tst_lrzszsend.moc"
