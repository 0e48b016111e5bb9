// SilentPort: a TCP port on 127.0.0.1 that never answers a connect. It is a listening
// socket whose accept queue is already full (backlog 0, one queued connection that is never
// accepted), so the kernel drops further handshakes and a client waits until its own
// time-out. acceptWaiting() takes the queued connection, which makes room: the client's
// next handshake attempt (the kernel repeats it after about a second) then goes through,
// as with a listener that accepts slowly. Everything is closed by the destructor.
#pragma once

#include <QtGlobal>

class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    bool acceptWaiting();

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_accepted = -1;
    quint16 m_port = 0;
};
