// What the server benchmarks share: the packet server as an echo (each request answered with
// success and its own data).
#pragma once

#include "remote/OPCodes.h"
#include "remote/Remote_Socket.h"

namespace bench {

inline void echoPackets(Remote_Socket& packet)
{
    QObject::connect(&packet, &Remote_Socket::PacketAvailable, &packet, [&packet](const Remote_Packet& p) {
        Remote_Packet reply(p.PacketID);
        reply.OPCode = OPCodes::ACK_SUCCESS;
        reply.Data = p.Data;
        packet.Write(reply);
    });
}

}  // namespace bench
