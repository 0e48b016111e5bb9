// The transfer's wait for the line's bytes: the transport's signal resumes the waiting task
// before the signal returns (no further pass of the event loop between an answer and the
// next block), and an answered wait leaves no timer behind to wake the thread later; the
// time-out and the transport's destruction still end the wait, the latter from the event
// loop. A transfer holds the line's direct reads for as long as it runs. Its reads are
// charged to the pass budget the windows' reads share, and never wait for it.
#include "TestRegistry.h"
#include "connection/transport/Transport.h"
#include "filetransfer/XferLink.h"
#include "filetransfer/multiModem.h"
#include "platform/CoopTask.h"
#include "terminal/receive/PassBudget.h"
#include "terminal/receive/ReceivePipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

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
        if (duringRead)
            duringRead();
        const QByteArray out = m_in.left(count);
        m_in.remove(0, out.size());
        return out;
    }
    QByteArray lookAhead() override { return m_in; }
    void write(const QByteArray&) override {}
    void flush() override {}
    void setDirectReads(bool on) override { directReads << on; }
    QString title() const override { return QStringLiteral("Fake Line"); }

    void arrive(const QByteArray& bytes)
    {
        m_in += bytes;
        emit dataReceived();
    }
    int waits = 0;  // connections made to dataReceived: a task waiting
    std::function<void()> duringRead;  // runs inside each read
    QList<bool> directReads;

protected:
    void connectNotify(const QMetaMethod& signal) override
    {
        if (signal == QMetaMethod::fromSignal(&Transport::dataReceived))
            ++waits;
    }

private:
    QByteArray m_in;
};

// Counts the timer events the thread delivers, except those of one timer.
class TimerEvents : public QObject {
public:
    explicit TimerEvents(QObject* except) : m_except(except)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TimerEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && watched != m_except)
            ++count;
        return false;
    }

private:
    QObject* m_except;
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
    void anAnsweredWaitLeavesNoTimer();
    void waitsInARowOnOneLink();
    void timeOutAndDestructionEndTheWait();
    void aTransferHoldsDirectReadsWhileItRuns();
    void readsAreChargedToThePassBudget();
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

void tst_TransportLink::anAnsweredWaitLeavesNoTimer()
{
    FakeLine line;
    TransportLink link(&line);
    CoopTask task;
    WaitLog log;
    startWait(task, link, log, 40);
    QVERIFY(QTest::qWaitFor([&] { return line.waits == 1; }, 5000));
    QTimer marker;
    marker.setSingleShot(true);
    TimerEvents timers(&marker);
    line.arrive("\x06");
    QCOMPARE(log.ends, 1);
    // Well past the wait's time-out, nothing but the marker has fired.
    marker.start(150);
    QVERIFY(QTest::qWaitFor([&] { return !marker.isActive(); }, 5000));
    QCOMPARE(timers.count, 0);
}

// A transfer waits once per block on the same link: every wait ends once, by its own
// arrival or its own time-out, and what came before or after a wait resumes nothing.
void tst_TransportLink::waitsInARowOnOneLink()
{
    FakeLine line;
    TransportLink link(&line);
    CoopTask task;
    QList<bool> results;
    QList<QByteArray> reads;
    QElapsedTimer lastWait;
    task.start([&](CoopToken token) -> QCoro::Task<> {
        for (const int timeoutMs : {20000, 20000, 20000, 30}) {
            if (timeoutMs == 30)
                lastWait.start();
            results << co_await link.waitReadable(token, timeoutMs);
            reads << link.read(16);
        }
    });
    QVERIFY(QTest::qWaitFor([&] { return line.waits == 1; }, 5000));
    // Each arrival ends one wait inside the signal; the next wait has begun before it returns.
    for (const QByteArray& answer : {QByteArray("\x06"), QByteArray("\x15"), QByteArray("C")}) {
        const qsizetype before = reads.size();
        line.arrive(answer);
        QCOMPARE(reads.size(), before + 1);
        QCOMPARE(reads.constLast(), answer);
    }
    // The last wait ends by its time-out, not early from the answered waits' timers.
    QVERIFY(QTest::qWaitFor([&] { return reads.size() == 4; }, 5000));
    QVERIFY(lastWait.elapsed() >= 30);
    QCOMPARE(results, (QList<bool>{true, true, true, true}));
    QVERIFY(reads.constLast().isEmpty());
    QVERIFY(!task.isRunning());
    // The link connected to the line once, and an arrival now reaches nobody.
    QCOMPARE(line.waits, 1);
    line.arrive("x");
    QCOMPARE(reads.size(), 4);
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

void tst_TransportLink::aTransferHoldsDirectReadsWhileItRuns()
{
    FakeLine line;
    const auto xm = multiModem::create(std::make_unique<TransportLink>(&line), multiModem::XMODEM, 10, XferTiming{});
    QSignalSpy finished(xm.get(), &multiModem::finished);
    xm->Receive(QString());  // no target: the transfer ends at once
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 5000));
    QCOMPARE(xm->Status, qint64(-1));
    QCOMPARE(line.directReads, (QList<bool>{true, false}));

    // A link that goes while its transfer holds the line lets go of it.
    {
        TransportLink held(&line);
        held.setDirectReads(true);
    }
    QCOMPARE(line.directReads, (QList<bool>{true, false, true, false}));
}

// A read is charged what it cost to the budget the windows' reads share in a pass (here the
// line's read takes a whole pass's), and is made at once also when that budget is taken: an
// answer to a block goes out in the pass that brought it.
void tst_TransportLink::readsAreChargedToThePassBudget()
{
    FakeLine line;
    TransportLink link(&line);
    PassBudget& budget = PassBudget::shared();
    line.arrive("\x06\x15");
    budget.renew();  // a pass begins
    QVERIFY(budget.free());
    line.duringRead = [] {
        QElapsedTimer held;
        held.start();
        while (held.nsecsElapsed() < ReceivePipeline::kPassUs * 1000) {
        }
    };
    QCOMPARE(link.read(1), QByteArray("\x06"));
    QVERIFY(budget.spent());
    line.duringRead = nullptr;
    QCOMPARE(link.read(1), QByteArray("\x15"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TransportLink)
#include "tst_transportlink.moc"
