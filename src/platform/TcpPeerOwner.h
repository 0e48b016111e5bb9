// tcpPeerOwner: the account that owns the other end of a TCP connection made on this
// machine. The peer's socket is the one whose local end is the connection's remote end and
// whose remote end is the connection's local end; the kernel is asked for that one socket
// (sock_diag over netlink, one request whatever the number of sockets). Where netlink is
// refused, /proc/net/tcp and /proc/net/tcp6 are searched instead, line by line. A peer on
// another machine has no such socket, and a socket whose owner has closed it may be kept by
// the kernel without its owner (TIME_WAIT, FIN_WAIT2): both give none. Any thread may ask;
// each keeps one netlink socket open for its next requests.
//
//   const auto uid = tcpPeerOwner(s.localAddress(), s.localPort(), s.peerAddress(), s.peerPort());
//   const bool sameUser = uid && *uid == ::geteuid();
#pragma once

#include <QHostAddress>
#include <optional>

std::optional<uint> tcpPeerOwner(const QHostAddress& local, quint16 localPort, const QHostAddress& peer, quint16 peerPort);

// Each way on its own, for tests and measurements. Kernel gives none as well when netlink is
// refused; tcpPeerKernelAnswers tells whether it is.
enum class TcpPeerLookup { Kernel, Tables };
std::optional<uint> tcpPeerOwner(TcpPeerLookup how, const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                 quint16 peerPort);
bool tcpPeerKernelAnswers();
