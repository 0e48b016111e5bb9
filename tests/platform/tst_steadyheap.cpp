// The program's allocator policy: the blocks of many floods at once, each a read-ahead's worth,
// held together and given back together, are made again in the memory they gave back, not in
// fresh memory the kernel must fault in and clear first (glibc's defaults cut the heap back,
// or map such blocks on their own, as soon as they go). Threads made since share the one heap.
// Once the reading is over (or a window went), the free memory goes back to the system; not
// while the reading goes on.
#include "TestFiles.h"
#include "TestMain.h"
#include "platform/SteadyHeap.h"
#include "terminal/receive/PassBudget.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

class tst_SteadyHeap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useSteadyHeap(); }
    void floodsMakeTheirBlocksInTheMemoryTheyGaveBack();
    void threadsShareTheOneHeap();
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

// The allocator's arenas (the heaps malloc_info lists).
int arenas()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = ::open_memstream(&text, &size);
    if (!out)
        return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    const int count = int(QByteArray(text, qsizetype(size)).count("<heap nr="));
    std::free(text);
    return count;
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

// Threads made since the policy came in (a serial reader's, while it runs beside others)
// allocate from the heaps there are: an arena of their own kept its free top for as long as
// the process lived, which nothing gives back.
void tst_SteadyHeap::threadsShareTheOneHeap()
{
    const int before = arenas();
    QVERIFY(before >= 1);
    constexpr int kThreads = 4;
    std::atomic<int> holding{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < kThreads; ++i)
        readers.emplace_back([&holding] {
            void* block = std::malloc(64 << 10);
            ++holding;
            while (holding < kThreads)  // all allocate while the others hold their blocks
                std::this_thread::yield();
            std::free(block);
        });
    QVERIFY(QTest::qWaitFor([&] { return holding == kThreads; }, 60000));
    const int during = arenas();
    for (std::thread& t : readers)
        t.join();
    QCOMPARE(during, before);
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
