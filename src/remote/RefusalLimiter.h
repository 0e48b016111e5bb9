// RefusalLimiter: bounds what a server's refusals of this account's connections cost the
// event loop (another account's never reach it: RemoteListener). Each one costs a socket;
// a server that has refused MaxPerWindow connections, or spent MaxCheckUsPerWindow on them,
// within a tenth of a second stops taking them for the rest of it: at most 5000 refusals,
// or a tenth of the loop's time, a second. New connections meanwhile wait to be taken;
// `resumed` takes them.
//
//   RefusalLimiter m_refusals{[this] { drain(); }};
//   while (!m_refusals.paused()) {
//       const int fd = next();   // none: stop
//       const qint64 started = RefusalLimiter::now();
//       if (!take(fd))           // the server had no room and closed it
//           m_refusals.refused(started);
//   }
#pragma once

#include <QTimer>
#include <functional>

class RefusalLimiter {
public:
    explicit RefusalLimiter(std::function<void()> resumed);
    RefusalLimiter(const RefusalLimiter&) = delete;
    RefusalLimiter& operator=(const RefusalLimiter&) = delete;

    static constexpr qint64 WindowUs = 100'000;
    static constexpr int MaxPerWindow = 500;
    static constexpr qint64 MaxCheckUsPerWindow = 10'000;

    // The clock's microseconds, to pass to refused() for a connection checked from then on.
    static qint64 now();
    // One connection refused; its check began at `startedUs`.
    void refused(qint64 startedUs);
    // Not taking connections until the window ends.
    bool paused() const { return m_paused; }
    // How often taking has been paused.
    int pauses() const { return m_pauses; }

private:
    void resume();

    std::function<void()> m_resumed;
    QTimer m_resumeTimer;
    qint64 m_windowStart = -1;
    int m_count = 0;
    qint64 m_checkUs = 0;
    bool m_paused = false;
    int m_pauses = 0;
};
