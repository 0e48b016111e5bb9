// PortTransports: a driver factory, the one place a kind of port name (PortName::Kind)
// becomes a transport. Only the connection layer includes this: everyone else hands
// DataConnection a port name and asks its transport what they need to know. A new kind of
// transport is its class, its kind in PortName (with the names it takes), its entry here and
// its tests.
#pragma once

#include "connection/PortName.h"

class QObject;
class Transport;

namespace PortTransports {

// A new transport of that kind, owned by parent.
Transport* make(PortName::Kind kind, QObject* parent);

}  // namespace PortTransports
