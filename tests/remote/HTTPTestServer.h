// The HTTP command server of the HTTP tests, on an ephemeral port of 127.0.0.1, with a command
// handler that records each call and answers by the command's name, and what the clients
// (curl, python3) share.
//
//   HTTPTestServer t;                       // listening
//   t.nextReply = "reply text";
//   HttpReply r = t.curl({"--data-binary", "WINID=1&CMD=Poll", t.url()});
//   QCOMPARE(t.calls.size(), 1);
#pragma once

#include "ClientProcess.h"
#include "TcpPeer.h"
#include "remote/QMHTTPServerSocket.h"

#include <QByteArray>
#include <QDebug>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <qcoro/qcorotimer.h>

struct HttpCall {
    QString command;
    qint64 windowId;
    QList<QByteArray> args;
};

// Status line and body of a raw reply; the Content-Length must match the body.
struct HttpReply {
    QByteArray status;
    QByteArray body;
    bool lengthMatches = false;
};

inline HttpReply splitHttpReply(QByteArray raw)
{
    HttpReply r;
    while (raw.startsWith("HTTP/1.1 1"))  // an interim answer ("100 Continue")
        raw = raw.mid(raw.indexOf("\r\n\r\n") + 4);
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    const QList<QByteArray> head = raw.left(end).split('\n');
    r.status = head.value(0).trimmed();
    r.body = raw.mid(end + 4);
    for (const QByteArray& line : head)
        if (line.toLower().startsWith("content-length:"))
            r.lengthMatches = line.mid(15).trimmed().toLongLong() == r.body.size();
    return r;
}

// The clients' shared helpers; the server's port is argv[1].
inline constexpr const char* kHttpPrelude = R"PY(
import resource, socket, sys, time, http.client, urllib.request
port = int(sys.argv[1])
def room(n):
    # Descriptors for n connections of this client, as far as the system lets it have them.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = n + 256 if hard == resource.RLIM_INFINITY else min(hard, n + 256)
    if want > soft:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0] >= n + 64
def raw(data, pause=0):
    s = socket.create_connection(('127.0.0.1', port), timeout=10)
    s.sendall(data)
    out = b''
    while True:
        c = s.recv(65536)
        if not c:
            break
        out += c
    return out
def post(form):
    return b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form
def narrow(timeout):
    # A connection that takes its reply about 4 KB at a time.
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(timeout)
    s.connect(('127.0.0.1', port))
    return s
def read_to_end(s, size=65536, pause=0, poke=0):
    # poke: a byte sent that often while reading.
    out, end, poked = b'', 'clean', time.time()
    try:
        while True:
            c = s.recv(size)
            if not c:
                break
            out += c
            time.sleep(pause)
            if poke and time.time() - poked > poke:
                s.send(b'p')
                poked = time.time()
    except ConnectionResetError:
        end = 'reset'
    return out, end
def let_go(s, limit):
    # Sends a byte at a time until the server has closed its end (a reset answers the bytes);
    # False when it still holds the connection after limit seconds.
    start = time.time()
    try:
        while time.time() - start < limit:
            s.send(b'p')
            time.sleep(0.02)
    except OSError:
        return True
    return False
def server_shut(s):
    # The server has handed the whole reply to its system and shut its end of the connection
    # (its socket waits for ours to end, or is gone).
    here, there = ':%04X' % s.getsockname()[1], ':%04X' % port
    with open('/proc/net/tcp') as f:
        for line in f.readlines()[1:]:
            field = line.split()
            if field[1].endswith(there) and field[2].endswith(here):
                return field[3] in ('04', '05', '07', '0B')
    return True
def wait_shut(s):
    while not server_shut(s):
        time.sleep(0.01)
def crowd(requests):
    # A connection each, the request sent at once; what each reads goes into got[socket].
    import selectors
    sel, got = selectors.DefaultSelector(), {}
    for request in requests:
        s = socket.create_connection(('127.0.0.1', port), timeout=60)
        try:
            s.sendall(request)
        except OSError:
            pass
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)
        got[s] = b''
    return sel, got
def read_crowd(sel, got, idle, until=lambda: False):
    # Reads until every connection has ended, `until()` holds, or nothing came for `idle` s.
    while sel.get_map() and not until():
        events = sel.select(idle)
        if not events:
            break
        for key, _ in events:
            try:
                c = key.fileobj.recv(65536)
            except OSError:
                c = b''
            got[key.fileobj] += c
            if not c:
                sel.unregister(key.fileobj)
def answered(got):
    return sum(g.startswith(b'HTTP/1.1 200') or g.startswith(b'HTTP/1.1 503') for g in got.values())
)PY";

class HTTPTestServer {
    // What the commands read and record; a command still waiting when the fixture ends keeps
    // it, and ends.
    struct Shared {
        QList<HttpCall> calls;
        QByteArray nextReply = "done";
        QByteArray pageReply;
        QString released;
        int finished = 0;
        std::function<void()> beforeReply;
        bool ended = false;
    };

    // A coroutine of its own: its frame holds the shared state, not the handler's closure,
    // which goes with the server.
    static QCoro::Task<HTTPCommandReply> command(std::shared_ptr<Shared> s, QString command, qint64 id, QList<QByteArray> args)
    {
        s->calls.append({command, id, args});
        if (s->beforeReply)
            s->beforeReply();
        if (command == u"Slow") {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(700);
            co_await wait;
        }
        // Held until the released file exists, or one of its own: the file's name and the window ID.
        while ((command == u"Hold" || command == u"HoldPage") && !s->ended && !s->released.isEmpty()
               && !QFile::exists(s->released) && !QFile::exists(s->released + QString::number(id))) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(10);
            co_await wait;
        }
        ++s->finished;
        if (command == u"Page" || command == u"HoldPage")
            co_return QByteArray(s->pageReply);
        co_return QByteArray(s->nextReply);  // a copy: co_return of an lvalue moves from it in this QCoro
    }

public:
    HTTPTestServer() : server(std::make_unique<QMHTTPServerSocket>())
    {
        server->PlatformText = [] { return QByteArray("test platform"); };
        server->setCommandHandler([s = m_shared](QString name, qint64 id, QList<QByteArray> args) {
            return command(s, std::move(name), id, std::move(args));
        });
        // As the dispatcher's: commands that wait, replies that fill a page, quick ones.
        server->setCommandKinds([](const QString& command) {
            if (command == u"Slow" || command == u"Hold")
                return HTTPCommandKind::Waits;
            return command == u"Page" || command == u"HoldPage" ? HTTPCommandKind::Page : HTTPCommandKind::Quick;
        });
    }
    ~HTTPTestServer()
    {
        server.reset();
        m_shared->ended = true;
        m_shared->beforeReply = nullptr;
    }
    HTTPTestServer(const HTTPTestServer&) = delete;
    HTTPTestServer& operator=(const HTTPTestServer&) = delete;

    // Listens with the settings made so far.
    bool listen()
    {
        port = freeLocalPort();
        server->setPort(port);
        server->Listen();
        return server->IsListening();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }

    HttpReply curl(const QStringList& args)
    {
        ClientProcess c;
        if (!c.start(QStringLiteral("curl"), QStringList{"-sS", "-i", "--max-time", "30"} + args) || !c.waitFinished())
            qWarning() << "curl did not finish" << c.errors();
        else if (c.exitCode() != 0)
            qWarning() << "curl failed:" << c.exitCode() << c.errors();
        return splitHttpReply(c.output());
    }

    QList<QByteArray> python(const char* body, const QStringList& more = {})
    {
        ClientProcess c;
        if (!c.python(QString::fromUtf8(kHttpPrelude) + QString::fromUtf8(body), QStringList{QString::number(port)} + more)
            || !c.waitFinished())
            qWarning() << "client did not finish";
        if (c.exitCode() != 0)
            qWarning().noquote() << c.errors();
        return c.lines();
    }

    bool startPython(ClientProcess& c, const char* body, const QStringList& more = {}) const
    {
        return c.python(QString::fromUtf8(kHttpPrelude) + QString::fromUtf8(body), QStringList{QString::number(port)} + more);
    }

private:
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();

public:
    std::unique_ptr<QMHTTPServerSocket> server;
    QList<HttpCall>& calls = m_shared->calls;
    QByteArray& nextReply = m_shared->nextReply;
    QByteArray& pageReply = m_shared->pageReply;        // the reply of the commands "Page" and "HoldPage"
    QString& released = m_shared->released;             // "Hold" and "HoldPage" wait until this file exists
    int& finished = m_shared->finished;                 // commands that have ended
    std::function<void()>& beforeReply = m_shared->beforeReply;  // runs in the command, before it replies
    int port = 0;
};
