// One stuck send never refuses another window's files. Window A sends a file under /proc
// that reports size 0 and holds just under 256 MB, as much as the files without a true size
// may hold together, to a TCP peer on 127.0.0.1 that never reads. Meanwhile window B sends
// a 10-byte, a 60 KB and a 1 MB file to a peer that reads, and window C sends the 10-byte
// file by YMODEM to lrzsz's rb: all of them start and arrive whole. Only a second file
// without a true size is refused, saying why. A can be closed while its progress window is
// up; its file goes with it, and then B's second file is taken.
#include "PseudoFiles.h"
#include "PtyPair.h"
#include "SendWays.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "files/SendFile.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/XferTestSupport.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitThread.h"

#include <QTemporaryDir>

using namespace XferTest;

class tst_SendFileRoom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneStuckSendRefusesNoOtherWindowsFiles();

private:
    static App* app() { return App::instance(); }
    static ScriptEngine& engine() { return *app()->mScriptEngine; }
    // A new window connected to the TCP peer.
    static TerminalControl* connectedTo(const TcpPeer& peer);
};

void tst_SendFileRoom::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    app()->Pref_SkipSave = true;
}

void tst_SendFileRoom::init()
{
    TestSeams::reset();
}

void tst_SendFileRoom::cleanup()
{
    app()->SuppressDialogs = true;
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    app()->SuppressDialogs = false;
}

TerminalControl* tst_SendFileRoom::connectedTo(const TcpPeer& peer)
{
    TerminalControl* w = TestTerminal::withId(engine().NewWindow());
    if (!w)
        return nullptr;
    w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    w->connectPort();
    return QTest::qWaitFor([&] { return w->portOpen(); }, 10000) ? w : nullptr;
}

void tst_SendFileRoom::oneStuckSendRefusesNoOtherWindowsFiles()
{
    const qint64 bound = kMaxHeldSendFileBytes;
    PseudoFiles::ProcSmaps full(bound, SendFileBytes::kPage);
    QVERIFY2(!full.path().isEmpty(), qPrintable(QString::number(full.size())));
    PseudoFiles::ProcMaps second(4 * 1024 * 1024);
    QVERIFY(!second.path().isEmpty());
    QTemporaryDir dir;
    const QByteArray ten = "ten bytes\n", sixty = randomBytes(60 * 1024, 7), mega = randomBytes(1024 * 1024, 8);
    const QString tenPath = writeFile(dir.filePath("ten.txt"), ten);
    const QString sixtyPath = writeFile(dir.filePath("sixty.bin"), sixty);
    const QString megaPath = writeFile(dir.filePath("mega.bin"), mega);

    // A: its file read whole fills the bound, and its send then stands still.
    std::unique_ptr<TcpPeer> hung = TcpPeer::listenWithoutReading();
    TerminalControl* a = connectedTo(*hung);
    QVERIFY(a);
    QPointer<QWidget> aWindow = a->widget();
    SendWays::sendFile(a, "menu", full.path());
    QVERIFY2(waitOnProgress([&] { return TestTerminal::transmitQueue(a)->sender().isRunning(); }, sendFileBytesHeld),
             qPrintable(QStringLiteral("%1 bytes held").arg(sendFileBytesHeld())));
    QCOMPARE(sendFileBytesHeld(), bound);

    // B: each file with a true size, or read whole at once, is taken and arrives.
    std::unique_ptr<TcpPeer> reader = TcpPeer::listen();
    TerminalControl* b = connectedTo(*reader);
    QVERIFY(b);
    QVERIFY(reader->waitForConnection(kProgressStallMs));
    QByteArray expected;
    for (const auto& [way, path, content] : {std::tuple{"menu", tenPath, ten}, std::tuple{"send again", sixtyPath, sixty},
                                             std::tuple{"drop", megaPath, mega}}) {
        SendWays::sendFile(b, way, path);
        expected += content;
        QVERIFY2(reader->waitForBytes(expected.size(), kProgressStallMs),
                 qPrintable(QStringLiteral("%1: %2 of %3 bytes; asked: %4")
                                .arg(way)
                                .arg(reader->received().size())
                                .arg(expected.size())
                                .arg(TestSeams::prompter()->questions().join(" | "))));
        QVERIFY(reader->received() == expected);
    }
    QVERIFY2(TestSeams::prompter()->messages().isEmpty(), qPrintable(TestSeams::prompter()->questions().join(" | ")));

    // C: a YMODEM transfer of the small file.
    PtyPair pair;
    QVERIFY(pair.isValid());
    const qint64 cId = engine().NewWindow();
    TerminalControl* c = TestTerminal::withId(cId);
    QVERIFY(c);
    QVERIFY(engine().SetParameter(cId, "Port", pair.pathA()));
    QVERIFY(QCoro::waitFor(engine().Connect(cId)));
    QTemporaryDir in;
    Lrzsz rb;
    rb.start("rb", {"-q", "-b"}, pair.pathB(), in.path());
    SendWays::sendFile(c, "ymodem", tenPath);
    QVERIFY(WindowProgress::transferUntil(c, [c] { return !TestTerminal::fileTransfer(c)->running(); }));
    QCOMPARE(TestTerminal::fileTransfer(c)->status(), qint64(1));
    QVERIFY(rb.waitFinished());
    QCOMPARE(readFile(in.filePath("ten.txt")), ten);
    QCOMPARE(sendFileBytesHeld(), bound);

    // Only a second file without a true size waits for room, and is told why.
    const qsizetype told = TestSeams::prompter()->messages().size();  // the transfer's outcome
    SendWays::sendFile(b, "menu", second.path());
    QVERIFY(QTest::qWaitFor([&] { return TestSeams::prompter()->messages().size() > told; }, 10000));
    QCOMPARE(TestSeams::prompter()->messages().size(), told + 1);
    QCOMPARE(TestSeams::prompter()->messages().last().explanation,
             QString("The selected file cannot be sent now: the files read into memory to be sent already hold close to "
                     "256 MB, the most they may hold together. Send it again once they have been sent."));

    // A closes while its progress window is up (asked whether to close the connection too):
    // its file goes with it, and the second file is taken then.
    QVERIFY(TestTerminal::transmitQueue(a)->state().mWinSendProgress);
    TestSeams::prompter()->answerButton(QStringLiteral("Close"));
    aWindow->close();
    QVERIFY(QTest::qWaitFor([&] { return aWindow.isNull(); }, 10000));
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    QVERIFY(waitOnProgress([] { return sendFileBytesHeld() == 0; }, sendFileBytesHeld));
    const QByteArray secondContent = second.content();
    expected += secondContent;
    SendWays::sendFile(b, "menu", second.path());
    QVERIFY2(reader->waitForBytes(expected.size(), kProgressStallMs),
             qPrintable(QStringLiteral("%1 of %2 bytes").arg(reader->received().size()).arg(expected.size())));
    QVERIFY(reader->received() == expected);
    QCOMPARE(TestSeams::prompter()->messages().size(), told + 2);  // and the close's question
}

QUILLMAR_TEST_MAIN(tst_SendFileRoom)
#include "tst_SendFileRoom.moc"
