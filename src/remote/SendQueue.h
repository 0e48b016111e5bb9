// What the system still holds of the bytes written to a TCP socket, as the HTTP server asks
// how far a client has taken its reply.
//
//   const qint64 waiting = sendQueueUnsent(fd);   // fewer than before: the client read some
#pragma once

#include <QtGlobal>

// Bytes not yet sent to the peer: they go only as the peer's program reads and makes room.
// (What was sent but not yet acknowledged does not count: an acknowledgement may come late
// without the peer having read anything.)
qint64 sendQueueUnsent(int fd);
