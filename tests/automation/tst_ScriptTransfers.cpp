// The transfer commands on a terminal window over a pty pair, with lrzsz's rb and sx on the
// far end: what is sent, what is received, the status a client polls, one transfer at a
// time, no question or message while the window is scripted, a file without a true size
// read while the event loop runs, and a file of a batch that cannot be sent when its turn
// comes, which fails the batch.
#include "PseudoFiles.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "terminal/transmit/TransmitState.h"
#include "filetransfer/FileTransfer.h"
#include "automation/ScriptEngine.h"
#include "ui/WindowRegistry.h"
#include "filetransfer/XferTestSupport.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QSignalSpy>
#include <sys/stat.h>

using namespace XferTest;

class tst_ScriptTransfers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendFilesLeavesOutWhatIsNoFile();
    void sendFilesLeavesOutAFileThatCannotBeReadWhole();
    void receiveFilesIntoAFile();
    void xmodemWithoutAFileFails();
    void aLargeFileWithoutASizeIsReadBetweenEvents();
    void aFileThatWentBeforeItsTurnFailsTheBatch_data();
    void aFileThatWentBeforeItsTurnFailsTheBatch();

private:
    static ScriptEngine& engine() { return *TestApp::scriptEngine(); }
    TerminalControl* window() const { return TestTerminal::withId(m_id); }
    bool waitTransferEnd();
    multiModem* transfer() const { return window() ? TestTerminal::fileTransfer(window())->state().xm.get() : nullptr; }
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
    qint64 m_id = -1;
};

void tst_ScriptTransfers::initTestCase()
{
    TestApp::eventOpen();
    QVERIFY(TestApp::scriptEngine());
}

void tst_ScriptTransfers::init()
{
    TestSeams::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_id = engine().NewWindow();
    QVERIFY(m_id >= 0);
    QVERIFY(engine().SetParameter(m_id, "Port", m_pair->pathA()));
    QVERIFY(QCoro::waitFor(engine().Connect(m_id)));
}

void tst_ScriptTransfers::cleanup()
{
    TerminalControl* t = window();
    QPointer<QWidget> w = t ? t->widget() : nullptr;
    multiModem* xm = t ? TestTerminal::fileTransfer(t)->state().xm.get() : nullptr;
    if (w && xm && xm->isRunning()) {
        xm->Cancel = true;
        QSignalSpy(xm, &multiModem::finished).wait(10000);
    }
    AppPrefs::current()->SuppressDialogs = true;
    delete w.data();
    AppPrefs::current()->SuppressDialogs = false;
    AppPrefs::current()->Pref_AllowNotifications = false;
    m_pair.reset();
}

bool tst_ScriptTransfers::waitTransferEnd()
{
    TerminalControl* w = window();
    return w && WindowProgress::transferUntil(w, [w] { return TestTerminal::fileTransfer(w)->state().xm->isDone; });
}

void tst_ScriptTransfers::sendFilesLeavesOutWhatIsNoFile()
{
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(0));  // never transferred
    const QByteArray a = randomBytes(3000, 11), b = randomBytes(200, 12);
    const QString fileA = writeFile(m_dir->filePath("out/a.bin"), a);
    const QString fileB = writeFile(m_dir->filePath("out/b.bin"), b);
    QDir().mkpath(m_dir->filePath("in"));
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));

    const QStringList paths{fileA, m_dir->filePath("out"), m_dir->filePath("out/none.bin"), "b.bin", fileB};
    QVERIFY(!engine().SendFiles(m_id, paths, multiModem::YMODEM));
    QCOMPARE(TestTerminal::fileTransfer(window())->state().files, QStringList({fileA, fileB}));
    QCOMPARE(window()->settings<TransmitSettings>().FileXferMode, int(multiModem::YMODEM));
    QVERIFY(window()->scripted());  // for the whole transfer

    // A second transfer on the same connection is refused and changes nothing.
    QVERIFY(!engine().SendFiles(m_id, {fileA}, multiModem::XMODEM));
    QVERIFY(!engine().ReceiveFiles(m_id, m_dir->filePath("in/x.bin"), multiModem::XMODEM));
    QCOMPARE(TestTerminal::fileTransfer(window())->state().files, QStringList({fileA, fileB}));
    QCOMPARE(TestTerminal::fileTransfer(window())->state().ReceiveFolderitem, QString());

    QVERIFY(waitTransferEnd());
    QVERIFY(rb.waitFinished());
    QCOMPARE(readFile(m_dir->filePath("in/a.bin")), a);
    QCOMPARE(readFile(m_dir->filePath("in/b.bin")), b);
    QCOMPARE(QDir(m_dir->filePath("in")).count(), 4u);  // ".", ".." and the two files
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(2));
    QVERIFY(!window()->scripted());
    QCOMPARE(engine().GetParameter(m_id, "FileXferMode"), QString("YMODEM"));
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(2));  // kept until the next one
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptTransfers::sendFilesLeavesOutAFileThatCannotBeReadWhole()
{
    // /proc/self/mem is a regular file whose first read fails: it is refused before the
    // transfer starts, and only the other file goes.
    const QByteArray a = randomBytes(2000, 14);
    const QString fileA = writeFile(m_dir->filePath("out/a.bin"), a);
    QDir().mkpath(m_dir->filePath("in"));
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));

    QVERIFY(!engine().SendFiles(m_id, {"/proc/self/mem", fileA}, multiModem::YMODEM));
    QCOMPARE(TestTerminal::fileTransfer(window())->state().files, QStringList{fileA});
    QVERIFY(waitTransferEnd());
    QVERIFY(rb.waitFinished());
    QCOMPARE(QDir(m_dir->filePath("in")).entryList(QDir::Files), QStringList{"a.bin"});
    QCOMPARE(readFile(m_dir->filePath("in/a.bin")), a);
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(1));
    QVERIFY(!window()->scripted());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptTransfers::receiveFilesIntoAFile()
{
    QVERIFY(!engine().ReceiveFiles(m_id, "x.bin", multiModem::XMODEMCRC));  // relative
    QVERIFY(!TestTerminal::fileTransfer(window())->state().xm.get());

    const QByteArray a = randomBytes(1000, 13);
    const QString source = writeFile(m_dir->filePath("a.bin"), a);
    const QString target = m_dir->filePath("in/../x.bin");
    Lrzsz sx;
    sx.start("sx", {"-q", "-b", source}, m_pair->pathB(), m_dir->path());
    QVERIFY(engine().ReceiveFiles(m_id, target, multiModem::XMODEMCRC));
    QCOMPARE(TestTerminal::fileTransfer(window())->state().ReceiveFolderitem, m_dir->filePath("x.bin"));
    QCOMPARE(window()->settings<TransmitSettings>().FileXferMode, int(multiModem::XMODEMCRC));
    QVERIFY(QTest::qWaitFor([&] { return engine().FileTransferStatus(m_id) != 0; }, 5000));
    QVERIFY(waitTransferEnd());
    QVERIFY(sx.waitFinished());
    QVERIFY(isPaddedCopy(readFile(m_dir->filePath("x.bin")), a, 128));
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(1024));
    QVERIFY(!window()->scripted());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptTransfers::xmodemWithoutAFileFails()
{
    // XMODEM sends one file: with none it ends as failed at once.
    QVERIFY(!engine().SendFiles(m_id, {m_dir->path()}, multiModem::XMODEM1K));
    QVERIFY(TestTerminal::fileTransfer(window())->state().files.isEmpty());
    QVERIFY(waitTransferEnd());
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(-1));
    QVERIFY(!window()->scripted());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptTransfers::aLargeFileWithoutASizeIsReadBetweenEvents()
{
    // 16 MB under /proc that report size 0: the command answers at once and the transfer
    // reads the file when its turn comes, while the event loop goes on (a timer keeps
    // ticking); the header will announce all it held.
    PseudoFiles::ProcMaps maps(16 * 1024 * 1024);
    QVERIFY(!maps.path().isEmpty());
    const qint64 size = maps.content().size();
    int ticks = 0, ticksWhenRead = -1;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        if (ticksWhenRead < 0 && transfer() && transfer()->mFileSize > 0)
            ticksWhenRead = ticks;
    });
    ticker.start();
    QVERIFY(engine().SendFiles(m_id, {maps.path()}, multiModem::YMODEM));
    // The read moves through the file.
    qint64 readTo = -1;
    QVERIFY2(waitOnProgress([&] { return ticksWhenRead >= 0; }, [&] { return TestFiles::readOffset(maps.path()); },
                            kProgressStallMs, &readTo),
             qPrintable(QStringLiteral("read to %1 of %2 bytes").arg(readTo).arg(size)));
    ticker.stop();
    QVERIFY2(ticksWhenRead >= 8, qPrintable(QString::number(ticksWhenRead)));
    QCOMPARE(transfer()->mFileSize, size);
    QVERIFY(transfer()->isRunning());  // waiting for a receiver; cleanup() cancels it
}

void tst_ScriptTransfers::aFileThatWentBeforeItsTurnFailsTheBatch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("deleted") << "deleted" << "it is gone or cannot be read";
    QTest::newRow("made a FIFO") << "fifo" << "it is a FIFO (named pipe), not a regular file";
}

void tst_ScriptTransfers::aFileThatWentBeforeItsTurnFailsTheBatch()
{
    // a, b and c; b goes while a is sent: the batch fails when b's turn comes, the receiver
    // is told, c is never sent, and the outcome names b and says why.
    QFETCH(QString, change);
    QFETCH(QString, reason);
    AppPrefs::current()->Pref_AllowNotifications = true;
    window()->settings<ConnectionSettings>().UseConnectionErrorNotifications = true;
    const QByteArray a = randomBytes(4 * 1024 * 1024, 31), b = randomBytes(500, 32), c = randomBytes(600, 33);
    const QString fileA = writeFile(m_dir->filePath("out/a.bin"), a);
    const QString fileB = writeFile(m_dir->filePath("out/b.bin"), b);
    const QString fileC = writeFile(m_dir->filePath("out/c.bin"), c);
    QDir().mkpath(m_dir->filePath("in"));
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));

    QVERIFY(engine().SendFiles(m_id, {fileA, fileB, fileC}, multiModem::YMODEM));
    QVERIFY(WindowProgress::transferUntil(window(), [&] { return transfer()->mFileNo == 1 && transfer()->success_count >= 8; }));
    QVERIFY(QFile::remove(fileB));
    if (change == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(fileB).constData(), 0600), 0);

    QVERIFY(waitTransferEnd());
    QCOMPARE(engine().FileTransferStatus(m_id), qint64(-1));
    QVERIFY(rb.waitFinished());
    QVERIFY(!rb.succeeded());
    QCOMPARE(readFile(m_dir->filePath("in/a.bin")), a);
    QCOMPARE(QDir(m_dir->filePath("in")).entryList(QDir::Files), QStringList{"a.bin"});
    const auto& notes = TestSeams::notifier()->notes;
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().second.contains("Transmission failed. - ") && notes.first().second.contains(fileB),
             qPrintable(notes.first().second));
    QVERIFY2(notes.first().second.contains(reason), qPrintable(notes.first().second));
    // The log tells it in this program's words, in one line.
    const QStringList said = transfer()->Log.filter(fileB);
    QCOMPARE(said, QStringList{"send: " + fileB + " cannot be sent: " + reason});
    QVERIFY2(transfer()->Log.filter("TextInputStream").isEmpty(), qPrintable(transfer()->Log.join('\n')));
    QVERIFY(!window()->scripted());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_ScriptTransfers)
#include "tst_ScriptTransfers.moc"
