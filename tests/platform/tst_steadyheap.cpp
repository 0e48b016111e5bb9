// The program's allocator policy: the blocks of many floods at once, each a read-ahead's worth,
// held together and given back together, are made again in the memory they gave back, not in
// fresh memory the kernel must fault in and clear first (glibc's defaults cut the heap back,
// or map such blocks on their own, as soon as they go). Once the reading is over (or a window
// went), the free memory goes back to the system, also a reader thread's arena's; not while
// the reading goes on.
#include "TestFiles.h"
#include "TestMain.h"
#include "platform/SteadyHeap.h"
#include "terminal/receive/PassBudget.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <vector>

class tst_SteadyHeap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useSteadyHeap(); }
    void floodsMakeTheirBlocksInTheMemoryTheyGaveBack();
    void aThreadsArenaGivesItsFreeMemoryBack_data();
    void aThreadsArenaGivesItsFreeMemoryBack();
    void freeMemoryGoesBackOnceQuiet_data();
    void freeMemoryGoesBackOnceQuiet();
};

namespace {

// This thread's page faults that needed no disk, so far.
long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Blocks of a flood's reads: made, written and freed.
void floodBlocks(qint64 bytes)
{
    constexpr size_t kBlock = 64 << 10;
    std::vector<char*> blocks;
    for (qint64 made = 0; made < bytes; made += qint64(kBlock)) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    for (char* b : blocks)
        std::free(b);
}

}  // namespace

void tst_SteadyHeap::floodsMakeTheirBlocksInTheMemoryTheyGaveBack()
{
    constexpr int kBlocks = 20;                          // twenty windows' reads
    constexpr size_t kBlock = (1 << 20) + (64 << 10);  // a read-ahead and a piece
    volatile char sink = 0;
    const auto round = [&sink] {
        std::array<char*, kBlocks> blocks{};
        for (int i = 0; i < kBlocks; ++i) {
            blocks[size_t(i)] = static_cast<char*>(std::malloc(kBlock));
            QVERIFY(blocks[size_t(i)]);
            std::memset(blocks[size_t(i)], i + 1, kBlock);
        }
        for (char* b : blocks) {
            sink = char(sink + b[kBlock - 1]);
            std::free(b);
        }
    };
    round();  // the heap grows to hold them
    const long before = minorFaults();
    for (int r = 0; r < 5; ++r)
        round();
    const long faults = minorFaults() - before;
    const long pagesARound = long(kBlocks * kBlock / 4096);
    QVERIFY2(faults < pagesARound / 4,
             qPrintable(QStringLiteral("%1 page faults in five rounds of %2 pages").arg(faults).arg(pagesARound)));
}

// A thread that allocates beside the GUI thread (a serial reader) has an arena of its own,
// which malloc_trim does not cut back: the thread marks it, and its free memory goes back once
// the program is quiet, while the thread lives (after reading) and once it is gone.
void tst_SteadyHeap::aThreadsArenaGivesItsFreeMemoryBack_data()
{
    QTest::addColumn<bool>("threadGone");
    QTest::newRow("thread lives, reading over") << false;
    QTest::newRow("thread gone") << true;
}

void tst_SteadyHeap::aThreadsArenaGivesItsFreeMemoryBack()
{
    QFETCH(bool, threadGone);
    constexpr qint64 kFreed = 24 << 20;
    SteadyHeapMark mark{nullptr};
    steadyHeapWatch(&mark);
    std::thread reader([&mark] {
        mark = steadyHeapMarkArena();  // before its blocks, as a serial reader does
        floodBlocks(kFreed);
    });
    reader.join();
    QVERIFY(mark.load());
    const qint64 held = TestFiles::residentBytes();
    if (threadGone) {
        steadyHeapThreadGone(&mark);
    } else {
        PassBudget::shared().charge(kSteadyHeapQuietUs);  // the reading, then quiet
    }
    QVERIFY2(QTest::qWaitFor([&] { return TestFiles::residentBytes() <= held - kFreed * 2 / 3; }, 60000),
             qPrintable(QStringLiteral("%1 MiB resident, %2 MiB with the thread's blocks held free")
                            .arg(TestFiles::residentBytes() >> 20)
                            .arg(held >> 20)));
    QVERIFY(!mark.load());  // taken; the thread marks again at its next block
    steadyHeapThreadGone(&mark);
}

void tst_SteadyHeap::freeMemoryGoesBackOnceQuiet_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("a flood's reading") << "reading";
    QTest::newRow("a window gone") << "window";
}

void tst_SteadyHeap::freeMemoryGoesBackOnceQuiet()
{
    QFETCH(QString, after);
    // A flood leaves much more free memory than a window closed after it gives back, less
    // than the growth that is worth giving back by itself.
    const qint64 freed = after == "reading" ? 24 << 20 : kSteadyHeapGrownBytes * 3 / 4;
    floodBlocks(freed);
    const qint64 held = TestFiles::residentBytes();
    const qint64 givenBack = held - freed * 2 / 3;
    if (after == "reading") {
        // While the reads go on (each period holding more than a quiet one's), the memory
        // stays for them, for several periods.
        QTimer reads;
        // Each read is charged to the pass budget, as every read of a connection is.
        QObject::connect(&reads, &QTimer::timeout, [] { PassBudget::shared().charge(kSteadyHeapQuietUs); });
        reads.start(kSteadyHeapLookMs / 10);
        PassBudget::shared().charge(kSteadyHeapQuietUs);
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 3 * kSteadyHeapLookMs) {
            QTest::qWait(kSteadyHeapLookMs / 10);
            QVERIFY2(TestFiles::residentBytes() > givenBack, "given back while the reading went on");
        }
    } else {
        steadyHeapReleased();
    }
    // Quiet: it goes back.
    QVERIFY2(QTest::qWaitFor([&] { return TestFiles::residentBytes() <= givenBack; }, 60000),
             qPrintable(QStringLiteral("%1 MiB resident, %2 MiB with the freed blocks held")
                            .arg(TestFiles::residentBytes() >> 20)
                            .arg(held >> 20)));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SteadyHeap)
#include "tst_steadyheap.moc"
