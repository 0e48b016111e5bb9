// RefusalLimiter: bounds what refused connections cost a server's event loop. Each one costs
// a socket and, mostly, a peer check; a server that has refused MaxPerWindow connections, or
// spent MaxCheckUsPerWindow checking them, within a tenth of a second stops accepting for
// the rest of it: at most 5000 refusals, or a tenth of the loop's time, a second. New
// connections meanwhile wait in the system's queue, and those the server already holds
// wait their turn; `resumed` takes them.
//
//   RefusalLimiter m_refusals{*m_server, [this] { onNewConnection(); }};
//   while (!m_refusals.paused()) {
//       QTcpSocket* s = m_server->nextPendingConnection();   // none: stop
//       const qint64 started = RefusalLimiter::now();
//       if (!allowed(*s)) { s->abort(); ...; m_refusals.refused(started); continue; }
//   }
#pragma once

#include <QTimer>
#include <functional>

class QTcpServer;

class RefusalLimiter {
public:
    RefusalLimiter(QTcpServer& server, std::function<void()> resumed);
    RefusalLimiter(const RefusalLimiter&) = delete;
    RefusalLimiter& operator=(const RefusalLimiter&) = delete;

    static constexpr qint64 WindowUs = 100'000;
    static constexpr int MaxPerWindow = 500;
    static constexpr qint64 MaxCheckUsPerWindow = 10'000;

    // The clock's microseconds, to pass to refused() for a connection checked from then on.
    static qint64 now();
    // One connection refused; its check began at `startedUs`.
    void refused(qint64 startedUs);
    // Not accepting until the window ends.
    bool paused() const { return m_paused; }
    // How often accepting has been paused.
    int pauses() const { return m_pauses; }

private:
    void resume();

    QTcpServer& m_server;
    std::function<void()> m_resumed;
    QTimer m_resumeTimer;
    qint64 m_windowStart = -1;
    int m_count = 0;
    qint64 m_checkUs = 0;
    bool m_paused = false;
    int m_pauses = 0;
};
