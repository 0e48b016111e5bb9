// Text files sent by a terminal window, read in pieces as they go out, to real peers: a TCP
// reader on 127.0.0.1 and a python reader on a socat pty pair. The file arrives byte for byte
// in each way of sending (unpaced, one block, packets, line and character pacing, local
// echo, the automatic macros, the NULL device) and at the windows it is forwarded to, waits
// behind an XOFF, stops mid-way at Cancel in the progress window, and a file that is cut
// short, removed, replaced, rewritten, grown or moved away during the send from the menu,
// Send Again or a drop ends it with a message that says so and that only part of it was
// sent. From the
// menu, Send Again and a drop: a file without a true size is read between events, what is no
// regular file is refused, never opened, with a message that says what it is, and so is a
// file over the limit, with a message that tells a large file from one without a true size.
#include "PseudoFiles.h"
#include "PtyPair.h"
#include "PtyStampPeer.h"
#include "SendWays.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "files/SendFile.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/WinSendProgress.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ForwardSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/transmit/TransmitThread.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator rng(52);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// Lines of printable text (no backslash or "<", which the macro language reads).
QByteArray textLines(qsizetype n)
{
    QByteArray b;
    b.reserve(n);
    for (int line = 0; b.size() < n; ++line)
        b += QByteArray::number(line).rightJustified(8, '0') + " the quick brown fox jumps over the lazy dog\r\n";
    b.truncate(n);
    return b;
}

}  // namespace

class tst_SendTextFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileArrivesWholeInEachWayOfSending_data();
    void fileArrivesWholeInEachWayOfSending();
    void aSentFileIsForwardedAsItGoes();
    void xoffHoldsTheFileUntilXon();
    void cancelStopsTheFileMidway();
    void aFileThatChangesOrGoesEndsTheSend_data();
    void aFileThatChangesOrGoesEndsTheSend();
    void aFileWithoutASizeIsReadBetweenEvents_data();
    void aFileWithoutASizeIsReadBetweenEvents();
    void aFileStillReadGoesWithTheConnection();
    void aFileStillReadAfterASendKeepsAWindow();
    void whatIsNoRegularFileIsRefusedSayingWhy_data();
    void whatIsNoRegularFileIsRefusedSayingWhy();
    void aFileOverTheLimitIsRefusedSayingWhy_data();
    void aFileOverTheLimitIsRefusedSayingWhy();
    void aWindowClosedWhileARefusalInTurnShows();
    void aFileHandedInWhileNothingCanBeSentIsRefused_data();
    void aFileHandedInWhileNothingCanBeSentIsRefused();

private:
    bool connectTcp();
    bool connectPty(int baud);
    QString writeFile(const QByteArray& content);
    // What the peer has received so far.
    QByteArray received() const { return m_tcp ? m_tcp->received() : m_pty ? m_pty->received() : QByteArray(); }
    bool waitForBytes(qsizetype n, int timeoutMs);
    bool sendIdle(int timeoutMs = 10000);
    // Sends the file as text the way a user does (SendWays.h).
    void sendTheWay(const QString& way, const QString& path) { SendWays::sendFile(m_w, way, path); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TcpPeer> m_tcp;
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<PtyStampPeer> m_pty;
    TerminalControl* m_w = nullptr;
    DialogTerminal* m_d = nullptr;
    QPointer<QWidget> m_window;
};

void tst_SendTextFile::init()
{
    TestSeams::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_w = TestTerminal::create();
    m_d = TestTerminal::dialogTerminal(m_w);
    m_window = m_w->widget();
    m_window->setWindowTitle(QStringLiteral("Sender"));
}

void tst_SendTextFile::cleanup()
{
    if (m_window && m_w->portOpen())
        m_w->disconnectPort();
    delete m_window.data();
    m_tcp.reset();
    m_pty.reset();
    m_pair.reset();
    m_dir.reset();
}

bool tst_SendTextFile::connectTcp()
{
    m_tcp = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_tcp->port());
    m_w->connectPort();  // a TCP client connects in the background
    return QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000) && m_tcp->waitForConnection();
}

bool tst_SendTextFile::connectPty(int baud)
{
    m_pair = std::make_unique<PtyPair>();
    if (!m_pair->isValid())
        return false;
    m_pty = m_pair->masterFd() >= 0 ? std::make_unique<PtyStampPeer>(m_pair->masterFd(), PtyStampPeer::Silent)
                                    : std::make_unique<PtyStampPeer>(m_pair->pathB(), PtyStampPeer::Silent);
    if (!m_pty->waitReady())
        return false;
    TestTerminal::connection(m_w).BaudRates = {baud};
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = baud;
    m_w->connectPort();
    return m_w->portOpen();
}

QString tst_SendTextFile::writeFile(const QByteArray& content)
{
    QFile f(m_dir->filePath(QStringLiteral("send.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return QString();
    return f.fileName();
}

bool tst_SendTextFile::waitForBytes(qsizetype n, int timeoutMs)
{
    if (m_tcp)
        return m_tcp->waitForBytes(n, timeoutMs);
    return m_pty->waitForBytes(n, timeoutMs);
}

bool tst_SendTextFile::sendIdle(int timeoutMs)
{
    return QTest::qWaitFor([&] { return !m_d->transmitThread()->isRunning() && TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty(); },
                           timeoutMs);
}

void tst_SendTextFile::fileArrivesWholeInEachWayOfSending_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("content");
    // Sizes above the pieces the file is read in (64 KB byte-wise, 256 KB streamed, 1 MB per
    // block piece), with every byte value where the way of sending passes them as they are.
    QTest::newRow("TCP unpaced") << "tcp" << "unpaced" << randomBytes(3 * 1024 * 1024 + 17);
    QTest::newRow("TCP one block with local echo") << "tcp" << "one block, echo" << textLines(2 * 1024 * 1024 + 600 * 1024);
    QTest::newRow("TCP packets with a delay") << "tcp" << "packets" << randomBytes(400 * 1024 + 5);
    QTest::newRow("TCP automatic macros") << "tcp" << "macros" << textLines(700 * 1024);
    QTest::newRow("TCP automatic macros, repeated") << "tcp" << "macros twice" << textLines(300 * 1024);
    QTest::newRow("TCP line delay") << "tcp" << "line delay" << textLines(100 * 1024);
    QTest::newRow("pty packets") << "pty" << "packets" << randomBytes(20 * 1024 + 3);
    QTest::newRow("pty character delay") << "pty" << "character delay" << randomBytes(3000);
    QTest::newRow("NULL device with local echo") << "null" << "one block, echo" << textLines(2 * 1024 * 1024 + 100);
}

void tst_SendTextFile::fileArrivesWholeInEachWayOfSending()
{
    QFETCH(QString, link);
    QFETCH(QString, way);
    QFETCH(QByteArray, content);
    KeyboardSettings& keys = m_w->settings<KeyboardSettings>();
    TransmitSettings& tx = m_w->settings<TransmitSettings>();
    if (link == "tcp")
        QVERIFY(connectTcp());
    else if (link == "pty")
        QVERIFY(connectPty(4000000));
    else
        m_w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    if (link == "null") {
        m_w->connectPort();
        QVERIFY(m_w->portOpen());
    }

    QByteArray expected = content;
    if (way == "one block, echo") {
        tx.TXPacketSize = 0;
        keys.LocalEcho = true;
    } else if (way == "packets") {
        tx.TXPacketSize = link == "tcp" ? 4096 : 256;
        tx.TXPacketDelayEnabled = link == "tcp";
        tx.TXPacketDelay = 200;
    } else if (way.startsWith("macros")) {
        // The file is read again for the second pass.
        const bool twice = way == "macros twice";
        tx.TxMacros = {twice ? QStringLiteral("<repeat 2>[\tpre") : QStringLiteral("[\tpre"), QStringLiteral("]\\r\tpost")};
        tx.AutoPrefixMacro = QStringLiteral("pre");
        tx.AutoPostfixMacro = QStringLiteral("post");
        expected = "[" + content + "]\r";
        if (twice)
            expected += expected;
    } else if (way == "line delay") {
        tx.TXLineDelayEnabled = true;
        tx.TXLineDelay = 20;
        tx.TXLineDelayChars = "\n";
    } else if (way == "character delay") {
        tx.TXCharDelayEnabled = true;
        tx.TXCharDelay = 50;
    }
    const QString path = writeFile(content);
    QVERIFY(!path.isEmpty());

    m_w->sendTextFile(path);
    if (link != "null") {
        QVERIFY2(waitForBytes(expected.size(), 60000), qPrintable(QString::number(received().size())));
        QCOMPARE(received().size(), expected.size());
        QVERIFY(received() == expected);
    }
    QVERIFY(sendIdle());
    QVERIFY(QTest::qWaitFor([&] { return !TestTerminal::macroThread(m_w)->isRunning(); }, 10000));
    QCOMPARE(TestTerminal::connection(m_w).ByteCountTX, quint64(expected.size()));
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().BytesLeftToSend, 0);
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().CurrentSendFile.isEmpty() || way.startsWith("macros") || link == "null");
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    if (keys.LocalEcho) {
        // The echo went through the receive buffer whole: it ends with the file's end.
        const QByteArray shown = m_w->receiveBuffer()->data();
        QVERIFY(shown.size() >= 1000);
        QVERIFY(content.endsWith(shown.right(shown.size() - 16)));
    }
}

void tst_SendTextFile::aSentFileIsForwardedAsItGoes()
{
    // The window "Copy" sends what this one sends, to a peer of its own.
    QVERIFY(connectTcp());
    std::unique_ptr<TcpPeer> copyPeer = TcpPeer::listen();
    TerminalControl* copy = TestTerminal::create();
    QPointer<QWidget> copyWindow = copy->widget();
    copyWindow->setWindowTitle(QStringLiteral("Copy"));
    copy->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(copyPeer->port());
    copy->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return copy->portOpen(); }, 10000) && copyPeer->waitForConnection());
    ForwardSettings& f = m_w->settings<ForwardSettings>();
    f.ForwardTerminals = {QStringLiteral("Copy")};
    f.ForwardSources = {QStringLiteral("T")};
    f.ForwardDestinations = {QStringLiteral("T")};

    const QByteArray content = randomBytes(1024 * 1024 + 300);
    m_w->sendTextFile(writeFile(content));
    QVERIFY(m_tcp->waitForBytes(content.size(), 30000));
    QVERIFY(copyPeer->waitForBytes(content.size(), 30000));
    QVERIFY(m_tcp->received() == content);
    QVERIFY(copyPeer->received() == content);
    delete copyWindow.data();
}

void tst_SendTextFile::xoffHoldsTheFileUntilXon()
{
    QVERIFY(connectTcp());
    m_w->settings<ConnectionSettings>().UseSoftwareSupportedFlowControl = true;
    m_w->settings<ConnectionSettings>().FlowControlXON = true;
    m_w->applyPortOptions();
    m_tcp->send("\x13");
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::connection(m_w).TxFlowHaltedXOFF; }, 5000));

    const QByteArray content = randomBytes(1024 * 1024 + 1);
    m_w->sendTextFile(writeFile(content));
    QVERIFY(QTest::qWaitFor([&] { return m_d->transmitThread()->isRunning(); }, 5000));
    // Held: a marker written now is the first thing the peer gets.
    QElapsedTimer since;
    since.start();
    QVERIFY(QTest::qWaitFor([&] { return since.elapsed() >= 100; }, 5000));
    m_w->connection()->Write("!");
    QVERIFY(m_tcp->waitForBytes(1));
    QCOMPARE(m_tcp->take(), QByteArray("!"));

    m_tcp->send("\x11");
    QVERIFY(m_tcp->waitForBytes(content.size(), 30000));
    QVERIFY(m_tcp->received() == content);
    QVERIFY(sendIdle());
}

void tst_SendTextFile::cancelStopsTheFileMidway()
{
    QVERIFY(connectTcp());
    TransmitSettings& tx = m_w->settings<TransmitSettings>();
    tx.TXPacketSize = 1024;
    tx.TXPacketDelayEnabled = true;
    tx.TXPacketDelay = 2000;  // about 0.5 MB/s at most: many seconds for the file
    const QByteArray content = randomBytes(8 * 1024 * 1024);
    m_w->sendTextFile(writeFile(content));
    QTRY_VERIFY_WITH_TIMEOUT(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress, 5000);
    QPointer<WinSendProgress> progress =
        qobject_cast<WinSendProgress*>(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress.data());
    QVERIFY(progress);
    QVERIFY(m_tcp->waitForBytes(16 * 1024));
    QTest::keyClick(progress, Qt::Key_Escape);  // Escape is Cancel
    QTRY_VERIFY_WITH_TIMEOUT(!progress, 5000);
    QVERIFY(sendIdle());
    QVERIFY(m_w->portOpen());

    // What went out is the file's start; a send after it follows right behind.
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return m_tcp->received().endsWith('!'); }, 5000));
    const QByteArray got = m_tcp->received().chopped(1);
    QVERIFY2(got.size() < content.size() / 2, qPrintable(QString::number(got.size())));
    QVERIFY(content.startsWith(got));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_SendTextFile::aFileThatChangesOrGoesEndsTheSend_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("macros");
    for (const char* change : {"truncate", "remove", "replace", "rewrite", "grow", "move away"})
        for (const char* way : {"menu", "send again", "drop"})
            QTest::addRow("%s, %s", change, way) << change << way << false;
    QTest::newRow("remove, while the automatic macros send it") << "remove" << "menu" << true;
}

void tst_SendTextFile::aFileThatChangesOrGoesEndsTheSend()
{
    QFETCH(QString, change);
    QFETCH(QString, way);
    QFETCH(bool, macros);
    QVERIFY(connectTcp());
    TransmitSettings& tx = m_w->settings<TransmitSettings>();
    tx.TXPacketSize = 4096;
    tx.TXPacketDelayEnabled = true;
    tx.TXPacketDelay = 1000;
    if (macros) {
        tx.TxMacros = {QStringLiteral("[\tpre")};
        tx.AutoPrefixMacro = QStringLiteral("pre");
    }
    const QByteArray content = textLines(6 * 1024 * 1024);
    const QString path = writeFile(content);
    sendTheWay(way, path);
    QVERIFY(m_tcp->waitForBytes(8 * 1024, 10000));

    QFile f(path);
    if (change == "truncate") {
        QVERIFY(f.resize(100 * 1024));
    } else if (change == "remove") {
        QVERIFY(f.remove());
    } else if (change == "replace") {
        const QString other = m_dir->filePath(QStringLiteral("other.txt"));
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly) && o.write(content) == content.size());
        o.close();
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == "move away") {
        QVERIFY(f.rename(m_dir->filePath(QStringLiteral("moved.txt"))));
    } else if (change == "grow") {
        QVERIFY(f.open(QIODevice::Append));
        QVERIFY(f.write("more") == 4);
        f.close();
    } else {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QElapsedTimer t;  // a later modification time than the file's
        t.start();
        QVERIFY(QTest::qWaitFor([&] { return t.elapsed() >= 20; }, 1000));
        QVERIFY(f.write("changed") == 7);
        f.close();
    }

    // The send ends with a message that says what happened and that only part went.
    QVERIFY(QTest::qWaitFor([&] { return !TestSeams::prompter()->messages().isEmpty(); }, 10000));
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const Prompter::Message& told = TestSeams::prompter()->messages().last();
    QVERIFY2(told.title.startsWith(QStringLiteral("Send Text File (")), qPrintable(told.title));
    QCOMPARE(told.explanation,
             QStringLiteral("Only part of the selected file was sent: the file changed or was moved while it was sent."));
    QVERIFY(sendIdle());
    QVERIFY(QTest::qWaitFor([&] { return !TestTerminal::macroThread(m_w)->isRunning(); }, 10000));
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return m_tcp->received().endsWith('!'); }, 5000));
    const QByteArray expected = macros ? "[" + content : content;
    const QByteArray got = m_tcp->received().chopped(1);
    QVERIFY2(got.size() < expected.size(), qPrintable(QString::number(got.size())));
    QVERIFY(expected.startsWith(got));
    QVERIFY(m_w->portOpen());
}

void tst_SendTextFile::aFileWithoutASizeIsReadBetweenEvents_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("menu") << "menu";
    QTest::newRow("send again") << "send again";
    QTest::newRow("drop") << "drop";
}

void tst_SendTextFile::aFileWithoutASizeIsReadBetweenEvents()
{
    // 16 MB under /proc that report size 0: read to its end while the event loop goes on (a
    // timer keeps ticking before anything of it is queued), then sent whole; a file handed
    // in meanwhile goes after it.
    QFETCH(QString, way);
    PseudoFiles::ProcMaps maps(16 * 1024 * 1024);
    QVERIFY(!maps.path().isEmpty());
    const QByteArray bytes = maps.content();
    QVERIFY(connectTcp());
    const TransmitState& state = TestTerminal::transmitQueue(m_w)->state();
    int ticksWhileRead = 0;
    bool queued = false;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        queued = queued || !m_tcp->received().isEmpty() || state.BytesLeftToSend > 0 || !state.TxBuffer.isEmpty();
        ticksWhileRead += !queued;
    });
    ticker.start();
    sendTheWay(way, maps.path());
    const QByteArray after = "and then this";
    m_w->sendTextFile(writeFile(after));
    qsizetype reached = 0;
    QVERIFY2(waitOnProgress([&] { return m_tcp->received().size() >= bytes.size() + after.size(); },
                            [&] { return m_tcp->received().size(); }, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 of %2 bytes arrived").arg(reached).arg(bytes.size() + after.size())));
    ticker.stop();
    QVERIFY2(ticksWhileRead >= 8, qPrintable(QString::number(ticksWhileRead)));
    QVERIFY(m_tcp->received() == bytes + after);
    // The progress window shown from the start of the read went with the send.
    QVERIFY(QTest::qWaitFor([&] { return !m_d->boundDialog() && m_window->findChildren<WinSendProgress*>().isEmpty(); }, 10000));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join(" | ")));
}

void tst_SendTextFile::aFileStillReadGoesWithTheConnection()
{
    // A file still being read when the connection closes is let go like the rest of the queue:
    // after a new connection only what is sent then arrives.
    PseudoFiles::ProcMaps maps(16 * 1024 * 1024);
    QVERIFY(!maps.path().isEmpty());
    QVERIFY(connectTcp());
    sendTheWay(QStringLiteral("menu"), maps.path());
    QVERIFY(m_tcp->received().isEmpty());
    m_w->disconnectPort();
    QVERIFY(connectTcp());
    const QByteArray after = "only this";
    m_w->sendTextFile(writeFile(after));
    qsizetype reached = 0;
    QVERIFY2(waitOnProgress([&] { return m_tcp->received().size() >= after.size(); },
                            [&] { return m_tcp->received().size(); }, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 bytes arrived").arg(reached)));
    QVERIFY(sendIdle());
    QCOMPARE(m_tcp->received(), after);
}

void tst_SendTextFile::aFileStillReadAfterASendKeepsAWindow()
{
    // A file handed in while a send shows its progress window is read behind it; once that
    // send has ended the file's read shows a window of its own, with its Cancel.
    PseudoFiles::ProcMaps maps(64 * 1024 * 1024);
    QVERIFY(!maps.path().isEmpty());
    const QByteArray bytes = maps.content();
    QVERIFY(connectTcp());
    const QByteArray before(300, 'B');  // more than a packet: a progress window
    m_d->send(before, true, false, false, false);
    sendTheWay(QStringLiteral("menu"), maps.path());
    bool shownAfterTheSend = false;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        const bool sendOver = m_tcp->received().size() >= before.size() && !m_d->transmitThread()->isRunning();
        const auto* window = qobject_cast<WinSendProgress*>(TestTerminal::transmitQueue(m_w)->state().mWinSendProgress.data());
        if (sendOver && TestFiles::readOffset(maps.path()) > 0 && window && window->isVisible() && !window->progress()->Done)
            shownAfterTheSend = true;
    });
    ticker.start();
    qsizetype reached = 0;
    QVERIFY2(waitOnProgress([&] { return m_tcp->received().size() >= before.size() + bytes.size(); },
                            [&] { return m_tcp->received().size(); }, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("%1 bytes arrived").arg(reached)));
    ticker.stop();
    QVERIFY(m_tcp->received() == before + bytes);
    QVERIFY(shownAfterTheSend);
}

void tst_SendTextFile::whatIsNoRegularFileIsRefusedSayingWhy_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    for (const char* way : {"menu", "send again", "drop"}) {
        QTest::addRow("%s, FIFO", way) << way << "fifo" << "a FIFO (named pipe)";
        QTest::addRow("%s, folder", way) << way << "folder" << "a folder";
        QTest::addRow("%s, terminal", way) << way << "tty" << "a character device (such as a terminal)";
    }
}

void tst_SendTextFile::whatIsNoRegularFileIsRefusedSayingWhy()
{
    // Never opened (a FIFO would block, a tty's open would drop its DTR); the message tells
    // why, and nothing is sent.
    QFETCH(QString, way);
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QVERIFY(connectTcp());
    QString path = m_dir->filePath(kind);
    int master = -1;
    const auto closeMaster = qScopeGuard([&] {
        if (master >= 0)
            ::close(master);
    });
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);  // a terminal of the test's own
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        path = QString::fromLocal8Bit(::ptsname(master));
    }
    TestFiles::OpenWatch watch(path);
    QVERIFY(watch.isValid());
    sendTheWay(way, path);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const Prompter::Message message = TestSeams::prompter()->messages().at(0);
    QCOMPARE(message.title, QString("Send Text File (Sender)"));
    QCOMPARE(message.explanation, "The selected file was not opened: it is " + what + ", not a regular file.");
    QCOMPARE(watch.opens(), 0);
    m_w->connection()->Write("!");
    QVERIFY(m_tcp->waitForBytes(1));
    QCOMPARE(m_tcp->received(), QByteArray("!"));
}

void tst_SendTextFile::aFileOverTheLimitIsRefusedSayingWhy_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("explanation");
    for (const char* way : {"menu", "send again", "drop"}) {
        QTest::addRow("%s, 300 MB", way) << way << "sparse" << "The selected file is larger than 256 MB and cannot be sent as text.";
        // Its size (0) says nothing: it is refused once it has held more than the limit.
        QTest::addRow("%s, size 0 and more than 256 MB", way)
            << way << "/proc/self/pagemap"
            << "The selected file does not report its true size and holds more than 256 MB: it cannot be sent.";
    }
}

void tst_SendTextFile::aFileOverTheLimitIsRefusedSayingWhy()
{
    QFETCH(QString, way);
    QFETCH(QString, kind);
    QFETCH(QString, explanation);
    QVERIFY(connectTcp());
    QString path = kind;
    if (kind == "sparse") {
        path = m_dir->filePath(QStringLiteral("big.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(300) * 1024 * 1024));
    }
    sendTheWay(way, path);
    QVERIFY(waitOnProgress([] { return !TestSeams::prompter()->messages().isEmpty(); }, sendFileBytesHeld));
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().at(0).explanation, explanation);
    QCOMPARE(sendFileBytesHeld(), qint64(0));
    m_w->connection()->Write("!");
    QVERIFY(m_tcp->waitForBytes(1));
    QCOMPARE(m_tcp->received(), QByteArray("!"));
}

void tst_SendTextFile::aWindowClosedWhileARefusalInTurnShows()
{
    // A FIFO and a file handed in while a file without a true size is read wait their turn;
    // the FIFO's refusal shows once the first is read, and the window is closed while it
    // shows: nothing more is done for the window.
    QVERIFY(connectTcp());
    PseudoFiles::ProcMaps maps(1024 * 1024);
    QVERIFY(!maps.path().isEmpty());
    const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    m_w->sendTextFile(maps.path());
    m_w->sendTextFile(fifo);
    m_w->sendTextFile(writeFile("after"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    TestSeams::prompter()->whileAsking([&] { m_window->deleteLater(); }, [&] { return !m_window; });
    QVERIFY(QTest::qWaitFor([&] { return !m_window; }, 60000));
    QCOMPARE(TestSeams::prompter()->nestedLoops(), 1);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().at(0).explanation,
             QString("The selected file was not opened: it is a FIFO (named pipe), not a regular file."));
    QTest::qWait(50);  // what the queue would have done next
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
}

void tst_SendTextFile::aFileHandedInWhileNothingCanBeSentIsRefused_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("line");
    for (const char* way : {"menu", "send again", "drop"})
        QTest::addRow("%s, server waiting for its client", way) << way << "listening";
    QTest::newRow("menu, closed while its questions are asked") << "menu" << "closed";
}

void tst_SendTextFile::aFileHandedInWhileNothingCanBeSentIsRefused()
{
    // Nothing of the file is read or queued: the user is told why, and a later connection
    // gets only what is sent over it.
    QFETCH(QString, way);
    QFETCH(QString, line);
    const quint16 serverPort = freeLocalPort();
    if (line == "listening") {
        m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCPSERVER:%1").arg(serverPort);
        m_w->connectPort();
        QVERIFY(m_w->portOpen());
    } else {
        QVERIFY(connectTcp());
        TestSeams::prompter()->whileAsking([&] { m_w->disconnectPort(); }, [&] { return !m_w->portOpen(); });
    }
    const QString path = writeFile("the file");
    sendTheWay(way, path);
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    QCOMPARE(TestSeams::prompter()->messages().first().explanation,
             line == "listening" ? QStringLiteral("The file was not sent: no client has connected yet.")
                                 : QStringLiteral("The file was not sent: the connection is not open."));
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().TxBuffer.size(), qint64(0));
    QVERIFY(!TestTerminal::transmitQueue(m_w)->state().mWinSendProgress);

    std::unique_ptr<TcpPeer> earlier = std::move(m_tcp);
    std::unique_ptr<TcpPeer> client;
    if (line == "listening") {
        client = TcpPeer::connectTo(serverPort);
        QVERIFY(client->waitForConnection());
        QVERIFY(QTest::qWaitFor([&] { return !m_w->connection()->transport().awaitingPeer(); }, 10000));
    } else {
        QVERIFY(connectTcp());
    }
    TcpPeer& peer = client ? *client : *m_tcp;
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return peer.received().endsWith('!'); }, 5000));
    QCOMPARE(peer.received(), QByteArray("!"));
    if (earlier)
        QCOMPARE(earlier->received(), QByteArray());
}

QUILLMAR_TEST_MAIN(tst_SendTextFile)
#include "tst_SendTextFile.moc"
