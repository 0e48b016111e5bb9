// The HTTP command server against curl and python3 clients on 127.0.0.1: the form page,
// POSTed commands with quoted arguments, bodies that arrive after their header lines, the
// refusal of other sites' requests and of other accounts' connections, connections served
// independently, limits, answered connections waiting for their clients' end, requests sent
// too slowly, slow and stalled clients that must not shut a new request out, and listen
// failures.
#include "ClientProcess.h"
#include "FakeSeams.h"
#include "OtherUser.h"
#include "RemoteClientScript.h"
#include "SlowHttpClients.h"
#include "TcpPeer.h"
#include "TestProgress.h"
#include "TestEvents.h"
#include "TestRegistry.h"
#include "remote/HTTPRequestReader.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteListener.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <qcoro/qcorotimer.h>
#include <sys/socket.h>
#include <sys/stat.h>

// Named, not file-local: the test class holds these types.
namespace httpserver_test {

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

HttpReply splitHttpReply(const QByteArray& raw)
{
    HttpReply r;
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
const char* const kPrelude = R"PY(
import socket, sys, time, http.client, urllib.request
port = int(sys.argv[1])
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
)PY";

}  // namespace httpserver_test
using namespace httpserver_test;

class tst_HTTPServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void getAnswersTheForm();
    void postRunsTheCommand_data();
    void postRunsTheCommand();
    void invalidFormGetsTheErrorPage();
    void bodyAfterTheHeaderLines();
    void otherSitesAreRefused_data();
    void otherSitesAreRefused();
    void connectionsAreIndependent();
    void limits();
    void longRepliesAreCut();
    void slowReaderTakesItsWholePage();
    void pagesReachTheClientWhole();
    void bytesAfterTheRequestDoNotCutTheReply();
    void slowReaderThatSendsOnGetsItsWholeReply();
    void theLastOfAReplyHasTimeToBeRead();
    void lingeringClientsAreLetGo_data();
    void lingeringClientsAreLetGo();
    void evictionSparesClientsStillTakingTheirReply_data();
    void evictionSparesClientsStillTakingTheirReply();
    void otherClientsAreAnsweredDuringANestedLoop();
    void slowClientsGiveWayToANewRequest_data();
    void slowClientsGiveWayToANewRequest();
    void aClientThatMovesKeepsItsPlace_data();
    void aClientThatMovesKeepsItsPlace();
    void silentConnectionsGiveWayOldestFirst_data();
    void silentConnectionsGiveWayOldestFirst();
    void largeRepliesAreWrittenAFewAPass_data();
    void largeRepliesAreWrittenAFewAPass();
    void aClientGoneBeforeItsTurnIsNotRead();
    void requestsWaitingForTheirTurnAreBounded();
    void refusedFloodPausesAccepting();
    void slowRequestsMeetTheDeadline_data();
    void slowRequestsMeetTheDeadline();
    void otherAccountIsRefused();
    void replacementPages();
    void listenFailures();

private:
    HttpReply curl(const QStringList& args);
    QList<QByteArray> python(const char* body, const QStringList& more = {});
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }

    std::unique_ptr<QMHTTPServerSocket> server;
    QList<HttpCall> calls;
    QByteArray nextReply = "done";
    QByteArray pageReply;               // the reply of the command "Page"
    QString released;                   // the command "Hold" waits until this file exists
    bool nestedTimedOut = false;        // the command "Nested" ended without another's reply
    std::function<void()> beforeReply;  // runs in the command, before its reply is written
    int port = 0;
};

void tst_HTTPServer::init()
{
    calls.clear();
    nextReply = "done";
    pageReply.clear();
    released.clear();
    nestedTimedOut = false;
    beforeReply = nullptr;
    server = std::make_unique<QMHTTPServerSocket>();
    server->PlatformText = [] { return QByteArray("test platform"); };
    server->setCommandHandler([this](QString command, qint64 id, QList<QByteArray> args) -> QCoro::Task<HTTPCommandReply> {
        calls.append({command, id, args});
        if (beforeReply)
            beforeReply();
        if (command == u"Slow") {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(700);
            co_await wait;
        }
        if (command == u"Nested") {
            // As a modal question's loop does: it ends when another client is answered.
            QEventLoop loop;
            connect(server.get(), &QMHTTPServerSocket::replied, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, [&] {
                nestedTimedOut = true;
                loop.quit();
            });
            loop.exec();
        }
        while (command == u"Hold" && !released.isEmpty() && !QFile::exists(released)) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(10);
            co_await wait;
        }
        if (command == u"Page")
            co_return QByteArray(pageReply);
        co_return QByteArray(nextReply);  // a copy: co_return of an lvalue moves from it in this QCoro
    });
    // As the dispatcher's: commands that wait need a place, a large reply waits its turn.
    server->setCommandKinds([](const QString& command) {
        if (command == u"Slow" || command == u"Nested" || command == u"Hold")
            return HTTPCommandKind::Waits;
        return command == u"Page" ? HTTPCommandKind::Page : HTTPCommandKind::Quick;
    });
    port = freeLocalPort();
    server->setPort(port);
    server->Listen();
    QVERIFY(server->IsListening());
}

void tst_HTTPServer::cleanup()
{
    server.reset();
}

HttpReply tst_HTTPServer::curl(const QStringList& args)
{
    ClientProcess c;
    if (!c.start(QStringLiteral("curl"), QStringList{"-sS", "-i", "--max-time", "10"} + args) || !c.waitFinished())
        qWarning() << "curl did not finish" << c.errors();
    else if (c.exitCode() != 0)
        qWarning() << "curl failed:" << c.exitCode() << c.errors();
    return splitHttpReply(c.output());
}

QList<QByteArray> tst_HTTPServer::python(const char* body, const QStringList& more)
{
    ClientProcess c;
    if (!c.python(QString::fromUtf8(kPrelude) + QString::fromUtf8(body), QStringList{QString::number(port)} + more)
        || !c.waitFinished())
        qWarning() << "client did not finish";
    if (c.exitCode() != 0)
        qWarning().noquote() << c.errors();
    return c.lines();
}

void tst_HTTPServer::getAnswersTheForm()
{
    const HttpReply r = curl({url() + "any/path?x=1"});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(r.lengthMatches);
    QVERIFY(r.body.contains("name=\"WINID\""));
    QVERIFY(r.body.contains("2.4.0 (Build 1425)"));
    QVERIFY(r.body.contains("test platform"));
    QVERIFY(calls.isEmpty());
    // Any letter case and protocol version; the connection ends after the reply.
    const QList<QByteArray> lines = python(R"PY(
r = raw(b'get /Other HTTP/1.0\r\n\r\n')
print(r.split(b'\r\n')[0].decode(), b'name="WINID"' in r)
)PY");
    QCOMPARE(lines, QList<QByteArray>{"HTTP/1.1 200 OK True"});
}

void tst_HTTPServer::postRunsTheCommand_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("windowId");
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::newRow("two words") << "WINID=3&CMD=Write&DATA=two+words" << "Write" << 3LL << QList<QByteArray>{"two", "words"};
    QTest::newRow("quoted value") << "WINID=0&CMD=SetParameter&DATA=Port+%22TCP%3A127.0.0.1%3A23+x%22"
                                  << "SetParameter" << 0LL << QList<QByteArray>{"Port", "TCP:127.0.0.1:23 x"};
    QTest::newRow("no DATA") << "WINID=1&CMD=ReadAll" << "ReadAll" << 1LL << QList<QByteArray>{""};
    QTest::newRow("no WINID value") << "WINID=&CMD=WindowCount" << "WindowCount" << 0LL << QList<QByteArray>{""};
    QTest::newRow("bytes kept") << "WINID=2&CMD=Write&DATA=%00%FF%0D" << "Write" << 2LL
                                << QList<QByteArray>{QByteArray("\x00\xFF\r", 3)};
}

void tst_HTTPServer::postRunsTheCommand()
{
    QFETCH(QString, body);
    QFETCH(QString, command);
    QFETCH(qint64, windowId);
    QFETCH(QList<QByteArray>, args);
    nextReply = "reply text";
    const HttpReply r = curl({"--data-binary", body, url()});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(r.lengthMatches);
    QVERIFY(r.body.contains("<pre>reply text</pre>"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].command, command);
    QCOMPARE(calls[0].windowId, windowId);
    QCOMPARE(calls[0].args, args);
}

void tst_HTTPServer::invalidFormGetsTheErrorPage()
{
    const HttpReply r = curl({"--data-binary", "CMD=Write&WINID=3&DATA=x", url()});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(r.body.contains("Invalid data received"));
    QVERIFY(calls.isEmpty());
    // A reply shows as text: markup or a tag in it is not taken as such.
    nextReply = "before <ERROR> & <script> after";
    const HttpReply later = curl({"--data-binary", "WINID=1&CMD=Poll", url()});
    QVERIFY(later.body.contains("before &lt;ERROR&gt; &amp; &lt;script&gt; after"));
    // The message stays for later pages that show it.
    QTemporaryDir pages;
    QFile success(pages.filePath(QStringLiteral("success.html")));
    QVERIFY(success.open(QIODevice::WriteOnly) && success.write("<p><response>|<error></p>") > 0);
    success.close();
    server->setHTMLPath(pages.path());
    nextReply = "polled";
    const HttpReply shown = curl({"--data-binary", "WINID=1&CMD=Poll", url()});
    QVERIFY2(shown.body.contains("<p>polled|Invalid data received</p>"), shown.body.constData());
}

void tst_HTTPServer::bodyAfterTheHeaderLines()
{
    // python sends the body in a write of its own after the header lines.
    nextReply = "polled";
    const QList<QByteArray> lines = python(R"PY(
c = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
body = b'WINID=2&CMD=Poll&DATA=a+b'
c.putrequest('POST', '/')
c.putheader('Content-Type', 'application/x-www-form-urlencoded')
c.putheader('Content-Length', str(len(body)))
c.endheaders()
time.sleep(0.3)
c.send(body)
r = c.getresponse()
print(r.status, b'<pre>polled</pre>' in r.read())
req = urllib.request.Request('http://127.0.0.1:%d/' % port, data=b'WINID=4&CMD=WindowCount')
with urllib.request.urlopen(req, timeout=10) as r:
    print(r.status, b'<pre>polled</pre>' in r.read())
)PY");
    QCOMPARE(lines.join('|'), QByteArray("200 True|200 True"));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].args, (QList<QByteArray>{"a", "b"}));
    QCOMPARE(calls[1].windowId, 4);
}

void tst_HTTPServer::otherSitesAreRefused_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("foreign origin") << QStringList{"-H", "Origin: https://evil.example"};
    QTest::newRow("null origin") << QStringList{"-H", "Origin: null"};
    QTest::newRow("rebound host name") << QStringList{"-H", "Host: attacker.example:8080"};
}

void tst_HTTPServer::otherSitesAreRefused()
{
    QFETCH(QStringList, headers);
    const HttpReply r = curl(headers + QStringList{"--data-binary", "WINID=1&CMD=Write&DATA=x", url()});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 403 Forbidden"));
    QVERIFY(calls.isEmpty());
    // The form page itself posting back is fine.
    const HttpReply own = curl({"-H", QStringLiteral("Origin: http://127.0.0.1:%1").arg(port), "--data-binary",
                                "WINID=1&CMD=Write&DATA=x", url()});
    QCOMPARE(own.status, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(calls.size(), 1);
}

void tst_HTTPServer::connectionsAreIndependent()
{
    // A stalled request and a command that waits hold only their own connections: another
    // client is answered while the command still waits. A client that leaves raises no
    // error.
    QSignalSpy errors(server.get(), &QMHTTPServerSocket::Error);
    QTemporaryDir dir;
    released = dir.filePath(QStringLiteral("released"));
    const QList<QByteArray> lines = python(R"PY(
import os
stalled = socket.create_connection(('127.0.0.1', port), timeout=10)
stalled.sendall(b'POST / HTTP/1.1\r\nContent-Length: 50\r\n\r\nWINID=1')
held = socket.create_connection(('127.0.0.1', port), timeout=10)
held.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Hold')
r = raw(b'GET / HTTP/1.1\r\nHost: localhost\r\n\r\n')
print('FORM', r.startswith(b'HTTP/1.1 200'))
open(sys.argv[2], 'w').close()
out = b''
while True:
    c = held.recv(65536)
    if not c: break
    out += c
print('HELD', out.startswith(b'HTTP/1.1 200'))
stalled.close()
time.sleep(0.2)
)PY",
                                           {released});
    QCOMPARE(lines, (QList<QByteArray>{"FORM True", "HELD True"}));
    // Every connection, the stalled one too, has been let go before the errors are counted.
    QVERIFY(QTest::qWaitFor([&] { return !server->IsConnected(); }, 5000));
    QVERIFY(drainEventLoop());
    QCOMPARE(errors.size(), 0);
    QVERIFY(server->IsListening());
}

void tst_HTTPServer::limits()
{
    server->IdleTimeoutMs = 400;
    const QList<QByteArray> lines = python(R"PY(
idle = socket.create_connection(('127.0.0.1', port), timeout=10)
idle.sendall(b'POST / HTTP/1.1\r\n')
start = time.time()
print('IDLE', idle.recv(100) == b'', round(time.time() - start, 1) < 3)
other = socket.create_connection(('127.0.0.1', port), timeout=10)
other.sendall(b'PUT / HTTP/1.1\r\n\r\n')   # neither GET nor POST: no answer
print('OTHER', other.recv(100))
big = raw(b'POST / HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n')
print('BIG', big.split(b'\r\n')[0].decode())
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"IDLE True True", "OTHER b''", "BIG HTTP/1.1 413 Content Too Large"}));
    QVERIFY(calls.isEmpty());
}

void tst_HTTPServer::longRepliesAreCut()
{
    // A reply far larger than a page shows, to a client that does not read it: the
    // connection holds no more than the cut page, another client is answered meanwhile, and
    // the page says where the reply was cut.
    server->IdleTimeoutMs = 60000;
    nextReply = QByteArray(8 * 1024 * 1024, 'x');
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    QSignalSpy replied(server.get(), &QMHTTPServerSocket::replied);
    ClientProcess idle;
    QVERIFY(idle.python(QStringLiteral(R"PY(
import os, socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(('127.0.0.1', int(sys.argv[1])))
s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 15\r\n\r\nWINID=1&CMD=Big')
for i in range(1200):
    if os.path.exists(sys.argv[2]):
        break
    time.sleep(0.05)
out = b''
while True:
    c = s.recv(1 << 20)
    if not c:
        break
    out += c
head, body = out.split(b'\r\n\r\n', 1)
print('LENGTH', b'Content-Length: %d' % len(body) in head)
shown = body[body.index(b'<pre>') + 5:body.index(b'</pre>')]
print('SHOWN', shown.count(b'x'), shown.replace(b'x', b'').strip().decode())
)PY"),
                            {QString::number(port), go}));
    QVERIFY2(replied.wait(30000), idle.errors().constData());
    for (const QTcpSocket* s : server->findChildren<QTcpSocket*>())
        QVERIFY2(s->bytesToWrite() <= QMHTTPServerSocket::MaxResponseBytes + 64 * 1024, QByteArray::number(s->bytesToWrite()));
    nextReply = "small";
    const HttpReply other = curl({"--data-binary", "WINID=1&CMD=Poll", url()});
    QCOMPARE(other.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(other.body.contains("<pre>small</pre>"));
    QVERIFY(!idle.finished());
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(idle.waitFinished());
    QCOMPARE(idle.lines(), (QList<QByteArray>{"LENGTH True", "SHOWN 1048576 [Reply cut: the first 1048576 of 8388608 bytes are shown.]"}));
}

void tst_HTTPServer::slowReaderTakesItsWholePage()
{
    // A client that takes a page of 1 MiB at 50 KB/s, about 20 s, is still being written to
    // when the idle time (10 s) has passed: it keeps its connection and gets the whole page.
    // The system holds only 32 KB of the page, as on a network path; the rest waits with
    // the server.
    // The command waits, so the connection is a socket of the event loop by the time the
    // size is set, before the reply is written.
    nextReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'x');
    beforeReply = [this] {
        QTimer::singleShot(0, server.get(), [this] {
            for (QTcpSocket* s : server->findChildren<QTcpSocket*>()) {
                const int size = 32 * 1024;
                ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
            }
        });
    };
    const QList<QByteArray> lines = python(R"PY(
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
s.connect(('127.0.0.1', port))
s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Slow')
out = b''
start = time.time()
try:
    while True:
        c = s.recv(4096)
        if not c:
            break
        out += c
        time.sleep(max(0, len(out) / 50000 - (time.time() - start)))
except ConnectionResetError:
    pass
head, body = out.split(b'\r\n\r\n', 1)
print('WHOLE', b'Content-Length: %d' % len(body) in head, b'<pre>' + b'x' * 1048576 + b'</pre>' in body,
      time.time() - start > 15)
)PY");
    QCOMPARE(lines, QList<QByteArray>{"WHOLE True True True"});
}

void tst_HTTPServer::pagesReachTheClientWhole()
{
    // However the request comes and however the page goes out (at once, or partly through
    // the event loop: a command that waits, a page larger than the system takes at once),
    // the client gets the whole page and then the end of the connection. The pages come
    // through a narrow window; the reply is five times longer as a page ("&amp;").
    nextReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, '&');
    const QList<QByteArray> lines = python(R"PY(
GET = b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
def post(command):
    return b'POST / HTTP/1.1\r\nContent-Length: %d\r\n\r\nWINID=1&CMD=%s' % (12 + len(command), command)
def ask(name, request, sending='once'):
    s = socket.socket()
    s.settimeout(20)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
    s.connect(('127.0.0.1', port))
    if sending == 'pieces':
        for i in range(0, len(request), 12):
            s.sendall(request[i:i + 12])
            time.sleep(0.1)
    else:
        s.sendall(request)
    if sending == 'halfclose':
        s.shutdown(socket.SHUT_WR)
    out, end = b'', 'clean'
    try:
        while True:
            c = s.recv(1 << 20)
            if not c:
                break
            out += c
    except ConnectionResetError:
        end = 'reset'
    s.close()
    head, _, body = out.partition(b'\r\n\r\n')
    print(name, head.split(b'\r\n')[0].decode(), b'Content-Length: %d' % len(body) in head,
          b'<form' in body, body.count(b'&amp;'), end, flush=True)
ask('AT-ONCE', GET)
ask('PIECES', GET, 'pieces')
ask('HALF-CLOSED', GET, 'halfclose')
ask('WAITED', post(b'Slow'))
ask('LARGE', post(b'Poll'))
)PY");
    const QByteArray escaped = QByteArray::number(QMHTTPServerSocket::MaxResponseBytes);
    QCOMPARE(lines, (QList<QByteArray>{"AT-ONCE HTTP/1.1 200 OK True True 0 clean", "PIECES HTTP/1.1 200 OK True True 0 clean",
                                       "HALF-CLOSED HTTP/1.1 200 OK True True 0 clean",
                                       "WAITED HTTP/1.1 200 OK True False " + escaped + " clean",
                                       "LARGE HTTP/1.1 200 OK True False " + escaped + " clean"}));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].command, QStringLiteral("Slow"));
    QVERIFY(QTest::qWaitFor([&] { return !server->IsConnected(); }, 5000));
}

void tst_HTTPServer::bytesAfterTheRequestDoNotCutTheReply()
{
    // A client sends its request and 300,000 bytes more (more than the server's socket
    // reads ahead while a command waits), and reads only after a while, a little at a time,
    // through a narrow window: whether the page goes out at once (the form, a large reply) or
    // through the event loop (a command that waits), the client reads it whole and then the
    // connection's end, never a reset.
    nextReply = QByteArray(200000, 'y');
    const QList<QByteArray> lines = python(R"PY(
import threading
def post(command):
    return b'POST / HTTP/1.1\r\nContent-Length: %d\r\n\r\nWINID=1&CMD=%s' % (12 + len(command), command)
def ask(name, request, shown):
    s = narrow(20)
    def send():
        try:
            s.sendall(request + b'z' * 300000)
        except OSError:
            pass
    sender = threading.Thread(target=send)
    sender.start()
    time.sleep(1.5)
    out, end = read_to_end(s, 4096, 0.001)
    sender.join()
    s.close()
    head, _, body = out.partition(b'\r\n\r\n')
    print(name, head.split(b'\r\n')[0].decode(), b'Content-Length: %d' % len(body) in head, shown in body,
          end, flush=True)
ask('FORM', b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n', b'<form')
ask('LARGE', post(b'Poll'), b'y' * 200000)
ask('WAITED', post(b'Slow'), b'y' * 200000)
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"FORM HTTP/1.1 200 OK True True clean", "LARGE HTTP/1.1 200 OK True True clean",
                                       "WAITED HTTP/1.1 200 OK True True clean"}));
    QVERIFY(QTest::qWaitFor([&] { return !server->IsConnected(); }, 5000));
}

void tst_HTTPServer::slowReaderThatSendsOnGetsItsWholeReply()
{
    // A client takes a reply of 1 MiB through a narrow window, about 4 KB at a time, for
    // longer than an answered connection waits for its end, and sends a byte now and then
    // meanwhile: closed while part of the reply is still with the system, the connection
    // would answer the next byte with a reset and the client lose the rest. It keeps its
    // connection as long as it takes its reply, and reads it whole and then the end.
    server->LingerMs = 700;
    nextReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'x');
    const QList<QByteArray> lines = python(R"PY(
s = narrow(20)
s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
start = time.time()
out, end = read_to_end(s, 4096, 0.01, 0.2)
head, _, body = out.partition(b'\r\n\r\n')
print('WHOLE', b'Content-Length: %d' % len(body) in head, b'<pre>' + b'x' * 1048576 + b'</pre>' in body, end,
      time.time() - start > 2)
)PY");
    QCOMPARE(lines, QList<QByteArray>{"WHOLE True True clean True"});
}

void tst_HTTPServer::theLastOfAReplyHasTimeToBeRead()
{
    // Once its page waits for its end, a client takes all of it but what its own system can
    // hold, so the rest is sent to it at once, and then, sending a byte now and then, pauses
    // for longer than LingerMs before it reads the rest. Closed while the client has not read
    // what its system holds, the connection would be reset by its next byte and the rest
    // lost: the client has LingerMs to read it from when the last of its page was seen sent,
    // and reads it whole and then the end.
    server->LingerMs = 2000;
    nextReply = QByteArray(60000, 'y');
    QTemporaryDir dir;
    const QString answered = dir.filePath(QStringLiteral("answered"));
    connect(server.get(), &QMHTTPServerSocket::replied, this, [answered] { QFile(answered).open(QIODevice::WriteOnly); });
    const QList<QByteArray> lines = python(R"PY(
import os
s = narrow(20)
s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
s.recv(1, socket.MSG_PEEK)
while not os.path.exists(sys.argv[2]):
    time.sleep(0.01)
out = b''
while b'\r\n\r\n' not in out:
    out += s.recv(4096)
head = out.split(b'\r\n\r\n')[0]
total = len(head) + 4 + int(head.split(b'Content-Length: ')[1].split(b'\r\n')[0])
while len(out) < total - 1024:
    out += s.recv(min(4096, total - 1024 - len(out)))
try:
    for i in range(26):
        s.send(b'p')
        time.sleep(0.1)
except OSError:
    sys.exit('let go while it paused')
rest, end = read_to_end(s)
head, _, body = (out + rest).partition(b'\r\n\r\n')
print('WHOLE', b'Content-Length: %d' % len(body) in head, b'<pre>' + b'y' * 60000 + b'</pre>' in body, end)
)PY",
                                           {answered});
    QCOMPARE(lines, QList<QByteArray>{"WHOLE True True clean"});
}

void tst_HTTPServer::lingeringClientsAreLetGo_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<int>("lingerMs");
    QTest::newRow("silent, after LingerMs") << "silent" << 1500;
    QTest::newRow("sending on, after LingerBytes") << "sends on" << 600000;
    QTest::newRow("not taking its reply, after LingerMs") << "stalled" << 1500;
    QTest::newRow("taking part of its reply, then no more") << "part" << 1500;
}

void tst_HTTPServer::lingeringClientsAreLetGo()
{
    // A client that has read its whole page and the end of the server's data but neither
    // closes nor stops sending is let go: a silent one once LingerMs have passed, never
    // before; one that sends on (while other clients come, when the server reads what it
    // sent) once it has sent more than LingerBytes. One that stops taking its reply while
    // the system still holds part of it keeps its place no longer than a silent one, also
    // when it took part of the reply while it waited.
    QFETCH(QString, client);
    QFETCH(int, lingerMs);
    server->LingerMs = lingerMs;
    nextReply = QByteArray(60000, 'y');
    QTemporaryDir dir;
    const QString answered = dir.filePath(QStringLiteral("answered"));
    connect(server.get(), &QMHTTPServerSocket::replied, this, [answered] { QFile(answered).open(QIODevice::WriteOnly); });
    const QList<QByteArray> lines = python(R"PY(
import os
linger_ms, client, most, answered = int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
s = narrow(10)
start = time.time()
if client in ('stalled', 'part'):
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
    s.recv(1, socket.MSG_PEEK)  # answered; the page waits, unread
    if client == 'part':
        # Once its page waits for its end, it reads part of it, and then no more.
        while not os.path.exists(answered):
            time.sleep(0.01)
        taken = 0
        while taken < 20000:
            taken += len(s.recv(20000 - taken))
    print('PAGE', True, 'clean')
else:
    s.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
    out, end = read_to_end(s)
    print('PAGE', out.startswith(b'HTTP/1.1 200') and b'name="WINID"' in out, end)
if client == 'sends on':
    sent = 0
    try:
        while sent < 64 * most:
            sent += s.send(b'z' * 65536)
            raw(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
        print('HELD after', sent)
    except OSError:
        print('LET GO' if sent > most else 'LET GO after only %d bytes' % sent)
elif let_go(s, 30):
    waited = time.time() - start
    print('LET GO' if waited >= linger_ms / 1000 else 'LET GO after only %.3f s' % waited)
else:
    print('HELD after 30 s')
)PY",
                                              {QString::number(lingerMs), client,
                                               QString::number(QMHTTPServerSocket::LingerBytes), answered});
    QCOMPARE(lines, (QList<QByteArray>{"PAGE True clean", "LET GO"}));
}

void tst_HTTPServer::evictionSparesClientsStillTakingTheirReply_data()
{
    QTest::addColumn<QString>("others");
    QTest::addColumn<QList<QByteArray>>("expected");
    // The others have read their pages whole: the oldest of them is let go, and the oldest
    // client, still taking its page, keeps it, also with the bytes it sends after the newest
    // came.
    QTest::newRow("others have their pages")
        << "delivered"
        << QList<QByteArray>{"NEWEST HTTP/1.1 200 OK clean", "FIRST OTHER LET GO True", "SECOND OTHER HELD True",
                             "OLDEST True True clean"};
    // Every one is still taking its page: the oldest is let go, the next ones wait on.
    QTest::newRow("every one still taking its page")
        << "taking" << QList<QByteArray>{"NEWEST HTTP/1.1 200 OK clean", "OLDEST LET GO True", "FIRST OTHER HELD True"};
    // As before, but the oldest has taken more of its page meanwhile: the one that has taken
    // some least recently, the first of the others, is let go, and the oldest reads its page
    // whole.
    QTest::newRow("every one still taking its page, the oldest reading on")
        << "oldest reads on"
        << QList<QByteArray>{"NEWEST HTTP/1.1 200 OK clean", "FIRST OTHER LET GO True", "SECOND OTHER HELD True",
                             "OLDEST True True clean"};
}

void tst_HTTPServer::evictionSparesClientsStillTakingTheirReply()
{
    // MaxLingering clients have been answered but do not close; the oldest has not read its
    // page yet, and sends more just as one more client comes. The newest is answered, and
    // one is let go to make room for it: first one that has its whole page, whose end loses
    // it nothing; only when every one is still taking its page, the oldest. What the one let
    // go sent is read first: closed with those bytes unread, its connection would be reset.
    // The event loop stands still while the oldest sends and the newest is accepted, so
    // nothing has read the oldest's bytes when the newest is taken.
    QFETCH(QString, others);
    QFETCH(QList<QByteArray>, expected);
    server->LingerMs = 600000;
    nextReply = QByteArray(60000, 'y');
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    const QString still = dir.filePath(QStringLiteral("still"));
    const QString sent = dir.filePath(QStringLiteral("sent"));
    ClientProcess clients;
    QVERIFY(clients.python(QString::fromUtf8(kPrelude) + QStringLiteral(R"PY(
import os
capacity, full, still, sent, mode = int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
others_take, oldest_reads = mode != 'delivered', mode == 'oldest reads on'
GET = b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
def accepted(s):
    # The server has taken the connection from the system's queue: its end has a descriptor.
    here, there = ':%04X' % s.getsockname()[1], ':%04X' % port
    with open('/proc/net/tcp') as f:
        for line in f.readlines()[1:]:
            field = line.split()
            if field[1].endswith(there) and field[2].endswith(here):
                return field[9] != '0'
    return False
def taking():
    # Answered, its page with the system, read only a little so far.
    s = narrow(20)
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
    s.recv(1, socket.MSG_PEEK)
    return s
oldest = taking()
others = []
for i in range(capacity - 1):
    if others_take:
        s = taking()
    else:
        s = socket.create_connection(('127.0.0.1', port), timeout=20)
        s.sendall(GET)
        out, end = read_to_end(s)
        if not out.startswith(b'HTTP/1.1 200') or end != 'clean':
            sys.exit('client %d: %s' % (i, end))
    others.append(s)
    sys.stderr.write('.')
open(full, 'w').close()
while not os.path.exists(still):
    time.sleep(0.01)
begun = b''
while oldest_reads and len(begun) < 20000:
    begun += oldest.recv(20000 - len(begun))
oldest.sendall(b'z' * 1000)
newest = socket.create_connection(('127.0.0.1', port), timeout=20)
newest.sendall(GET)
while not accepted(newest):
    time.sleep(0.01)
open(sent, 'w').close()
out, end = read_to_end(newest)
print('NEWEST', out.split(b'\r\n')[0].decode(), end)
if others_take and not oldest_reads:
    print('OLDEST LET GO', let_go(oldest, 20))
    print('FIRST OTHER HELD', not let_go(others[0], 1))
else:
    print('FIRST OTHER LET GO', let_go(others[0], 20))
    print('SECOND OTHER HELD', not let_go(others[1], 1))
    oldest.sendall(b'z' * 1000)
    out, end = read_to_end(oldest, 4096)
    head, _, body = (begun + out).partition(b'\r\n\r\n')
    print('OLDEST', b'Content-Length: %d' % len(body) in head, b'<pre>' + b'y' * 60000 + b'</pre>' in body, end)
)PY"),
                           {QString::number(port), QString::number(QMHTTPServerSocket::MaxLingering), full, still, sent,
                            others}));
    QVERIFY2(waitOnProgress([&] { return QFile::exists(full) || clients.finished(); },
                            [&] { return clients.errors().size(); }),
             clients.errors().constData());
    QVERIFY2(QFile::exists(full), clients.errors().constData());
    QFile(still).open(QIODevice::WriteOnly);
    QElapsedTimer frozen;
    frozen.start();
    while (!QFile::exists(sent) && frozen.elapsed() < kProgressStallMs)
        QThread::msleep(5);
    QVERIFY2(QFile::exists(sent), clients.errors().constData());
    QThread::msleep(100);  // the listener's thread hands the newest over meanwhile
    QVERIFY(clients.waitFinished());
    QCOMPARE(clients.lines(), expected);
}

void tst_HTTPServer::otherClientsAreAnsweredDuringANestedLoop()
{
    // A command that runs a nested event loop (a modal question) holds only its own
    // connection: another client is taken and answered meanwhile.
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("running"));
    beforeReply = [&] { QFile(running).open(QIODevice::WriteOnly); };
    const QList<QByteArray> lines = python(R"PY(
import os
nested = socket.create_connection(('127.0.0.1', port), timeout=20)
nested.sendall(b'POST / HTTP/1.1\r\nContent-Length: 18\r\n\r\nWINID=1&CMD=Nested')
for i in range(400):
    if os.path.exists(sys.argv[2]):
        break
    time.sleep(0.05)
print('OTHER', raw(b'GET / HTTP/1.1\r\nHost: localhost\r\n\r\n').startswith(b'HTTP/1.1 200'))
out = b''
while True:
    c = nested.recv(65536)
    if not c:
        break
    out += c
print('NESTED', out.startswith(b'HTTP/1.1 200'))
)PY",
                                           {running});
    QCOMPARE(lines, (QList<QByteArray>{"OTHER True", "NESTED True"}));
    QVERIFY(!nestedTimedOut);  // its loop ended as the other client was answered
}

void tst_HTTPServer::slowClientsGiveWayToANewRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QByteArray>>("expected");
    // Each sends half a request and, once the server drops it, connects again at once.
    QTest::newRow("half requests, 16") << "half" << 16 << QList<QByteArray>{"READY"};
    QTest::newRow("half requests, 600") << "half" << 600 << QList<QByteArray>{"READY"};
    // Each takes part of its page and then stops reading; the rest of the page waits with
    // the server.
    QTest::newRow("stalled after part of the reply, 16") << "stalled" << 16 << QList<QByteArray>{"READY"};
    QTest::newRow("stalled after part of the reply, 600") << "stalled" << 600 << QList<QByteArray>{"READY"};
    // Each takes its page a byte a second, and reads the rest once this account's command
    // is answered.
    QTest::newRow("slow readers, 16") << "slow" << 16 << QList<QByteArray>{"READY", "WHOLE 16 of 16"};
    QTest::newRow("slow readers, 600") << "slow" << 600 << QList<QByteArray>{"READY", "WHOLE 600 of 600"};
}

void tst_HTTPServer::slowClientsGiveWayToANewRequest()
{
    // Slow or stalled clients of this account hold every place the server has, or many more
    // than it has, and renew themselves as they are dropped. This account's command (curl)
    // is answered all the same: the connection that has moved least recently gives way. A
    // page a client keeps reading reaches it whole, and the server's descriptors stay within
    // its places, its answered connections and the listener's queue.
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(QList<QByteArray>, expected);
    pageReply = QByteArray(200000, 'p');
    if (kind == u"stalled")
        beforeReply = [this] { narrowSendBuffers(port, 16 * 1024); };
    const int descriptorsBefore = openDescriptors();
    int mostDescriptors = descriptorsBefore;
    QTimer sample;
    connect(&sample, &QTimer::timeout, this, [&] { mostDescriptors = std::max(mostDescriptors, openDescriptors()); });
    sample.start(20);
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    ClientProcess clients;
    QVERIFY(clients.python(QString::fromUtf8(kSlowHttpClients), {QString::number(port), kind, QString::number(count), stop}));
    QVERIFY2(waitOnProgress([&] { return clients.output().contains("READY") || clients.finished(); },
                            [&] { return std::make_pair(clients.errors().size(), calls.size()); }),
             clients.errors().constData());
    QVERIFY2(clients.output().contains("READY"), clients.errors().constData());
    nextReply = "owner's";
    const HttpReply owner = curl({"--max-time", "60", "--data-binary", "WINID=1&CMD=Poll", url()});
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(clients.waitFinished());
    QCOMPARE(owner.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(owner.lengthMatches);
    QVERIFY(owner.body.contains("<pre>owner's</pre>"));
    QCOMPARE(clients.lines(), expected);
    QVERIFY2(mostDescriptors - descriptorsBefore <= QMHTTPServerSocket::MaxConnections + QMHTTPServerSocket::MaxLingering
                                                        + RemoteListener::MaxWaiting + 32,
             qPrintable(QStringLiteral("%1 descriptors, %2 before").arg(mostDescriptors).arg(descriptorsBefore)));
}

void tst_HTTPServer::aClientThatMovesKeepsItsPlace_data()
{
    QTest::addColumn<QString>("mover");
    QTest::addColumn<QString>("crowd");
    QTest::addColumn<QList<QByteArray>>("expected");
    // Of the clients taking their pages, the stalled ones give way.
    QTest::newRow("reading its page steadily, among stalled readers")
        << "reader" << "stalled" << QList<QByteArray>{"TAKEN", "MOVED", "WHOLE True clean"};
    // Of the clients sending their requests, the stalled ones give way.
    QTest::newRow("sending its request a byte at a time, among half requests")
        << "trickler" << "held" << QList<QByteArray>{"TAKEN", "MOVED", "ANSWERED True clean"};
    // Half requests go before a client taking its page, also when each one dropped comes
    // back at once (and the next newcomer drops another).
    QTest::newRow("reading its page steadily, among half requests renewed")
        << "reader" << "half" << QList<QByteArray>{"TAKEN", "MOVED", "WHOLE True clean"};
    // One that has sent nothing yet holds no place, so none of those comes in its stead.
    QTest::newRow("yet to send its request, among half requests renewed")
        << "silent" << "half" << QList<QByteArray>{"TAKEN", "MOVED", "ANSWERED True clean"};
}

void tst_HTTPServer::aClientThatMovesKeepsItsPlace()
{
    // The oldest connection moves all the while: it takes a large page (the most of it
    // waiting with the server) a little at a time, or sends its request a byte at a time,
    // until this account's commands are answered; or it sends its request only then. Clients that do not move take every other
    // place; once the server has taken them, the oldest moves on. Each of this account's
    // commands then (one that waits, so it needs a place) is answered, and one of the others
    // gives way to it each time: the moving client keeps its place and gets its page whole,
    // or its request answered.
    QFETCH(QString, mover);
    QFETCH(QString, crowd);
    QFETCH(QList<QByteArray>, expected);
    server->IdleTimeoutMs = 60000;
    server->RequestDeadlineMs = 60000;
    pageReply = QByteArray(400000, 'p');
    beforeReply = [this] { narrowSendBuffers(port, 16 * 1024); };
    QTemporaryDir dir;
    const QString crowded = dir.filePath(QStringLiteral("crowded"));
    const QString asked = dir.filePath(QStringLiteral("asked"));
    ClientProcess moving;
    QVERIFY(moving.python(QString::fromUtf8(kPrelude) + QStringLiteral(R"PY(
import os
crowded, asked = sys.argv[3], sys.argv[4]
def moved():
    if os.path.exists(crowded) and not moved.told:
        print('MOVED', flush=True)
        moved.told = True
moved.told = False
s = narrow(60)
if sys.argv[2] == 'reader':
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Page')
    out = s.recv(1)
    print('TAKEN', flush=True)
    while not os.path.exists(asked):
        if os.path.exists(crowded) and not moved.told:
            # More than its receive buffer: the server sends more of the page.
            while len(out) < 16384:
                out += s.recv(16384 - len(out))
        moved()
        out += s.recv(256)
        time.sleep(0.05)
    rest, end = read_to_end(s)
    head, _, body = (out + rest).partition(b'\r\n\r\n')
    print('WHOLE', b'Content-Length: %d' % len(body) in head and b'<pre>' + b'p' * 400000 + b'</pre>' in body, end)
elif sys.argv[2] == 'trickler':
    s.send(b'G')
    print('TAKEN', flush=True)
    for c in b'ET / HTTP/1.1\r\nHost: 127.0.0.1\r\n':
        s.send(bytes([c]))
        time.sleep(0.1)
    while not os.path.exists(asked):
        for c in b'X-Pad: a\r\n':
            s.send(bytes([c]))
            moved()
            time.sleep(0.1)
    s.send(b'\r\n')
    out, end = read_to_end(s)
    print('ANSWERED', out.startswith(b'HTTP/1.1 200') and b'name="WINID"' in out, end)
elif sys.argv[2] == 'silent':
    print('TAKEN', flush=True)
    while not os.path.exists(asked):
        moved()
        time.sleep(0.05)
    s.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
    out, end = read_to_end(s)
    print('ANSWERED', out.startswith(b'HTTP/1.1 200') and b'name="WINID"' in out, end)
)PY"),
                            {QString::number(port), mover, crowded, asked}));
    QVERIFY2(QTest::qWaitFor([&] { return moving.output().contains("TAKEN") || moving.finished(); }, 30000),
             moving.errors().constData());
    const QString stop = dir.filePath(QStringLiteral("stop"));
    ClientProcess others;
    QVERIFY(others.python(QString::fromUtf8(kSlowHttpClients),
                          {QString::number(port), crowd, QString::number(QMHTTPServerSocket::MaxConnections - 1), stop}));
    QVERIFY2(waitOnProgress([&] { return others.output().contains("READY") || others.finished(); },
                            [&] { return others.errors().size(); }),
             others.errors().constData());
    // Taken, and what they sent read, before the moving client moves on.
    QVERIFY(QTest::qWaitFor([&] { return server->listener().handedOver() >= QMHTTPServerSocket::MaxConnections; }, 30000));
    QVERIFY(drainEventLoop());
    QFile(crowded).open(QIODevice::WriteOnly);
    QVERIFY2(QTest::qWaitFor([&] { return moving.output().contains("MOVED") || moving.finished(); }, 30000),
             moving.errors().constData());
    nextReply = "owner's";
    for (int i = 0; i < 3; ++i) {
        const HttpReply owner = curl({"--max-time", "60", "--data-binary", "WINID=1&CMD=Slow", url()});
        QCOMPARE(owner.status, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(owner.body.contains("<pre>owner's</pre>"));
    }
    QFile(asked).open(QIODevice::WriteOnly);
    QVERIFY(moving.waitFinished());
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(others.waitFinished());
    QCOMPARE(moving.lines(), expected);
}

void tst_HTTPServer::silentConnectionsGiveWayOldestFirst_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("16 silent") << QMHTTPServerSocket::MaxConnections;
    QTest::newRow("600 silent") << 600;
}

void tst_HTTPServer::silentConnectionsGiveWayOldestFirst()
{
    // Connections that send nothing wait apart from the places, so many at the most: each one
    // more turns away the one that has waited longest. This account's client connects after
    // them, pauses until the server has taken it, and then sends its request: it is
    // answered, and the silent ones closed are exactly the oldest, all but the newest that
    // wait beside it.
    QFETCH(int, count);
    server->IdleTimeoutMs = 600000;
    server->RequestDeadlineMs = 600000;
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    const QString go = dir.filePath(QStringLiteral("go"));
    ClientProcess crowd;
    QVERIFY(crowd.python(QString::fromUtf8(kSlowHttpClients), {QString::number(port), "silent", QString::number(count), stop}));
    QVERIFY2(waitOnProgress([&] { return crowd.output().contains("READY") || crowd.finished(); },
                            [&] { return crowd.errors().size(); }),
             crowd.errors().constData());
    QVERIFY2(waitOnProgress([&] { return server->listener().handedOver() >= count; },
                            [&] { return server->listener().handedOver(); }),
             crowd.errors().constData());
    QVERIFY(drainEventLoop());
    ClientProcess owner;
    QVERIFY(owner.python(QString::fromUtf8(kPrelude) + QStringLiteral(R"PY(
import os
s = socket.create_connection(('127.0.0.1', port), timeout=20)
print('CONNECTED', flush=True)
while not os.path.exists(sys.argv[2]):
    time.sleep(0.01)
s.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
out, end = read_to_end(s)
print('ANSWERED', out.split(b'\r\n')[0].decode(), b'name="WINID"' in out, end)
)PY"),
                         {QString::number(port), go}));
    QVERIFY2(waitOnProgress([&] { return server->listener().handedOver() > count || owner.finished(); },
                            [&] { return server->listener().handedOver(); }),
             owner.errors().constData());
    QVERIFY(drainEventLoop());
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(owner.waitFinished());
    QCOMPARE(owner.lines(), (QList<QByteArray>{"CONNECTED", "ANSWERED HTTP/1.1 200 OK True clean"}));
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(crowd.waitFinished());
    QCOMPARE(crowd.lines(), (QList<QByteArray>{
                                "READY", "CLOSED " + QByteArray::number(count - QMHTTPServerSocket::MaxConnections + 1)
                                             + " the oldest True"}));
}

void tst_HTTPServer::largeRepliesAreWrittenAFewAPass_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("64 at once") << 64;
    // More than wait for their turn: the rest are told the server is busy.
    QTest::newRow("600 at once") << 600;
}

void tst_HTTPServer::largeRepliesAreWrittenAFewAPass()
{
    // Many clients ask at once for a reply that fills a page. A timer of the event loop ticks
    // meanwhile: between two ticks the server writes about one page, never a page for each
    // connection taken in that pass. Every client gets its whole page, or 503 when too many
    // wait, and this account's quick command asked while they wait is answered.
    QFETCH(int, count);
    pageReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'p');
    qint64 written = 0, mostBetweenTicks = 0;
    connect(server.get(), &QMHTTPServerSocket::replied, this, [&](qint64 bytes) {
        written += bytes;
        mostBetweenTicks = std::max(mostBetweenTicks, written);
    });
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        written = 0;
    });
    ticker.start();
    ClientProcess clients;
    QVERIFY(clients.python(QString::fromUtf8(kPrelude) + QString::fromUtf8(kPageClients) + QStringLiteral(R"PY(
count = int(sys.argv[2])
connections = ask_pages(port, count, b'WINID=1&CMD=Page')
print('SENT', flush=True)
whole, busy, other = pages_answered(connections, lambda head, body: b'<pre>' + b'p' * 1048576 + b'</pre>' in body)
print('ANSWERED', whole + busy == count, 'OTHER', other)
print('BUSY', busy)
)PY"),
                            {QString::number(port), QString::number(count)}));
    QVERIFY2(waitOnProgress([&] { return clients.output().contains("SENT") || clients.finished(); },
                            [&] { return std::make_pair(clients.errors().size(), calls.size()); }),
             clients.errors().constData());
    nextReply = "owner's";
    const HttpReply owner = curl({"--max-time", "60", "--data-binary", "WINID=1&CMD=Poll", url()});
    QVERIFY2(clients.waitFinished(), clients.errors().constData());
    ticker.stop();
    QVERIFY(owner.body.contains("<pre>owner's</pre>"));
    const QList<QByteArray> lines = clients.lines();
    QCOMPARE(lines.mid(0, 2), (QList<QByteArray>{"SENT", "ANSWERED True OTHER 0"}));
    if (count <= QMHTTPServerSocket::MaxWaitingTurns)
        QCOMPARE(lines.value(2), QByteArray("BUSY 0"));
    QVERIFY2(mostBetweenTicks <= 2 * QMHTTPServerSocket::PageBytesPerPass,
             qPrintable(QStringLiteral("%1 KiB written between two ticks, %2 ticks").arg(mostBetweenTicks / 1024).arg(ticks)));
}

void tst_HTTPServer::aClientGoneBeforeItsTurnIsNotRead()
{
    // Two clients ask for a page (a read, which takes the bytes it shows) and wait for their
    // turns; while the first one's runs, the second resets its connection. Its read is not
    // run: the bytes would reach no one. The first gets its page.
    pageReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'p');
    QTemporaryDir dir;
    const QString sent = dir.filePath(QStringLiteral("sent"));
    const QString reset = dir.filePath(QStringLiteral("reset"));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    beforeReply = [&] {
        if (calls.last().windowId != 1)
            return;
        QFile(reset).open(QIODevice::WriteOnly);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(gone) && waited.elapsed() < kProgressStallMs)
            QThread::msleep(5);
    };
    ClientProcess clients;
    QVERIFY(clients.python(QString::fromUtf8(kPrelude) + QStringLiteral(R"PY(
import os, struct
sent, reset, gone = sys.argv[2], sys.argv[3], sys.argv[4]
def ask(window):
    s = socket.create_connection(('127.0.0.1', port), timeout=20)
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=%d&CMD=Page' % window)
    return s
first, second = ask(1), ask(2)
open(sent, 'w').close()
while not os.path.exists(reset):
    time.sleep(0.01)
there = ':%04X' % second.getsockname()[1]
second.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
second.close()
# Until the server's end of it is reset too.
while any(l.split()[1].endswith(':%04X' % port) and l.split()[2].endswith(there) for l in open('/proc/net/tcp').readlines()[1:]):
    time.sleep(0.01)
open(gone, 'w').close()
out, end = read_to_end(first)
head, _, body = out.partition(b'\r\n\r\n')
print('FIRST', b'Content-Length: %d' % len(body) in head and b'<pre>' + b'p' * 1048576 + b'</pre>' in body, end)
)PY"),
                            {QString::number(port), sent, reset, gone}));
    // Both are taken in one pass, after both have sent their requests.
    QElapsedTimer held;
    held.start();
    while (!QFile::exists(sent) && !clients.finished() && held.elapsed() < kProgressStallMs)
        QThread::msleep(5);
    QVERIFY2(QFile::exists(sent), clients.errors().constData());
    QVERIFY2(clients.waitFinished(), clients.errors().constData());
    QCOMPARE(clients.lines(), QList<QByteArray>{"FIRST True clean"});
    QVERIFY(drainEventLoop());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].windowId, 1);
}

void tst_HTTPServer::requestsWaitingForTheirTurnAreBounded()
{
    // While one read's command runs (the event loop's connections and posted events go on,
    // its timers, which serve the turns, do not), more reads come, each with DATA of a
    // megabyte: they wait for their turn until their DATA together would pass
    // MaxWaitingTurnBytes, and the next one is told at once that the server is busy. Once
    // the command ends, every one that waited gets its page.
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("running"));
    const QString release = dir.filePath(QStringLiteral("release"));
    beforeReply = [&] {
        if (calls.last().windowId != 1)
            return;
        QFile(running).open(QIODevice::WriteOnly);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(release) && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers, 10);
            QThread::msleep(1);
        }
    };
    pageReply = "page";
    const QByteArray prefix = "WINID=2&CMD=Page&DATA=";
    const qsizetype data = HTTPRequestReader::MaxBodyBytes - prefix.size();
    const QList<QByteArray> lines = python(R"PY(
import os
running, release, data, fitting = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
def ask(form):
    s = socket.create_connection(('127.0.0.1', port), timeout=30)
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form)
    return s
first = ask(b'WINID=1&CMD=Page')
while not os.path.exists(running):
    time.sleep(0.01)
waiting = [ask(b'WINID=2&CMD=Page&DATA=' + b'x' * data) for i in range(fitting)]
out, end = read_to_end(ask(b'WINID=2&CMD=Page&DATA=' + b'x' * data))
print('ONE MORE', out.split(b'\r\n')[0].decode(), end)
open(release, 'w').close()
for s in [first] + waiting:
    out, end = read_to_end(s)
    print('WAITED', out.split(b'\r\n')[0].decode(), b'<pre>page</pre>' in out, end)
)PY",
                                           {running, release, QString::number(data),
                                            QString::number(QMHTTPServerSocket::MaxWaitingTurnBytes / data)});
    QList<QByteArray> expected{"ONE MORE HTTP/1.1 503 Service Unavailable clean"};
    for (qsizetype i = 0; i <= QMHTTPServerSocket::MaxWaitingTurnBytes / data; ++i)
        expected << "WAITED HTTP/1.1 200 OK True clean";
    QCOMPARE(lines, expected);
}

void tst_HTTPServer::refusedFloodPausesAccepting()
{
    // With every place taken by a command being run, a flood of connections that send
    // nothing is turned away; past the limit the server stops accepting for a while. Every
    // one is closed in the end, a held connection is answered, and so is a new one once a
    // place is free.
    // The clock stands still: every refusal falls within one window however the system
    // paces the connections.
    const ScopedFakeClock stillClock;
    QTemporaryDir dir;
    const QString allHeld = dir.filePath(QStringLiteral("held"));
    released = dir.filePath(QStringLiteral("released"));
    beforeReply = [&] {
        if (calls.size() == QMHTTPServerSocket::MaxConnections)
            QFile(allHeld).open(QIODevice::WriteOnly);
    };
    const QByteArray script = QByteArray(kRefusedFloodFunction) + R"PY(
import os
held = [socket.create_connection(('127.0.0.1', port), timeout=20) for i in range(int(sys.argv[2]))]
for h in held:
    h.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Hold')
while not os.path.exists(sys.argv[4]):
    time.sleep(0.01)
refused = refused_flood(int(sys.argv[3]))
print('REFUSED', refused)
open(sys.argv[5], 'w').close()
out = b''
while True:
    c = held[0].recv(65536)
    if not c: break
    out += c
print('HELD', out.split(b'\r\n')[0].decode())
print('NEW', raw(b'GET / HTTP/1.1\r\n\r\n').split(b'\r\n')[0].decode())
)PY";
    const QList<QByteArray> lines = python(script.constData(),
                                              {QString::number(QMHTTPServerSocket::MaxConnections),
                                               QString::number(RefusalLimiter::MaxPerWindow + 20), allHeld, released});
    QCOMPARE(lines, (QList<QByteArray>{"REFUSED " + QByteArray::number(RefusalLimiter::MaxPerWindow + 20),
                                       "HELD HTTP/1.1 200 OK", "NEW HTTP/1.1 200 OK"}));
    QVERIFY(server->listener().refusals().pauses() >= 1);
}

void tst_HTTPServer::slowRequestsMeetTheDeadline_data()
{
    QTest::addColumn<QByteArray>("atOnce");
    QTest::addColumn<QByteArray>("trickled");
    QTest::newRow("header lines") << QByteArray() << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n");
    QTest::newRow("body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 40\r\n\r\n")
                          << QByteArray("WINID=1&CMD=Poll&DATA=xxxxxxxxxxxxxxxxxx");
}

void tst_HTTPServer::slowRequestsMeetTheDeadline()
{
    // A byte every 100 ms never lets the connection go idle; the request must still be all
    // there by the deadline.
    QFETCH(QByteArray, atOnce);
    QFETCH(QByteArray, trickled);
    server->RequestDeadlineMs = 800;
    const QByteArray script = "at_once = bytes.fromhex('" + atOnce.toHex() + "')\ntrickled = bytes.fromhex('" + trickled.toHex()
                              + R"PY(')
s = socket.create_connection(('127.0.0.1', port), timeout=10)
start = time.time()
try:
    s.sendall(at_once)
    for i in range(len(trickled)):
        s.send(trickled[i:i + 1])
        time.sleep(0.1)
    print('SENT ALL', s.recv(100)[:12])
except (ConnectionResetError, BrokenPipeError):
    print('CLOSED', time.time() - start >= 0.7)
)PY";
    QCOMPARE(python(script.constData()), QList<QByteArray>{"CLOSED True"});
    QVERIFY(calls.isEmpty());
}

void tst_HTTPServer::otherAccountIsRefused()
{
    SKIP_UNLESS_OTHER_USER();
    ClientProcess other;
    QVERIFY(other.start(OtherUser::program(), OtherUser::pythonArguments(QStringLiteral(R"PY(
import socket, sys
try:  # reset at once, maybe before the client has finished connecting
    s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=10)
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
    print('REPLY', s.recv(100)[:12])
except (ConnectionResetError, BrokenPipeError):
    print('REPLY', b'')
)PY"),
                                                                         {QString::number(port)})));
    QVERIFY(other.waitFinished());
    QCOMPARE(other.lines(), QList<QByteArray>{"REPLY b''"});
    QVERIFY(calls.isEmpty());
    // This account's own client is answered.
    QCOMPARE(curl({"--data-binary", "WINID=1&CMD=Poll", url()}).status, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(calls.size(), 1);
}

void tst_HTTPServer::replacementPages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile form(dir.filePath("form.html"));
    QVERIFY(form.open(QIODevice::WriteOnly));
    form.write("<p>own form <version></p>");
    form.close();
    // A pipe in place of a page must neither block nor be read.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("success.html")).constData(), 0600), 0);
    server->setHTMLPath(dir.path());
    QCOMPARE(server->HTMLPath(), dir.path());
    const HttpReply get = curl({url()});
    QCOMPARE(get.body, QByteArray("<p>own form 2.4.0 (Build 1425), 64-bit, x86</p>"));
    const HttpReply post = curl({"--data-binary", "WINID=1&CMD=Poll", url()});
    QVERIFY(post.body.contains("<pre>done</pre>"));  // the built-in success page
    server->setHTMLPath(dir.filePath("missing"));
    QCOMPARE(server->HTMLPath(), QString());
}

void tst_HTTPServer::listenFailures()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost));
    QMHTTPServerSocket s;
    QSignalSpy errors(&s, &QMHTTPServerSocket::Error);
    s.setPort(other.serverPort());
    s.Listen();
    QVERIFY(errors.wait(2000));
    QCOMPARE(errors.first().value(0).toInt(), 105);
    QCOMPARE(errors.first().value(1).toString(), QStringLiteral("Port already in use"));
    QVERIFY(!s.IsListening());
    s.setPort(70000);
    s.Listen();
    QVERIFY(errors.wait(2000));
    QCOMPARE(errors.last().value(0).toInt(), 107);
    QCOMPARE(errors.last().value(1).toString(), QStringLiteral("Invalid Port"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPServer)
#include "tst_HTTPServer.moc"
