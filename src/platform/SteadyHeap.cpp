#include "platform/SteadyHeap.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

bool g_steady = false;  // useSteadyHeap() was called

// The process's resident memory, in bytes; 0 when unknown.
qint64 residentBytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    long long size = 0;
    long long resident = 0;
    if (n <= 0 || std::sscanf(text, "%lld %lld", &size, &resident) != 2)
        return 0;
    return qint64(resident) * ::sysconf(_SC_PAGESIZE);
}

// Looks at the reading of each period while there was some since the last look, and gives
// the free memory back once a period was quiet, when the memory grew since it last went
// back or a window went.
struct HeapKeeper {
    QPointer<QTimer> timer;  // the application's child: runs only while looking
    qint64 periodUs = 0;     // reading in the period under way
    qint64 givenBackAt = 0;  // the resident memory once it last went back
    bool released = false;   // a window went since
    std::vector<SteadyHeapMark*> marks;  // of the threads that live
    std::vector<void*> orphans;          // marks of threads gone

    void look()
    {
        const bool quiet = periodUs < kSteadyHeapQuietUs;
        periodUs = 0;
        if (!quiet)
            return;
        timer->stop();
        if (released || residentBytes() >= givenBackAt + kSteadyHeapGrownBytes) {
            giveBack();
            released = false;
            givenBackAt = residentBytes();
        }
    }

    void giveBack()
    {
        // A free in a thread's arena cuts its free top back to the threshold: for the moment
        // nothing is kept. Each thread marks its arena again when it next allocates a block.
        ::mallopt(M_TRIM_THRESHOLD, 0);
        for (SteadyHeapMark* mark : marks)
            std::free(mark->exchange(nullptr));
        for (void* mark : orphans)
            std::free(mark);
        orphans.clear();
        ::mallopt(M_TRIM_THRESHOLD, int(kSteadyHeapKeptBytes));
        ::malloc_trim(0);
    }

    void wake()
    {
        if (!timer) {
            if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
                return;
            timer = new QTimer(QCoreApplication::instance());
            timer->setInterval(kSteadyHeapLookMs);
            QObject::connect(timer, &QTimer::timeout, timer, [this] { look(); });
        }
        if (!timer->isActive())
            timer->start();
    }
};

HeapKeeper& keeper()
{
    static HeapKeeper k;
    return k;
}

}  // namespace

void useSteadyHeap()
{
    // Setting either switches glibc's own adjustment of both off.
    ::mallopt(M_MMAP_THRESHOLD, int(kSteadyHeapMapFromBytes));
    ::mallopt(M_TRIM_THRESHOLD, int(kSteadyHeapKeptBytes));
    g_steady = true;
}

void* steadyHeapMarkArena()
{
    // Large enough that its free has the arena try to cut back its top.
    return g_steady ? std::malloc(kSteadyHeapMarkBytes) : nullptr;
}

void steadyHeapWatch(SteadyHeapMark* mark)
{
    if (g_steady)
        keeper().marks.push_back(mark);
}

void steadyHeapThreadGone(SteadyHeapMark* mark)
{
    HeapKeeper& k = keeper();
    k.marks.erase(std::remove(k.marks.begin(), k.marks.end(), mark), k.marks.end());
    if (void* left = mark->exchange(nullptr)) {
        k.orphans.push_back(left);
        steadyHeapReleased();
    }
}

void steadyHeapRead(qint64 costUs)
{
    if (!g_steady)
        return;
    HeapKeeper& k = keeper();
    k.periodUs += qMax<qint64>(costUs, 0);
    k.wake();
}

void steadyHeapReleased()
{
    if (!g_steady)
        return;
    HeapKeeper& k = keeper();
    k.released = true;
    k.wake();
}
