// Slow and stalled clients of an HTTP server on 127.0.0.1, as this account would run them
// against its own server, and what a test or benchmark reads of the server's descriptors
// meanwhile.
//
//   ClientProcess clients;
//   clients.python(QString::fromUtf8(kSlowHttpClients), {QString::number(port), "half", "600", stopFile});
//   // ... once it printed READY: ask the server; then create stopFile.
#pragma once

#include <QDir>
#include <QString>
#include <netinet/in.h>
#include <sys/socket.h>

// python3; arguments: port, kind, count, stop file. `count` clients of one kind:
//  - half: each sends half a request, and connects again at once when the server drops it;
//  - held: each sends half a request, and no more;
//  - silent: each connects and sends nothing;
//  - stalled: each POSTs the command "Page" (whose reply should be larger than a socket
//    buffer), takes 2000 bytes of the page and then reads no more;
//  - slow: each POSTs "Page" and takes its page a byte a second.
// Prints READY once every client is in place (a dot on standard error for each), and goes on
// until the stop file exists. Then the slow ones read the rest of their pages and it prints
// "WHOLE <pages whole, their length as announced, then the end> of <count>"; of the silent
// ones it prints "CLOSED <how many the server closed> the oldest <whether those are the
// first that connected>".
inline constexpr const char* kSlowHttpClients = R"PY(
import os, select, socket, sys, time
port, kind, count, stop = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]
POST = b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Page'
def half():
    s = socket.create_connection(('127.0.0.1', port), timeout=20)
    s.sendall(b'GET / HTTP/1.1\r\nHost: 1')
    s.setblocking(False)
    return s
def answered():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(20)
    s.connect(('127.0.0.1', port))
    s.sendall(POST)
    return s
clients = []
for i in range(count):
    if kind in ('half', 'held'):
        clients.append(half())
    elif kind == 'silent':
        clients.append(socket.create_connection(('127.0.0.1', port), timeout=20))
    elif kind == 'stalled':
        s = answered()
        part = b''
        while len(part) < 2000:
            c = s.recv(2000 - len(part))
            if not c:
                sys.exit('client %d: closed after %d bytes' % (i, len(part)))
            part += c
        clients.append(s)
    else:
        s = answered()
        clients.append([s, s.recv(1)])
    sys.stderr.write('.')
    sys.stderr.flush()
print('READY', flush=True)
last = time.time()
while not os.path.exists(stop):
    if kind == 'half':
        # One the server has dropped connects again at once.
        poll = select.poll()
        for s in clients:
            poll.register(s, select.POLLIN)
        for fd, _ in poll.poll(50):
            i = next(k for k, s in enumerate(clients) if s.fileno() == fd)
            try:
                gone = clients[i].recv(100) == b''
            except ConnectionResetError:
                gone = True
            except BlockingIOError:
                gone = False
            if gone:
                clients[i].close()
                clients[i] = half()
    else:
        time.sleep(0.05)
        if kind == 'slow' and time.time() - last >= 1:
            last = time.time()
            for c in clients:
                c[1] += c[0].recv(1)
if kind == 'silent':
    closed = []
    for i, s in enumerate(clients):
        s.setblocking(False)
        try:
            gone = s.recv(100) == b''
        except BlockingIOError:
            gone = False
        except OSError:
            gone = True
        if gone:
            closed.append(i)
    print('CLOSED', len(closed), 'the oldest', closed == list(range(len(closed))), flush=True)
whole = 0
for c in clients:
    if kind == 'slow':
        s, out, end = c[0], c[1], 'clean'
        try:
            while True:
                d = s.recv(65536)
                if not d:
                    break
                out += d
        except OSError as e:
            end = str(e)
        head, _, body = out.partition(b'\r\n\r\n')
        whole += b'Content-Length: %d' % len(body) in head and end == 'clean'
        c = s
    c.close()
if kind == 'slow':
    print('WHOLE', whole, 'of', count, flush=True)
)PY";

// python3 functions for many clients asking at once: ask_pages(port, count, form) POSTs the
// form on `count` connections of their own, one after another, and gives them;
// pages_answered(connections, whole) reads each to its end and gives (whole, busy, other):
// the answers whole(head, body) accepts, those refused with 503, and the rest (with those
// still unanswered when none has moved for 120 s).
inline constexpr const char* kPageClients = R"PY(
import selectors, socket
def ask_pages(port, count, form):
    out = []
    for i in range(count):
        s = socket.create_connection(('127.0.0.1', port), timeout=60)
        s.sendall(b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form)
        s.setblocking(False)
        out.append(s)
    return out
def pages_answered(connections, whole):
    sel = selectors.DefaultSelector()
    for s in connections:
        sel.register(s, selectors.EVENT_READ, [b''])
    pages = busy = other = 0
    left = len(connections)
    while left:
        events = sel.select(timeout=120)
        if not events:
            break
        for key, _ in events:
            try:
                c = key.fileobj.recv(1 << 20)
            except OSError:
                c = b''
            if c:
                key.data[0] += c
                continue
            sel.unregister(key.fileobj)
            key.fileobj.close()
            left -= 1
            head, _, body = key.data[0].partition(b'\r\n\r\n')
            if head.startswith(b'HTTP/1.1 503'):
                busy += 1
            elif b'Content-Length: %d' % len(body) in head and whole(head, body):
                pages += 1
            else:
                other += 1
    return pages, busy, other + left
)PY";

// The descriptors this process has open.
inline int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// This process's connections on the IPv4 port send through a buffer of `bytes` from now on,
// as on a network path: a reply larger than that waits with the server, not with the system.
inline void narrowSendBuffers(int port, int bytes)
{
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        int listening = 0;
        socklen_t listeningSize = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.ss_family != AF_INET
            || ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port) != port
            || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &listeningSize) != 0 || listening)
            continue;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    }
}
