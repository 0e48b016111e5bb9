// The HTTP command server among crowds of python3 clients on 127.0.0.1: every client is
// answered however many come, however they send, and whatever else holds the server; the
// bytes of requests not yet answered stay within their bound whichever field holds them.
#include "HTTPTestServer.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "remote/HTTPAdmission.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/resource.h>

namespace {

// python3; arguments: port, count, how each sends. `count` clients connect one after
// another and each POSTs a quick command: at once, 20 ms after its connect, head and body
// 30 ms apart, or after a pause of 0.2 s. Prints "ANSWERED <pages> BUSY <503s> UNANSWERED
// <the rest: closed without an answer, reset, or no answer within 60 s of nothing moving>".
const char* const kBurst = R"PY(
import heapq, selectors
n, mode = int(sys.argv[2]), sys.argv[3]
if not room(n + 64):
    print('NO ROOM', flush=True)
    sys.exit(0)
form = b'WINID=1&CMD=WindowCount'
head = b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form)
sel = selectors.DefaultSelector()
due, conns, got, left = [], [], [], n
def send_due():
    now = time.time()
    while due and due[0][0] <= now:
        _, i, data = heapq.heappop(due)
        try:
            conns[i].send(data)
        except OSError:
            pass
for i in range(n):
    s = socket.create_connection(('127.0.0.1', port), timeout=30)
    s.setblocking(False)
    start = time.time()
    if mode == 'at once':
        s.send(head + form)
    elif mode == '20 ms after the connect':
        heapq.heappush(due, (start + 0.02, i, head + form))
    elif mode == 'head and body apart':
        s.send(head)
        heapq.heappush(due, (start + 0.03, i, form))
    else:
        heapq.heappush(due, (start + 0.2, i, head + form))
    conns.append(s)
    got.append(b'')
    sel.register(s, selectors.EVENT_READ, i)
    if i % 32 == 0:
        send_due()
last = time.time()
while left and time.time() - last < 60:
    send_due()
    for key, _ in sel.select(max(0, due[0][0] - time.time()) if due else 1):
        i = key.data
        try:
            c = conns[i].recv(65536)
        except BlockingIOError:
            continue
        except OSError:
            c = b''
            got[i] = b'reset'
        last = time.time()
        if c:
            got[i] += c
            continue
        sel.unregister(conns[i])
        conns[i].close()
        left -= 1
answered = sum(g.startswith(b'HTTP/1.1 200') and b'<pre>done</pre>' in g for g in got)
busy = sum(g.startswith(b'HTTP/1.1 503') for g in got)
print('ANSWERED', answered, 'BUSY', busy, 'UNANSWERED', n - answered - busy, flush=True)
)PY";

// python3; arguments: port, count, stop file. `count` clients beside the others, a third
// each: silent (connected, sending nothing), half-sent (half a request) and slow (a read of
// a page through a narrow window, a byte a second); one the server drops connects again at
// once. Prints READY once all are in place, and goes on until the stop file exists.
const char* const kCrowd = R"PY(
import os, selectors
count, stop = int(sys.argv[2]), sys.argv[3]
room(count + 64)
sel = selectors.DefaultSelector()
def open_one(kind):
    if kind == 'slow':
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.settimeout(30)
        s.connect(('127.0.0.1', port))
        s.sendall(post(b'WINID=1&CMD=Page'))
    else:
        s = socket.create_connection(('127.0.0.1', port), timeout=30)
        if kind == 'half':
            s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 40\r\n\r\nWINID=1')
    s.setblocking(False)
    sel.register(s, selectors.EVENT_READ, kind)
for i in range(count):
    open_one(('silent', 'half', 'slow')[i % 3])
print('READY', flush=True)
last = time.time()
while not os.path.exists(stop):
    slow_turn = time.time() - last >= 1
    for key, _ in sel.select(0.05):
        if key.data == 'slow' and not slow_turn:
            continue
        try:
            c = key.fileobj.recv(1 if key.data == 'slow' else 4096)
        except BlockingIOError:
            continue
        except OSError:
            c = b''
        if not c:
            sel.unregister(key.fileobj)
            key.fileobj.close()
            open_one(key.data)
    if slow_turn:
        last = time.time()
)PY";

// python3; arguments: port, released file. 16 clients run a command that waits until the
// released file exists, then read their answers.
const char* const kWaiting = R"PY(
import os
held = [socket.create_connection(('127.0.0.1', port), timeout=60) for i in range(16)]
for s in held:
    s.sendall(post(b'WINID=1&CMD=Hold'))
while not os.path.exists(sys.argv[2]):
    time.sleep(0.02)
print('HELD', sum(read_to_end(s)[0].startswith(b'HTTP/1.1 200') for s in held))
)PY";

int hardOpenFileLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_max == RLIM_INFINITY ? INT_MAX : int(std::min<rlim_t>(limit.rlim_max, INT_MAX));
}

} // namespace

class tst_HTTPCrowds : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase();
    void everyClientIsAnswered_data();
    void everyClientIsAnswered();
    void heldBytesAreBounded_data();
    void heldBytesAreBounded();
    void heldHeadsAreBounded();

private:
    // The server of one column of the client table and what holds it beside the rows: started
    // once for the column's rows.
    struct Column {
        QString beside;
        HTTPTestServer server;
        QTemporaryDir dir;
        ClientProcess waiting, others;
    };
    bool startColumn(const QString& beside);
    // Lets the column's background go; false when its waiting commands were not all answered.
    bool endColumn();

    std::unique_ptr<Column> m_column;
};

void tst_HTTPCrowds::cleanupTestCase()
{
    QVERIFY(endColumn());
}

bool tst_HTTPCrowds::startColumn(const QString& beside)
{
    m_column = std::make_unique<Column>();
    Column& c = *m_column;
    c.beside = beside;
    HTTPTestServer* t = &c.server;
    if (!t->listen())
        return false;
    t->pageReply = QByteArray(200000, 'p');
    t->released = c.dir.filePath(QStringLiteral("released"));
    const QString stop = c.dir.filePath(QStringLiteral("stop"));
    if (beside.startsWith(u"16")) {
        if (!t->startPython(c.waiting, kWaiting, {t->released})
            || !waitOnProgress([&] { return t->calls.size() == 16 || c.waiting.finished(); }, [&] { return t->calls.size(); })
            || c.waiting.finished()) {
            qWarning("%s", c.waiting.errors().constData());
            return false;
        }
    }
    if (beside.startsWith(u"600")) {
        if (!t->startPython(c.others, kCrowd, {QStringLiteral("600"), stop})
            || !waitOnProgress([&] { return c.others.output().contains("READY") || c.others.finished(); },
                               [&] { return c.others.errors().size(); })
            || c.others.finished()) {
            qWarning("%s", c.others.errors().constData());
            return false;
        }
    }
    return true;
}

bool tst_HTTPCrowds::endColumn()
{
    if (!m_column)
        return true;
    const std::unique_ptr<Column> c = std::move(m_column);
    QFile(c->server.released).open(QIODevice::WriteOnly);
    QFile(c->dir.filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    bool ok = true;
    if (c->beside.startsWith(u"16")) {
        ok = c->waiting.waitFinished() && c->waiting.lines() == QList<QByteArray>{"HELD 16"};
        if (!ok)
            qWarning() << "the waiting commands:" << c->waiting.lines() << c->waiting.errors();
    }
    if (c->beside.startsWith(u"600"))
        c->others.waitFinished();
    return ok;
}

void tst_HTTPCrowds::everyClientIsAnswered_data()
{
    QTest::addColumn<int>("clients");
    QTest::addColumn<QString>("sending");
    QTest::addColumn<QString>("beside");
    for (const char* beside : {"nothing", "16 waiting commands", "600 silent, half-sent or slow"})
        for (const char* sending : {"at once", "20 ms after the connect", "head and body apart", "0.2 s pause"})
            for (const int clients : {1, 16, 17, 100, 600, 2000})
                QTest::addRow("%d, %s, beside %s", clients, sending, beside) << clients << QString::fromLatin1(sending)
                                                                             << QString::fromLatin1(beside);
}

void tst_HTTPCrowds::everyClientIsAnswered()
{
    // However many clients come at once and however each sends its request, beside commands
    // that wait or a crowd of clients that hold connections without a whole request or
    // without taking their pages, every one is answered with its page: none is closed
    // unanswered, and a quick command is never refused.
    QFETCH(int, clients);
    QFETCH(QString, sending);
    QFETCH(QString, beside);
    const int crowd = beside.startsWith(u"600") ? 600 : 0;
    // The server holds every connection and an ended one for each; so many descriptors are
    // needed, and as many for the clients.
    if (hardOpenFileLimit() < 2 * (clients + crowd + 16) + 1024)
        QSKIP("needs more open files than the system allows");
    if (!m_column || m_column->beside != beside) {
        QVERIFY(endColumn());
        QVERIFY(startColumn(beside));
    }
    HTTPTestServer* t = &m_column->server;
    ClientProcess burst;
    QVERIFY(t->startPython(burst, kBurst, {QString::number(clients), sending}));
    QVERIFY2(burst.waitFinished({120000, 180000}), burst.errors().constData());
    // The background still holds the server.
    QVERIFY(!beside.startsWith(u"16") || !m_column->waiting.finished());
    QVERIFY(crowd == 0 || !m_column->others.finished());
    if (burst.output().startsWith("NO ROOM"))
        QSKIP("the client may not open so many connections");
    QCOMPARE(burst.lines(), QList<QByteArray>{"ANSWERED " + QByteArray::number(clients) + " BUSY 0 UNANSWERED 0"});
}

void tst_HTTPCrowds::heldBytesAreBounded_data()
{
    // Wherever a request's megabyte is, it counts against the bound on the bytes of the
    // requests not yet answered.
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<bool>("chunked");
    const QByteArray mb(1000000 - 40, 'a');
    QTest::newRow("DATA") << "WINID=1&CMD=Poll&DATA=" + mb << false;
    QTest::newRow("CMD") << "WINID=1&CMD=" + mb << false;
    QTest::newRow("WINID") << "WINID=1" + mb + "&CMD=Poll" << false;
    QTest::newRow("another field") << "WINID=1&CMD=Poll&NOTE=" + mb << false;
    QTest::newRow("DATA in chunks") << "WINID=1&CMD=Poll&DATA=" + mb << true;
}

void tst_HTTPCrowds::heldBytesAreBounded()
{
    // While the event loop is held by a command, clients send requests of about a megabyte
    // each: as many as fit in the bound wait for the event loop, and the others are answered
    // 503 at once, while the event loop is still held. Once it goes on, those that waited
    // are answered with their pages.
    QFETCH(QByteArray, form);
    QFETCH(bool, chunked);
    QVERIFY(endColumn());
    auto t = std::make_unique<HTTPTestServer>();
    QVERIFY(t->listen());
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    const QString go = dir.filePath(QStringLiteral("go"));
    t->beforeReply = [&] {
        if (t->calls.size() != 1)
            return;
        QFile(blocked).open(QIODevice::WriteOnly);
        for (int i = 0; i < 6000 && !QFile::exists(go); ++i)
            QThread::msleep(10);
    };
    const QByteArray first = "WINID=1&CMD=Block";
    const int clients = 50;
    const int fit = int((HTTPAdmission::MaxHeldBytes - first.size()) / form.size());
    QFile body(dir.filePath(QStringLiteral("form")));
    QVERIFY(body.open(QIODevice::WriteOnly) && body.write(form) == form.size());
    body.close();
    ClientProcess c;
    QVERIFY(t->startPython(c, R"PY(
import os, selectors
blocked, go, form_file, clients, chunked = sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6] == '1'
form = open(form_file, 'rb').read()
first = socket.create_connection(('127.0.0.1', port), timeout=120)
first.sendall(post(b'WINID=1&CMD=Block'))
while not os.path.exists(blocked):
    time.sleep(0.01)
sel = selectors.DefaultSelector()
got = {}
for i in range(clients):
    s = socket.create_connection(('127.0.0.1', port), timeout=120)
    if chunked:
        s.sendall(b'POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n')
        for at in range(0, len(form), 100000):
            piece = form[at:at + 100000]
            s.sendall(b'%x\r\n' % len(piece) + piece + b'\r\n')
        s.sendall(b'0\r\n\r\n')
    else:
        s.sendall(post(form))
    s.setblocking(False)
    sel.register(s, selectors.EVENT_READ)
    got[s] = b''
def read(until, limit):
    start = time.time()
    while not until() and time.time() - start < limit:
        for key, _ in sel.select(0.1):
            try:
                c = key.fileobj.recv(65536)
            except OSError:
                c = b''
            got[key.fileobj] += c
            if not c:
                sel.unregister(key.fileobj)
busy = lambda: sum(g.startswith(b'HTTP/1.1 503') for g in got.values())
read(lambda: len(sel.get_map()) == 0 or busy() >= clients - int(sys.argv[7]), 60)
print('BUSY WHILE HELD', busy(), flush=True)
open(go, 'w').close()
read(lambda: len(sel.get_map()) == 0, 120)
print('ANSWERED', sum(g.startswith(b'HTTP/1.1 200') and b'<pre>done</pre>' in g for g in got.values()), 'BUSY', busy())
out, end = read_to_end(first)
print('FIRST', out.split(b'\r\n')[0].decode())
)PY",
                           {blocked, go, body.fileName(), QString::number(clients), chunked ? "1" : "0",
                            QString::number(fit)}));
    QVERIFY2(c.waitFinished({120000, 240000}), c.errors().constData());
    const QList<QByteArray> lines = c.lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2], QByteArray("FIRST HTTP/1.1 200 OK"));
    if (!chunked) {
        QCOMPARE(lines[0], "BUSY WHILE HELD " + QByteArray::number(clients - fit));
        QCOMPARE(lines[1], "ANSWERED " + QByteArray::number(fit) + " BUSY " + QByteArray::number(clients - fit));
    } else {
        // Bodies that come in pieces are held as they come: all are answered, no more than fit
        // with their pages.
        const QList<QByteArray> words = lines[1].split(' ');
        QCOMPARE(words.value(0), QByteArray("ANSWERED"));
        QVERIFY2(words.value(1).toInt() <= fit && words.value(1).toInt() + words.value(3).toInt() == clients, lines[1]);
    }
}

void tst_HTTPCrowds::heldHeadsAreBounded()
{
    // 2,000 clients each send a head of 28,000 bytes (within the head's bound) and one byte of
    // their body, and wait: the heads count against the bound on held bytes (32 MB), so once
    // 1,199 are held every other is answered 503 at once. No deadline runs meanwhile, however
    // slowly the clients send; then they all close.
    QVERIFY(endColumn());
    const int clients = 2000;
    if (hardOpenFileLimit() < 2 * clients + 1024)
        QSKIP("needs more open files than the system allows");
    HTTPTestServer t;
    t.server->RequestTimeoutSeconds = 3600;
    t.server->IdleTimeoutSeconds = 3600;
    QVERIFY(t.listen());
    const QByteArray head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\nX-Pad: " + QByteArray(27900, 'a')
                            + "\r\n\r\n";
    // What each holds: its head and the byte of its body that came.
    const int held = int((32 * 1024 * 1024) / (head.size() + 1));
    ClientProcess c;
    QVERIFY(t.startPython(c, R"PY(
n, busy_wanted, head = int(sys.argv[2]), int(sys.argv[3]), bytes.fromhex(sys.argv[4]) + b'W'
if not room(n + 64):
    print('NO ROOM', flush=True)
    sys.exit(0)
# The refused ones are answered and closed; the others stay unanswered until the end.
sel, got = crowd([head] * n)
busy = lambda: sum(g.startswith(b'HTTP/1.1 503') for g in got.values())
read_crowd(sel, got, 30, lambda: busy() >= busy_wanted)
time.sleep(0.5)
print('BUSY', busy(), 'UNANSWERED', sum(g == b'' for g in got.values()))
)PY",
                          {QString::number(clients), QString::number(clients - held), QString::fromLatin1(head.toHex())}));
    QVERIFY2(c.waitFinished(), c.errors().constData());
    if (c.output().startsWith("NO ROOM"))
        QSKIP("the client may not open so many connections");
    QCOMPARE(c.lines().value(0), "BUSY " + QByteArray::number(clients - held) + " UNANSWERED " + QByteArray::number(held));
    QVERIFY(t.calls.isEmpty());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPCrowds)
#include "tst_HTTPCrowds.moc"
