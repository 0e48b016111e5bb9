// What the server benchmarks share: the packet server as an echo (each request answered with
// success and its own data), and the python3 functions their clients ask it with.
#pragma once

#include "remote/OPCodes.h"
#include "remote/Remote_Socket.h"

namespace bench {

// family(host); read_all(socket): what comes until the server's end; packet_request(host,
// port, timeout): one request on a new connection, True when the echo came back.
inline constexpr const char* kPythonRemoteAsks = R"PY(
import socket

def family(host):
    return socket.AF_INET6 if ':' in host else socket.AF_INET

def read_all(s):
    out = b''
    while True:
        c = s.recv(65536)
        if not c:
            return out
        out += c

def packet_request(host, port, timeout):
    s = socket.socket(family(host))
    s.settimeout(timeout)
    try:
        s.connect((host, port))
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.sendall(bytes([0x1F, 2, 0, 7, 50, 0]) + b'hi')
        out = b''
        while len(out) < 8:
            c = s.recv(64)
            if not c:
                return False
            out += c
        return out[:1] == b'\x1f' and out[3] == 7 and out[6:8] == b'hi'
    finally:
        s.close()
)PY";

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
