// Paced sending through a real serial line: a socat pty pair with a python peer that
// time-stamps every read (and echoes it when asked). Character, line and packet delays as
// the peer sees them, a text file sent whole, remote-echo waits and their time-out, flow
// halts by XOFF and by a break, and a cancel that empties the queue.
#include "PtyPair.h"
#include "PtyStampPeer.h"
#include "TestEvents.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitState.h"
#include "connection/DataConnection.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/TerminalSettings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

// A gap the peer measures can come out shorter than the one written by as much as the
// earlier read was late; on a busy machine that is a few tens of milliseconds.
constexpr qint64 kPeerJitterUs = 30000;
// The first read of a run can come this much late on a busy machine, which shortens the
// whole run as the peer sees it.
constexpr qint64 kPeerStallUs = 100000;

// Returns once a paced sender has had its turn: longer than any of its waits (character
// delays and idle sleeps of a few milliseconds) has passed and the event loop has gone
// round after it, so a wake-up that was due has run and written what it would write.
static bool senderHadItsTurn()
{
    QElapsedTimer since;
    since.start();
    return QTest::qWaitFor([&] { return since.elapsed() >= 20; }, 5000) && drainEventLoop(3);
}

class tst_TransmitSerial : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void characterDelaySpacesEveryByte();
    void lineDelayFollowsTheConfiguredCharacters();
    void packetDelayFollowsEachFullPacket();
    void textFileArrivesWholeAndExact();
    void remoteEchoWaitsForEachByte();
    void remoteEchoTimesOutOnASilentPeer();
    void xoffHaltsAndXonResumes();
    void breakHoldsTheTransmission();
    void cancelEmptiesTheQueue();
    void aFullLineHoldsTheSendBack();

private:
    bool connectTo(PtyStampPeer::Mode mode, int baud, int readDelayMs = 0);
    QList<qint64> readGaps() const;  // gaps between the peer's reads, µs
    std::unique_ptr<PtyPair> m_pair;
    std::unique_ptr<PtyStampPeer> m_peer;
    TerminalControl* m_w = nullptr;
    DialogTerminal* m_d = nullptr;
    QPointer<QWidget> m_window;
};

void tst_TransmitSerial::init()
{
    TestSeams::reset();
    m_pair = std::make_unique<PtyPair>();
    QVERIFY(m_pair->isValid());
    m_w = TestTerminal::create();
    m_d = TestTerminal::dialogTerminal(m_w);
    m_window = m_w->widget();
}

void tst_TransmitSerial::cleanup()
{
    delete m_window.data();
    m_peer.reset();
    m_pair.reset();
}

bool tst_TransmitSerial::connectTo(PtyStampPeer::Mode mode, int baud, int readDelayMs)
{
    m_peer = std::make_unique<PtyStampPeer>(m_pair->pathB(), mode, readDelayMs);
    if (!m_peer->waitReady())
        return false;
    m_w->terminalSettings().PortName = m_pair->pathA();
    m_w->terminalSettings().BaudRate = baud;
    m_w->connectPort();
    if (!m_w->portOpen())
        qWarning() << "not connected:" << TestTerminal::lastConnectionError(m_w) << TestSeams::prompter()->questions();
    return m_w->portOpen();
}

QList<qint64> tst_TransmitSerial::readGaps() const
{
    QList<qint64> times = m_peer->byteTimesUs();
    times.erase(std::unique(times.begin(), times.end()), times.end());
    QList<qint64> gaps;
    for (qsizetype i = 1; i < times.size(); ++i)
        gaps << times[i] - times[i - 1];
    return gaps;
}

static qint64 medianOf(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void tst_TransmitSerial::characterDelaySpacesEveryByte()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 9600));
    m_w->terminalSettings().TXCharDelayEnabled = true;
    m_w->terminalSettings().TXCharDelay = 3000;
    const QByteArray data("0123456789abcdefghij");
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QCOMPARE(m_peer->received(), data);
    // Each byte waits 3000 µs plus its 1041 µs on a 9600 baud line, counted from its write.
    const QList<qint64> t = m_peer->byteTimesUs();
    QVERIFY2(t.last() - t.first() >= 19 * 3000, qPrintable(QString::number(t.last() - t.first())));
    QVERIFY2(medianOf(readGaps()) >= 3000, qPrintable(QString::number(medianOf(readGaps()))));
}

void tst_TransmitSerial::lineDelayFollowsTheConfiguredCharacters()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->terminalSettings().TXLineDelayEnabled = true;
    m_w->terminalSettings().TXLineDelay = 100000;
    m_w->terminalSettings().TXLineDelayChars = ";";
    const QByteArray data("ab;cd;ef");
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QCOMPARE(m_peer->received(), data);
    const QList<qint64> t = m_peer->byteTimesUs();
    // Both delays show in the whole run; a peer that stalls past one of them reads the bytes
    // on either side together, so only one gap after a ";" must show on its own.
    QVERIFY2(t.last() - t.first() >= 2 * 100000 - kPeerJitterUs, qPrintable(QString::number(t.last() - t.first())));
    const qint64 gapAfterSemicolon = std::max(t[3] - t[2], t[6] - t[5]);
    QVERIFY2(gapAfterSemicolon >= 100000 - kPeerJitterUs, qPrintable(QString::number(gapAfterSemicolon)));
    QVERIFY(t[2] - t[0] < 50000);   // a line goes out as one write
}

void tst_TransmitSerial::packetDelayFollowsEachFullPacket()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->terminalSettings().TXPacketSize = 64;
    m_w->terminalSettings().TXPacketDelayEnabled = true;
    m_w->terminalSettings().TXPacketDelay = 100000;
    QByteArray data;
    for (int i = 0; i < 200; ++i)
        data += char('A' + i % 26);
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QCOMPARE(m_peer->received(), data);
    const QList<qint64> t = m_peer->byteTimesUs();
    // Every delay shows in the whole run; a peer that stalls may merge one packet's gap
    // into the next, so two of the three gaps must show on their own.
    QVERIFY2(t[192] - t[0] >= 3 * 100000 - kPeerJitterUs, qPrintable(QString::number(t[192] - t[0])));
    int gapsSeen = 0;
    for (int end : {64, 128, 192})
        gapsSeen += t[end] - t[end - 1] >= 100000 - kPeerJitterUs ? 1 : 0;
    QVERIFY2(gapsSeen >= 2, qPrintable(QString::number(gapsSeen)));
    QVERIFY(t[63] - t[0] < 50000);
}

void tst_TransmitSerial::textFileArrivesWholeAndExact()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 230400));
    QTemporaryDir dir;
    QByteArray content;
    for (int i = 0; i < 24 * 1024; ++i)
        content += char(QRandomGenerator::global()->bounded(256));
    content += "\r\nlast line\r\n";
    QFile f(dir.filePath("data.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    m_w->sendTextFile(f.fileName());
    QVERIFY(m_peer->waitForBytes(content.size(), 30000));
    QCOMPARE(m_peer->received(), content);
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 5000);
    QCOMPARE(TestTerminal::transmitState(m_w).BytesLeftToSend, 0);
    QVERIFY(TestTerminal::transmitState(m_w).CurrentSendFile.isEmpty());
    QCOMPARE(TestTerminal::transmitState(m_w).LastSendTextFolder, dir.path());
}

void tst_TransmitSerial::remoteEchoWaitsForEachByte()
{
    QVERIFY(connectTo(PtyStampPeer::Echo, 115200));
    m_w->terminalSettings().WaitForRemoteEcho = true;
    m_w->terminalSettings().RemoteEchoTimeout = 5000000;
    m_d->send("hello", true, false, false, false);
    QVERIFY(m_peer->waitForBytes(5, 3000));
    QCOMPARE(m_peer->received(), QByteArray("hello"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    // Each byte went out on its own, after the echo of the one before; the second "l" waits
    // for its own echo, not the first one's.
    QCOMPARE(readGaps().size(), 4);
    // The echoes stay for the receive pipeline.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->receiveBuffer() && m_w->receiveBuffer()->data().contains("hello"), 3000);
    QVERIFY(!TestTerminal::transmitState(m_w).WaitingForRemoteEcho);
}

void tst_TransmitSerial::remoteEchoTimesOutOnASilentPeer()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->terminalSettings().WaitForRemoteEcho = true;
    m_w->terminalSettings().RemoteEchoTimeout = 200000;
    m_d->send("abc", true, false, false, false);
    QVERIFY(m_peer->waitForBytes(3, 5000));
    const QList<qint64> t = m_peer->byteTimesUs();
    // Two time-outs: still more than one after a late first read, and one gap shows it whole.
    QVERIFY2(t[2] - t[0] >= 2 * 200000 - kPeerStallUs, qPrintable(QString::number(t[2] - t[0])));
    const qint64 longerGap = std::max(t[1] - t[0], t[2] - t[1]);
    QVERIFY2(longerGap >= 200000 - kPeerJitterUs, qPrintable(QString::number(longerGap)));
}

void tst_TransmitSerial::xoffHaltsAndXonResumes()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->terminalSettings().UseSoftwareSupportedFlowControl = true;
    m_w->terminalSettings().FlowControlXON = true;
    m_w->applyPortOptions();
    m_w->terminalSettings().TXCharDelayEnabled = true;
    m_w->terminalSettings().TXCharDelay = 2000;
    const QByteArray data(100, 'x');
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(10));

    TestTerminal::xonXoff(m_w, "text\x13");  // as the receive pipeline hands over a received batch
    QVERIFY(TestTerminal::txHaltedByXoff(m_w));
    // The halted sender keeps waking (each wake-up of its sleep is a timer expiry) and
    // writes nothing more; a marker written after that arrives right behind what it had sent.
    const quint64 sentAtHalt = TestTerminal::bytesSent(m_w);
    QSignalSpy wakeUps(m_d->transmitThread(), &TransmitThread::timerExpired);
    QVERIFY(QTest::qWaitFor([&] { return wakeUps.size() >= 5; }, 5000));
    QVERIFY(senderHadItsTurn());
    QCOMPARE(TestTerminal::bytesSent(m_w), sentAtHalt);
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return m_peer->received().contains('!'); }, 5000));
    QCOMPARE(quint64(m_peer->received().indexOf('!')), sentAtHalt);

    TestTerminal::xonXoff(m_w, "\x11");
    QVERIFY(!TestTerminal::txHaltedByXoff(m_w));
    QVERIFY(m_peer->waitForBytes(data.size() + 1));
    QCOMPARE(m_peer->received().remove(qsizetype(sentAtHalt), 1), data);
}

void tst_TransmitSerial::breakHoldsTheTransmission()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->terminalSettings().TXCharDelayEnabled = true;
    m_w->terminalSettings().TXCharDelay = 2000;
    const QByteArray data(60, 'y');
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(5));

    TestTerminal::toggleBreak(m_w);
    QVERIFY(m_w->breakSet());
    const quint64 sentAtBreak = TestTerminal::bytesSent(m_w);
    m_d->send("Z", true, false, false, false);  // waits in the queue while the break is on
    QVERIFY(senderHadItsTurn());
    QCOMPARE(TestTerminal::bytesSent(m_w), sentAtBreak);
    QCOMPARE(TestTerminal::transmitState(m_w).TxBuffer, QByteArray("Z"));

    TestTerminal::toggleBreak(m_w);
    QVERIFY(!m_w->breakSet());
    QVERIFY(m_peer->waitForBytes(data.size() + 1));
    QCOMPARE(m_peer->received(), data + "Z");
}

void tst_TransmitSerial::cancelEmptiesTheQueue()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->terminalSettings().TXCharDelayEnabled = true;
    m_w->terminalSettings().TXCharDelay = 2000;
    m_d->send(QByteArray(200, 'c'), true, false, false, false);
    QVERIFY(m_peer->waitForBytes(5));
    m_d->send("QUEUED", true, false, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(TestTerminal::transmitState(m_w).TxBuffer, QByteArray("QUEUED"), 1000);

    m_d->transmitThread()->Cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 1000);
    QVERIFY(TestTerminal::transmitState(m_w).TxBuffer.isEmpty());
    QCOMPARE(TestTerminal::transmitState(m_w).BytesLeftToSend, 0);
    // Whatever the cancelled run wrote is on the line before a marker written now.
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return m_peer->received().contains('!'); }, 5000));
    QVERIFY(!m_peer->received().contains('Q'));
    QVERIFY(m_peer->received().indexOf('!') < 200);
}

void tst_TransmitSerial::aFullLineHoldsTheSendBack()
{
    // A nominal rate high enough that the line time holds nothing back: the pty fills up
    // while the peer does not read yet, and the send waits for it instead of failing.
    TestTerminal::addBaudRate(m_w, 1000000000);
    QVERIFY(connectTo(PtyStampPeer::Silent, 1000000000, 1500));
    m_w->terminalSettings().TXPacketSize = 4096;
    QByteArray data;
    for (int i = 0; i < 256 * 1024; ++i)
        data += char('a' + i % 23);
    m_d->send(data, true, false, true, false);
    QVERIFY(m_peer->waitForBytes(data.size(), 30000));
    QCOMPARE(m_peer->received(), data);
    QVERIFY(m_w->portOpen());
    QCOMPARE(TestTerminal::lastConnectionError(m_w), QString());
}

QUILLMAR_TEST_MAIN(tst_TransmitSerial)
#include "tst_TransmitSerial.moc"
