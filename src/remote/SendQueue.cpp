/*
 * Asks the kernel for a socket's unsent bytes; a negative descriptor or failed call gives 0.
 */
#include "remote/SendQueue.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

qint64 sendQueueUnsent(int fd)
{
    int queued = 0;
    return fd >= 0 && ::ioctl(fd, SIOCOUTQNSD, &queued) == 0 ? qint64(queued) : 0;
}
