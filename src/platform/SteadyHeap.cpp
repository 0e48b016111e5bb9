#include "platform/SteadyHeap.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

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

    void look()
    {
        const bool quiet = periodUs < kSteadyHeapQuietUs;
        periodUs = 0;
        if (!quiet)
            return;
        timer->stop();
        if (released || residentBytes() >= givenBackAt + kSteadyHeapGrownBytes) {
            ::malloc_trim(0);
            released = false;
            givenBackAt = residentBytes();
        }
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
    // One arena: malloc_trim gives back the top of the main arena only.
    ::mallopt(M_ARENA_MAX, 1);
    g_steady = true;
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
