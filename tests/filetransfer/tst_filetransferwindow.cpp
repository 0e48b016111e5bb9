// A terminal window's transfers from its commands to the outcome: protocol and file
// questions, lrzsz on the far end of a pty while the window's timers run, the progress
// window, cancel, a second transfer, the failure dialog with its log, scripted windows
// and the settings text of the mode.
#include "FakeSeams.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "XferTestSupport.h"
#include "controls/LED.h"
#include "dialogs/RadioGroup.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/WinFileXferProgress.h"
#include "terminal/transmit/TransmitState.h"
#include "prefs/AppPrefs.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/FrameSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <sys/stat.h>

using namespace XferTest;
namespace B = XferBlocks;

// Drives a terminal window's file transfers over a pty, with lrzsz or a peer scripted by the test
// on the far end. A case queues its answers with the prompter first and starts the transfer
// afterwards, because the dialogs open while the command runs. The transfer's status records then
// reach the window through the event loop, so a case must keep that loop running until the outcome
// is in. Results are read from the transfer part's state, the recorded messages and the received
// files. The outcome cases skip the line and hand made-up records straight to the transfer part.
// Setup and cleanup give each case its own window, seams and directory.
class tst_FileTransferWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendAndReceiveFromTheMenuCommands();
    void repeatedCommandsUseTheRememberedChoice();
    void progressWindowShowsAndCancels();
    void secondTransferAndClosingAreRefused();
    void aFileThatCannotBeReadWholeIsRefused();
    void failureOffersTheLog();
    void windowGoneMidTransfer();
    void aTransferEndsWithItsSerialLine_data();
    void aTransferEndsWithItsSerialLine();
    void outcomes_data();
    void outcomes();
    void modeSettingsText();

private:
    bool connectWindow();
    void answerProtocol(const QString& caption, QStringList* offered = nullptr);
    bool waitTransferEnd();
    ScriptedPrompter* prompter() { return TestSeams::prompter(); }
    // The window's file transfer part.
    FileTransfer* transfers() const { return TestTerminal::fileTransfer(m_w); }
    TerminalControl* m_w = nullptr;
    // Turns null when a case deletes the window itself. Cleanup tests it before it reaches through
    // m_w, which stays a plain pointer and tells nothing about whether the window is still there.
    QPointer<QWidget> m_window;
    // Holds both ends of the line: the window connects to path A, and lrzsz or the scripted peer
    // takes path B. It has to last as long as the window uses the port.
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FileTransferWindow::init()
{
    // The cases count messages, beeps and file requests from zero, so nothing recorded by the case
    // before may remain.
    TestSeams::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    // The star is there on purpose: the titles expected later read "(Pty)", so the window's name
    // must appear in them without it.
    m_window->setWindowTitle("Pty*");
}

// Ends whatever a case left behind, including one that stopped at a failed check in mid-transfer.
// The order matters: first the transfer, then the window, then the pty under its port.
void tst_FileTransferWindow::cleanup()
{
    if (m_window && transfers()->state().xm && transfers()->state().xm->isRunning()) {
        transfers()->state().xm->Cancel = true;
        // Runs the event loop until the transfer reports its end, for 10 seconds at the longest,
        // so that the window is not normally deleted under a running transfer.
        QSignalSpy(transfers()->state().xm.get(), &multiModem::finished).wait(10000);
    }
    // After windowGoneMidTransfer the pointer is already null, and deleting null does nothing.
    delete m_window.data();
    m_pair.reset();
}

// Opens the window's port on a new pty pair. It returns false when the pair could not be made or
// the port did not open, so callers check it before they touch path B.
bool tst_FileTransferWindow::connectWindow()
{
    m_pair = std::make_unique<PtyPair>();
    if (!m_pair->isValid())
        return false;
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->connectPort();
    return m_w->portOpen();
}

// Answers the protocol dialog with the row of that caption and notes the rows it offered.
void tst_FileTransferWindow::answerProtocol(const QString& caption, QStringList* offered)
{
    // The function given here runs later, when the dialog opens. The list behind `offered` must
    // therefore still exist at that time; a caller declares it in its own scope and reads it after
    // the transfer.
    prompter()->answerModal([caption, offered](QDialog& dialog) {
        auto* rows = dialog.findChild<RadioGroup*>(QStringLiteral("rProtocol"));
        QStringList captions;
        for (int i = 0; rows && i < rows->count(); ++i)
            captions << rows->rowText(i);
        if (offered)
            *offered = captions;
        // A caption that is not among the rows gives index -1 here, so a wrong caption selects
        // none of the offered protocols by accident.
        if (rows)
            rows->setSelectedIndex(int(captions.indexOf(caption)));
        dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return int(QDialog::Accepted);
    });
}

// Waits on isDone rather than on the engine having stopped: isDone is set when the final record is
// applied to the window. The message box may come slightly later, which is why callers look for it
// with QTRY_COMPARE. A transfer must exist, since the state's pointer is followed without a check.
bool tst_FileTransferWindow::waitTransferEnd()
{
    return WindowProgress::transferUntil(m_w, [this] { return transfers()->state().xm->isDone; });
}

void tst_FileTransferWindow::sendAndReceiveFromTheMenuCommands()
{
    QVERIFY(connectWindow());
    // Fixed seeds give the same bytes on each run. 5000 bytes do not fill whole 128-byte blocks
    // (39 blocks hold 4992), and 70 bytes are less than one block, so both files end in a partly
    // filled block.
    const QByteArray a = randomBytes(5000, 1), b = randomBytes(70, 2);
    const QStringList sources{writeFile(m_dir->filePath("out/a.bin"), a), writeFile(m_dir->filePath("out/b.bin"), b)};
    QDir().mkpath(m_dir->filePath("in"));

    // Send: protocol, then the files; lrzsz's rb receives.
    answerProtocol("YMODEM");
    // These two answers follow the protocol's in the order of the questions: the files to send,
    // then the button of the message that reports the outcome.
    prompter()->answerFiles(sources);
    prompter()->answerButton("OK");
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));
    // The counter belongs to the connection and is compared by its growth. The check below uses
    // "at least" because block headers, checksums and any repeats count as well.
    const quint64 txBefore = TestTerminal::connection(m_w).ByteCountTX;
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionSendFiles"));
    QVERIFY(m_w->transferRunning());
    QVERIFY(waitTransferEnd());
    QVERIFY(rb.waitFinished());
    QCOMPARE(readFile(m_dir->filePath("in/a.bin")), a);
    QCOMPARE(readFile(m_dir->filePath("in/b.bin")), b);
    // The box may open after isDone was set, so the count is polled; reading message 0 straight
    // away could find an empty list.
    QTRY_COMPARE(prompter()->messages().size(), 1);
    const Prompter::Message done = prompter()->messages().at(0);
    QCOMPARE(done.title, QString("Quillmar - File Transfer (Pty)"));
    QCOMPARE(done.text, QString("Transmission successful."));
    QCOMPARE(done.explanation, QString("2/2 files(s) sent successfully."));
    QCOMPARE(done.icon, Prompter::Icon::None);
    QCOMPARE(prompter()->fileRequests().at(0).title, QString("Send File(s)"));
    QCOMPARE(transfers()->state().files, sources);
    // The folder of the chosen files is remembered twice, in the window's transmit state and in
    // the program's preferences.
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().LastSendTextFolder, m_dir->filePath("out"));
    QCOMPARE(AppPrefs::current()->LastSendTextFolder, m_dir->filePath("out"));
    QVERIFY(TestTerminal::connection(m_w).ByteCountTX >= txBefore + quint64(a.size() + b.size()));
    QVERIFY(!transfers()->state().mWinFileXferProgress);
    // The lights show the idle line from the connection timer's next tick on (the last
    // status of the transfer may still show the final ACK arriving).
    QTRY_COMPARE(TestTerminal::txLight(m_w)->State(), qint64(1));
    QTRY_COMPARE(TestTerminal::rxLight(m_w)->State(), qint64(1));
    QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, int(multiModem::YMODEM));

    // Receive: XMODEM-CRC into a named file; lrzsz's sx sends.
    const QString target = m_dir->filePath("in/x.bin");
    QStringList offered;
    answerProtocol("XMODEM-CRC", &offered);
    prompter()->answerFile(target);
    prompter()->answerButton("OK");
    Lrzsz sx;
    sx.start("sx", {"-q", "-b", sources.first()}, m_pair->pathB(), m_dir->path());
    const quint64 rxBefore = TestTerminal::connection(m_w).ByteCountRX;
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionReceiveFiles"));
    QVERIFY(waitTransferEnd());
    // 5000 bytes arrive as 40 blocks of 128, which is 5120 bytes. The last 120 must be 0x1A fill,
    // and the same 5120 appears in the message and in the received count below.
    QVERIFY(isPaddedCopy(readFile(target), a, 128));
    QTRY_COMPARE(prompter()->messages().size(), 2);
    QCOMPARE(prompter()->messages().at(1).explanation, QString("5120 byte(s) received successfully."));
    // The receive choices lack Raw.
    QCOMPARE(offered, (QStringList{"XMODEM", "XMODEM-CRC", "XMODEM-1K", "YMODEM"}));
    QCOMPARE(transfers()->state().ReceiveFolderitem, target);
    QCOMPARE(transfers()->state().LastReceiveFolder, m_dir->filePath("in"));
    QVERIFY(TestTerminal::connection(m_w).ByteCountRX >= rxBefore + 5120);
    QVERIFY2(prompter()->unexpected().isEmpty(), qPrintable(prompter()->unexpected().join(" | ")));
}

void tst_FileTransferWindow::repeatedCommandsUseTheRememberedChoice()
{
    QVERIFY(connectWindow());
    FakeDesktop* desktop = TestSeams::desktop();
    // Nothing remembered yet: a beep each.
    transfers()->sendCommand(true);
    // The argument true asks for a repeat with the remembered choice in place of the questions.
    // With neither files nor a target remembered there is nothing to repeat, and no transfer is
    // created.
    transfers()->receiveCommand(true);
    QCOMPARE(desktop->calls.filter("beep"), QStringList({"beep", "beep"}));
    QVERIFY(!transfers()->state().xm);

    // A remembered file that has gone: a beep, the list stays.
    transfers()->state().files = {m_dir->filePath("gone.bin")};
    transfers()->sendCommand(true);
    // Two beeps came from the commands above and one from this repeat; the list of calls is not
    // cleared in between.
    QCOMPARE(desktop->calls.filter("beep").size(), 3);
    QCOMPARE(transfers()->state().files, QStringList{m_dir->filePath("gone.bin")});

    // Raw receive does nothing, even with a target that exists.
    m_w->settings<TransmitSettings>().FileXferMode = multiModem::Raw;
    transfers()->state().ReceiveFolderitem = m_dir->path();
    transfers()->receiveCommand(true);
    QVERIFY(!transfers()->state().xm);

    // "Send Again" after a YMODEM receive sends by YMODEM without a question.
    const QByteArray c = randomBytes(3000, 4);
    transfers()->state().files = {writeFile(m_dir->filePath("c.bin"), c)};
    // Sets the mode directly, as a YMODEM receive would have left it. No protocol answer is queued
    // for this send.
    m_w->settings<TransmitSettings>().FileXferMode = multiModem::YMODEM;
    QDir().mkpath(m_dir->filePath("in"));
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, m_pair->pathB(), m_dir->filePath("in"));
    transfers()->sendCommand(true);
    QVERIFY(waitTransferEnd());
    QCOMPARE(readFile(m_dir->filePath("in/c.bin")), c);
    // An empty list shows that the file question was skipped too: the remembered path was used as
    // it stood.
    QVERIFY(prompter()->fileRequests().isEmpty());
}

void tst_FileTransferWindow::progressWindowShowsAndCancels()
{
    QVERIFY(connectWindow());
    ScriptedPeer peer;
    QVERIFY(peer.open(m_pair->pathB()));
    m_w->settings<FrameSettings>().KeepOnTop = true;  // a terminal kept on top: the progress window is kept on top too
    m_w->receiveFiles(m_dir->filePath("got.bin"), multiModem::XMODEMCRC);
    // The window is looked up without running the event loop, so receiveFiles must have opened it
    // by the time it returns.
    auto* progress = qobject_cast<WinFileXferProgress*>(transfers()->state().mWinFileXferProgress.data());
    QVERIFY(progress);
    QVERIFY(TestSeams::desktop()->calls.contains("onTop 1"));
    QCOMPARE(progress->windowTitle(), QString("File Transfer Progress... (Pty)"));
    QCOMPARE(progress->size(), QSize(501, 118));
    QCOMPARE(DialogTerminal::of(m_window)->boundDialog().data(), progress);
    QCOMPARE(progress->lbDesc()->text(), QString("Connecting..."));
    QCOMPARE(progress->progXfer()->maximum(), 0);  // indeterminate

    // Blocks come: the window shows them.
    QVERIFY(peer.expect("C"));
    // XMODEM numbers its blocks from 1. The engine acknowledges this one, and that single packet
    // is what the labels below describe.
    peer.send(block(1, QByteArray(128, 'p')));
    QVERIFY(peer.expect(bytes({B::ACK})));
    QTRY_COMPARE(progress->lbDesc()->text(), QString("Receiving: got.bin"));
    // No total follows the number, since XMODEM does not announce the file's length.
    QCOMPARE(progress->lbProg()->text(), QString("Pkt 1"));
    QCOMPARE(progress->lbInfo()->text(), QString("Mode: XMODEM, CRC, Packet Size: 128"));

    // The frame cannot close it; Escape is Cancel.
    QPointer<WinFileXferProgress> guard(progress);
    progress->close();
    // The guard tells a window that was deleted by the close from one that merely stayed open;
    // both conditions are needed.
    QVERIFY(guard && progress->isVisible());
    QTest::keyClick(progress, Qt::Key_Escape);
    QVERIFY(transfers()->state().xm->Cancel);
    QVERIFY(progress->CancelTimer()->isActive());
    QVERIFY(waitTransferEnd());
    // -10 is the status of the user's own cancel. A failed transfer ends with -1, and that one
    // does bring up a message.
    QCOMPARE(transfers()->state().xm->Status, qint64(-10));
    // The progress window goes away through the event loop, so its deletion is waited for.
    QTRY_VERIFY(!guard);
    QVERIFY(!DialogTerminal::of(m_window)->boundDialog());
    // The peer has already taken the "C" and the ACK, and expect compares from the start of what
    // is left. The five CANs must therefore be the very next bytes the engine sent.
    QVERIFY(peer.expect(QByteArray(5, char(B::CAN))));
    // The user's own cancel shows nothing.
    QVERIFY(prompter()->messages().isEmpty());
}

void tst_FileTransferWindow::secondTransferAndClosingAreRefused()
{
    QVERIFY(connectWindow());
    ScriptedPeer peer;
    QVERIFY(peer.open(m_pair->pathB()));
    m_w->receiveFiles(m_dir->filePath("got.bin"), multiModem::XMODEMCRC);
    const std::shared_ptr<multiModem> first = transfers()->state().xm;
    QVERIFY(peer.expect("C"));

    m_w->sendFiles({writeFile(m_dir->filePath("s.bin"), "s")}, multiModem::XMODEM);
    // Comparing the pointers shows that the refused send neither replaced nor restarted the
    // running transfer.
    QCOMPARE(transfers()->state().xm, first);
    QCOMPARE(prompter()->messages().size(), 1);
    QCOMPARE(prompter()->messages().at(0).text, QString("A file transfer is already running in this window."));
    transfers()->receiveCommand(false);
    QCOMPARE(prompter()->messages().size(), 2);
    // The false argument is the command that asks its questions. The refusal comes before them, so
    // no file dialog was requested.
    QVERIFY(prompter()->fileRequests().isEmpty());

    // The window stays while its transfer runs; the progress window comes forward.
    QVERIFY(!m_w->closeWindow(false));
    QVERIFY(m_w->transferRunning());
    // While the transfer runs the window's receive pipeline leaves the line alone.
    TestTerminal::receivePipeline(m_w).receive(QByteArray());
    peer.send(block(1, "mine"));
    QVERIFY(peer.expect(bytes({B::ACK})));
    // EOT closes an XMODEM transfer. The engine answers it with an ACK of its own, so the first
    // transfer finishes normally in spite of the refusals.
    peer.send(bytes({B::EOT}));
    QVERIFY(peer.expect(bytes({B::ACK})));
    QVERIFY(waitTransferEnd());
    // The block carried 4 bytes of text and was padded to 128, so 124 SUB bytes remain in the
    // file.
    QCOMPARE(readFile(m_dir->filePath("got.bin")), "mine" + QByteArray(124, char(B::SUB)));
}

void tst_FileTransferWindow::aFileThatCannotBeReadWholeIsRefused()
{
    // A FIFO, never opened, and a regular file whose first read fails: each is refused with
    // a message before any transfer starts, from the command and from its repeat.
    QVERIFY(connectWindow());
    const QString fifo = m_dir->filePath("fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // The watch starts before the command so that it can count an open of the FIFO. Opening a FIFO
    // for reading normally blocks until a writer appears, which would hang the window; zero opens
    // shows it was turned away by its type.
    TestFiles::OpenWatch watch(fifo);
    QVERIFY(watch.isValid());
    answerProtocol("XMODEM-1K");
    prompter()->answerFile(fifo);
    prompter()->answerButton("OK");
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionSendFiles"));
    QVERIFY(!transfers()->state().xm);
    QCOMPARE(prompter()->messages().size(), 1);
    QCOMPARE(prompter()->messages().at(0).title, QString("Quillmar - File Transfer (Pty)"));
    QCOMPARE(prompter()->messages().at(0).text,
             QString("The selected file was not opened: it is a FIFO (named pipe), not a regular file."));
    QCOMPARE(prompter()->messages().at(0).explanation, fifo);
    // The refused choice is still remembered, so the repeat command has something to try again.
    QCOMPARE(transfers()->state().files, QStringList{fifo});
    QCOMPARE(watch.opens(), 0);

    const QString good = writeFile(m_dir->filePath("good.bin"), "good");
    // On Linux /proc/self/mem opens as a regular file, but reading at offset 0 fails because
    // nothing is mapped there. Placing it after a readable file shows that one bad file refuses
    // the whole list.
    transfers()->state().files = {good, "/proc/self/mem"};
    m_w->settings<TransmitSettings>().FileXferMode = multiModem::YMODEM;
    prompter()->answerButton("OK");
    transfers()->sendCommand(true);
    QVERIFY(!transfers()->state().xm);
    QCOMPARE(prompter()->messages().size(), 2);
    QCOMPARE(prompter()->messages().at(1).text, QString("The selected file could not be opened."));
    // The explanation names only the file that failed, not the readable one before it.
    QCOMPARE(prompter()->messages().at(1).explanation, QString("/proc/self/mem"));
    QVERIFY2(prompter()->unexpected().isEmpty(), qPrintable(prompter()->unexpected().join(" | ")));
}

void tst_FileTransferWindow::failureOffersTheLog()
{
    QVERIFY(connectWindow());
    m_w->receiveFiles(m_dir->filePath("got.bin"), multiModem::XMODEM);
    // Nobody answers on the far end. Waiting for the first log line ensures that there is a log to
    // show once the line is gone.
    QTRY_VERIFY(!transfers()->state().xm->Log.isEmpty());
    prompter()->answerButton("Show log...");
    m_pair->stop();  // the line goes away
    QVERIFY(waitTransferEnd());
    QCOMPARE(transfers()->state().xm->Status, qint64(-1));
    QTRY_COMPARE(prompter()->messages().size(), 1);
    const Prompter::Message m = prompter()->messages().at(0);
    QCOMPARE(m.text, QString("Transmission failed.\n\nConnection closed"));
    QCOMPARE(m.buttons, QStringList({"Ok", "Show log..."}));
    QCOMPARE(m.icon, Prompter::Icon::Caution);
    QCOMPARE(m.parent, m_w->widget());
    QVERIFY(m.withinParent);

    const QStringList calls = TestSeams::desktop()->calls.filter("openFile ");
    QVERIFY2(calls.size() == 1, qPrintable(TestSeams::desktop()->calls.join(" | ")));
    const QString path = calls.first().mid(QString("openFile ").size());
    // Installed as soon as the path is known: a failing check returns from the function early, and
    // the log file must be removed then too.
    const auto removeLog = qScopeGuard([&] { QFile::remove(path); });
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(QRegularExpression(R"(^Quillmar_XMODEM_\d{4}-\d\d-\d\d \d\d-\d\d-\d\d(_\d+)?\.txt$)")
                .match(QFileInfo(path).fileName())
                .hasMatch());
    QCOMPARE(QString::fromUtf8(readFile(path)), transfers()->state().xm->Log.join('\n'));
}

void tst_FileTransferWindow::windowGoneMidTransfer()
{
    QVERIFY(connectWindow());
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);
    ScriptedPeer peer;
    QVERIFY(peer.open(m_pair->pathB()));
    m_w->receiveFiles(in, multiModem::YMODEM);
    // A weak pointer, because a shared one would keep the transfer alive and the wait for its end
    // below could never succeed.
    const std::weak_ptr<multiModem> transfer = transfers()->state().xm;
    QVERIFY(peer.expect("C"));
    // Block 0 of YMODEM gives the name, a zero byte and the length. It announces 4000 bytes, of
    // which only 1024 will be sent, so the file is still incomplete when the window goes.
    peer.send(block0(QByteArray("half.bin") + '\0' + "4000"));
    QVERIFY(peer.expect(bytes({B::ACK, B::CRCREQ})));
    peer.send(block(1, QByteArray(1024, 'h'), true, 1024));
    QVERIFY(peer.expect(bytes({B::ACK})));
    // Only the count is checked, which leaves open the name under which the unfinished file is
    // kept.
    QCOMPARE(QDir(in).entryList(QDir::Files).size(), 1);

    delete m_window.data();
    // The transfer ends by itself and leaves no part of the file.
    QTRY_VERIFY(transfer.expired());
    QCOMPARE(QDir(in).entryList(QDir::Files), QStringList());
    QVERIFY(prompter()->messages().isEmpty());
}

void tst_FileTransferWindow::aTransferEndsWithItsSerialLine_data()
{
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("atOnce");
    // The two loops give four rows: sending and receiving, each with the line only closed and with
    // it reopened at once.
    for (const bool sending : {true, false})
        for (const bool atOnce : {false, true})
            QTest::addRow("%s, %s", sending ? "sending" : "receiving", atOnce ? "disconnect and connect at once" : "disconnect")
                << sending << atOnce;
}

void tst_FileTransferWindow::aTransferEndsWithItsSerialLine()
{
    // A serial line closed and opened again in one event leaves no moment at which the
    // transfer could find it closed: the window tells it. It fails, and nothing of it goes
    // over the new connection.
    QFETCH(bool, sending);
    QFETCH(bool, atOnce);
    QVERIFY(connectWindow());
    ScriptedPeer peer;
    QVERIFY(peer.open(m_pair->pathB()));
    const QString in = m_dir->filePath("in");
    QDir().mkpath(in);
    // The two directions wait in different states. A sender has written nothing until a receiver
    // asks, while a receiver has already put its "C" on the line.
    if (sending) {
        m_w->sendFiles({writeFile(m_dir->filePath("s.bin"), randomBytes(3000, 3))}, multiModem::YMODEM);
        QTRY_COMPARE(transfers()->status(), qint64(-3));  // waits for the receiver
    } else {
        m_w->receiveFiles(in, multiModem::YMODEM);
        QVERIFY(peer.expect("C"));
    }
    // Marks what had arrived before the close, so the last comparison looks only at later bytes.
    const qsizetype before = peer.received.size();
    // The same action disconnects an open port and connects a closed one. One call leaves the port
    // closed and two leave it open again, which is why portOpen must equal atOnce.
    TestTerminal::menuAction(m_w, "ConnectionConnect");  // Disconnect
    if (atOnce)
        TestTerminal::menuAction(m_w, "ConnectionConnect");
    QCOMPARE(m_w->portOpen(), atOnce);
    // Its waits look at the line at least every slice of a second: it ends at once.
    QVERIFY2(QTest::qWaitFor([&] { return transfers()->state().xm->isDone; }, 20000),
             qPrintable(transfers()->state().xm->Log.join(" | ")));
    QCOMPARE(transfers()->status(), qint64(-1));
    if (!atOnce) {
        m_w->connectPort();
        QVERIFY(m_w->portOpen());
    }
    peer.send("C");  // as a receiver asks for a file: nothing of the transfer may answer
    // A marker written by the window itself after the transfer has ended. The pty keeps the order
    // of bytes, so once "!" arrives, anything the transfer wrote earlier on this connection has
    // arrived too.
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return peer.received.endsWith('!'); }, 5000));
    // Nothing of it went after the close, not even its cancel: a receiver's requests made
    // before it may still come through.
    QCOMPARE(peer.received.mid(before).replace('C', QByteArray()), QByteArray("!"));
    // Holds for both directions: a receive that had not got a file leaves none, and a send has no
    // business in this folder.
    QCOMPARE(QDir(in).entryList(QDir::Files), QStringList());
}

void tst_FileTransferWindow::outcomes_data()
{
    QTest::addColumn<QList<QVariantMap>>("records");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<QString>("text");         // the message, or "notify: <text>"; empty: nothing
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<int>("icon");

    // Builds a complete status record from the fields that vary. In these rows task 1 sends and 2
    // receives, and LastMsg carries the engine's last words.
    const auto snap = [](int mode, int task, qint64 status, qint64 files, const QString& last) {
        return QVariantMap{{"Mode", mode}, {"Task", task}, {"Status", status}, {"CurFileName", "f"},
                           {"CurFileSize", 0}, {"CurFileNo", 1}, {"CRCmode", true}, {"CurPacketSize", 128},
                           {"PacketSize", 128}, {"TotalPackets", 0}, {"SuccessCount", 0}, {"NumFiles", files},
                           {"ErrorCount", 0}, {"LastMsg", last}};
    };
    const int none = int(Prompter::Icon::None), caution = int(Prompter::Icon::Caution);
    // For XMODEM a positive status is the number of bytes, for YMODEM in the next row the number
    // of files: 1024 gives "1024 byte(s)", while 3 with NumFiles 3 gives "3/3 files(s)".
    QTest::newRow("xmodem sent") << QList<QVariantMap>{snap(1, 1, 1024, 1, "x")} << false << false
                                 << "Transmission successful." << "1024 byte(s) sent successfully." << none;
    QTest::newRow("ymodem received") << QList<QVariantMap>{snap(4, 2, 3, 3, "x")} << false << false
                                     << "Transmission successful." << "3/3 files(s) received successfully." << none;
    // Status 0 ends the transfer without a success: the peer cancelled, and LastMsg becomes the
    // explanation.
    QTest::newRow("peer cancelled") << QList<QVariantMap>{snap(1, 2, 0, 0, "Transmission canceled: received 2xCAN")}
                                    << false << false << "Transmission canceled."
                                    << "Transmission canceled: received 2xCAN" << caution;
    QTest::newRow("user cancelled") << QList<QVariantMap>{snap(3, 1, -10, 1, "Aborting. Sending 5 x CAN")} << false
                                    << false << "" << "" << none;
    // Status -2 means still running, so this is the one row that must leave the progress window
    // open and report nothing.
    QTest::newRow("byte counts only") << QList<QVariantMap>{snap(1, 1, -2, 1, ""), {{"TXbytes", 5}}, {{"RXbytes", 0}}}
                                      << false << false << "" << "" << none;
    QTest::newRow("scripted, quiet") << QList<QVariantMap>{snap(1, 1, -1, 1, "oops")} << true << false << "" << ""
                                     << none;
    QTest::newRow("scripted, notified") << QList<QVariantMap>{snap(1, 1, -1, 1, "oops")} << true << true
                                        << "notify: Transmission failed. - oops" << "" << none;
}

void tst_FileTransferWindow::outcomes()
{
    QFETCH(QList<QVariantMap>, records);
    QFETCH(bool, scripted);
    QFETCH(bool, notifications);
    QFETCH(QString, text);
    QFETCH(QString, explanation);
    QFETCH(int, icon);
    // Both switches, the program's and the connection's, are set alike, so the notified row has
    // the two of them on and the others have them off.
    AppPrefs::current()->Pref_AllowNotifications = notifications;
    m_w->settings<ConnectionSettings>().UseConnectionErrorNotifications = notifications;
    m_w->setScripted(scripted);
    // This transfer has no connection and is never started. It serves only as the one the records
    // belong to and as the holder of isDone.
    auto transfer = multiModem::create(std::make_unique<TransportLink>(nullptr), 1, 16, quickTiming());
    // Opened by hand because no command started a transfer; closing it is part of what the final
    // record must do.
    auto* progress = qobject_cast<WinFileXferProgress*>(TestTerminal::fileTransfer(m_w)->openProgress());
    QVERIFY(progress);
    QPointer<WinFileXferProgress> guard(progress);
    const quint64 tx = TestTerminal::connection(m_w).ByteCountTX;

    transfers()->applyStatus(transfer.get(), records);
    // Reads the status from the first record, so a row must put its full snapshot ahead of any
    // byte counts.
    const qint64 status = records.first().value("Status").toLongLong();
    const bool ended = status != -2;
    if (ended)
        QTRY_VERIFY(!guard);
    else
        QVERIFY(guard && guard->isVisible());
    QCOMPARE(transfer->isDone, ended);
    // A final record ends the window's script; records of a running transfer leave it going.
    QCOMPARE(m_w->scripted(), scripted && !ended);
    if (!ended) {
        // The TX record adds its 5 bytes and sets that light to 0. The RX record counts 0 bytes
        // and sets its light to 1, the idle state.
        QCOMPARE(TestTerminal::connection(m_w).ByteCountTX, tx + 5);
        QCOMPARE(TestTerminal::txLight(m_w)->State(), qint64(0));
        QCOMPARE(TestTerminal::rxLight(m_w)->State(), qint64(1));
    }
    const auto& shown = prompter()->messages();
    const auto& notes = TestSeams::notifier()->notes;
    if (text.isEmpty()) {
        QVERIFY(shown.isEmpty());
        QVERIFY(notes.isEmpty());
    } else if (text.startsWith("notify: ")) {
        QVERIFY(shown.isEmpty());
        QCOMPARE(notes.size(), 1);
        // mid(8) drops the "notify: " prefix of the row, leaving the text that the notification
        // must contain.
        QVERIFY2(notes.first().second.contains(text.mid(8)), qPrintable(notes.first().second));
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, text);
        QCOMPARE(shown.first().explanation, explanation);
        QCOMPARE(int(shown.first().icon), icon);
        // About this terminal alone: typing into another one goes on while it shows.
        QCOMPARE(shown.first().parent, m_w->widget());
        QVERIFY(shown.first().withinParent);
    }
    // A later final batch is not told again.
    transfers()->applyStatus(transfer.get(), records);
    QCOMPARE(prompter()->messages().size(), shown.size());
    // Removes the progress window that the running row left open; in the other rows the guard is
    // already null.
    delete guard.data();
}

void tst_FileTransferWindow::modeSettingsText()
{
    // The window's settings text reads and writes the mode by name.
    const struct {
        const char* text;
        int mode;
    } reads[] = {{"xmodem1k", 3}, {"XMODEMCRC", 2}, {"zmodem", 0}};
    // The order matters: "zmodem" comes after a mode that reads as 2, so the 0 proves that an
    // unknown name resets the mode and is not simply ignored. The first two names show that lower
    // and upper case are both read.
    for (const auto& r : reads) {
        m_w->applySettingsText(QStringLiteral("FileXferMode = %1").arg(QLatin1String(r.text)));
        QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, r.mode);
    }
    // Sets a mode and returns the name written for it, which is the text after the first "=" on
    // its line. Without such a line the result is empty and the comparison fails.
    auto written = [this](int mode) {
        m_w->settings<TransmitSettings>().FileXferMode = mode;
        const QStringList lines = m_w->settingsText(true, true).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("FileXferMode")))
                return line.section(QLatin1Char('='), 1).trimmed();
        return QString();
    };
    QCOMPARE(written(4), QString("YMODEM"));
    // A number without a name is written as "Unknown". Reading that back gives 0, so mode 5 does
    // not survive a round trip through the settings text.
    QCOMPARE(written(5), QString("Unknown"));
    m_w->applySettingsText(QStringLiteral("FileXferMode = Unknown"));
    QCOMPARE(m_w->settings<TransmitSettings>().FileXferMode, 0);
}

QUILLMAR_TEST_MAIN(tst_FileTransferWindow)
#include "tst_filetransferwindow.moc"
