// PortTransports: the one place a port name becomes a transport, as a driver factory: the
// kinds of transport, which names each takes, and making one of a kind. "TCP:host:port" is a
// TCP client and "TCPSERVER:port" a TCP server (a name with either prefix that does not
// parse is still TCP, and cannot be opened), "NULL" is the NULL device, letter case aside,
// and any other name is the serial device of that name.
//
// Only the connection layer includes this: everyone else hands DataConnection a port name
// and asks its transport what they need to know. A new kind of transport is its class, its
// entry here and its tests.
#pragma once

#include <QString>

class QObject;
class Transport;

namespace PortTransports {

enum class Kind : int { Serial, TcpClient, TcpServer, Null };
inline constexpr int kKinds = 4;

// What a port name asks for.
struct Choice {
    Kind kind = Kind::Serial;
    bool usable = true;  // false: a TCP name that does not parse
    QString host;        // a TCP name's endpoint
    int port = 0;        // out-of-range ports kept (within -1..2^20) for the connect to refuse
};

Choice of(const QString& portName);

// A new transport of that kind, owned by parent.
Transport* make(Kind kind, QObject* parent);

}  // namespace PortTransports
