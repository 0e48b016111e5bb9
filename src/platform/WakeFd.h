// Wake-ups between threads through an eventfd (made with EFD_NONBLOCK): one thread signals,
// the other's poll sees the descriptor readable and drains it. Both do nothing for -1.
//
//   const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
//   signalWakeFd(wake);                    // any thread
//   if (p[1].revents & POLLIN) drainWakeFd(wake);   // the waiting thread
#pragma once

#include <cerrno>
#include <cstdint>
#include <unistd.h>

inline void signalWakeFd(int fd)
{
    if (fd < 0)
        return;
    const std::uint64_t one = 1;
    ssize_t n;
    do
        n = ::write(fd, &one, sizeof one);
    while (n < 0 && errno == EINTR);
}

inline void drainWakeFd(int fd)
{
    std::uint64_t count;
    while (fd >= 0 && ::read(fd, &count, sizeof count) > 0) {
    }
}
