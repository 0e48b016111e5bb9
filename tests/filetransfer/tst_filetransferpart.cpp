// The transfers' part without a window: transfers both ways over its link
// against lrzsz, one at a time, and how batches of status records reach the host (counts,
// lights, the last progress, the outcome told once: a scripted window's notification, or
// the failure dialog whose "Show log..." writes and opens the log).
#include "TestRegistry.h"
#include "TestSeams.h"
#include "XferTestSupport.h"
#include "filetransfer/FileTransfer.h"

#include <QFileInfo>
#include <QScopeGuard>

using namespace XferTest;

namespace {

struct HostLog {
    const FileTransfer* part = nullptr;  // the part the host serves, set once it is made
    int starting = 0;
    bool runningAtStart = false;
    quint64 sent = 0, received = 0;
    int txLight = -1, rxLight = -1;
    QList<XferStatusView::Progress> progress;
    int closed = 0;
    bool scripted = true;
    QStringList notes;   // the notifications of a scripted window
    int scriptsEnded = 0;
};

class FakeHost : public FileTransferHost {
public:
    explicit FakeHost(HostLog& log) : m_log(log) {}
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
    void showProgressWindow(QWidget*) override {}
    void progressWindowClosed(QWidget*) override {}
    bool errorNotifications() override { return true; }
    void notifyError(const QString& message) override { m_log.notes << message; }
    void endScript() override { ++m_log.scriptsEnded; }
    int mode() override { return multiModem::XMODEM; }
    void askProtocol(const QString&) override {}
    QWidget* questionParent() override { return nullptr; }
    QString windowName() override { return {}; }
    bool closing() override { return false; }
    bool scripted() override { return m_log.scripted; }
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
    void transferOverItsLink_data();
    void transferOverItsLink();
    void batchesReachTheHost();
};

void tst_FileTransferPart::transferOverItsLink_data()
{
    QTest::addColumn<bool>("sending");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QStringList>("peerArgs");
    QTest::addColumn<QStringList>("files");  // what crosses the line, from out/ into in/
    QTest::addColumn<QString>("note");
    QTest::newRow("ymodem from sb") << false << int(multiModem::YMODEM) << "sb"
                                    << QStringList{"-q", "-b", "a.bin", "b.bin"} << QStringList{"a.bin", "b.bin"}
                                    << "Transmission successful. - 2/2 files(s) received successfully.";
    QTest::newRow("xmodem-1k to rx") << true << int(multiModem::XMODEM1K) << "rx"
                                     << QStringList{"-q", "-c", "a.bin"} << QStringList{"a.bin"}
                                     << "Transmission successful. - 40960 byte(s) sent successfully.";
}

void tst_FileTransferPart::transferOverItsLink()
{
    QFETCH(bool, sending);
    QFETCH(int, mode);
    QFETCH(QString, peer);
    QFETCH(QStringList, peerArgs);
    QFETCH(QStringList, files);
    QFETCH(QString, note);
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
    QObject window;
    FileTransfer part(std::make_unique<FakeHost>(log), &engine.connection, nullptr, &window);
    log.part = &part;
    FileTransferState& state = part.state();

    Lrzsz lrzsz;
    lrzsz.start(peer, peerArgs, pair.pathB(), sending ? in : dir.filePath("out"));
    QVERIFY(sending ? part.send({dir.filePath("out/a.bin")}, mode) : part.receive(in, mode));
    QCOMPARE(log.starting, 1);
    QVERIFY(!log.runningAtStart);  // the host hands earlier bytes on before the transfer reads
    QVERIFY(part.running());
    const std::shared_ptr<multiModem> first = state.xm;
    // One at a time: a second start is refused and leaves the first in place.
    QVERIFY(!part.send({dir.filePath("out/b.bin")}, multiModem::XMODEM));
    QVERIFY(!part.receive(in, multiModem::YMODEM));
    QCOMPARE(state.xm, first);
    QCOMPARE(log.starting, 1);

    QVERIFY2(waitOnProgress([&] { return log.scriptsEnded > 0; }, [&] { return log.sent + log.received; }),
             qPrintable(QStringLiteral("%1 bytes sent, %2 received").arg(log.sent).arg(log.received)));
    QVERIFY(!part.running());
    QCOMPARE(first->Status, qint64(sending ? 40960 : 2));
    if (sending) {
        // XMODEM pads the last block.
        QCOMPARE(readFile(in + "/a.bin").left(a.size()), a);
        QCOMPARE(readFile(in + "/a.bin").size(), 40960);
    } else {
        QCOMPARE(readFile(in + "/a.bin"), a);
        QCOMPARE(readFile(in + "/b.bin"), b);
    }
    QCOMPARE(QDir(in).entryList(QDir::Files), files);
    QCOMPARE(log.notes, QStringList{note});
    QCOMPARE(log.scriptsEnded, 1);
    QVERIFY(first->isDone);
    QCOMPARE(log.closed, 1);
    // Every byte that crossed the line was counted: the blocks one way, the answers the other.
    const quint64 payload = sending ? quint64(a.size()) : quint64(a.size() + b.size());
    QVERIFY2((sending ? log.sent : log.received) >= payload, qPrintable(QString::number(log.sent + log.received)));
    QVERIFY((sending ? log.received : log.sent) > 0);
    QCOMPARE(log.txLight, 1);
    QCOMPARE(log.rxLight, 1);
    QVERIFY(!log.progress.isEmpty());
    QVERIFY(lrzsz.waitFinished());
    QVERIFY(lrzsz.succeeded());
}

void tst_FileTransferPart::batchesReachTheHost()
{
    HostLog log;
    QObject window;
    FileTransfer part(std::make_unique<FakeHost>(log), nullptr, nullptr, &window);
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
    QVERIFY(log.notes.isEmpty());
    QCOMPARE(log.scriptsEnded, 0);

    // The final snapshot closes the progress and tells the outcome once; the lights go off.
    // A failure offers the log, which is written as a new file and opened.
    TestSeams seams;
    log.scripted = false;
    transfer->Log = QStringList{"first line", "EOT was not ACKd"};
    seams.prompter()->answerButton("Show log...");
    const QList<QVariantMap> last{{{"RXbytes", 1}}, snapshot(-1, 2, "EOT was not ACKd, aborting transfer")};
    part.applyStatus(transfer.get(), last);
    QCOMPARE(log.txLight, 1);
    QCOMPARE(log.rxLight, 1);
    QCOMPARE(log.closed, 1);
    const QList<Prompter::Message>& shown = seams.prompter()->messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QString("Transmission failed.\n\nEOT was not ACKd, aborting transfer"));
    QCOMPARE(shown.first().buttons, QStringList({"Ok", "Show log..."}));
    QCOMPARE(shown.first().icon, Prompter::Icon::Caution);
    QCOMPARE(shown.first().title, QString("Quillmar - File Transfer ()"));
    QVERIFY(log.notes.isEmpty());
    QCOMPARE(log.scriptsEnded, 1);
    QVERIFY(transfer->isDone);
    const QStringList opened = seams.desktop()->calls.filter("openFile ");
    QCOMPARE(opened.size(), 1);
    const QString path = opened.first().mid(QString("openFile ").size());
    const auto removeLog = qScopeGuard([&] { QFile::remove(path); });
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(readFile(path), QByteArray("first line\nEOT was not ACKd"));
    part.applyStatus(transfer.get(), last);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(log.scriptsEnded, 1);

    // The user's cancel reaches the latest transfer.
    state.xm = transfer;
    part.cancel();
    QVERIFY(transfer->Cancel);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_FileTransferPart)
#include "tst_filetransferpart.moc"
