// The transfer engine with lrzsz when things go wrong or the line is TCP: the user cancels
// either way, the sender disappears mid-file, and a YMODEM batch both ways over a TCP
// connection on 127.0.0.1.
#include "TcpPeer.h"
#include "TestRegistry.h"
#include "XferTestSupport.h"

using namespace XferTest;

// Puts the engine at one end of a line and an lrzsz program at the other, and checks how both come
// out of it. The three interrupted transfers run over a pty pair and wait for 20 packets before
// they disturb anything, so the break falls inside the file. The TCP case leaves the pty pair
// unused: one engine listens, takes a batch on a first connection and returns it on a second.
// Status tells the outcomes apart: -10 after a cancel, -1 after too many errors, the number of
// files after a good YMODEM batch.
class tst_LrzszPeers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cancelWhileSending();
    void cancelWhileReceiving();
    void senderVanishes();
    void ymodemOverTcp();

private:
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LrzszPeers::init()
{
    // QtTest runs init() before each test function, so none inherits a line or files from the one
    // before; a failed check here keeps that function from running.
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_LrzszPeers::cancelWhileSending()
{
    // 3,000,000 bytes make about 2,930 blocks of 1024, so nearly all of the file is still to come
    // when 20 packets have passed.
    const QString big = writeFile(m_dir->filePath("big.bin"), randomBytes(3'000'000, 5));
    QDir().mkpath(m_dir->filePath("in"));
    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    multiModem& xm = engine.make(multiModem::YMODEM);
    xm.Send({big});
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));
    QVERIFY2(engine.waitUntil([&] { return xm.total_packets >= 20; }), qPrintable(engine.log().right(2000)));
    xm.Cancel = true;
    QVERIFY(engine.waitDone(10000));
    QCOMPARE(xm.Status, qint64(-10));
    QVERIFY(xm.Log.contains("User canceled"));
    // Being the last entry, it also shows that nothing was logged after the abort.
    QCOMPARE(xm.Log.constLast(), QString("Aborting. Sending 5 x CAN"));
    // lrzsz gives up on the CAN bytes.
    QVERIFY(rb.waitFinished());
    QVERIFY(!rb.succeeded());
}

void tst_LrzszPeers::cancelWhileReceiving()
{
    const QString big = writeFile(m_dir->filePath("big.bin"), randomBytes(3'000'000, 6));
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);
    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    Lrzsz sb;
    // sb can start before the engine receives: a YMODEM sender holds its data until the receiver
    // asks for it.
    sb.start("sb", {"-q", "-b", big}, m_pair->pathB(), m_dir->path());
    multiModem& xm = engine.make(multiModem::YMODEM);
    xm.Receive(in);
    QVERIFY2(engine.waitUntil([&] { return xm.total_packets >= 20; }), qPrintable(engine.log().right(2000)));
    xm.Cancel = true;
    QVERIFY(engine.waitDone(10000));
    QCOMPARE(xm.Status, qint64(-10));
    QVERIFY(sb.waitFinished());
    QVERIFY(!sb.succeeded());
    // The part received is not kept.
    QCOMPARE(QDir(in).entryList(QDir::Files), QStringList());
}

void tst_LrzszPeers::senderVanishes()
{
    const QString big = writeFile(m_dir->filePath("big.bin"), randomBytes(3'000'000, 7));
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);
    Engine engine;
    QVERIFY(engine.openSerial(m_pair->pathA()));
    Lrzsz sb;
    sb.start("sb", {"-q", "-b", big}, m_pair->pathB(), m_dir->path());
    XferTiming timing = quickTiming();
    timing.timeoutMs = 1000;
    // The 4 is the error limit that returns in the log text checked below. A killed sender sends
    // no CAN, so the engine has to reach this limit to end with -1 rather than the -10 of a
    // cancel.
    multiModem& xm = engine.make(multiModem::YMODEM, 4, timing);
    xm.Receive(in);
    QVERIFY2(engine.waitUntil([&] { return xm.total_packets >= 20; }), qPrintable(engine.log().right(2000)));
    sb.process.kill();  // the bridge and with it the sender's line go away
    QVERIFY2(engine.waitDone(), qPrintable(engine.log().right(2000)));
    QCOMPARE(xm.Status, qint64(-1));
    QVERIFY2(xm.Log.contains("error_count reached 4, aborting."), qPrintable(engine.log()));
    QCOMPARE(QDir(in).entryList(QDir::Files), QStringList());
}

void tst_LrzszPeers::ymodemOverTcp()
{
    const QByteArray a = randomBytes(200'000, 8), b = randomBytes(333, 9);
    const QStringList sources{writeFile(m_dir->filePath("out/a.bin"), a), writeFile(m_dir->filePath("out/b.bin"), b)};
    const QString in = m_dir->filePath("in"), back = m_dir->filePath("back");
    QDir().mkpath(in);
    // The two legs use separate directories, so the returned files cannot clash with the received
    // ones that are their source.
    QDir().mkpath(back);
    const quint16 port = freeLocalPort();
    // The socat options make the connecting side try again up to 50 times, 0.1 seconds apart,
    // which gives the listener about 5 seconds to be ready.
    const QString address = QString("TCP:127.0.0.1:%1,retry=50,interval=0.1").arg(port);

    // The engine receives what lrzsz sends over the connection ...
    Engine engine;
    QVERIFY(engine.listenTcp(port));
    Lrzsz sb;
    sb.startOn(address, "sb", QStringList{"-q", "-b"} + sources, m_dir->path());
    QVERIFY(QTest::qWaitFor([&] { return engine.connection.transport().isOpen(); }, 10000));
    engine.make(multiModem::YMODEM).Receive(in);
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QCOMPARE(engine.xm->Status, qint64(2));
    QCOMPARE(readFile(in + "/a.bin"), a);
    QCOMPARE(readFile(in + "/b.bin"), b);
    QVERIFY(sb.waitFinished());
    QVERIFY(sb.succeeded());

    // ... and sends them back to lrzsz on the next connection.
    QTRY_VERIFY_WITH_TIMEOUT(!engine.connection.transport().isOpen(), 10000);
    // The old connection must be seen closed before this call, or the wait for isOpen() below
    // could be met by the first connection.
    engine.connection.Connect();
    Lrzsz rb;
    rb.startOn(address, "rb", {"-q", "-b"}, back);
    QVERIFY(QTest::qWaitFor([&] { return engine.connection.transport().isOpen(); }, 10000));
    engine.records.clear();
    engine.make(multiModem::YMODEM).Send({in + "/a.bin", in + "/b.bin"});
    QVERIFY2(engine.waitDone(), qPrintable(engine.log()));
    QCOMPARE(engine.xm->Status, qint64(2));
    QVERIFY(rb.waitFinished());
    // What was sent back is the received copy, so comparing with the first data covers both
    // directions.
    QCOMPARE(readFile(back + "/a.bin"), a);
    QCOMPARE(readFile(back + "/b.bin"), b);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_LrzszPeers)
#include "tst_lrzszpeers.moc"
