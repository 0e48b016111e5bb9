// Paced sending through a real serial line: a socat pty pair with a python peer that
// time-stamps every read (and echoes it when asked). Character, line and packet delays as
// the peer sees them, a text file sent whole, remote-echo waits and their time-out, flow
// halts by XOFF and by a break, and a cancel that empties the queue.
#include "PtyPair.h"
#include "PtyStampPeer.h"
#include "TestEvents.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TransmitState.h"
#include "connection/DataConnection.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

// Delays are checked against the time the send was handed over (PtyStampPeer::nowUs()
// before the call), never against the peer's earlier reads: a read can come any time late
// on a busy machine, which would shorten a gap measured from it. A byte due k delays into
// the run is read no earlier than the start plus those delays.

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
    m_peer = m_pair->masterFd() >= 0 ? std::make_unique<PtyStampPeer>(m_pair->masterFd(), mode, readDelayMs)
                                     : std::make_unique<PtyStampPeer>(m_pair->pathB(), mode, readDelayMs);
    if (!m_peer->waitReady())
        return false;
    m_w->settings<ConnectionSettings>().PortName = m_pair->pathA();
    m_w->settings<ConnectionSettings>().BaudRate = baud;
    m_w->connectPort();
    if (!m_w->portOpen())
        qWarning() << "not connected:" << TestTerminal::connection(m_w).LastConnectionErrorMessage << TestSeams::prompter()->questions();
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
    // Longer than a byte's own way through the pty pair (a clock tick, 10 ms on some
    // kernels), so that the delay shows and not the pair's pace.
    m_w->settings<TransmitSettings>().TXCharDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXCharDelay = 20000;
    const QByteArray data("0123456789abcdefghij");
    const qint64 start = PtyStampPeer::nowUs();
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QCOMPARE(m_peer->received(), data);
    // Each byte waits 20000 µs plus its 1041 µs on a 9600 baud line after the one before,
    // and the bytes arrive one by one, not in a burst.
    const QList<qint64> t = m_peer->byteTimesUs();
    for (qsizetype k = 1; k < t.size(); ++k)
        QVERIFY2(t[k] - start >= k * (20000 + 1041), qPrintable(QString("byte %1 at %2").arg(k).arg(t[k] - start)));
    QVERIFY2(medianOf(readGaps()) >= 3000, qPrintable(QString::number(medianOf(readGaps()))));
}

void tst_TransmitSerial::lineDelayFollowsTheConfiguredCharacters()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->settings<TransmitSettings>().TXLineDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXLineDelay = 100000;
    m_w->settings<TransmitSettings>().TXLineDelayChars = ";";
    const QByteArray data("ab;cd;ef");
    const qint64 start = PtyStampPeer::nowUs();
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QCOMPARE(m_peer->received(), data);
    const QList<qint64> t = m_peer->byteTimesUs();
    // Each line after a ";" waits one more delay.
    QVERIFY2(t[3] - start >= 100000, qPrintable(QString::number(t[3] - start)));
    QVERIFY2(t[6] - start >= 2 * 100000, qPrintable(QString::number(t[6] - start)));
    QVERIFY(t[2] - t[0] < 50000);   // a line goes out as one write
}

void tst_TransmitSerial::packetDelayFollowsEachFullPacket()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->settings<TransmitSettings>().TXPacketSize = 64;
    m_w->settings<TransmitSettings>().TXPacketDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXPacketDelay = 100000;
    QByteArray data;
    for (int i = 0; i < 200; ++i)
        data += char('A' + i % 26);
    const qint64 start = PtyStampPeer::nowUs();
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(data.size()));
    QCOMPARE(m_peer->received(), data);
    const QList<qint64> t = m_peer->byteTimesUs();
    // Each full packet is followed by a delay: packet k starts k delays into the run.
    for (int k = 1; k <= 3; ++k)
        QVERIFY2(t[64 * k] - start >= k * 100000, qPrintable(QString("packet %1 at %2").arg(k).arg(t[64 * k] - start)));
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
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().BytesLeftToSend, 0);
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().CurrentSendFile.isEmpty());
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().LastSendTextFolder, dir.path());
}

void tst_TransmitSerial::remoteEchoWaitsForEachByte()
{
    QVERIFY(connectTo(PtyStampPeer::Echo, 115200));
    m_w->settings<TransmitSettings>().WaitForRemoteEcho = true;
    m_w->settings<TransmitSettings>().RemoteEchoTimeout = 5000000;
    m_d->send("hello", true, false, false, false);
    QVERIFY(m_peer->waitForBytes(5, 3000));
    QCOMPARE(m_peer->received(), QByteArray("hello"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 3000);
    // Each byte went out on its own, after the echo of the one before; the second "l" waits
    // for its own echo, not the first one's.
    QCOMPARE(readGaps().size(), 4);
    // The echoes stay for the receive pipeline.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->receiveBuffer() && m_w->receiveBuffer()->data().contains("hello"), 3000);
    QVERIFY(!TestTerminal::transmitQueue(m_w)->state().WaitingForRemoteEcho);
}

void tst_TransmitSerial::remoteEchoTimesOutOnASilentPeer()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->settings<TransmitSettings>().WaitForRemoteEcho = true;
    m_w->settings<TransmitSettings>().RemoteEchoTimeout = 200000;
    const qint64 start = PtyStampPeer::nowUs();
    m_d->send("abc", true, false, false, false);
    QVERIFY(m_peer->waitForBytes(3, 5000));
    const QList<qint64> t = m_peer->byteTimesUs();
    // Each byte goes once the echo wait of the one before has timed out.
    QVERIFY2(t[1] - start >= 200000, qPrintable(QString::number(t[1] - start)));
    QVERIFY2(t[2] - start >= 2 * 200000, qPrintable(QString::number(t[2] - start)));
}

void tst_TransmitSerial::xoffHaltsAndXonResumes()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->settings<ConnectionSettings>().UseSoftwareSupportedFlowControl = true;
    m_w->settings<ConnectionSettings>().FlowControlXON = true;
    m_w->applyPortOptions();
    m_w->settings<TransmitSettings>().TXCharDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXCharDelay = 2000;
    const QByteArray data(100, 'x');
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(10));

    m_w->injectReceived("text\x13");  // as the receive pipeline hands over a received batch
    QVERIFY(TestTerminal::connection(m_w).TxFlowHaltedXOFF);
    // The halted sender keeps waking (each wake-up of its sleep is a timer expiry) and
    // writes nothing more; a marker written after that arrives right behind what it had sent.
    const quint64 sentAtHalt = TestTerminal::connection(m_w).ByteCountTX;
    QSignalSpy wakeUps(m_d->transmitThread(), &TransmitThread::timerExpired);
    QVERIFY(QTest::qWaitFor([&] { return wakeUps.size() >= 5; }, 5000));
    QVERIFY(senderHadItsTurn());
    QCOMPARE(TestTerminal::connection(m_w).ByteCountTX, sentAtHalt);
    m_w->connection()->Write("!");
    QVERIFY(QTest::qWaitFor([&] { return m_peer->received().contains('!'); }, 5000));
    QCOMPARE(quint64(m_peer->received().indexOf('!')), sentAtHalt);

    m_w->injectReceived("\x11");
    QVERIFY(!TestTerminal::connection(m_w).TxFlowHaltedXOFF);
    QVERIFY(m_peer->waitForBytes(data.size() + 1));
    QCOMPARE(m_peer->received().remove(qsizetype(sentAtHalt), 1), data);
}

void tst_TransmitSerial::breakHoldsTheTransmission()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->settings<TransmitSettings>().TXCharDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXCharDelay = 2000;
    const QByteArray data(60, 'y');
    m_d->send(data, true, false, false, false);
    QVERIFY(m_peer->waitForBytes(5));

    TestTerminal::transmitQueue(m_w)->toggleBreak();
    QVERIFY(m_w->breakSet());
    const quint64 sentAtBreak = TestTerminal::connection(m_w).ByteCountTX;
    m_d->send("Z", true, false, false, false);  // waits in the queue while the break is on
    QVERIFY(senderHadItsTurn());
    QCOMPARE(TestTerminal::connection(m_w).ByteCountTX, sentAtBreak);
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().TxBuffer, QByteArray("Z"));

    TestTerminal::transmitQueue(m_w)->toggleBreak();
    QVERIFY(!m_w->breakSet());
    QVERIFY(m_peer->waitForBytes(data.size() + 1));
    QCOMPARE(m_peer->received(), data + "Z");
}

void tst_TransmitSerial::cancelEmptiesTheQueue()
{
    QVERIFY(connectTo(PtyStampPeer::Silent, 115200));
    m_w->settings<TransmitSettings>().TXCharDelayEnabled = true;
    m_w->settings<TransmitSettings>().TXCharDelay = 2000;
    m_d->send(QByteArray(200, 'c'), true, false, false, false);
    QVERIFY(m_peer->waitForBytes(5));
    m_d->send("QUEUED", true, false, false, false);
    QTRY_COMPARE_WITH_TIMEOUT(TestTerminal::transmitQueue(m_w)->state().TxBuffer, QByteArray("QUEUED"), 5000);

    m_d->transmitThread()->Cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(!m_d->transmitThread()->isRunning(), 5000);
    QVERIFY(TestTerminal::transmitQueue(m_w)->state().TxBuffer.isEmpty());
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().BytesLeftToSend, 0);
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
    // Every byte is counted, so no relay process sits between the ends.
    m_pair = std::make_unique<PtyPair>(PtyPair::Direct);
    QVERIFY(m_pair->isValid());
    TestTerminal::connection(m_w).BaudRates << 1000000000;
    QVERIFY(connectTo(PtyStampPeer::Silent, 1000000000, 1500));
    m_w->settings<TransmitSettings>().TXPacketSize = 4096;
    QByteArray data;
    for (int i = 0; i < 256 * 1024; ++i)
        data += char('a' + i % 23);
    m_d->send(data, true, false, true, false);
    const bool all = m_peer->waitForBytes(data.size(), 30000);
    const QByteArray got = m_peer->received();
    const qsizetype same = std::mismatch(got.begin(), got.end(), data.begin(), data.end()).first - got.begin();
    QVERIFY2(all, qPrintable(QString("%1 bytes arrived (the first %5 right), %2 left to send, %3 in the port, sender %4")
                                 .arg(got.size())
                                 .arg(TestTerminal::transmitQueue(m_w)->state().BytesLeftToSend)
                                 .arg(m_w->connection()->TXBytesLeftToSend())
                                 .arg(m_d->transmitThread()->isRunning() ? "running" : "stopped")
                                 .arg(same)));
    QCOMPARE(m_peer->received(), data);
    QVERIFY(m_w->portOpen());
    QCOMPARE(TestTerminal::connection(m_w).LastConnectionErrorMessage, QString());
}

QUILLMAR_TEST_MAIN(tst_TransmitSerial)
#include "tst_TransmitSerial.moc"
