// The transports on their own, without a window or a DataConnection: a serial port on a
// socat pty pair, the TCP client talking to the TCP server on 127.0.0.1, and NULL. Each is
// driven only through the Transport interface once it is set up.
#include "PtyPair.h"
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "connection/transport/IOException.h"
#include "connection/transport/NullTransport.h"
#include "connection/transport/SerialReader.h"
#include "connection/transport/SerialTransport.h"
#include "connection/transport/TcpClientTransport.h"
#include "connection/transport/TcpServerTransport.h"
#include "platform/SteadyHeap.h"
#include "terminal/receive/PassBudget.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the event loop until done(), or until progress() (what has arrived) stood still for a
// long while, waking for each event instead of polling: a burst of many megabytes moves
// through the pty as fast as both ends take it.
template <typename Done, typename Progress>
bool pumpUntil(Done done, Progress progress)
{
    auto last = progress();
    QElapsedTimer still;
    still.start();
    while (!done()) {
        const auto now = progress();
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() > kProgressStallMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Reads from t until `size` bytes have come or the wait ends.
QByteArray readAtLeast(Transport& t, qsizetype size)
{
    QByteArray got;
    pumpUntil([&] {
        got += t.read(t.bytesAvailable());
        return got.size() >= size;
    }, [&] { return got.size(); });
    return got;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Two serial transports opened on the two ends of a pty pair.
struct OpenSerialPair {
    PtyPair pair;
    SerialTransport a;
    SerialTransport b;
    OpenSerialPair()
    {
        if (!pair.isValid())
            return;
        a.setDevice(pair.pathA());
        b.setDevice(pair.pathB());
        a.open();
        b.open();
    }
};

}  // namespace

class tst_Transports : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSeams::reset(); }

    void serialCarriesBytesBothWays();
    void serialOpenFailureThrowsAndLeavesItClosed();
    void serialHoldsABurstAtItsBoundAndResumes();
    void serialHangUpMidBurstIsReportedOnce();
    void serialReadsOnWhileTheEventLoopIsBusy();
    void serialReaderHandsOutWhatItHoldsInOrder();
    void serialReaderRunsNicerThanItsOwner();
    void serialReaderGivesItsMemoryBack_data();
    void serialReaderGivesItsMemoryBack();
    void serialDirectReadsKeepOrderAcrossSwitchesAndReportLoss();
    void tcpClientAndServerCarryBytesAndReportTheLeaving();
    void tcpServerTurnsASecondClientAway();
    void aLineReadInPiecesGoesOn_data();
    void aLineReadInPiecesGoesOn();
    void nullTakesWritesAndReceivesNothing();
};

void tst_Transports::serialCarriesBytesBothWays()
{
    OpenSerialPair p;
    QVERIFY(p.pair.isValid());
    SerialTransport& a = p.a;
    SerialTransport& b = p.b;
    QVERIFY(a.isOpen() && b.isOpen());

    // More than a pty holds at once, every byte value, in order.
    const QByteArray big = pattern(200 * 1024);
    QSignalSpy arrived(&b, &Transport::dataReceived);
    QSignalSpy written(&a, &Transport::bytesWritten);
    a.write(big);
    QCOMPARE(readAtLeast(b, big.size()), big);
    QVERIFY(arrived.count() > 0);
    QVERIFY(written.count() > 0);

    Transport& back = b;
    back.write("echo");
    QVERIFY(QTest::qWaitFor([&] { return a.bytesAvailable() >= 4; }, 5000));
    QCOMPARE(a.lookAhead(), QByteArray("echo"));  // left unread
    QCOMPARE(a.read(2), QByteArray("ec"));
    QCOMPARE(a.read(10), QByteArray("ho"));
    QVERIFY(!a.takeLineErrors().any());  // a pty counts nothing

    back.close();
    QVERIFY(!b.isOpen());
    QCOMPARE(b.read(10), QByteArray());
    QCOMPARE(b.lookAhead(), QByteArray());
}

void tst_Transports::serialOpenFailureThrowsAndLeavesItClosed()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    SerialTransport t;
    t.setDevice(pair.pathA() + "-none");
    int code = 0;
    try {
        t.open();
    } catch (const IOException& e) {
        code = e.ErrorNumber;
    }
    QCOMPARE(code, 101);
    QVERIFY(!t.isOpen());
    QCOMPARE(t.read(1), QByteArray());
}

// A burst three times the read buffer: the port stops reading at its bound (the rest waits
// in the driver and the sender), hands out parts in order and takes up reading again once
// bytes are taken.
void tst_Transports::serialHoldsABurstAtItsBoundAndResumes()
{
    OpenSerialPair p;
    QVERIFY(p.pair.isValid());
    SerialTransport& a = p.a;
    SerialTransport& b = p.b;
    const qint64 bound = SerialBackend::kReaderBufferBytes;
    const QByteArray burst = pattern(3 * bound + 12345);
    QSignalSpy arrived(&b, &Transport::dataReceived);
    a.write(burst);
    QVERIFY(pumpUntil([&] { return b.bytesAvailable() >= bound; }, [&] { return b.bytesAvailable(); }));
    QCOMPARE(b.bytesAvailable(), bound);
    QVERIFY(!arrived.isEmpty());
    QCOMPARE(b.lookAhead(), burst.first(bound));
    QByteArray got = b.read(1000);
    QCOMPARE(got, burst.first(1000));
    got += b.read(bound);  // what the reader took in meanwhile comes too, in order
    QVERIFY(got.size() >= bound);
    QVERIFY(got == burst.first(got.size()));
    got += readAtLeast(b, burst.size() - got.size());
    QCOMPARE(got.size(), burst.size());
    QVERIFY(got == burst);
}

// The line hangs up while a burst is under way and the port's buffer is full: what came is
// handed out whole and in order, then the loss is reported once, and the dead line wakes
// nobody again.
void tst_Transports::serialHangUpMidBurstIsReportedOnce()
{
    OpenSerialPair p;
    QVERIFY(p.pair.isValid());
    PtyPair& pair = p.pair;
    SerialTransport& a = p.a;
    SerialTransport& b = p.b;
    const QByteArray burst = pattern(4 * SerialBackend::kReaderBufferBytes);
    QSignalSpy errors(&b, &Transport::errorOccurred);
    a.write(burst);
    QVERIFY(pumpUntil([&] { return b.bytesAvailable() >= SerialBackend::kReaderBufferBytes; }, [&] { return b.bytesAvailable(); }));
    pair.stop();
    QByteArray got;
    QVERIFY(QTest::qWaitFor([&] {
        got += b.read(b.bytesAvailable());
        return !errors.isEmpty();
    }, 10000));
    QCOMPARE(errors.first().first().toInt(), 22);
    got += b.read(b.bytesAvailable());
    QVERIFY(got.size() >= SerialBackend::kReaderBufferBytes);
    QVERIFY(got.size() < burst.size());
    QVERIFY(got == burst.first(got.size()));

    bool later = false;
    QTimer::singleShot(200, &b, [&] { later = true; });
    QVERIFY(QTest::qWaitFor([&] { return later; }, 5000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(b.read(b.bytesAvailable() + 1), QByteArray());
    QVERIFY(b.isOpen());  // closing is its owner's decision
    b.close();
    QVERIFY(!b.isOpen());
}

// A sender in another process fills the line while the GUI thread does not return to its
// event loop: the port keeps taking bytes from the driver meanwhile (far more than a pty
// holds), and signals once when the loop runs again.
void tst_Transports::serialReadsOnWhileTheEventLoopIsBusy()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    SerialTransport b;
    b.setDevice(pair.pathB());
    b.open();
    QTemporaryDir dir;
    const QByteArray burst = pattern(512 * 1024);
    QFile file(dir.filePath("burst.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(burst), burst.size());
    file.close();
    QSignalSpy arrived(&b, &Transport::dataReceived);
    QProcess dd;
    dd.start("dd", {"if=" + file.fileName(), "of=" + pair.pathA(), "bs=4096", "status=none"});
    QVERIFY(dd.waitForStarted(5000));
    QElapsedTimer still;  // no event loop from here; the wait ends once nothing comes for a long while
    still.start();
    for (qint64 last = 0; b.bytesAvailable() < burst.size() && still.elapsed() < kProgressStallMs;) {
        if (b.bytesAvailable() != last) {
            last = b.bytesAvailable();
            still.restart();
        }
        QThread::usleep(500);
    }
    QCOMPARE(b.bytesAvailable(), burst.size());
    QVERIFY(arrived.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 5000));
    QCOMPARE(arrived.count(), 1);
    QVERIFY(b.read(b.bytesAvailable()) == burst);
    QVERIFY(dd.state() == QProcess::NotRunning || dd.waitForFinished(10000));
    QCOMPARE(dd.exitCode(), 0);
}

// Direct reads (the GUI thread reads the device itself) switched on and off while a burst
// larger than the port's bound flows: every byte arrives once and in order, reading stops
// at the bound and goes on after a take, and a hang-up under direct reads is reported once.
// The reader on its own, on a pty made here: what it holds comes out in order through takes
// and looks of every size against its blocks (within one, ending at or one past a block's
// end, across several, all of it), while it goes on reading behind them.
void tst_Transports::serialReaderHandsOutWhatItHoldsInOrder()
{
    PtyPair pair(PtyPair::Direct);
    QVERIFY(pair.isValid());
    const int fd = ::open(QFile::encodeName(pair.pathA()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    std::atomic<int> calls{0};
    const QByteArray data = pattern(40 * SerialReader::kBlockBytes + 123);
    QByteArray got;
    {
        SerialReader reader(fd, data.size(), [&calls] { ++calls; });
        QVERIFY(reader.isRunning());
        const auto write = [&](qsizetype from, qsizetype to) {
            while (from < to) {
                const ssize_t n = ::write(pair.masterFd(), data.constData() + from, size_t(to - from));
                if (n <= 0)
                    return false;
                from += n;
            }
            return true;
        };
        const auto held = [&] { return reader.available(); };
        QVERIFY(write(0, data.size() / 2));
        QVERIFY(pumpUntil([&] { return held() == data.size() / 2; }, held));
        QVERIFY(calls > 0);
        const qint64 block = SerialReader::kBlockBytes;
        for (const qint64 n : {qint64(1), block - 2, qint64(1), block, block + 1, 3 * block + 17, block - 17}) {
            const QByteArray look = reader.peek(n);
            const QByteArray taken = reader.take(n);
            QCOMPARE(taken.size(), n);
            QVERIFY(look == taken);
            got += taken;
            QVERIFY(got == data.first(got.size()));
            if (got.size() == 2 * block)  // the second half comes behind what is taken
                QVERIFY(write(data.size() / 2, data.size() - 100));
        }
        QVERIFY(pumpUntil([&] { return got.size() + held() == data.size() - 100; }, held));
        QCOMPARE(reader.peek(held() + 1).size(), held());
        got += reader.take(data.size());
        QCOMPARE(reader.available(), 0);
        QCOMPARE(reader.take(1), QByteArray());
        // A few bytes alone are one block, handed out whole, and the next ones after them.
        QVERIFY(write(data.size() - 100, data.size() - 40));
        QVERIFY(pumpUntil([&] { return held() == 60; }, held));
        got += reader.take(60);
        QVERIFY(write(data.size() - 40, data.size()));
        QVERIFY(pumpUntil([&] { return held() == 40; }, held));
        got += reader.take(40);
        QCOMPARE(reader.available(), 0);
    }
    ::close(fd);
    QCOMPARE(got.size(), data.size());
    QVERIFY(got == data);
}

// With the program's heap policy, what a flood left free in the reader's own arena (its
// blocks, taken in and freed) goes back to the system once the reading is over, while the
// reader lives and once it is gone.
void tst_Transports::serialReaderGivesItsMemoryBack_data()
{
    QTest::addColumn<bool>("readerGone");
    QTest::newRow("reading over") << false;
    QTest::newRow("reader gone") << true;
}

void tst_Transports::serialReaderGivesItsMemoryBack()
{
    QFETCH(bool, readerGone);
    useSteadyHeap();
    PtyPair pair(PtyPair::Direct);
    QVERIFY(pair.isValid());
    const int fd = ::open(QFile::encodeName(pair.pathA()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    constexpr qint64 kFlood = 24 << 20;
    auto reader = std::make_unique<SerialReader>(fd, kFlood, [] {});
    QVERIFY(reader->isRunning());
    // The reader holds the whole flood, then it is taken in and dropped.
    std::thread writer([&pair] {
        const QByteArray chunk = pattern(64 << 10);
        for (qint64 sent = 0; sent < kFlood;) {
            const ssize_t n = ::write(pair.masterFd(), chunk.constData(), size_t(std::min<qint64>(chunk.size(), kFlood - sent)));
            if (n <= 0)
                return;
            sent += n;
        }
    });
    const auto held = [&] { return reader->available(); };
    const bool filled = pumpUntil([&] { return held() == kFlood; }, held);
    writer.join();
    QVERIFY(filled);
    while (reader->available() > 0)
        reader->take(SerialReader::kBlockBytes);
    const qint64 resident = TestFiles::residentBytes();
    if (readerGone)
        reader.reset();
    else
        PassBudget::shared().charge(kSteadyHeapQuietUs);  // the reading, then quiet
    QVERIFY2(QTest::qWaitFor([&] { return TestFiles::residentBytes() <= resident - kFlood * 2 / 3; }, 60000),
             qPrintable(QStringLiteral("%1 MiB resident, %2 MiB with the flood's blocks held free")
                            .arg(TestFiles::residentBytes() >> 20)
                            .arg(resident >> 20)));
    reader.reset();
    ::close(fd);
}

// The reader's thread yields the processor to the thread that made it (the event loop's).
void tst_Transports::serialReaderRunsNicerThanItsOwner()
{
    PtyPair pair(PtyPair::Direct);
    QVERIFY(pair.isValid());
    const int fd = ::open(QFile::encodeName(pair.pathA()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // The niceness of this process's threads named `name` ("stat": the 19th field).
    const auto niceness = [](const QByteArray& name) {
        QList<int> found;
        for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            found << line.mid(line.lastIndexOf(')') + 2).split(' ').value(16).toInt();
        }
        return found;
    };
    {
        SerialReader reader(fd, 1024, [] {});
        QVERIFY(reader.isRunning());
        // The thread names itself before it lowers its priority: on a busy processor the name
        // may show a while before the niceness does, so the wait is for the niceness.
        const QList<int> expected{qMin(::getpriority(PRIO_PROCESS, 0) + SerialReader::kNicerBy, 19)};
        QList<int> readers;
        (void)QTest::qWaitFor([&] { return (readers = niceness("serial-read")) == expected; }, 10000);
        QCOMPARE(readers, expected);
    }
    ::close(fd);
}

void tst_Transports::serialDirectReadsKeepOrderAcrossSwitchesAndReportLoss()
{
    OpenSerialPair p;
    QVERIFY(p.pair.isValid());
    PtyPair& pair = p.pair;
    SerialTransport& a = p.a;
    SerialTransport& b = p.b;
    b.setDirectReads(true);
    QSignalSpy arrived(&b, &Transport::dataReceived);
    a.write("first");
    QVERIFY(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 5000));
    QCOMPARE(readAtLeast(b, 5), QByteArray("first"));

    const qint64 bound = SerialBackend::kReaderBufferBytes;
    const QByteArray burst = pattern(2 * bound + 4321);
    a.write(burst);
    QVERIFY(pumpUntil([&] { return b.bytesAvailable() >= bound; }, [&] { return b.bytesAvailable(); }));
    QCOMPARE(b.bytesAvailable(), bound);
    QByteArray got;
    bool direct = true;
    QVERIFY(pumpUntil([&] {
        got += b.read(31337);
        direct = !direct;
        b.setDirectReads(direct);
        return got.size() >= burst.size();
    }, [&] { return got.size(); }));
    QCOMPARE(got.size(), burst.size());
    QVERIFY(got == burst);

    b.setDirectReads(true);
    QSignalSpy errors(&b, &Transport::errorOccurred);
    pair.stop();
    QVERIFY(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 10000));
    QCOMPARE(errors.first().first().toInt(), 22);
    bool later = false;
    QTimer::singleShot(200, &b, [&] { later = true; });
    QVERIFY(QTest::qWaitFor([&] { return later; }, 5000));
    QCOMPARE(errors.count(), 1);
    b.setDirectReads(false);
    QCOMPARE(b.read(1), QByteArray());
}

void tst_Transports::tcpClientAndServerCarryBytesAndReportTheLeaving()
{
    TcpServerTransport server;
    server.setPort(freeLocalPort());
    server.open();
    QVERIFY(server.isListening());
    QVERIFY(!server.isOpen());
    QCOMPARE(server.lastErrorCode(), 0);

    TcpClientTransport client;
    client.setHost("127.0.0.1");
    client.setPort(server.port());
    QSignalSpy finished(&client, &Transport::connectFinished);
    QSignalSpy taken(&server, &Transport::connected);
    client.open();
    QVERIFY(client.isConnecting());
    QVERIFY(finished.wait(10000));
    QVERIFY(!client.isConnecting());
    QVERIFY(client.isOpen());
    QVERIFY(taken.count() == 1 || taken.wait(5000));
    QVERIFY(server.isOpen());
    QVERIFY(!server.isListening());
    QCOMPARE(server.remoteAddress(), QString("127.0.0.1"));

    Transport& up = client;
    Transport& down = server;
    const QByteArray big = pattern(3 << 20);  // beyond the 1 MB read buffer: the rest waits
    up.write(big);
    QCOMPARE(readAtLeast(down, big.size()), big);
    down.write("reply");
    QCOMPARE(readAtLeast(up, 5), QByteArray("reply"));
    QCOMPARE(up.bytesToWrite(), 0);

    // The peer leaving is an error on the side that stays; closing is quiet.
    QSignalSpy serverErrors(&server, &Transport::errorOccurred);
    QSignalSpy clientErrors(&client, &Transport::errorOccurred);
    client.close();
    QVERIFY(serverErrors.wait(5000));
    QCOMPARE(serverErrors.first().first().toInt(), 102);
    QCOMPARE(clientErrors.count(), 0);
    QVERIFY(!client.isOpen());

    server.open();  // listens again
    QVERIFY(server.isListening());
    server.close();
    QVERIFY(!server.isListening());
    QCOMPARE(serverErrors.count(), 1);
}

void tst_Transports::tcpServerTurnsASecondClientAway()
{
    TcpServerTransport server;
    server.setPort(freeLocalPort());
    server.open();
    QVERIFY(server.isListening());
    QSignalSpy taken(&server, &Transport::connected);
    auto first = TcpPeer::connectTo(quint16(server.port()));
    QVERIFY(taken.wait(5000));
    auto second = TcpPeer::connectTo(quint16(server.port()));
    QVERIFY(second->waitForClosed());
    QCOMPARE(taken.count(), 1);
    first->send("still here");
    QCOMPARE(readAtLeast(server, 10), QByteArray("still here"));

    // A port in use and a port out of range fail the listen with their codes.
    TcpServerTransport clash;
    clash.setPort(server.port());
    server.open();  // listening again, the client dropped
    QVERIFY(first->waitForDisconnect());
    clash.open();
    QVERIFY(!clash.isListening());
    QCOMPARE(clash.lastErrorCode(), 105);
    clash.setPort(70000);
    clash.open();
    QCOMPARE(clash.lastErrorCode(), 107);
}

void tst_Transports::aLineReadInPiecesGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("serial") << "serial";
    QTest::newRow("tcp client") << "tcp client";
    QTest::newRow("tcp server") << "tcp server";
}

// A peer sends more than the receiving side reads ahead, which takes it in pieces once its
// read-ahead is full, never past what it holds (as the window's reads from the event loop
// do): the line goes on (the serial reader behind the pieces, a socket once its buffer is
// emptied, when Qt reads again), and every byte comes, in order. What a socket's receive
// queue holds beyond the read-ahead is told as arriving until it is taken in.
void tst_Transports::aLineReadInPiecesGoesOn()
{
    QFETCH(QString, kind);
    std::unique_ptr<OpenSerialPair> serial;
    std::unique_ptr<TcpPeer> peer;
    TcpClientTransport client;
    TcpServerTransport server;
    Transport* line = nullptr;
    qint64 bound = SerialBackend::kReadBufferBytes;
    if (kind == "serial") {
        serial = std::make_unique<OpenSerialPair>();
        QVERIFY(serial->pair.isValid());
        line = &serial->b;
        bound = SerialBackend::kReaderBufferBytes;
    } else if (kind == "tcp client") {
        peer = TcpPeer::listen();
        client.setHost("127.0.0.1");
        client.setPort(int(peer->port()));
        QSignalSpy finished(&client, &Transport::connectFinished);
        client.open();
        QVERIFY(finished.wait(10000) && client.isOpen());
        QVERIFY(peer->waitForConnection());
        line = &client;
    } else {
        server.setPort(freeLocalPort());
        server.open();
        QSignalSpy taken(&server, &Transport::connected);
        peer = TcpPeer::connectTo(quint16(server.port()));
        QVERIFY(taken.wait(5000));
        line = &server;
    }
    const QByteArray burst = pattern(3 * bound);
    if (serial)
        serial->a.write(burst);
    else
        peer->send(burst);
    const auto held = [&] { return line->bytesAvailable(); };
    QVERIFY(pumpUntil([&] { return held() >= bound; }, held));
    QCOMPARE(held(), bound);
    if (!serial)
        QVERIFY2(pumpUntil([&] { return line->arrivingInSystem() > 0; }, [&] { return line->arrivingInSystem(); }),
                 "the socket's receive queue holds nothing");
    QByteArray got;
    QVERIFY2(pumpUntil(
                 [&] {
                     got += line->read(qMin<qint64>(64 * 1024, held()));
                     return got.size() >= burst.size();
                 },
                 [&] { return got.size(); }),
             qPrintable(QStringLiteral("%1 of %2 bytes came").arg(got.size()).arg(burst.size())));
    QCOMPARE(got.size(), burst.size());
    QVERIFY(got == burst);
    QCOMPARE(line->arrivingInSystem(), 0);
}

void tst_Transports::nullTakesWritesAndReceivesNothing()
{
    NullTransport null;
    Transport& t = null;
    QVERIFY(!t.isOpen());
    t.open();
    QVERIFY(t.isOpen());
    t.write("gone");
    t.flush();
    QCOMPARE(t.bytesToWrite(), 0);
    QCOMPARE(t.bytesAvailable(), 0);
    QCOMPARE(t.read(10), QByteArray());
    QVERIFY(!t.takeLineErrors().any());
    t.close();
    QVERIFY(!t.isOpen());
}

QUILLMAR_TEST_MAIN(tst_Transports)
#include "tst_transports.moc"
