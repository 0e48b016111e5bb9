/*
 * Lifts the soft descriptor limit within the hard one and returns the limit in force, or 1024 when
 * it cannot be read.
 */
#include "platform/OpenFileLimit.h"

#include <algorithm>
#include <climits>
#include <sys/resource.h>

int raiseOpenFileLimit(int wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(wanted)) {
        rlimit raised = limit;
        // Wanting 16384 under a hard limit of 4096 gives 4096.
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : std::min(rlim_t(wanted), limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? INT_MAX : int(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
}
