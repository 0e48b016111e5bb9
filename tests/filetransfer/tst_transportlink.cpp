// The transfer's wait for the line's bytes: the transport's signal resumes the waiting task
// before the signal returns (no further pass of the event loop between an answer and the
// next block); the time-out and the transport's destruction still end the wait, the latter
// from the event loop.
#include "TestRegistry.h"
#include "connection/transport/Transport.h"
#include "filetransfer/XferLink.h"
#include "platform/CoopTask.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QTest>

namespace {

// A line whose arrivals the test makes.
class FakeLine final : public Transport {
public:
    using Transport::Transport;
    void open() override {}
    void close() override {}
    bool isOpen() const override { return true; }
    qint64 bytesAvailable() const override { return m_in.size(); }
    qint64 bytesToWrite() const override { return 0; }
    QByteArray read(qint64 count) override
    {
        const QByteArray out = m_in.left(count);
        m_in.remove(0, out.size());
        return out;
    }
    QByteArray lookAhead() override { return m_in; }
    void write(const QByteArray&) override {}
    void flush() override {}

    void arrive(const QByteArray& bytes)
    {
        m_in += bytes;
        emit dataReceived();
    }
    int waits = 0;  // connections made to dataReceived: a task waiting

protected:
    void connectNotify(const QMetaMethod& signal) override
    {
        if (signal == QMetaMethod::fromSignal(&Transport::dataReceived))
            ++waits;
    }

private:
    QByteArray m_in;
};

struct WaitLog {
    int ends = 0;
    bool result = false;
    QByteArray read;
};

// Starts a task that waits once for the line and reads what is there.
void startWait(CoopTask& task, TransportLink& link, WaitLog& log, int timeoutMs)
{
    task.start([&link, &log, timeoutMs](CoopToken token) -> QCoro::Task<> {
        log.result = co_await link.waitReadable(token, timeoutMs);
        log.read = link.read(16);
        ++log.ends;
    });
}

} // namespace

class tst_TransportLink : public QObject {
    Q_OBJECT
private slots:
    void arrivalResumesInsideTheSignal();
    void timeOutAndDestructionEndTheWait();
};

void tst_TransportLink::arrivalResumesInsideTheSignal()
{
    FakeLine line;
    TransportLink link(&line);
    CoopTask task;
    WaitLog log;
    startWait(task, link, log, 20000);
    // The task starts from the event loop: wait until it waits.
    QVERIFY(QTest::qWaitFor([&] { return line.waits == 1; }, 5000));
    QCOMPARE(log.ends, 0);

    line.arrive("\x06");
    // Resumed and read before the signal returned, with no event processed in between.
    QCOMPARE(log.ends, 1);
    QVERIFY(log.result);
    QCOMPARE(log.read, QByteArray("\x06"));
    // Later arrivals reach nobody: the wait's connection went with it.
    line.arrive("x");
    QCOMPARE(log.ends, 1);
    QCOMPARE(line.bytesAvailable(), qint64(1));
}

void tst_TransportLink::timeOutAndDestructionEndTheWait()
{
    {
        FakeLine line;
        TransportLink link(&line);
        CoopTask task;
        WaitLog log;
        QElapsedTimer elapsed;
        elapsed.start();
        startWait(task, link, log, 30);
        QVERIFY(QTest::qWaitFor([&] { return log.ends == 1; }, 5000));
        QVERIFY(elapsed.elapsed() >= 30);
        QVERIFY(log.result);  // the task may go on
        QVERIFY(log.read.isEmpty());
    }
    {
        auto* line = new FakeLine;
        TransportLink link(line);
        CoopTask task;
        WaitLog log;
        startWait(task, link, log, 20000);
        QVERIFY(QTest::qWaitFor([&] { return line->waits == 1; }, 5000));
        delete line;
        QCOMPARE(log.ends, 0);  // not inside the destructor
        QVERIFY(QTest::qWaitFor([&] { return log.ends == 1; }, 5000));
        QVERIFY(log.read.isEmpty());
        QVERIFY(!link.isOpen());
    }
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TransportLink)
#include "tst_transportlink.moc"
