// The python3 side of the remote-control tests: helpers a client script starts with. The
// port is the script's first argument; replies are printed as
// "REPLY <id> <opcode> <terminal> <data hex>" lines.
#pragma once

#include <QString>

// A python3 function for either server's client scripts (they define `port`): opens `count`
// connections at once, then counts those the server closes or resets.
constexpr const char* kRefusedFloodFunction = R"PY(
def refused_flood(count):
    flood = [socket.create_connection(('127.0.0.1', port), timeout=20) for i in range(count)]
    refused = 0
    for f in flood:
        f.settimeout(20)
        try:
            refused += f.recv(1) == b''
        except ConnectionResetError:
            refused += 1
    return refused
)PY";

inline QString remoteClientScript(const char* body)
{
    static const char* const prelude = R"PY(
import socket, struct, sys, time
port = int(sys.argv[1])
def pkt(pid, op, term, data=b''):
    return bytes([0x1F]) + struct.pack('<H', len(data)) + bytes([pid, op, term]) + data
def conn():
    s = socket.create_connection(('127.0.0.1', port), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s
def recv_exact(s, n):
    b = b''
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c:
            raise EOFError('closed')
        b += c
    return b
def reply(s):
    h = recv_exact(s, 6)
    if h[0] != 0x1F:
        raise ValueError('bad start byte')
    d = recv_exact(s, h[1] | (h[2] << 8))
    return h[3], h[4], h[5], d
def show(r):
    print('REPLY', r[0], r[1], r[2], r[3].hex(), flush=True)
def ask(s, pid, op, term, data=b''):
    s.sendall(pkt(pid, op, term, data))
    r = reply(s)
    show(r)
    return r
def silent(s, seconds):
    s.settimeout(seconds)
    try:
        d = s.recv(1)
        print('UNEXPECTED', d.hex(), flush=True)
    except socket.timeout:
        print('SILENT', flush=True)
    s.settimeout(10)
)PY";
    return QString::fromUtf8(prelude) + QString::fromUtf8(body);
}
