// PortName: the one place port names are made and read. A window picks its connection by
// one text: "TCP:" + host + ":" + port is a TCP client, "TCPSERVER:" + port a TCP server,
// "NULL" the NULL device (type words in any letter case), and any other name the serial
// device of that name. Everyone who makes such a name (the TCP configuration dialog, the
// quick menu, the options dialog's rows) or asks what one means (the connection, the status
// bar, the quick menu, the options dialog) asks here.
//
// A name that cannot be opened as it stands is invalid, and reading it says why and with
// which code a connect fails: a TCP name that is not "TCP:host:port" or "TCPSERVER:port",
// whose host is empty or whose port is not a plain decimal number from 1 to 65535 (no sign,
// fraction or trailing text), gives socket error 107 ("Invalid Port"); any name holding a
// control character (NUL included) is invalid too, a serial name with serial error 102
// ("Invalid Options"). An invalid name is never read as a nearby valid one. Blanks around
// the host and the port are dropped, as the names stored so far may carry them.
//
//   PortName::read(u"TCP:127.0.0.1:23")  -> TcpClient, host "127.0.0.1", port 23
//   PortName::read(u"TCP:127.0.0.1:-5")  -> TcpClient, invalid, error 107
//   PortName::tcpServer(5000)            == "TCPSERVER:5000"
#pragma once

#include <QString>
#include <optional>

namespace PortName {

enum class Kind : int { Serial, TcpClient, TcpServer, Null };
inline constexpr int kKinds = 4;

// What a name asks for.
struct Reading {
    Kind kind = Kind::Serial;
    QString host;     // a valid TCP client name's peer
    int port = 0;     // a valid TCP name's port, 1..65535
    int error = 0;    // 0: the name can be opened; else the code its connect fails with
    QString problem;  // why it cannot, as a sentence for the user

    bool valid() const { return error == 0; }
    bool isTcp() const { return kind == Kind::TcpClient || kind == Kind::TcpServer; }
};

Reading read(const QString& name);

// A valid TCP name, client or server.
bool isTcp(const QString& name);

// The port a TCP name's port field holds: plain decimal digits, blanks around them dropped,
// 1..65535; none otherwise.
std::optional<int> readPort(const QString& field);

// The names written: "TCP:" + trimmed host + ":" + port, "TCPSERVER:" + port and "NULL".
QString tcpClient(const QString& host, int port);
QString tcpServer(int port);
QString null();

}  // namespace PortName
