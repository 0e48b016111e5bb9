// tcpPeerOwner: the account that owns the other end of a TCP connection made on this
// machine. Linux lists every TCP socket of the network namespace with its owner's uid in
// /proc/net/tcp and /proc/net/tcp6; the peer's socket is the one whose local end is the
// connection's remote end and whose remote end is the connection's local end. A peer on
// another machine is in neither list, and a socket whose owner has closed it may be kept
// by the kernel without its owner (TIME_WAIT, FIN_WAIT2): both give none.
//
//   const auto uid = tcpPeerOwner(s.localAddress(), s.localPort(), s.peerAddress(), s.peerPort());
//   const bool sameUser = uid && *uid == ::geteuid();
#pragma once

#include <QHostAddress>
#include <optional>

std::optional<uint> tcpPeerOwner(const QHostAddress& local, quint16 localPort, const QHostAddress& peer, quint16 peerPort);
