// The transfers' part without a window: a transfer over the host's transport against lrzsz,
// one at a time, and how batches of status records reach the host (counts, lights, the
// last progress, the outcome told once).
#include "TestRegistry.h"
#include "XferTestSupport.h"
#include "filetransfer/FileTransfer.h"

using namespace XferTest;

namespace {

struct HostLog {
    const FileTransfer* part = nullptr;  // the part the host serves, set once it is made
    Transport* line = nullptr;
    int starting = 0;
    bool runningAtStart = false;
    quint64 sent = 0, received = 0;
    int txLight = -1, rxLight = -1;
    QList<XferStatusView::Progress> progress;
    int closed = 0;
    QList<XferStatusView::Outcome> outcomes;
    QList<bool> ended;
};

class FakeHost : public FileTransferHost {
public:
    explicit FakeHost(HostLog& log) : m_log(log) {}
    Transport* transport() override { return m_log.line; }
    void transferStarting() override
    {
        ++m_log.starting;
        const FileTransferState& state = m_log.part->state();
        m_log.runningAtStart = state.xm && state.xm->isRunning();
    }
    void countBytes(quint64 sent, quint64 received) override
    {
        m_log.sent += sent;
        m_log.received += received;
    }
    void showLights(int tx, int rx) override
    {
        if (tx >= 0)
            m_log.txLight = tx;
        if (rx >= 0)
            m_log.rxLight = rx;
    }
    void showProgress(const XferStatusView::Progress& p) override { m_log.progress.append(p); }
    void closeProgress() override { ++m_log.closed; }
    void transferEnded(multiModem&, const XferStatusView::Outcome& outcome, bool ended) override
    {
        m_log.outcomes.append(outcome);
        m_log.ended.append(ended);
    }
    int mode() override { return multiModem::XMODEM; }
    void askProtocol(const QString&) override {}
    QWidget* questionParent() override { return nullptr; }
    QString title() override { return {}; }
    bool closing() override { return false; }
    bool scripted() override { return true; }
    QString& sendFolder() override { return m_folder; }
    void sendText(const QString&) override {}

private:
    HostLog& m_log;
    QString m_folder;
};

QVariantMap snapshot(qint64 status, qint64 packets, const QString& last = {})
{
    return QVariantMap{{"Mode", 1},         {"Task", 1},        {"Status", status},     {"CurFileName", "f.bin"},
                       {"CurFileSize", 1280}, {"CurFileNo", 1},   {"CRCmode", true},      {"CurPacketSize", 128},
                       {"PacketSize", 128}, {"TotalPackets", packets}, {"SuccessCount", packets}, {"NumFiles", 1},
                       {"ErrorCount", 0},   {"LastMsg", last}};
}

} // namespace

class tst_FileTransferPart : public QObject {
    Q_OBJECT
private slots:
    void transferOverTheHostsTransport();
    void batchesReachTheHost();
};

void tst_FileTransferPart::transferOverTheHostsTransport()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    QTemporaryDir dir;
    const QByteArray a = randomBytes(40'000, 21), b = randomBytes(1, 22);
    writeFile(dir.filePath("out/a.bin"), a);
    writeFile(dir.filePath("out/b.bin"), b);
    const QString in = dir.filePath("in");
    QDir().mkpath(in);

    Engine engine;  // only its connection: the part makes the transfer
    QVERIFY(engine.openSerial(pair.pathA()));
    HostLog log;
    log.line = &engine.connection.transport();
    QObject window;
    FileTransfer part(std::make_unique<FakeHost>(log), &window);
    log.part = &part;
    FileTransferState& state = part.state();

    Lrzsz sb;
    sb.start("sb", {"-q", "-b", "a.bin", "b.bin"}, pair.pathB(), dir.filePath("out"));
    QVERIFY(part.receive(in, multiModem::YMODEM));
    QCOMPARE(log.starting, 1);
    QVERIFY(!log.runningAtStart);  // the host hands earlier bytes on before the transfer reads
    QVERIFY(part.running());
    const std::shared_ptr<multiModem> first = state.xm;
    // One at a time: a second start is refused and leaves the first in place.
    QVERIFY(!part.send({dir.filePath("out/a.bin")}, multiModem::XMODEM));
    QCOMPARE(state.xm, first);
    QCOMPARE(log.starting, 1);

    QVERIFY(QTest::qWaitFor([&] { return !log.outcomes.isEmpty(); }, 60000));
    QVERIFY(!part.running());
    QCOMPARE(first->Status, qint64(2));
    QCOMPARE(readFile(in + "/a.bin"), a);
    QCOMPARE(readFile(in + "/b.bin"), b);
    QCOMPARE(log.outcomes.size(), 1);
    QCOMPARE(log.outcomes.first().message, QString("Transmission successful.\n\n2/2 files(s) received successfully."));
    QCOMPARE(log.ended, QList<bool>{true});
    QVERIFY(first->isDone);
    QCOMPARE(log.closed, 1);
    // Every byte that crossed the line was counted: the blocks in, the answers out.
    QVERIFY2(log.received >= quint64(a.size() + b.size()), qPrintable(QString::number(log.received)));
    QVERIFY(log.sent > 0);
    QCOMPARE(log.txLight, 1);
    QCOMPARE(log.rxLight, 1);
    QVERIFY(!log.progress.isEmpty());
    QVERIFY(sb.waitFinished());
    QVERIFY(sb.succeeded());
}

void tst_FileTransferPart::batchesReachTheHost()
{
    HostLog log;
    QObject window;
    FileTransfer part(std::make_unique<FakeHost>(log), &window);
    log.part = &part;
    FileTransferState& state = part.state();
    auto transfer = multiModem::create(std::make_unique<TransportLink>(nullptr), 1, 16, quickTiming());

    // Counts add up; each light takes its last record's state; only the last snapshot shows.
    part.applyStatus(transfer.get(), {snapshot(-2, 1), {{"TXbytes", 133}}, {{"RXbytes", 1}}, snapshot(-2, 2),
                                      {{"TXbytes", 133}}, {{"RXbytes", 0}}});
    QCOMPARE(log.sent, quint64(266));
    QCOMPARE(log.received, quint64(1));
    QCOMPARE(log.txLight, 0);
    QCOMPARE(log.rxLight, 1);
    QCOMPARE(log.progress.size(), 1);
    QCOMPARE(log.progress.first().prog, QString("Pkt 2/10"));
    QCOMPARE(log.progress.first().desc, QString("Sending: f.bin"));
    QCOMPARE(log.closed, 0);
    QVERIFY(log.outcomes.isEmpty());

    // The final snapshot closes the progress and tells the outcome once; the lights go off.
    const QList<QVariantMap> last{{{"RXbytes", 1}}, snapshot(-1, 2, "EOT was not ACKd, aborting transfer")};
    part.applyStatus(transfer.get(), last);
    QCOMPARE(log.txLight, 1);
    QCOMPARE(log.rxLight, 1);
    QCOMPARE(log.closed, 1);
    QCOMPARE(log.outcomes.size(), 1);
    QCOMPARE(log.outcomes.first().message, QString("Transmission failed.\n\nEOT was not ACKd, aborting transfer"));
    QCOMPARE(log.outcomes.first().style, 16);
    QCOMPARE(log.ended, QList<bool>{true});
    QVERIFY(transfer->isDone);
    part.applyStatus(transfer.get(), last);
    QCOMPARE(log.outcomes.size(), 1);

    // The user's cancel reaches the latest transfer.
    state.xm = transfer;
    part.cancel();
    QVERIFY(transfer->Cancel);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_FileTransferPart)
#include "tst_filetransferpart.moc"
