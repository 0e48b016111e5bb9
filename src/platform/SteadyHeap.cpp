#include "platform/SteadyHeap.h"

#include <malloc.h>

void useSteadyHeap()
{
    // Setting either switches glibc's own adjustment of both off.
    ::mallopt(M_MMAP_THRESHOLD, int(kSteadyHeapMapFromBytes));
    ::mallopt(M_TRIM_THRESHOLD, int(kSteadyHeapKeptBytes));
}
