// TCPconfig: the address, port and server flag of a TCP connection, parsed from a window's
// port name. "TCP:" + host + ":" + port names a client, "TCPSERVER:" + port a listening
// server. App::GetTCPconfig (or parseTCPconfig, which needs no App) is the one reader of
// that format; it gives no record for any other name, serial ports and "NULL" included.
//
// The parser is lenient on purpose, because the names are a stored format: the type word is
// matched without regard to case, blanks around host and port are dropped, the port is the
// absolute, truncated value of the number its field begins with (0 when none), and its range
// is not checked here: connecting rejects ports outside 1..65535.
#pragma once

#include <QString>
#include <optional>

class TCPconfig {
public:
    QString Address() const { return mAddress; }
    void setAddress(const QString& address) { mAddress = address; }
    qint64 Port() const { return mPort; }
    void setPort(qint64 port) { mPort = port; }
    bool isServer() const { return misServer; }
    void setIsServer(bool server) { misServer = server; }

    bool operator==(const TCPconfig&) const = default;

private:
    QString mAddress;
    qint64 mPort = 0;
    bool misServer = false;
};

// The record for a TCP port name, or none for anything else.
std::optional<TCPconfig> parseTCPconfig(const QString& portName);

// The port names the TCP configuration dialog writes.
QString tcpClientPortName(const QString& host, qint64 port);
QString tcpServerPortName(qint64 port);
