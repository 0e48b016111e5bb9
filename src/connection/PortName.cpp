/*
 * Turns a port name into a Reading of kind, endpoint and error, and builds TCP names from their
 * parts. read() settles the kind from the prefix first, then refuses control characters, and only
 * then splits a TCP name into fields. A refused name still carries its kind, so callers can select
 * a transport and report a fitting error code. Names matching no prefix and not NULL count as
 * serial, without a check that the device exists.
 */
#include "connection/PortName.h"

#include "connection/transport/SerialBackend.h"
#include "connection/transport/TcpTransport.h"

#include <QStringList>
#include <algorithm>

namespace PortName {

namespace {

const QString kClientPrefix = QStringLiteral("TCP:");
const QString kServerPrefix = QStringLiteral("TCPSERVER:");
const QString kNullName = QStringLiteral("NULL");

bool holdsControlCharacter(const QString& name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

Reading refused(Kind kind, const char* problem)
{
    Reading r;
    r.kind = kind;
    // The error code follows the kind, so a bad TCP name reports a port error and any other name
    // an options error.
    r.error = kind == Kind::TcpClient || kind == Kind::TcpServer ? TcpTransport::kInvalidPort
                                                                   : SerialBackend::kInvalidOptions;
    r.problem = QString::fromLatin1(problem);
    return r;
}

// "TCP:host:port" or "TCPSERVER:port"; the prefix is known.
Reading readTcp(Kind kind, const QString& name)
{
    const bool server = kind == Kind::TcpServer;
    const QStringList fields = name.split(u':');  // empty fields count; an IPv6 host adds some
    if (fields.size() != (server ? 2 : 3))
        return refused(kind, "A TCP connection is named TCP:host:port, or TCPSERVER:port for a server.");
    Reading r;
    r.kind = kind;
    if (!server) {
        r.host = fields[1].trimmed();
        if (r.host.isEmpty())
            return refused(kind, "The TCP connection names no host.");
    }
    const std::optional<int> port = readPort(fields.last());
    if (!port)
        return refused(kind, "The TCP port must be a whole number from 1 to 65535.");
    r.port = *port;
    return r;
}

}  // namespace

Reading read(const QString& name)
{
    Kind kind = Kind::Serial;
    // The colon belongs to the prefix, so "TCPSERVER:23" does not match the client test, and a
    // device called "TCP1" stays serial.
    if (name.startsWith(kClientPrefix, Qt::CaseInsensitive))
        kind = Kind::TcpClient;
    else if (name.startsWith(kServerPrefix, Qt::CaseInsensitive))
        kind = Kind::TcpServer;
    else if (name.compare(kNullName, Qt::CaseInsensitive) == 0)
        kind = Kind::Null;

    // A control character (a NUL from a settings text or a packet) cuts or bends what the
    // system would make of the name.
    if (holdsControlCharacter(name))
        return refused(kind, "The port name holds a control character.");
    if (kind == Kind::TcpClient || kind == Kind::TcpServer)
        return readTcp(kind, name);
    Reading r;
    r.kind = kind;
    return r;
}

bool isTcp(const QString& name)
{
    const Reading r = read(name);
    return r.isTcp() && r.valid();
}

std::optional<int> readPort(const QString& field)
{
    const QString digits = field.trimmed();
    // Only ASCII digits pass, which shuts out signs that toInt would accept: " 23 " reads as 23,
    // "+23" is refused.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int port = digits.toInt(&ok);  // not ok past the range of int
    // Two limits apply: "99999999999" overflows int and clears ok, while "70000" converts and is
    // then refused by validPort.
    if (!ok || !TcpTransport::validPort(port))
        return std::nullopt;
    return port;
}

QString tcpClient(const QString& host, int port)
{
    // Neither host nor port is checked here; read() judges the finished name.
    return kClientPrefix + host.trimmed() + u':' + QString::number(port);
}

QString tcpServer(int port)
{
    return kServerPrefix + QString::number(port);
}

QString null()
{
    return kNullName;
}

}  // namespace PortName
