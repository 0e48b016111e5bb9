// The transfer engine receives from lrzsz's sx and sb over a socat pty pair, in every
// mode, a small and a large file and a YMODEM batch; YMODEM files arrive byte for byte
// under their names. The sizes around the block boundaries go between two engines in the
// protocol test.
#include "TestRegistry.h"
#include "XferTestSupport.h"

using namespace XferTest;

// Runs lrzsz's sender on one end of a pty pair and the engine as receiver on the other, then
// compares the files on disk with the data they were made from. The XMODEM modes receive into a
// named file and end with a byte count in Status, fill included. YMODEM receives into a directory
// and ends with a count of files, even when the sender turns out to speak XMODEM. Each test starts
// sx or sb first, lets the engine finish, and only then looks at the sender's exit and the files.
class tst_LrzszReceive : public QObject {
    Q_OBJECT
private slots:
    void init();
    void xmodemFamily_data();
    void xmodemFamily();
    void ymodemBatch();
    void ymodemFromAnXmodemSender();

private:
    // The engine opens pathA() and the lrzsz sender works on pathB().
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LrzszReceive::init()
{
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_LrzszReceive::xmodemFamily_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("sxArgs");
    QTest::addColumn<int>("size");
    // XMODEM and XMODEM-CRC give sx the same arguments because the receiver chooses between
    // checksum and CRC with the character it opens with; only the 1024-byte blocks need an option
    // on the sending side, -k.
    const struct {
        int mode;
        const char* name;
        QStringList args;
    } modes[] = {
        {multiModem::XMODEM, "XMODEM", {"-b"}},
        {multiModem::XMODEMCRC, "XMODEM-CRC", {"-b"}},
        {multiModem::XMODEM1K, "XMODEM-1K", {"-b", "-k"}},
    };
    // Block numbers are one byte wide: 40000 bytes make 313 blocks of 128 and 300000 make 293 of
    // 1024, both past 255. The small size, 129, is one byte more than a 128-byte block holds.
    for (const auto& m : modes)
        // Large: long enough for the block numbers to wrap.
        for (int size : {129, m.mode == multiModem::XMODEM1K ? 300000 : 40000})
            QTest::addRow("%s %d", m.name, size) << m.mode << m.args << size;
}

void tst_LrzszReceive::xmodemFamily()
{
    QFETCH(int, mode);
    QFETCH(QStringList, sxArgs);
    QFETCH(int, size);
    const QByteArray original = randomBytes(size, quint32(size * 3 + mode));
    const QString source = writeFile(m_dir->filePath("source.bin"), original);
    const QString target = m_dir->filePath("got.bin");

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    Lrzsz sx;
    sx.start("sx", QStringList{"-q"} + sxArgs + QStringList{source}, m_pair->pathB(), m_dir->path());
    engine.make(mode).Receive(target);
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QVERIFY(sx.waitFinished());
    QVERIFY2(sx.succeeded(), sx.errors().constData());

    const QByteArray got = readFile(target);
    // XMODEM carries no file length, so the fill of the last block stays in the file and an exact
    // comparison would fail.
    QVERIFY2(isPaddedCopy(got, original, mode == multiModem::XMODEM1K ? 1024 : 128), qPrintable(engine.log()));
    // The fill counts too: 129 bytes in blocks of 128 arrive as 256, and Status is 256.
    QCOMPARE(engine.xm->Status, qint64(got.size()));
    QCOMPARE(engine.records.constLast().value("CRCmode").toBool(), mode != multiModem::XMODEM);
    // The window is told of every byte taken from the line.
    QVERIFY(engine.total("RXbytes") >= got.size());
}

void tst_LrzszReceive::ymodemBatch()
{
    // The sizes cover a file without data, a single byte, one byte more than a 1024-byte block,
    // and 293 such blocks, enough for the numbers to wrap; the last name has a blank in it.
    const QList<QPair<QString, int>> specs = {
        {"empty.bin", 0}, {"one.bin", 1}, {"a1025.bin", 1025}, {"big file.bin", 300000},
    };
    QStringList sources;
    QList<QByteArray> contents;
    for (const auto& [name, size] : specs) {
        contents << randomBytes(size, quint32(size * 5 + 2));
        sources << writeFile(m_dir->filePath("out/" + name), contents.constLast());
    }
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);
    // A file of the same name already there is kept.
    writeFile(in + "/one.bin", "keep me");

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    Lrzsz sb;
    sb.start("sb", QStringList{"-q", "-b"} + sources, m_pair->pathB(), m_dir->path());
    engine.make(multiModem::YMODEM).Receive(in);
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QVERIFY(sb.waitFinished());
    QVERIFY2(sb.succeeded(), sb.errors().constData());

    QCOMPARE(engine.xm->Status, qint64(specs.size()));
    QCOMPARE(engine.records.constLast().value("NumFiles").toLongLong(), qint64(specs.size()));
    for (int i = 0; i < specs.size(); ++i) {
        // This name still belongs to the older file, so its received copy is looked up separately
        // below.
        if (specs[i].first == "one.bin")
            continue;
        QCOMPARE(readFile(in + "/" + specs[i].first), contents[i]);
    }
    QCOMPARE(readFile(in + "/one.bin"), QByteArray("keep me"));
    // The incoming file gets a suffix after its own name. This pattern differs from the one for
    // leftovers further down, which matches only names that begin with ymodem_temp_.
    const QStringList renamed = QDir(in).entryList({"one.bin__ymodem_temp_*"});
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(readFile(in + "/" + renamed.first()), contents[1]);
    // No temporary file is left behind.
    QCOMPARE(QDir(in).entryList({"ymodem_temp_*"}).size(), 0);
    // Four received files and the one that was there before make five.
    QCOMPARE(QDir(in).entryList(QDir::Files).size(), specs.size() + 1);
}

void tst_LrzszReceive::ymodemFromAnXmodemSender()
{
    const QByteArray original = randomBytes(5000, 11);
    const QString source = writeFile(m_dir->filePath("source.bin"), original);
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);

    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    Lrzsz sx;
    // sx sends no block 0 with name and length but starts at block 1, which is what makes the
    // YMODEM receiver fall back.
    sx.start("sx", {"-q", "-b", "-k", source}, m_pair->pathB(), m_dir->path());
    engine.make(multiModem::YMODEM).Receive(in);
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QVERIFY(sx.waitFinished());

    // Status counts files here although the data came as XMODEM-1K; a byte count would be 5120,
    // five blocks of 1024 for 5000 bytes.
    QCOMPARE(engine.xm->Status, qint64(1));
    QVERIFY(engine.log().contains("No sequence 0 received. Reverting to XMODEM1k"));
    QCOMPARE(engine.records.constLast().value("Mode").toInt(), int(multiModem::XMODEM1K));
    // Without a header there is no name to give the file, so it stays under its temporary one, and
    // without a length it keeps the fill.
    const QStringList kept = QDir(in).entryList({"ymodem_temp_*"});
    QCOMPARE(kept.size(), 1);
    QVERIFY(isPaddedCopy(readFile(in + "/" + kept.first()), original, 1024));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_LrzszReceive)
#include "tst_lrzszreceive.moc"
