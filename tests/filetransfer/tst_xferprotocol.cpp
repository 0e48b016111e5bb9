// The transfer engine against a peer the test scripts byte by byte on the other pty: names
// from the peer, lost acknowledgements, damaged blocks, cancels from either side, a line
// that goes away, a file that cannot be written, and the records the window is sent.
#include "TestRegistry.h"
#include "XferTestSupport.h"

#include <csignal>
#include <sys/resource.h>

using namespace XferTest;
namespace B = XferBlocks;

// Runs the transfer engine on one end of a pty pair while the test plays the peer on the other.
// init() builds a fresh pair, folder, engine and peer for each slot and each data row. A slot then
// calls make() for a transfer, sets its options, starts it with Send() or Receive(), and
// alternates between what the peer expects and what it sends. Status, the log, the records and the
// files are final only after waitDone(), so the checks on them come last. cleanup() ends a
// transfer that a failed check left running.
class tst_XferProtocol : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void peerNamesStayInTheFolder_data();
    void peerNamesStayInTheFolder();
    void repeatedBlockIsAcknowledgedNotWrittenTwice();
    void damagedBlocksAreRefusedAndSentAgain();
    void userCancelSendsFiveCan_data();
    void userCancelSendsFiveCan();
    void peerCancelEndsWithNothingTransferred();
    void silentReceiverFailsAfterTheErrorLimit();
    void lineGoneEndsTheTransfer();
    void unwritableTargetsFail();
    void writeFailureMidFileAbortsAndLeavesNoFile();
    void recordsAddUpToTheLine();
    void paddingOptions();

private:
    Engine& engine();
    std::unique_ptr<PtyPair> m_pair;
    // cleanup() leaves this one alone: the folder is removed when init() puts the next one in its
    // place, or with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<ScriptedPeer> m_peer;
};

void tst_XferProtocol::init()
{
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_dir = std::make_unique<QTemporaryDir>();
    m_engine = std::make_unique<Engine>();
    QVERIFY(m_engine->openSerial(m_pair->pathA()));
    m_peer = std::make_unique<ScriptedPeer>();
    QVERIFY(m_peer->open(m_pair->pathB()));
}

void tst_XferProtocol::cleanup()
{
    // A failed QVERIFY returns from the slot at once, so a transfer may still be running here, or
    // there may be no engine or transfer yet. It is cancelled and waited for while its line still
    // exists.
    if (m_engine && m_engine->xm && m_engine->xm->isRunning()) {
        m_engine->xm->Cancel = true;
        m_engine->waitDone(10000);
    }
    // Peer and engine go before the pair whose two ends they have open.
    m_peer.reset();
    m_engine.reset();
    m_pair.reset();
}

// The reference is good only until cleanup() of the same slot; do not keep it.
Engine& tst_XferProtocol::engine()
{
    return *m_engine;
}

void tst_XferProtocol::peerNamesStayInTheFolder_data()
{
    QTest::addColumn<QByteArray>("peerName");
    QTest::addColumn<QString>("stored");  // empty: the temporary name stays
    QTest::newRow("parent") << QByteArray("../evil") << "evil";
    QTest::newRow("deeper parent") << QByteArray("../../x/../evil2") << "evil2";
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << "passwd";
    QTest::newRow("backslashes") << QByteArray("..\\..\\win.txt") << "win.txt";
    // For this row and the next two no usable name is left, so the file is kept under the
    // temporary name it was received with.
    QTest::newRow("dot dot") << QByteArray("..") << "";
    QTest::newRow("dot") << QByteArray(".") << "";
    QTest::newRow("folder only") << QByteArray("sub/") << "";
    QTest::newRow("blanks kept") << QByteArray("my notes.txt") << "my notes.txt";
}

// Plays a whole batch of one file: C, block 0, ACK and C, block 1, ACK, EOT, ACK, C, an empty
// block 0, ACK.
void tst_XferProtocol::peerNamesStayInTheFolder()
{
    QFETCH(QByteArray, peerName);
    QFETCH(QString, stored);
    const QString in = m_dir->filePath("deep/in");
    QDir().mkpath(in);

    engine().make(multiModem::YMODEM).Receive(in);
    QVERIFY(m_peer->expect("C"));
    // The length 5 matters: block 1 carries 128 bytes, and the stored file must be "hello" without
    // the fill.
    m_peer->send(block0(peerName + '\0' + "5 0 0"));
    QVERIFY(m_peer->expect(bytes({B::ACK, B::CRCREQ})));
    m_peer->send(block(1, "hello"));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(bytes({B::EOT}));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    QVERIFY(m_peer->expect("C"));
    // A block 0 without a name ends the batch. Without it the receiver would go on asking for the
    // next file.
    m_peer->send(block0(QByteArray()));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));

    // One file was received, and that is what Status says here, not its 5 bytes.
    QCOMPARE(engine().xm->Status, qint64(1));
    // Hidden and System are included so that a stray dot file or dangling link would also be
    // counted.
    const QStringList here = QDir(in).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(here.size(), 1);
    if (stored.isEmpty())
        QVERIFY(here.first().startsWith("ymodem_temp_"));
    else
        QCOMPARE(here.first(), stored);
    QCOMPARE(readFile(in + "/" + here.first()), QByteArray("hello"));
    // Nothing beside or above the folder.
    QCOMPARE(QDir(m_dir->filePath("deep")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in"});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"deep"});
}

void tst_XferProtocol::repeatedBlockIsAcknowledgedNotWrittenTwice()
{
    const QString target = m_dir->filePath("got.bin");
    engine().make(multiModem::XMODEMCRC).Receive(target);
    QVERIFY(m_peer->expect("C"));
    const QByteArray one(128, 'a'), two(128, 'b');
    m_peer->send(block(1, one));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    // The receiver now waits for block 2, and the number 1 alone tells it that this is a repeat.
    // It has to answer ACK, or a real sender would keep sending the same block.
    m_peer->send(block(1, one));  // our ACK "got lost"
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(block(2, two));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(bytes({B::EOT}));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    QCOMPARE(readFile(target), one + two);
    // 2 x 128: the repeated block is not counted either.
    QCOMPARE(engine().xm->Status, qint64(256));
    QVERIFY(engine().log().contains("recv: block 1 received again, sending ACK"));
}

void tst_XferProtocol::damagedBlocksAreRefusedAndSentAgain()
{
    const QString target = m_dir->filePath("got.bin");
    engine().make(multiModem::XMODEMCRC).Receive(target);
    QVERIFY(m_peer->expect("C"));
    const QByteArray data(128, 'x');
    QByteArray bad = block(1, data);
    // Index 10 lies behind the three header bytes, in the data, so the header stays valid and only
    // the CRC can reveal the damage.
    bad[10] = char(bad[10] ^ 0x55);
    m_peer->send(bad);  // wrong check
    QVERIFY(m_peer->expect(bytes({B::NAK})));
    // "A" is the 0x41 of the log line checked below. The answer is NAK although a good block
    // follows directly, so the block has to be sent once more.
    m_peer->send("A" + block(1, data));  // a stray byte where the header belongs
    QVERIFY(m_peer->expect(bytes({B::NAK})));
    m_peer->send(block(1, data));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(bytes({B::EOT}));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    QCOMPARE(readFile(target), data);
    const QString log = engine().log();
    QVERIFY(log.contains("recv error: checksum fail (theirs="));
    QVERIFY(log.contains("recv error: purge, requesting retransmission (NAK)"));
    QVERIFY(log.contains("recv error: expected SOH, STX, EOT; got 0x41"));
}

void tst_XferProtocol::userCancelSendsFiveCan_data()
{
    QTest::addColumn<bool>("sending");
    QTest::newRow("sender") << true;
    QTest::newRow("receiver") << false;
}

void tst_XferProtocol::userCancelSendsFiveCan()
{
    QFETCH(bool, sending);
    const QString file = writeFile(m_dir->filePath("f.bin"), randomBytes(4096, 3));
    multiModem& xm = engine().make(multiModem::XMODEMCRC);
    if (sending) {
        xm.Send({file});
        m_peer->send("C");
        // 3 header bytes, 128 of data and 2 of CRC. Once the block is here in full, the sender has
        // nothing left to do but wait for the answer.
        QCOMPARE(m_peer->take(133).size(), 133);  // block 1; no answer comes
    } else {
        xm.Receive(m_dir->filePath("got.bin"));
        QVERIFY(m_peer->expect("C"));
    }
    // This only asks for the end. The transfer notices the flag by itself, hence the wait that
    // follows.
    xm.Cancel = true;
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    // -10 sets a cancel by the user apart from the -1 of a failed transfer.
    QCOMPARE(xm.Status, qint64(-10));
    QVERIFY(m_peer->expect(QByteArray(5, char(B::CAN))));
    QVERIFY(xm.Log.contains("User canceled"));
    QCOMPARE(xm.Log.constLast(), QString("Aborting. Sending 5 x CAN"));
    // The window must learn the outcome too, so the last record carries the same value as the
    // transfer.
    QCOMPARE(engine().records.constLast().value("Status").toLongLong(), qint64(-10));
}

void tst_XferProtocol::peerCancelEndsWithNothingTransferred()
{
    engine().make(multiModem::XMODEM1K).Receive(m_dir->filePath("got.bin"));
    QVERIFY(m_peer->expect("C"));
    m_peer->send(block(1, "data", true, 1024));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(bytes({B::CAN, B::CAN}));
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    // Block 1 was already acknowledged, yet the result is 0: neither the 1024 bytes taken so far
    // nor the -1 of an error.
    QCOMPARE(engine().xm->Status, qint64(0));
    QCOMPARE(engine().xm->Log.constLast(), QString("Transmission canceled: received 2xCAN at block 2"));
    // No CAN of our own answers the peer's: a marker written after the end arrives with
    // nothing of the kind before it.
    engine().connection.Write("!");
    // A pty keeps the order of the bytes, so once the marker is here, a CAN written before it
    // would be here as well.
    QVERIFY(QTest::qWaitFor([&] { return m_peer->received.contains('!'); }, 5000));
    QVERIFY(!m_peer->received.left(m_peer->received.indexOf('!')).contains(char(B::CAN)));
}

void tst_XferProtocol::silentReceiverFailsAfterTheErrorLimit()
{
    XferTiming t = quickTiming();
    // The peer never sends a byte, so the whole run consists of time-outs; short ones keep the
    // test quick.
    t.shortReadMs = 50;
    t.timeoutMs = 100;
    const QString file = writeFile(m_dir->filePath("f.bin"), "abc");
    engine().make(multiModem::XMODEM, 3, t).Send({file});
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    QCOMPARE(engine().xm->Status, qint64(-1));
    const QStringList log = engine().xm->Log;
    // The NUL in the text stands for no byte at all. A limit of 3 leaves four of these lines, one
    // more than the limit, so a change in where the count is tested shows up here.
    QCOMPARE(log.count("send error: expected NAK, CRC, EOT or CAN; got NUL"), 4);
    QVERIFY(log.contains("send error: error_count reached 3, aborting."));
    QVERIFY(m_peer->expect(QByteArray(5, char(B::CAN))));
}

void tst_XferProtocol::lineGoneEndsTheTransfer()
{
    XferTiming t = quickTiming();
    t.timeoutMs = 60000;  // the end must come from the line, not from a time-out
    engine().make(multiModem::XMODEMCRC, 16, t).Receive(m_dir->filePath("got.bin"));
    QVERIFY(m_peer->expect("C"));
    m_peer->port.close();
    m_pair->stop();
    // 5 s is far below the 60 s time-out set above, so only the loss of the line can end the wait
    // in time.
    QVERIFY2(engine().waitDone(5000), qPrintable(engine().log()));
    QCOMPARE(engine().xm->Status, qint64(-1));
    // This is the last line of the log: no "Aborting" with its CANs follows, as there is no line
    // left to send them on.
    QCOMPARE(engine().xm->Log.constLast(), QString("Connection closed"));
}

void tst_XferProtocol::unwritableTargetsFail()
{
    // A FIFO is never opened (it would block), a missing folder cannot hold the file, a
    // file is no folder for YMODEM.
    const QString fifo = m_dir->filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plain = writeFile(m_dir->filePath("plain"), "x");
    // Each row gives the mode, the target and the one log line expected for it.
    const struct {
        int mode;
        QString target;
        QString line;
    } cases[] = {
        {multiModem::XMODEM, fifo, "recv: TextOutputStream is nil"},
        {multiModem::XMODEM, m_dir->filePath("missing/got.bin"), "recv: TextOutputStream is nil"},
        {multiModem::XMODEM, m_dir->path(), "recv: " + QFileInfo(m_dir->path()).fileName() + " is a directory"},
        {multiModem::YMODEM, plain, "recv: plain is not a directory"},
    };
    for (const auto& c : cases) {
        Engine& e = engine();
        e.records.clear();
        e.make(c.mode).Receive(c.target);
        QVERIFY(e.waitDone(5000));
        QCOMPARE(e.xm->Status, qint64(-1));
        // The whole log is compared, so the transfer must fail on its target before it logs any
        // step of the protocol.
        QCOMPARE(e.xm->Log, QStringList{c.line});
    }
    // The refused transfer must not have emptied the file it was pointed at.
    QCOMPARE(readFile(plain), QByteArray("x"));
}

void tst_XferProtocol::writeFailureMidFileAbortsAndLeavesNoFile()
{
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);
    // Files of this process may grow to 2 KB only.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored, it lets the write that goes over the limit
    // return an error, which is the case under test.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit goes down; the hard one stays, so the old value can be set again without
    // privileges.
    small.rlim_cur = 2048;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, and a failed check returns early. Without the guard
    // the slots that follow would run under it.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    });

    engine().make(multiModem::YMODEM).Receive(in);
    QVERIFY(m_peer->expect("C"));
    m_peer->send(block0(QByteArray("big.bin") + '\0' + "4096"));
    QVERIFY(m_peer->expect(bytes({B::ACK, B::CRCREQ})));
    for (quint8 n = 1; n <= 3; ++n) {
        m_peer->send(block(n, QByteArray(1024, char('0' + n)), true, 1024));
        // Blocks 1 and 2 fill the 2048 bytes exactly. Block 3 goes over, so no ACK is awaited for
        // it.
        if (n < 3)
            QVERIFY(m_peer->expect(bytes({B::ACK})));
    }
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    QCOMPARE(engine().xm->Status, qint64(-1));
    QVERIFY(engine().log().contains("recv error: cannot write the file: "));
    QVERIFY(m_peer->expect(QByteArray(5, char(B::CAN))));
    // Neither big.bin nor a partly written file under another name may remain.
    QCOMPARE(QDir(in).entryList(QDir::Files), QStringList());
}

void tst_XferProtocol::recordsAddUpToTheLine()
{
    const QByteArray content = randomBytes(300, 9);
    const QString file = writeFile(m_dir->filePath("f.bin"), content);
    engine().make(multiModem::XMODEM).Send({file});
    m_peer->send(bytes({B::NAK}));
    for (quint8 n = 1; n <= 3; ++n) {
        // The NAK asked for the plain sum, so a block is 3 + 128 + 1 bytes. Block 3 holds the last
        // 44 bytes of the 300 and 84 of fill.
        QCOMPARE(m_peer->take(132).mid(3, 128), content.mid((n - 1) * 128, 128).leftJustified(128, char(B::SUB)));
        m_peer->send(bytes({B::ACK}));
    }
    QVERIFY(m_peer->expect(bytes({B::EOT})));
    m_peer->send(bytes({B::ACK}));
    QVERIFY2(engine().waitDone(), qPrintable(engine().log()));
    // 3 x 128: the result counts the fill too, not just the 300 bytes of the file.
    QCOMPARE(engine().xm->Status, qint64(384));

    const QList<QVariantMap>& r = engine().records;
    // The first record goes out before there is a result and carries -3 in its place.
    QCOMPARE(r.first().value("Status").toLongLong(), qint64(-3));
    QCOMPARE(r.first().value("LastMsg").toString(), QString());
    // A field added to or taken from the first record changes this number.
    QCOMPARE(r.first().size(), 14);
    QCOMPARE(r.constLast().value("Status").toLongLong(), qint64(384));
    // Out go 3 x 132 bytes and the EOT, 397 in all; in come one NAK and four ACKs, 5 bytes.
    // Nothing may be missing from the records or counted twice.
    QCOMPARE(engine().total("TXbytes"), m_peer->receivedTotal);
    QCOMPARE(engine().total("RXbytes"), m_peer->sentTotal);
    QVERIFY(engine().log().endsWith("Transmission successful (ACK received), 384 bytes"));
    QVERIFY(engine().xm->Log.contains("standard checksum requested (NAK)."));
}

void tst_XferProtocol::paddingOptions()
{
    // StripPadding: the fill of the last block leaves the received file.
    const QString target = m_dir->filePath("got.bin");
    multiModem& rx = engine().make(multiModem::XMODEMCRC);
    // Options are set between make() and the start of the transfer.
    rx.StripPadding = true;
    rx.Receive(target);
    QVERIFY(m_peer->expect("C"));
    m_peer->send(block(1, QByteArray(128, 'a')));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(block(2, "tail"));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    m_peer->send(bytes({B::EOT}));
    QVERIFY(m_peer->expect(bytes({B::ACK})));
    QVERIFY(engine().waitDone());
    // Of the second block only the 4 bytes of "tail" remain; its 124 bytes of fill are gone, and
    // the full block before it is untouched.
    QCOMPARE(readFile(target), QByteArray(128, 'a') + "tail");

    // AddExtraPadding: a file that ends on a block boundary gets one more block of fill.
    const QString file = writeFile(m_dir->filePath("f.bin"), QByteArray(128, 'b'));
    // The engine is used a second time, so the records of the first transfer are dropped.
    engine().records.clear();
    multiModem& tx = engine().make(multiModem::XMODEMCRC);
    tx.AddExtraPadding = true;
    tx.Send({file});
    m_peer->send("C");
    QCOMPARE(m_peer->take(133).mid(3, 128), QByteArray(128, 'b'));
    m_peer->send(bytes({B::ACK}));
    // Skips the start byte and leaves out the CRC: number 2, its complement 253 (together 255),
    // then nothing but fill.
    QCOMPARE(m_peer->take(133).mid(1, 130), bytes({2, 253}) + QByteArray(128, char(B::SUB)));
    m_peer->send(bytes({B::ACK}));
    QVERIFY(m_peer->expect(bytes({B::EOT})));
    m_peer->send(bytes({B::ACK}));
    QVERIFY(engine().waitDone());
    // 128 bytes of the file and 128 of the extra block.
    QCOMPARE(tx.Status, qint64(256));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_XferProtocol)
#include "tst_xferprotocol.moc"
