// The HTTP command server's places and turns as python3 clients on 127.0.0.1 meet them: the
// places of the commands that wait and of the pages, and the bytes of the requests, are given
// back as each is answered however many come one after another on one server; pages past
// their places wait for their turns up to a bound; quick commands run a pass's worth at a
// time; a client that pauses for seconds while it takes its page keeps it.
#include "HTTPTestServer.h"
#include "SlowHttpClients.h"
#include "TestRegistry.h"
#include "remote/HTTPAdmission.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

class tst_HTTPCommandTurns : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placesAndBytesAreGivenBack();
    void pagesPastTheirTurnsAreRefused();
    void quickCommandsRunAPassAtATime();
    void aPausingReaderKeepsItsPage();

private:
    std::unique_ptr<HTTPTestServer> t;
};

void tst_HTTPCommandTurns::init()
{
    t = std::make_unique<HTTPTestServer>();
    QVERIFY(t->listen());
}

void tst_HTTPCommandTurns::cleanup()
{
    t.reset();
}

void tst_HTTPCommandTurns::placesAndBytesAreGivenBack()
{
    // One client after another on one server: more commands that wait than there are
    // places, more pages than there are places for pages, and more bytes of requests than
    // the server holds at once, each answered before the next comes: every one gets its page.
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    QFile(t->released).open(QIODevice::WriteOnly);  // "Hold" and "HoldPage" end at once
    t->pageReply = "page";
    const int rounds = 3 * std::max(HTTPAdmission::MaxWaiting, HTTPAdmission::MaxPages);
    const int megabytes = int(HTTPAdmission::MaxHeldBytes / HTTPAdmission::MaxRequestBytes) + 8;
    const QList<QByteArray> lines = t->python(R"PY(
rounds, megabytes = int(sys.argv[2]), int(sys.argv[3])
def ok(form):
    out = raw(post(form))
    return out.startswith(b'HTTP/1.1 200') and b'<pre>' in out
print('WAITS', sum(ok(b'WINID=1&CMD=Hold') for i in range(rounds)))
print('PAGES', sum(ok(b'WINID=1&CMD=HoldPage') for i in range(rounds)))
form = b'WINID=1&CMD=Poll&DATA='
form += b'd' * (1000000 - len(form))
print('MEGABYTES', sum(ok(form) for i in range(megabytes)))
)PY",
                                              {QString::number(rounds), QString::number(megabytes)});
    QCOMPARE(lines, (QList<QByteArray>{"WAITS " + QByteArray::number(rounds), "PAGES " + QByteArray::number(rounds),
                                       "MEGABYTES " + QByteArray::number(megabytes)}));
}

void tst_HTTPCommandTurns::pagesPastTheirTurnsAreRefused()
{
    // Every page's place is held (16); 256 more pages wait for their turn, as documented, and
    // the rest are told that the server is busy while the places are still held, each no
    // sooner than the refusals' pace. Once free, every page that waited gets its page.
    const int places = 16, turns = 256;
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    t->pageReply = "page";
    const int more = 8;
    ClientProcess clients;
    QVERIFY(t->startPython(clients, (QByteArray(kPageClients) + R"PY(
import os
places, turns, more, released, pace = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6])
room(places + turns + more)
held = ask_pages(port, places, b'WINID=1&CMD=HoldPage')
print('HELD', flush=True)
while not os.path.exists(released + '.go'):
    time.sleep(0.01)
asked = time.monotonic()
waiting = ask_pages(port, turns + more, b'WINID=2&CMD=Page')
sel = selectors.DefaultSelector()
for s in waiting:
    sel.register(s, selectors.EVENT_READ)
busy, soonest = 0, None
while busy < more:
    events = sel.select(timeout=60)
    if not events:
        break
    for key, _ in events:
        s = key.fileobj
        s.setblocking(True)
        s.settimeout(30)
        out, end = read_to_end(s)
        sel.unregister(s)
        waiting.remove(s)
        if out.startswith(b'HTTP/1.1 503'):
            busy += 1
            soonest = min(soonest or 1e9, time.monotonic() - asked)
print('BUSY WHILE HELD', busy, flush=True)
print('PACED', soonest is not None and soonest * 1000 >= pace, flush=True)
open(released, 'w').close()
page = lambda head, body: b'<pre>page</pre>' in body
print('HELD PAGES', pages_answered(held, page))
print('WAITED', pages_answered(waiting, page))
)PY").constData(),
                           {QString::number(places), QString::number(turns), QString::number(more), t->released,
                            QString::number(HTTPAdmission::BusyPageAnswerMs)}));
    QVERIFY2(QTest::qWaitFor([&] { return clients.output().contains("HELD") || clients.finished(); }, 30000),
             clients.errors().constData());
    QVERIFY2(QTest::qWaitFor([&] { return t->calls.size() == places || clients.finished(); }, 30000),
             clients.errors().constData());
    QFile(t->released + ".go").open(QIODevice::WriteOnly);
    QVERIFY2(clients.waitFinished(), clients.errors().constData());
    // Every line, so that a failure shows all of them.
    QCOMPARE(clients.lines().mid(1).join(" | "),
             (QList<QByteArray>{"BUSY WHILE HELD " + QByteArray::number(more), "PACED True",
                                "HELD PAGES (" + QByteArray::number(places) + ", 0, 0)",
                                "WAITED (" + QByteArray::number(turns) + ", 0, 0)"})
                 .join(" | "));
    QCOMPARE(t->calls.size(), places + turns);
}

void tst_HTTPCommandTurns::quickCommandsRunAPassAtATime()
{
    // Many quick commands come while the event loop is held. A timer of the event loop ticks
    // once it goes on: between two ticks, no more than a pass's worth of them run.
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    const QString sent = dir.filePath(QStringLiteral("sent"));
    int ranSinceTick = 0, mostBetweenTicks = 0;
    t->beforeReply = [&] {
        mostBetweenTicks = std::max(mostBetweenTicks, ++ranSinceTick);
        if (t->calls.size() != 1)
            return;
        QFile(blocked).open(QIODevice::WriteOnly);
        for (int i = 0; i < 6000 && !QFile::exists(sent); ++i)
            QThread::msleep(10);
        QThread::msleep(200);  // the server's thread hands the last ones on meanwhile
    };
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] { ranSinceTick = 0; });
    ticker.start();
    const int count = 128;
    const QList<QByteArray> lines = t->python(R"PY(
import os
blocked, sent, count = sys.argv[2], sys.argv[3], int(sys.argv[4])
first = socket.create_connection(('127.0.0.1', port), timeout=60)
first.sendall(post(b'WINID=1&CMD=Block'))
while not os.path.exists(blocked):
    time.sleep(0.01)
clients = [socket.create_connection(('127.0.0.1', port), timeout=60) for i in range(count)]
for s in clients:
    s.sendall(post(b'WINID=2&CMD=Poll'))
open(sent, 'w').close()
print('ANSWERED', sum(read_to_end(s)[0].startswith(b'HTTP/1.1 200') for s in clients + [first]))
)PY",
                                              {blocked, sent, QString::number(count)});
    ticker.stop();
    QCOMPARE(lines, QList<QByteArray>{"ANSWERED " + QByteArray::number(count + 1)});
    QVERIFY2(mostBetweenTicks <= 16, QByteArray::number(mostBetweenTicks).constData());  // as documented
}

void tst_HTTPCommandTurns::aPausingReaderKeepsItsPage()
{
    // A client takes part of a page through a narrow window, pauses for 3 s, and reads on:
    // within the server's own reply idle time it gets the whole page. (The rule with an idle
    // time of 1 s: tst_HTTPServer::slowReaderTakesItsWholePage.)
    t->nextReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'x');
    const QList<QByteArray> lines = t->python(R"PY(
s = narrow(30)
s.sendall(post(b'WINID=1&CMD=Poll'))
out = s.recv(4096)
time.sleep(3)
rest, end = read_to_end(s, 4096)
head, _, body = (out + rest).partition(b'\r\n\r\n')
print('WHOLE', b'Content-Length: %d' % len(body) in head, end)
)PY");
    QCOMPARE(lines, QList<QByteArray>{"WHOLE True clean"});
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPCommandTurns)
#include "tst_HTTPCommandTurns.moc"
