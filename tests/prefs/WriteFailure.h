// Test helpers for failing file operations that also fail for root: FileSizeLimit makes
// every write past a few bytes fail (RLIMIT_FSIZE) while it lives; OpenFileLimit makes
// every further open fail (RLIMIT_NOFILE at the lowest free descriptor), so no file can be
// read or made.
#pragma once

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

class OpenFileLimit {
public:
    OpenFileLimit()
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        const int lowestFree = ::dup(STDERR_FILENO);
        if (lowestFree < 0)
            return;
        ::close(lowestFree);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(lowestFree);
        m_active = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~OpenFileLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_NOFILE, &m_old);
    }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;
    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};
