// The program's allocator policy: the blocks of many floods at once, each a read-ahead's worth,
// held together and given back together, are made again in the memory they gave back, not in
// fresh memory the kernel must fault in and clear first (glibc's defaults cut the heap back,
// or map such blocks on their own, as soon as they go).
#include "TestMain.h"
#include "platform/SteadyHeap.h"

#include <QTest>
#include <array>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

class tst_SteadyHeap : public QObject {
    Q_OBJECT
private slots:
    void floodsMakeTheirBlocksInTheMemoryTheyGaveBack();
};

namespace {

// This thread's page faults that needed no disk, so far.
long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

}  // namespace

void tst_SteadyHeap::floodsMakeTheirBlocksInTheMemoryTheyGaveBack()
{
    useSteadyHeap();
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

QUILLMAR_TEST_GUILESS_MAIN(tst_SteadyHeap)
#include "tst_steadyheap.moc"
