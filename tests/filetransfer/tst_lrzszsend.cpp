// The transfer engine sends to lrzsz's rx and rb over a socat pty pair, in every mode, a
// small and a large file and a YMODEM batch; what arrives is the file (XMODEM: with the fill
// of the last block, since the protocol carries no length). The sizes around the block
// boundaries go between two engines in the protocol test.
#include "TestRegistry.h"
#include "XferTestSupport.h"

using namespace XferTest;

class tst_LrzszSend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void xmodemFamily_data();
    void xmodemFamily();
    void ymodemBatch();

private:
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
};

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

QUILLMAR_TEST_GUILESS_MAIN(tst_LrzszSend)
#include "tst_lrzszsend.moc"
