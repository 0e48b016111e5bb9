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

// python3 for the benchmarks that ask the real program over HTTP (after kPythonRemoteAsks):
// http(body) POSTs a form and gives the whole answer, response(out) the text of its
// "<pre>"; first_window() waits for the program's server and gives its first window's ID;
// held_window(held) connects that window (a TCP server on line_port), sends it `held` bytes
// as its peer and waits until it holds them, and gives the window's ID and the peer's socket.
// The script defines http_port (and line_port for held_window).
inline constexpr const char* kPythonHeldWindow = R"PY(
import sys, time

def http(body, timeout=60):
    s = socket.create_connection(('127.0.0.1', http_port), timeout=timeout)
    s.sendall(b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(body) + body)
    try:
        return read_all(s)
    finally:
        s.close()

def response(out):
    return out.split(b'<pre>', 1)[-1].split(b'</pre>', 1)[0]

def first_window():
    for i in range(600):  # the program may not listen yet
        try:
            return int(response(http(b'WINID=0&CMD=WindowID&DATA=0')))
        except (ConnectionRefusedError, ValueError):
            time.sleep(0.1)
    sys.exit('no HTTP server')

def held_window(held):
    window = first_window()
    if response(http(b'WINID=%d&CMD=Connect' % window)) != b'True':
        sys.exit('the window did not listen')
    peer = socket.create_connection(('127.0.0.1', line_port), timeout=30)
    peer.sendall((b'abcdefghij' * (held // 10 + 1))[:held])
    for i in range(600):
        if response(http(b'WINID=%d&CMD=BytesAvailable' % window)) == str(held).encode():
            return window, peer
        time.sleep(0.1)
    sys.exit('the window did not take its buffer')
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
