#include "connection/PortTransports.h"

#include "connection/TCPconfig.h"
#include "connection/transport/NullTransport.h"
#include "connection/transport/SerialTransport.h"
#include "connection/transport/TcpClientTransport.h"
#include "connection/transport/TcpServerTransport.h"

#include <algorithm>
#include <optional>

namespace PortTransports {

Choice of(const QString& portName)
{
    Choice c;
    const bool client = portName.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive);
    if (client || portName.startsWith(QLatin1String("TCPSERVER:"), Qt::CaseInsensitive)) {
        const std::optional<TCPconfig> config = parseTCPconfig(portName);
        c.usable = config.has_value();
        c.kind = client ? Kind::TcpClient : Kind::TcpServer;
        if (config) {
            c.host = config->Address();
            c.port = int(std::clamp<qint64>(config->Port(), -1, 1 << 20));
        }
        return c;
    }
    if (portName.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        c.kind = Kind::Null;
    return c;
}

Transport* make(Kind kind, QObject* parent)
{
    switch (kind) {
    case Kind::Serial: return new SerialTransport({}, parent);
    case Kind::TcpClient: return new TcpClientTransport(parent);
    case Kind::TcpServer: return new TcpServerTransport(parent);
    case Kind::Null: return new NullTransport(parent);
    }
    return nullptr;
}

}  // namespace PortTransports
