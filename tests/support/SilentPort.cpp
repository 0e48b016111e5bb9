/*
 * Fills a listener's accept queue with a client socket of this same process. The constructor sets
 * the port as its last step, so a failure at an earlier one leaves it 0 and isValid() false.
 */
#include "SilentPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentPort::SilentPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname() then writes the chosen port into addr, which
    // the filler connects to.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    // One finished handshake fills the queue of a backlog-0 listener.
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr*>(&addr), len) != 0)
        return;
    m_port = ntohs(addr.sin_port);
}

bool SilentPort::acceptWaiting()
{
    // A second call returns false and keeps the descriptor from the first, which the destructor
    // closes.
    if (m_listener < 0 || m_accepted >= 0)
        return false;
    m_accepted = ::accept(m_listener, nullptr, nullptr);
    return m_accepted >= 0;
}

SilentPort::~SilentPort()
{
    if (m_accepted >= 0)
        ::close(m_accepted);
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_listener >= 0)
        ::close(m_listener);
}
