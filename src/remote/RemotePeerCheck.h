// remotePeerAllowed: whether a client of the remote-control servers may drive the program.
// The servers have no login, and every account on the machine can reach the loopback
// address, so a connection made on this machine must come from this process's own user
// (tcpPeerOwner). A peer on another machine, which only listening on every interface lets
// in, cannot be checked this way and is let through. A connection that has ended names no
// peer and is refused.
//
//   if (!remotePeerAllowed(*socket)) { socket->abort(); ... }
#pragma once

class QAbstractSocket;

bool remotePeerAllowed(const QAbstractSocket& socket);
