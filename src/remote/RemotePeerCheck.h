// remotePeerAllowed: whether a client of the remote-control servers may drive the program.
// The servers have no login, and every account on the machine can reach the loopback
// address, so a connection made on this machine must come from this process's own user
// (tcpPeerOwner). A peer on another machine, which only listening on every interface lets
// in, cannot be checked this way and is let through. A connection that has ended names no
// owner and is refused. Safe to call from any thread.
//
//   if (!remotePeerAllowed(local, localPort, peer, peerPort)) reset(fd);
#pragma once

#include <QHostAddress>

// `local` is the server's end of the connection, `peer` the client's.
bool remotePeerAllowed(const QHostAddress& local, quint16 localPort, const QHostAddress& peer, quint16 peerPort);
