/*
 * Maps each kind of port name to a newly allocated transport, handing the parent on to its
 * constructor.
 */
#include "connection/PortTransports.h"

#include "connection/transport/NullTransport.h"
#include "connection/transport/SerialTransport.h"
#include "connection/transport/TcpClientTransport.h"
#include "connection/transport/TcpServerTransport.h"

namespace PortTransports {

Transport* make(PortName::Kind kind, QObject* parent)
{
    using Kind = PortName::Kind;
    switch (kind) {
    case Kind::Serial: return new SerialTransport({}, parent);
    case Kind::TcpClient: return new TcpClientTransport(parent);
    case Kind::TcpServer: return new TcpServerTransport(parent);
    case Kind::Null: return new NullTransport(parent);
    }
    // Reached only for a value outside the four kinds, so a caller casting integers must expect
    // null.
    return nullptr;
}

}  // namespace PortTransports
