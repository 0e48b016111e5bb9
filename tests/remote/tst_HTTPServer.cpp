// The HTTP command server against curl and python3 clients on 127.0.0.1: the form page,
// POSTed commands with quoted arguments however their requests are sent, the refusal of
// other sites' requests and of other accounts' connections, connections served
// independently, limits, pages that reach slow and narrow clients whole, answered
// connections waiting for their clients' end, commands run a pass's worth at a time, and
// listen failures. Crowds of clients: tst_HTTPCrowds.
#include "FakeSeams.h"
#include "HTTPTestServer.h"
#include "OtherUser.h"
#include "SlowHttpClients.h"
#include "TestEvents.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "remote/HTTPConnections.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/socket.h>
#include <sys/stat.h>

class tst_HTTPServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void getAnswersTheForm();
    void pagesHaveTheirLayout_data();
    void pagesHaveTheirLayout();
    void postRunsTheCommand_data();
    void postRunsTheCommand();
    void invalidFormGetsTheErrorPage();
    void bodyAfterTheHeaderLines();
    void otherSitesAreRefused_data();
    void otherSitesAreRefused();
    void connectionsAreIndependent();
    void limits_data();
    void limits();
    void headsAtTheirEdgesAreRead_data();
    void headsAtTheirEdgesAreRead();
    void idleConnectionsAreClosed();
    void requestsHaveADeadline_data();
    void requestsHaveADeadline();
    void onlyBytesThatCameAreHeld();
    void longRepliesAreCut();
    void slowReaderTakesItsWholePage_data();
    void slowReaderTakesItsWholePage();
    void pagesReachTheClientWhole();
    void bytesAfterTheRequestDoNotCutTheReply();
    void slowReaderThatSendsOnGetsItsWholeReply();
    void theLastOfAReplyHasTimeToBeRead();
    void lingeringClientsAreLetGo_data();
    void lingeringClientsAreLetGo();
    void otherClientsAreAnsweredDuringANestedLoop();
    void commandsRunAPassAtATime_data();
    void commandsRunAPassAtATime();
    void aClientGoneBeforeItsTurnIsNotRun_data();
    void aClientGoneBeforeItsTurnIsNotRun();
    void aClientThatEndsItsSendingIsAnswered_data();
    void aClientThatEndsItsSendingIsAnswered();
    void pagesBesideWaitingCommands();
    void otherAccountIsRefused();
    void replacementPages();
    void listenFailures();
    void closeLetsGoOfWaitingCommands();
    void aReplyReachesOnlyItsOwnClient_data();
    void aReplyReachesOnlyItsOwnClient();

private:
    std::unique_ptr<HTTPTestServer> t;
};

void tst_HTTPServer::init()
{
    t = std::make_unique<HTTPTestServer>();
    QVERIFY(t->listen());
}

void tst_HTTPServer::cleanup()
{
    t.reset();
}

void tst_HTTPServer::getAnswersTheForm()
{
    const HttpReply r = t->curl({t->url() + "any/path?x=1"});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(r.lengthMatches);
    QVERIFY(r.body.contains("name=\"WINID\""));
    QVERIFY(r.body.contains("2.4.0 (Build 1425)"));
    QVERIFY(r.body.contains("test platform"));
    QVERIFY(t->calls.isEmpty());
    // Any letter case and protocol version; the connection ends after the reply.
    const QList<QByteArray> lines = t->python(R"PY(
r = raw(b'get /Other HTTP/1.0\r\n\r\n')
print(r.split(b'\r\n')[0].decode(), b'name="WINID"' in r)
r = raw(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
print('|'.join(sorted(line.split(b':')[0].decode() for line in r.split(b'\r\n\r\n')[0].split(b'\r\n')[1:])))
)PY");
    // The head says the length, nothing more.
    QCOMPARE(lines, (QList<QByteArray>{"HTTP/1.1 200 OK True", "Content-Length"}));
}

void tst_HTTPServer::pagesHaveTheirLayout_data()
{
    // Every page, however it is asked for: its status line, its length and nothing more, then
    // the page and the end of the connection.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("shown");
    const auto post = [](QByteArray version, QByteArray more, QByteArray form) {
        return "POST / " + version + "\r\nHost: 127.0.0.1\r\n" + more + "Content-Length: " + QByteArray::number(form.size())
               + "\r\n\r\n" + form;
    };
    QTest::newRow("form, HTTP/1.1") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray("name=\"WINID\"");
    QTest::newRow("form, HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("name=\"WINID\"");
    QTest::newRow("form, asked to close") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                                          << QByteArray("name=\"WINID\"");
    QTest::newRow("form, HTTP/1.0 kept alive") << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n")
                                               << QByteArray("name=\"WINID\"");
    QTest::newRow("success, HTTP/1.1") << post("HTTP/1.1", "", "WINID=1&CMD=Poll") << QByteArray("<pre>polled</pre>");
    QTest::newRow("success, HTTP/1.0") << post("HTTP/1.0", "", "WINID=1&CMD=Poll") << QByteArray("<pre>polled</pre>");
    QTest::newRow("success, asked to close") << post("HTTP/1.1", "Connection: close\r\n", "WINID=1&CMD=Poll")
                                             << QByteArray("<pre>polled</pre>");
    QTest::newRow("success, larger than the system takes at once")
        << post("HTTP/1.0", "", "WINID=1&CMD=Page") << QByteArray("<pre>" + QByteArray(300000, 'p') + "</pre>");
    QTest::newRow("error, HTTP/1.1") << post("HTTP/1.1", "", "CMD=Poll") << QByteArray("Invalid data received");
    QTest::newRow("error, HTTP/1.0") << post("HTTP/1.0", "", "CMD=Poll") << QByteArray("Invalid data received");
}

void tst_HTTPServer::pagesHaveTheirLayout()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, shown);
    t->nextReply = "polled";
    t->pageReply = QByteArray(300000, 'p');
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("request")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(request) == request.size());
    file.close();
    const QList<QByteArray> got = t->python(R"PY(
s = socket.create_connection(('127.0.0.1', port), timeout=20)
s.sendall(open(sys.argv[2], 'rb').read())
out, end = read_to_end(s)
head, _, body = out.partition(b'\r\n\r\n')
print(head == b'HTTP/1.1 200 OK\r\nContent-Length: %d' % len(body), end)
print(body.hex())
)PY",
                                            {file.fileName()});
    QCOMPARE(got.value(0), QByteArray("True clean"));
    QVERIFY(QByteArray::fromHex(got.value(1)).contains(shown));
}

void tst_HTTPServer::postRunsTheCommand_data()
{
    QTest::addColumn<QStringList>("curlArgs");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("windowId");
    QTest::addColumn<QList<QByteArray>>("args");
    const auto body = [](const char* form) { return QStringList{"--data-binary", form}; };
    QTest::newRow("two words") << body("WINID=3&CMD=Write&DATA=two+words") << "Write" << 3LL << QList<QByteArray>{"two", "words"};
    QTest::newRow("quoted value") << body("WINID=0&CMD=SetParameter&DATA=Port+%22TCP%3A127.0.0.1%3A23+x%22")
                                  << "SetParameter" << 0LL << QList<QByteArray>{"Port", "TCP:127.0.0.1:23 x"};
    QTest::newRow("no DATA") << body("WINID=1&CMD=ReadAll") << "ReadAll" << 1LL << QList<QByteArray>{""};
    QTest::newRow("no WINID value") << body("WINID=&CMD=WindowCount") << "WindowCount" << 0LL << QList<QByteArray>{""};
    QTest::newRow("bytes kept") << body("WINID=2&CMD=Write&DATA=%00%FF%0D") << "Write" << 2LL
                                << QList<QByteArray>{QByteArray("\x00\xFF\r", 3)};
    // As HTTP libraries send a POST: a body in chunks, a body that waits for "100 Continue".
    QTest::newRow("chunked") << (QStringList{"-H", "Transfer-Encoding: chunked"} + body("WINID=4&CMD=Write&DATA=a+b"))
                             << "Write" << 4LL << QList<QByteArray>{"a", "b"};
    QTest::newRow("100-continue") << (QStringList{"-H", "Expect: 100-continue"} + body("WINID=5&CMD=Poll")) << "Poll"
                                  << 5LL << QList<QByteArray>{""};
    // The fields are read from the whole request, the request line and header lines too.
    QTest::newRow("form in the address") << QStringList{"--data-binary", "", "--url-query", "+WINID=7&CMD=Poll&DATA=c+d&"}
                                         << "Poll" << 7LL << QList<QByteArray>{"c", "d"};
}

void tst_HTTPServer::postRunsTheCommand()
{
    QFETCH(QStringList, curlArgs);
    QFETCH(QString, command);
    QFETCH(qint64, windowId);
    QFETCH(QList<QByteArray>, args);
    t->nextReply = "reply text";
    const HttpReply r = t->curl(curlArgs + QStringList{t->url()});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(r.lengthMatches);
    QVERIFY(r.body.contains("<pre>reply text</pre>"));
    QCOMPARE(t->calls.size(), 1);
    QCOMPARE(t->calls[0].command, command);
    QCOMPARE(t->calls[0].windowId, windowId);
    QCOMPARE(t->calls[0].args, args);
}

void tst_HTTPServer::invalidFormGetsTheErrorPage()
{
    const HttpReply r = t->curl({"--data-binary", "CMD=Write&WINID=3&DATA=x", t->url()});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(r.body.contains("Invalid data received"));
    QVERIFY(t->calls.isEmpty());
    // A reply shows as text: markup or a tag in it is not taken as such.
    t->nextReply = "before <ERROR> & <script> after";
    const HttpReply later = t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()});
    QVERIFY(later.body.contains("before &lt;ERROR&gt; &amp; &lt;script&gt; after"));
    // The message stays for later pages that show it.
    QTemporaryDir pages;
    QFile success(pages.filePath(QStringLiteral("success.html")));
    QVERIFY(success.open(QIODevice::WriteOnly) && success.write("<p><response>|<error></p>") > 0);
    success.close();
    t->server->setHTMLPath(pages.path());
    t->nextReply = "polled";
    const HttpReply shown = t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()});
    QVERIFY2(shown.body.contains("<p>polled|Invalid data received</p>"), shown.body.constData());
}

void tst_HTTPServer::bodyAfterTheHeaderLines()
{
    // python sends the body in a write of its own after the header lines; a raw client sends
    // the request a few bytes at a time.
    t->nextReply = "polled";
    const QList<QByteArray> lines = t->python(R"PY(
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
s = socket.create_connection(('127.0.0.1', port), timeout=10)
request = post(b'WINID=6&CMD=Poll')
for i in range(0, len(request), 5):
    s.sendall(request[i:i + 5])
    time.sleep(0.02)
out, end = read_to_end(s)
print(out.split(b'\r\n')[0].decode(), b'<pre>polled</pre>' in out, end)
)PY");
    QCOMPARE(lines.join('|'), QByteArray("200 True|200 True|HTTP/1.1 200 OK True clean"));
    QCOMPARE(t->calls.size(), 3);
    QCOMPARE(t->calls[0].args, (QList<QByteArray>{"a", "b"}));
    QCOMPARE(t->calls[1].windowId, 4);
    QCOMPARE(t->calls[2].windowId, 6);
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
    const HttpReply r = t->curl(headers + QStringList{"--data-binary", "WINID=1&CMD=Write&DATA=x", t->url()});
    QCOMPARE(r.status, QByteArray("HTTP/1.1 403 Forbidden"));
    QVERIFY(t->calls.isEmpty());
    // The form page itself posting back is fine.
    const HttpReply own = t->curl({"-H", QStringLiteral("Origin: http://127.0.0.1:%1").arg(t->port), "--data-binary",
                                   "WINID=1&CMD=Write&DATA=x", t->url()});
    QCOMPARE(own.status, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(t->calls.size(), 1);
}

void tst_HTTPServer::connectionsAreIndependent()
{
    // A stalled request and a command that waits hold only their own connections: another
    // client is answered while the command still waits. A client that leaves raises no
    // error.
    QSignalSpy errors(t->server.get(), &QMHTTPServerSocket::Error);
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    const QList<QByteArray> lines = t->python(R"PY(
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
)PY",
                                              {t->released});
    QCOMPARE(lines, (QList<QByteArray>{"FORM True", "HELD True"}));
    // Every connection, the stalled one too, has been let go before the errors are counted.
    QVERIFY(QTest::qWaitFor([&] { return !t->server->IsConnected(); }, 10000));
    QVERIFY(drainEventLoop());
    QCOMPARE(errors.size(), 0);
    QVERIFY(t->server->IsListening());
}

void tst_HTTPServer::limits_data()
{
    // Requests the server will not read are answered, and no command runs.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("neither GET nor POST") << QByteArray("PUT / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                          << QByteArray("HTTP/1.1 405 Method Not Allowed");
    QTest::newRow("body too large, announced")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5000000\r\n\r\nWINID=1&CMD=Poll") << QByteArray("HTTP/1.1 413 Content Too Large");
    QByteArray chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        chunked += "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
    QTest::newRow("body too large, in chunks") << chunked + "0\r\n\r\n" << QByteArray("HTTP/1.1 413 Content Too Large");
    // The client sends its whole body before it reads, and reads the refusal.
    for (const int mb : {4, 8, 12}) {
        QTest::addRow("body of %d MB, announced, sent whole", mb)
            << "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(mb << 20) + "\r\n\r\n" + QByteArray(mb << 20, 'x')
            << QByteArray("HTTP/1.1 413 Content Too Large");
        QByteArray chunks = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < mb * 16; ++i)
            chunks += "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        QTest::addRow("body of %d MB, in chunks", mb) << chunks + "0\r\n\r\n" << QByteArray("HTTP/1.1 413 Content Too Large");
    }
    QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                                     << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("length of -1") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\nWINID=1&CMD=Poll")
                                  << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("length not a number") << QByteArray("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\nWINID=1&CMD=Poll")
                                         << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("two different lengths")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 16\r\nContent-Length: 8\r\n\r\nWINID=1&CMD=Poll")
        << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("length and chunks")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 16\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nWINID=1&CMD=Poll\r\n0\r\n\r\n")
        << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("another transfer coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nWINID=1&CMD=Poll")
                                             << QByteArray("HTTP/1.1 501 Not Implemented");
    // A head is at most 28 KB, blank lines before its request line counted.
    const int head = 28 * 1024;
    QTest::newRow("header lines too long") << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(100000, 'a') + "\r\n\r\n"
                                           << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    QTest::newRow("head just over its bound") << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(head - 20, 'a') + "\r\n\r\n"
                                              << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    QTest::newRow("head at its bound") << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(head - 27, 'a') + "\r\n\r\n"
                                       << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("head at its bound after blank lines")
        << "\r\n\r\nGET / HTTP/1.1\r\nX-Pad: " + QByteArray(head - 27, 'a') + "\r\n\r\n"
        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    QTest::newRow("request line too long") << "GET /" + QByteArray(100000, 'a') + " HTTP/1.1\r\n\r\n"
                                           << QByteArray("HTTP/1.1 414 URI Too Long");
    QTest::newRow("no protocol version") << QByteArray("GET /\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
    // Answered as soon as the wrong byte comes: the client sends no more and waits.
    QTest::newRow("an HTTP/0.9 request, the client waiting") << QByteArray("GET /\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("a TLS hello") << QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11)
                                 << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("HTTP/2") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << QByteArray("HTTP/1.1 505 HTTP Version Not Supported");
    QTest::newRow("a blank before a field's colon")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding : gzip\r\n\r\nWINID=1&CMD=Poll") << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("a folded length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length:\r\n 16\r\n\r\nWINID=1&CMD=Poll") << QByteArray("HTTP/1.1 400 Bad Request");
}

void tst_HTTPServer::headsAtTheirEdgesAreRead_data()
{
    QTest::addColumn<QByteArray>("request");
    const QByteArray form = "WINID=1&CMD=Poll";
    QTest::newRow("blank lines before the request line")
        << "\r\n\n\r\nPOST / HTTP/1.1\r\nContent-Length: 16\r\n\r\n" + form;
    QTest::newRow("a length with blanks") << "POST / HTTP/1.1\r\nContent-Length:  16 \t\r\n\r\n" + form;
    QTest::newRow("the same length twice") << "POST / HTTP/1.1\r\nContent-Length: 16\r\nContent-Length: 16\r\n\r\n" + form;
    QTest::newRow("chunks, a blank after the coding")
        << "POST / HTTP/1.1\r\nTransfer-Encoding: chunked \r\n\r\n10\r\n" + form + "\r\n0\r\n\r\n";
    QTest::newRow("bare line ends") << "POST / HTTP/1.0\nContent-Length: 16\n\n" + form;
}

void tst_HTTPServer::headsAtTheirEdgesAreRead()
{
    // Heads at the edges the reader takes: each runs its command once and is answered once.
    QFETCH(QByteArray, request);
    const QList<QByteArray> lines = t->python(R"PY(
out = raw(bytes.fromhex(sys.argv[2]))
print(out.split(b'\r\n')[0].decode(), sum(line.startswith(b'HTTP/1.') for line in out.split(b'\r\n')), b'<pre>done</pre>' in out)
)PY",
                                              {QString::fromLatin1(request.toHex())});
    QCOMPARE(lines, QList<QByteArray>{"HTTP/1.1 200 OK 1 True"});
    QCOMPARE(t->calls.size(), 1);
}

void tst_HTTPServer::limits()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("request")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(request) == request.size());
    file.close();
    const QList<QByteArray> lines = t->python(R"PY(
request = open(sys.argv[2], 'rb').read()
s = socket.create_connection(('127.0.0.1', port), timeout=20)
sent = 'sent'
try:
    s.sendall(request)
except OSError as e:
    sent = e.__class__.__name__
out, end = read_to_end(s)
heads = sum(line.startswith(b'HTTP/1.') for line in out.split(b'\r\n'))
print(out.split(b'\r\n')[0].decode(), sent, end, 'heads', heads)
)PY",
                                              {file.fileName()});
    // The client sends its whole request and then reads the answer, one head, and the end.
    QCOMPARE(lines, QList<QByteArray>{status + " sent clean heads 1"});
    QVERIFY(t->calls.isEmpty());
}

void tst_HTTPServer::idleConnectionsAreClosed()
{
    // A request that sends nothing more within the idle time is answered 408 and closed, one
    // that sends nothing at all is closed; one sending its request slowly but steadily is
    // answered.
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->IdleTimeoutSeconds = 1;
    QVERIFY(t->listen());
    const QList<QByteArray> lines = t->python(R"PY(
idle = socket.create_connection(('127.0.0.1', port), timeout=10)
idle.sendall(b'POST / HTTP/1.1\r\n')
silent = socket.create_connection(('127.0.0.1', port), timeout=10)
print('IDLE', read_to_end(idle)[0].split(b'\r\n')[0].decode(), 'SILENT', silent.recv(100) == b'')
steady = socket.create_connection(('127.0.0.1', port), timeout=10)
for c in b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: aaaaaaaaaaaaaaaa\r\n\r\n':
    steady.send(bytes([c]))
    time.sleep(0.05)
out, end = read_to_end(steady)
print('STEADY', out.split(b'\r\n')[0].decode(), end)
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"IDLE HTTP/1.1 408 Request Timeout SILENT True", "STEADY HTTP/1.1 200 OK clean"}));
}

void tst_HTTPServer::requestsHaveADeadline_data()
{
    // However steadily its bytes come, a request not whole RequestTimeoutSeconds after its
    // connect is answered 408 and closed; the rule is tried with 2 s (a byte every 0.4 s,
    // within the idle time of 1 s).
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("trickled");
    const QByteArray pad = "X-Pad: " + QByteArray(200, 'a') + "\r\n";
    QTest::newRow("head") << QByteArray() << "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + pad;
    QTest::newRow("body") << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 300\r\n\r\n")
                          << "WINID=1&CMD=Poll&DATA=" + QByteArray(278, 'a');
    QTest::newRow("body in chunks") << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                    << QByteArray("1\r\na\r\n").repeated(30);
}

void tst_HTTPServer::requestsHaveADeadline()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, trickled);
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->RequestTimeoutSeconds = 2;
    t->server->IdleTimeoutSeconds = 1;
    QVERIFY(t->listen());
    const QList<QByteArray> lines = t->python(R"PY(
import select
head, trickled = bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
s = socket.create_connection(('127.0.0.1', port), timeout=30)
start = time.time()
s.sendall(head)
out, at = b'', 0
try:
    while time.time() - start < 30:
        if at < len(trickled):
            s.send(trickled[at:at + 1])
            at += 1
        if select.select([s], [], [], 0.4)[0]:
            c = s.recv(65536)
            out += c
            if not c:
                break
except OSError:
    pass
print('CLOSED', '%.1f' % (time.time() - start), 'SENT ALL', at >= len(trickled), out.split(b'\r\n')[0].decode())
)PY",
                                              {QString::fromLatin1(head.toHex()), QString::fromLatin1(trickled.toHex())});
    QCOMPARE(lines.size(), 1);
    const QList<QByteArray> words = lines[0].split(' ');
    QCOMPARE(words.mid(2).join(' '), QByteArray("SENT ALL False HTTP/1.1 408 Request Timeout"));
    QVERIFY2(words.value(1).toDouble() >= 1.9, lines[0].constData());
    QVERIFY(t->calls.isEmpty());
}

void tst_HTTPServer::onlyBytesThatCameAreHeld()
{
    // Clients that announce bodies of a megabyte, together more than the bound on held bytes,
    // and send little of them hold only what they sent: this account's quick command is
    // answered beside them. Their time is up after RequestTimeoutSeconds: each is told so.
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->RequestTimeoutSeconds = 3;
    QVERIFY(t->listen());
    ClientProcess trickling;
    QVERIFY(t->startPython(trickling, R"PY(
count = int(sys.argv[2])
held = []
for i in range(count):
    s = socket.create_connection(('127.0.0.1', port), timeout=30)
    s.sendall(b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\nWINID=1&CMD=Poll&DATA=')
    held.append(s)
print('ANNOUNCED', flush=True)
answered, late = 0, 0
for s in held:
    out, end = read_to_end(s)
    answered += len(out) > 0
    late += out.startswith(b'HTTP/1.1 408 ')
print('ANSWERED', answered)
print(late)
)PY",
                           {QString::number(HTTPAdmission::MaxHeldBytes / HTTPAdmission::MaxRequestBytes + 8)}));
    QVERIFY2(QTest::qWaitFor([&] { return trickling.output().contains("ANNOUNCED") || trickling.finished(); }, 30000),
             trickling.errors().constData());
    const HttpReply owner = t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()});
    QCOMPARE(owner.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(!trickling.finished());
    QVERIFY(trickling.waitFinished());
    const QByteArray count = QByteArray::number(HTTPAdmission::MaxHeldBytes / HTTPAdmission::MaxRequestBytes + 8);
    QCOMPARE(trickling.lines().mid(1), (QList<QByteArray>{"ANSWERED " + count, count}));
    QCOMPARE(t->calls.size(), 1);
}

void tst_HTTPServer::longRepliesAreCut()
{
    // A reply far larger than a page shows, to a client that does not read it: another
    // client is answered meanwhile, and the page says where the reply was cut.
    t->nextReply = QByteArray(8 * 1024 * 1024, 'x');
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    ClientProcess idle;
    QVERIFY(t->startPython(idle, R"PY(
import os
s = narrow(60)
s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 15\r\n\r\nWINID=1&CMD=Big')
s.recv(1, socket.MSG_PEEK)
print('ANSWERING', flush=True)
while not os.path.exists(sys.argv[2]):
    time.sleep(0.05)
out, end = read_to_end(s, 1 << 20)
head, body = out.split(b'\r\n\r\n', 1)
print('LENGTH', b'Content-Length: %d' % len(body) in head)
shown = body[body.index(b'<pre>') + 5:body.index(b'</pre>')]
print('SHOWN', shown.count(b'x'), shown.replace(b'x', b'').strip().decode())
)PY",
                           {go}));
    QVERIFY2(QTest::qWaitFor([&] { return idle.output().contains("ANSWERING") || idle.finished(); }, 30000),
             idle.errors().constData());
    t->nextReply = "small";
    const HttpReply other = t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()});
    QCOMPARE(other.status, QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(other.body.contains("<pre>small</pre>"));
    QVERIFY(!idle.finished());
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(idle.waitFinished());
    QCOMPARE(idle.lines(),
             (QList<QByteArray>{"ANSWERING", "LENGTH True", "SHOWN 1048576 [Reply cut: the first 1048576 of 8388608 bytes are shown.]"}));
}

void tst_HTTPServer::slowReaderTakesItsWholePage_data()
{
    QTest::addColumn<double>("pause");
    QTest::addColumn<QByteArray>("whole");
    QTest::newRow("pausing less than the idle time") << 0.4 << QByteArray("True");
    QTest::newRow("pausing longer than the idle time") << 2.5 << QByteArray("False");
}

void tst_HTTPServer::slowReaderTakesItsWholePage()
{
    // A client takes a page of 256 KiB at 100 KB/s, longer than the reply's idle time (here
    // 1 s), and pauses halfway: a page goes on as long as its client takes some of it within
    // the idle time, and is given up once it takes none for longer. The system holds only
    // 32 KB of the page, as on a network path; the rest waits with the server.
    QFETCH(double, pause);
    QFETCH(QByteArray, whole);
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->ReplyIdleTimeoutSeconds = 1;
    QVERIFY(t->listen());
    t->nextReply = QByteArray(256 * 1024, 'x');
    const int port = t->port;
    t->beforeReply = [port] { narrowSendBuffers(port, 32 * 1024); };
    const QList<QByteArray> lines = t->python(R"PY(
pause = float(sys.argv[2])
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
        if len(out) < 131072 <= len(out) + len(c):
            time.sleep(pause)
            start += pause
        out += c
        time.sleep(max(0, len(out) / 100000 - (time.time() - start)))
except ConnectionResetError:
    pass
head, _, body = out.partition(b'\r\n\r\n')
print('WHOLE', b'Content-Length: %d' % len(body) in head and b'<pre>' + b'x' * 262144 + b'</pre>' in body)
)PY",
                                              {QString::number(pause)});
    QCOMPARE(lines, QList<QByteArray>{"WHOLE " + whole});
}

void tst_HTTPServer::pagesReachTheClientWhole()
{
    // However the request comes and however the page goes out (at once, after a command
    // that waits, larger than the system takes at once), the client gets the whole page and
    // then the end of the connection. The pages come through a narrow window; the reply is
    // five times longer as a page ("&amp;").
    t->nextReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, '&');
    const QList<QByteArray> lines = t->python(R"PY(
GET = b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
def command(name):
    return b'POST / HTTP/1.1\r\nContent-Length: %d\r\n\r\nWINID=1&CMD=%s' % (12 + len(name), name)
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
    out, end = read_to_end(s, 1 << 20)
    s.close()
    head, _, body = out.partition(b'\r\n\r\n')
    print(name, head.split(b'\r\n')[0].decode(), b'Content-Length: %d' % len(body) in head,
          b'<form' in body, body.count(b'&amp;'), end, flush=True)
ask('AT-ONCE', GET)
ask('PIECES', GET, 'pieces')
ask('HALF-CLOSED', GET, 'halfclose')
ask('WAITED', command(b'Slow'))
ask('LARGE', command(b'Poll'))
)PY");
    const QByteArray escaped = QByteArray::number(QMHTTPServerSocket::MaxResponseBytes);
    QCOMPARE(lines, (QList<QByteArray>{"AT-ONCE HTTP/1.1 200 OK True True 0 clean", "PIECES HTTP/1.1 200 OK True True 0 clean",
                                       "HALF-CLOSED HTTP/1.1 200 OK True True 0 clean",
                                       "WAITED HTTP/1.1 200 OK True False " + escaped + " clean",
                                       "LARGE HTTP/1.1 200 OK True False " + escaped + " clean"}));
    QCOMPARE(t->calls.size(), 2);
    QCOMPARE(t->calls[0].command, QStringLiteral("Slow"));
    QVERIFY(QTest::qWaitFor([&] { return !t->server->IsConnected(); }, 10000));
}

void tst_HTTPServer::bytesAfterTheRequestDoNotCutTheReply()
{
    // A client sends its request and 300,000 bytes more, and reads only after a while, a
    // little at a time, through a narrow window: whether the page is the form, a large reply
    // or one after a command that waits, the client reads it whole and then the
    // connection's end, never a reset.
    t->nextReply = QByteArray(200000, 'y');
    const QList<QByteArray> lines = t->python(R"PY(
import threading
def command(name):
    return b'POST / HTTP/1.1\r\nContent-Length: %d\r\n\r\nWINID=1&CMD=%s' % (12 + len(name), name)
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
ask('LARGE', command(b'Poll'), b'y' * 200000)
ask('WAITED', command(b'Slow'), b'y' * 200000)
)PY");
    QCOMPARE(lines, (QList<QByteArray>{"FORM HTTP/1.1 200 OK True True clean", "LARGE HTTP/1.1 200 OK True True clean",
                                       "WAITED HTTP/1.1 200 OK True True clean"}));
}

void tst_HTTPServer::slowReaderThatSendsOnGetsItsWholeReply()
{
    // A client takes a reply of 1 MiB through a narrow window, about 4 KB at a time, for
    // longer than an answered connection waits for its end, and sends a byte now and then
    // meanwhile: closed while part of the reply is still with the system, the connection
    // would answer the next byte with a reset and the client lose the rest. It keeps its
    // connection as long as it takes its reply, and reads it whole and then the end.
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->LingerMs = 700;
    QVERIFY(t->listen());
    t->nextReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'x');
    const QList<QByteArray> lines = t->python(R"PY(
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
    // Once the server has handed its page to the system, a client takes all of it but what
    // its own system can hold, so the rest is sent to it at once, and then, sending a byte
    // now and then, pauses for longer than LingerMs before it reads the rest. Closed while
    // the client has not read what its system holds, the connection would be reset by its
    // next byte and the rest lost: the client has LingerMs to read it from when the last of
    // its page was seen sent, and reads it whole and then the end.
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->LingerMs = 2000;
    QVERIFY(t->listen());
    t->nextReply = QByteArray(60000, 'y');
    const QList<QByteArray> lines = t->python(R"PY(
s = narrow(20)
s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
s.recv(1, socket.MSG_PEEK)
wait_shut(s)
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
)PY");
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
    // before; one that sends on once it has sent more than LingerBytes. One that stops
    // taking its reply while the system still holds part of it keeps its place no longer
    // than a silent one, also when it took part of the reply while it waited.
    QFETCH(QString, client);
    QFETCH(int, lingerMs);
    t.reset();
    t = std::make_unique<HTTPTestServer>();
    t->server->LingerMs = lingerMs;
    QVERIFY(t->listen());
    t->nextReply = QByteArray(60000, 'y');
    const QList<QByteArray> lines = t->python(R"PY(
linger_ms, client, most = int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
s = narrow(10)
start = time.time()
if client in ('stalled', 'part'):
    s.sendall(b'POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\nWINID=1&CMD=Poll')
    s.recv(1, socket.MSG_PEEK)  # answered; the page waits, unread
    if client == 'part':
        # Once the server has handed its page to the system, it reads part of it, and then no more.
        wait_shut(s)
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
        print('HELD after', sent)
    except OSError:
        print('LET GO' if sent > most else 'LET GO after only %d bytes' % sent)
elif let_go(s, 30):
    waited = time.time() - start
    print('LET GO' if waited >= linger_ms / 1000 else 'LET GO after only %.3f s' % waited)
else:
    print('HELD after 30 s')
)PY",
                                              {QString::number(lingerMs), client, QString::number(HTTPConnections::LingerBytes)});
    QCOMPARE(lines, (QList<QByteArray>{"PAGE True clean", "LET GO"}));
}

void tst_HTTPServer::otherClientsAreAnsweredDuringANestedLoop()
{
    // A command that runs a nested event loop (a modal question) holds only its own
    // connection: another client is answered meanwhile, and its answer ends the loop.
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("running"));
    const QString answered = dir.filePath(QStringLiteral("answered"));
    bool nestedTimedOut = false;
    t->beforeReply = [&] {
        if (t->calls.last().command != u"Nested")
            return;
        QFile(running).open(QIODevice::WriteOnly);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (QFile::exists(answered))
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(20000, &loop, [&] {
            nestedTimedOut = true;
            loop.quit();
        });
        loop.exec();
    };
    const QList<QByteArray> lines = t->python(R"PY(
import os
nested = socket.create_connection(('127.0.0.1', port), timeout=30)
nested.sendall(b'POST / HTTP/1.1\r\nContent-Length: 18\r\n\r\nWINID=1&CMD=Nested')
while not os.path.exists(sys.argv[2]):
    time.sleep(0.01)
print('OTHER', raw(post(b'WINID=2&CMD=Poll')).startswith(b'HTTP/1.1 200'))
open(sys.argv[3], 'w').close()
out, end = read_to_end(nested)
print('NESTED', out.startswith(b'HTTP/1.1 200'))
)PY",
                                              {running, answered});
    QCOMPARE(lines, (QList<QByteArray>{"OTHER True", "NESTED True"}));
    QVERIFY(!nestedTimedOut);
}

void tst_HTTPServer::commandsRunAPassAtATime_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("64 at once") << 64;
    // More than run and wait for their turn: some are told the server is busy.
    QTest::newRow("600 at once") << 600;
}

void tst_HTTPServer::commandsRunAPassAtATime()
{
    // Many clients ask at once for a reply that fills a page. A timer of the event loop ticks
    // meanwhile: between two ticks the commands make about a page, never a page for each
    // connection. Every client gets its whole page, or 503 before its command runs, and this
    // account's quick command asked while they wait is answered.
    QFETCH(int, count);
    t->pageReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, 'p');
    qint64 made = 0, mostBetweenTicks = 0;
    t->beforeReply = [&] {
        if (t->calls.last().command == u"Page")
            mostBetweenTicks = std::max(mostBetweenTicks, made += t->pageReply.size());
    };
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        made = 0;
    });
    ticker.start();
    ClientProcess clients;
    QVERIFY(t->startPython(clients, (QByteArray(kPageClients) + R"PY(
count = int(sys.argv[2])
room(count)
connections = ask_pages(port, count, b'WINID=1&CMD=Page')
print('SENT', flush=True)
whole, busy, other = pages_answered(connections, lambda head, body: b'<pre>' + b'p' * 1048576 + b'</pre>' in body)
print('ANSWERED', whole + busy == count, 'OTHER', other)
print('WHOLE', whole)
print('BUSY', busy)
)PY").constData(),
                           {QString::number(count)}));
    QVERIFY2(waitOnProgress([&] { return clients.output().contains("SENT") || clients.finished(); },
                            [&] { return std::make_pair(clients.errors().size(), t->calls.size()); }),
             clients.errors().constData());
    t->nextReply = "owner's";
    const HttpReply owner = t->curl({"--max-time", "60", "--data-binary", "WINID=1&CMD=Poll", t->url()});
    QVERIFY2(clients.waitFinished(), clients.errors().constData());
    ticker.stop();
    QVERIFY(owner.body.contains("<pre>owner's</pre>"));
    const QList<QByteArray> lines = clients.lines();
    QCOMPARE(lines.mid(0, 2), (QList<QByteArray>{"SENT", "ANSWERED True OTHER 0"}));
    // A page refused ran no command.
    const qsizetype pages = std::count_if(t->calls.cbegin(), t->calls.cend(), [](const HttpCall& c) { return c.command == u"Page"; });
    QCOMPARE(lines.value(2), "WHOLE " + QByteArray::number(pages));
    if (count <= HTTPAdmission::MaxPages + HTTPAdmission::MaxTurns)
        QCOMPARE(lines.value(3), QByteArray("BUSY 0"));
    QVERIFY2(mostBetweenTicks <= 2 * QMHTTPServerSocket::ReplyBytesPerPass,
             qPrintable(QStringLiteral("%1 KiB made between two ticks, %2 ticks").arg(mostBetweenTicks / 1024).arg(ticks)));
}

void tst_HTTPServer::aClientGoneBeforeItsTurnIsNotRun_data()
{
    QTest::addColumn<QString>("command");
    for (const char* command : {"Page", "Poll"})
        QTest::addRow("%s, client reset", command) << command;
}

void tst_HTTPServer::aClientGoneBeforeItsTurnIsNotRun()
{
    // A command waits for its turn: a read behind reads that hold every page's place, or a
    // quick command while the event loop is held. Its client goes meanwhile, resetting its
    // connection. Once its turn comes its command does not run: a read would take bytes no
    // one gets. The others get their pages.
    QFETCH(QString, command);
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    t->pageReply = "page";
    const bool page = command == u"Page";
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    if (!page) {
        // The first command holds the event loop until the client has gone.
        t->beforeReply = [&] {
            if (t->calls.size() != 1)
                return;
            QFile(blocked).open(QIODevice::WriteOnly);
            for (int i = 0; i < 6000 && !QFile::exists(t->released); ++i)
                QThread::msleep(10);
        };
    }
    const QList<QByteArray> lines = t->python(R"PY(
import os, struct
places, released, command, blocked = int(sys.argv[2]), sys.argv[3], sys.argv[4].encode(), sys.argv[5]
def ask(command, window):
    s = socket.create_connection(('127.0.0.1', port), timeout=30)
    form = b'WINID=%d&CMD=%s' % (window, command)
    s.sendall(post(form))
    return s
if command == b'Page':
    held = [ask(b'HoldPage', 1) for i in range(places)]
else:
    held = [ask(b'Block', 1)]
    while not os.path.exists(blocked):
        time.sleep(0.01)
gone = ask(command, 2)
time.sleep(0.5)  # the server has it waiting for its turn
there = ':%04X' % gone.getsockname()[1]
gone.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
gone.close()
# Until the server's end of it has seen the reset.
while any(l.split()[1].endswith(':%04X' % port) and l.split()[2].endswith(there) and l.split()[3] == '01'
          for l in open('/proc/net/tcp').readlines()[1:]):
    time.sleep(0.01)
open(released, 'w').close()
whole = 0
for s in held:
    out, end = read_to_end(s)
    whole += (b'<pre>page</pre>' in out or b'<pre>done</pre>' in out) and end == 'clean'
print('HELD', whole)
)PY",
                                              {QString::number(HTTPAdmission::MaxPages), t->released, command, blocked});
    const int held = page ? HTTPAdmission::MaxPages : 1;
    QCOMPARE(lines, QList<QByteArray>{"HELD " + QByteArray::number(held)});
    QVERIFY(drainEventLoop());
    QCOMPARE(t->calls.size(), held);
    for (const HttpCall& c : std::as_const(t->calls))
        QCOMPARE(c.windowId, 1);
}

void tst_HTTPServer::aClientThatEndsItsSendingIsAnswered_data()
{
    // How scripts end a request: the sending side shut after it (socat, "nc -N", many
    // HTTP/1.0 clients), also while the command waits for its turn or runs.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("command");
    QTest::newRow("shut at once, quick") << "shut" << "Poll";
    QTest::newRow("shut at once, waits") << "shut" << "Slow";
    QTest::newRow("shut at once, page") << "shut" << "Page";
    QTest::newRow("shut while its turn is held, quick") << "held" << "Poll";
    QTest::newRow("shut while its turn is held, page") << "held" << "Page";
    QTest::newRow("socat") << "socat" << "Poll";
}

void tst_HTTPServer::aClientThatEndsItsSendingIsAnswered()
{
    // Its command runs once and it reads its whole answer.
    QFETCH(QString, how);
    QFETCH(QString, command);
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    t->pageReply = "page";
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    t->beforeReply = [&] {
        // A quick command behind the held one waits for the event loop.
        if (how != u"held" || command != u"Poll" || t->calls.size() != 1)
            return;
        QFile(blocked).open(QIODevice::WriteOnly);
        for (int i = 0; i < 6000 && !QFile::exists(t->released); ++i)
            QThread::msleep(10);
    };
    const QList<QByteArray> lines = t->python(R"PY(
import os, subprocess
how, command, released, blocked, places = sys.argv[2], sys.argv[3].encode(), sys.argv[4], sys.argv[5], int(sys.argv[6])
request = post(b'WINID=2&CMD=' + command)
held = []
if how == 'held':
    if command == b'Page':
        for i in range(places):
            h = socket.create_connection(('127.0.0.1', port), timeout=30)
            h.sendall(post(b'WINID=1&CMD=HoldPage'))
            held.append(h)
    else:
        h = socket.create_connection(('127.0.0.1', port), timeout=30)
        h.sendall(post(b'WINID=1&CMD=Block'))
        held.append(h)
        while not os.path.exists(blocked):
            time.sleep(0.01)
if how == 'socat':
    out = subprocess.run(['socat', '-t', '60', '-', 'TCP:127.0.0.1:%d' % port], input=request,
                         capture_output=True, timeout=60).stdout
    end = 'clean'
else:
    s = socket.create_connection(('127.0.0.1', port), timeout=30)
    s.sendall(request)
    s.shutdown(socket.SHUT_WR)
    if held:
        time.sleep(0.5)  # it waits for its turn, its sending side shut
        open(released, 'w').close()
    out, end = read_to_end(s)
for h in held:
    read_to_end(h)
head, _, body = out.partition(b'\r\n\r\n')
print(head.split(b'\r\n')[0].decode(), b'Content-Length: %d' % len(body) in head, end,
      b'<pre>page</pre>' in body or b'<pre>done</pre>' in body)
)PY",
                                              {how, command, t->released, blocked, QString::number(HTTPAdmission::MaxPages)});
    QCOMPARE(lines, QList<QByteArray>{"HTTP/1.1 200 OK True clean True"});
    QVERIFY(drainEventLoop());
    QCOMPARE(std::count_if(t->calls.cbegin(), t->calls.cend(), [](const HttpCall& c) { return c.windowId == 2; }), 1);
}

void tst_HTTPServer::pagesBesideWaitingCommands()
{
    // Every place for a command that waits is taken: one more such command is refused before
    // it runs, and a page-sized read goes whole, as a quick command is answered.
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    t->pageReply = QByteArray(QMHTTPServerSocket::MaxResponseBytes, '&');
    ClientProcess held;
    QVERIFY(t->startPython(held, R"PY(
import os
held = [socket.create_connection(('127.0.0.1', port), timeout=60) for i in range(int(sys.argv[2]))]
for s in held:
    s.sendall(post(b'WINID=1&CMD=Hold'))
while not os.path.exists(sys.argv[3]):
    time.sleep(0.02)
print('HELD', sum(read_to_end(s)[0].startswith(b'HTTP/1.1 200') for s in held))
)PY",
                           {QString::number(HTTPAdmission::MaxWaiting), t->released}));
    QVERIFY2(QTest::qWaitFor([&] { return t->calls.size() == HTTPAdmission::MaxWaiting || held.finished(); }, 30000),
             held.errors().constData());
    const QList<QByteArray> lines = t->python(R"PY(
def ask(form):
    s = socket.create_connection(('127.0.0.1', port), timeout=30)
    s.sendall(post(form))
    out, end = read_to_end(s)
    head, _, body = out.partition(b'\r\n\r\n')
    return head.split(b'\r\n')[0].decode(), b'Content-Length: %d' % len(body) in head, body.count(b'&amp;'), end
print('WAITS', *ask(b'WINID=2&CMD=Hold'))
print('PAGE', *ask(b'WINID=3&CMD=Page'))
print('QUICK', *ask(b'WINID=4&CMD=Poll'))
)PY");
    QFile(t->released).open(QIODevice::WriteOnly);
    QVERIFY(held.waitFinished());
    QCOMPARE(held.lines(), QList<QByteArray>{"HELD " + QByteArray::number(HTTPAdmission::MaxWaiting)});
    QCOMPARE(lines, (QList<QByteArray>{"WAITS HTTP/1.1 503 Service Unavailable True 0 clean",
                                       "PAGE HTTP/1.1 200 OK True " + QByteArray::number(QMHTTPServerSocket::MaxResponseBytes) + " clean",
                                       "QUICK HTTP/1.1 200 OK True 0 clean"}));
    for (const HttpCall& c : std::as_const(t->calls))
        QVERIFY(c.windowId != 2);  // refused before it ran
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
                                                                         {QString::number(t->port)})));
    QVERIFY(other.waitFinished());
    QCOMPARE(other.lines(), QList<QByteArray>{"REPLY b''"});
    QVERIFY(t->calls.isEmpty());
    // This account's own client is answered.
    QCOMPARE(t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()}).status, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(t->calls.size(), 1);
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
    t->server->setHTMLPath(dir.path());
    QCOMPARE(t->server->HTMLPath(), dir.path());
    const HttpReply get = t->curl({t->url()});
    QCOMPARE(get.body, QByteArray("<p>own form 2.4.0 (Build 1425), 64-bit, x86</p>"));
    const HttpReply post = t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()});
    QVERIFY(post.body.contains("<pre>done</pre>"));  // the built-in success page
    t->server->setHTMLPath(dir.filePath("missing"));
    QCOMPARE(t->server->HTMLPath(), QString());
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

void tst_HTTPServer::closeLetsGoOfWaitingCommands()
{
    // Closing the server while commands wait (one running, pages waiting for their turn)
    // drops their connections and runs none of the waiting ones; a command that ends later
    // finds nobody to answer, and the server listens again as new.
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    ClientProcess clients;
    QVERIFY(t->startPython(clients, R"PY(
places = int(sys.argv[2])
held = [socket.create_connection(('127.0.0.1', port), timeout=30) for i in range(places + 3)]
for i, s in enumerate(held):
    s.sendall(post(b'WINID=%d&CMD=HoldPage' % (1 if i < places else 2)))
unanswered = 0
for s in held:
    out, end = read_to_end(s)
    unanswered += out == b''
print('DROPPED', unanswered == len(held))
)PY",
                           {QString::number(HTTPAdmission::MaxPages)}));
    QVERIFY2(QTest::qWaitFor([&] { return t->calls.size() == HTTPAdmission::MaxPages || clients.finished(); }, 30000),
             clients.errors().constData());
    QTest::qWait(300);  // the three more wait for their turn by now (or are dropped unread all the same)
    t->server->Close();
    QVERIFY(!t->server->IsListening());
    QVERIFY(clients.waitFinished());
    QCOMPARE(clients.lines(), QList<QByteArray>{"DROPPED True"});
    QFile(t->released).open(QIODevice::WriteOnly);
    QVERIFY(drainEventLoop());
    QTest::qWait(100);
    QCOMPARE(t->calls.size(), HTTPAdmission::MaxPages);
    t->server->Listen();
    QVERIFY(t->server->IsListening());
    QCOMPARE(t->curl({"--data-binary", "WINID=1&CMD=Poll", t->url()}).status, QByteArray("HTTP/1.1 200 OK"));
}

void tst_HTTPServer::aReplyReachesOnlyItsOwnClient_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Close and Listen") << "again";
    QTest::newRow("Disconnect") << "disconnect";
    QTest::newRow("another port") << "port";
}

void tst_HTTPServer::aReplyReachesOnlyItsOwnClient()
{
    // A command still running when the server closes its connections (Close and Listen,
    // Disconnect, a new port) ends after a new client's command has begun: its reply goes
    // nowhere, and the new client gets its own answer when its own command ends.
    QFETCH(QString, how);
    QTemporaryDir dir;
    t->released = dir.filePath(QStringLiteral("released"));
    const QString step = dir.filePath(QStringLiteral("step"));
    ClientProcess clients;
    QVERIFY(t->startPython(clients, R"PY(
import os, select
step, released = sys.argv[2], sys.argv[3]
def wait_for(name):
    while not os.path.exists(step + name):
        time.sleep(0.01)
first = socket.create_connection(('127.0.0.1', port), timeout=30)
first.sendall(post(b'WINID=1&CMD=Hold'))
wait_for('relistened')
second = socket.create_connection(('127.0.0.1', int(open(step + 'relistened').read())), timeout=30)
second.sendall(post(b'WINID=2&CMD=Hold'))
wait_for('first ended')
print('EARLY', bool(select.select([second], [], [], 0.5)[0]), 'FIRST', read_to_end(first)[0] == b'')
open(released + '2', 'w').close()
out, end = read_to_end(second)
print('SECOND', out.split(b'\r\n')[0].decode(), b'<pre>done</pre>' in out, end)
)PY",
                           {step, t->released}));
    QVERIFY2(QTest::qWaitFor([&] { return t->calls.size() == 1 || clients.finished(); }, 30000), clients.errors().constData());
    if (how == u"disconnect") {
        t->server->Disconnect();
    } else {
        t->server->Close();
        if (how == u"port")
            t->server->setPort(t->port = freeLocalPort());
        t->server->Listen();
    }
    QVERIFY(t->server->IsListening());
    QFile relistened(step + "relistened");
    QVERIFY(relistened.open(QIODevice::WriteOnly) && relistened.write(QByteArray::number(t->port)) > 0);
    relistened.close();
    QVERIFY2(QTest::qWaitFor([&] { return t->calls.size() == 2 || clients.finished(); }, 30000), clients.errors().constData());
    QFile(t->released + "1").open(QIODevice::WriteOnly);
    QVERIFY(QTest::qWaitFor([&] { return t->finished == 1; }, 30000));
    QVERIFY(drainEventLoop());
    QFile(step + "first ended").open(QIODevice::WriteOnly);
    QVERIFY(clients.waitFinished());
    QCOMPARE(clients.lines(), (QList<QByteArray>{"EARLY False FIRST True", "SECOND HTTP/1.1 200 OK True clean"}));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPServer)
#include "tst_HTTPServer.moc"
