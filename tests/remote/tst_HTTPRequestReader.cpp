// The HTTP server's request reader on its own: heads and bodies whole, in any pieces, and every
// edge of the head and of the body's framing, each with the answer it gets and how soon the
// reader knows it.
#include "remote/HTTPRequestReader.h"

#include "TestRegistry.h"

#include <QTest>

namespace {

// What a run of the reader came to, filled in by readWhole() and readByBytes() alike so that
// requests() can compare the two. A status of -1 stands for a request that ended before it was
// whole, with no fault found.
struct ReadOutcome {
    int status = 0;       // 0: whole
    qsizetype used = 0;   // bytes taken
    qsizetype knownAt = -1;  // bytes fed, one at a time, when it was whole or failed
    QByteArray head;
    QByteArray body;
};

// The bounds that the size rows of requests_data() are built around: 28672 bytes of head and
// 1048576 of body. Changing either means changing those rows too.
HTTPRequestReader::Limits readerTestLimits()
{
    return {28 * 1024, 1024 * 1024};
}

// Fed whole, with the head judged as the server does (the head, then the body).
ReadOutcome readWhole(const QByteArray& bytes)
{
    HTTPRequestReader r(readerTestLimits());
    ReadOutcome o;
    QByteArrayView rest(bytes);
    // One call is not enough even with all the bytes at hand: take() stops where the head ends, so
    // a body needs a further call with what is left.
    while (!rest.isEmpty() && !r.whole() && !r.failed()) {
        const qsizetype n = r.take(rest);
        // Nothing taken means the rest would never shrink, and the loop would not end.
        if (n == 0)
            break;
        o.used += n;
        rest = rest.sliced(n);
    }
    o.status = r.failed() ? r.status() : r.whole() ? 0 : -1;
    o.head = r.head();
    o.body = r.body();
    return o;
}

// Fed a byte at a time.
ReadOutcome readByBytes(const QByteArray& bytes)
{
    HTTPRequestReader r(readerTestLimits());
    ReadOutcome o;
    for (qsizetype i = 0; i < bytes.size() && !r.whole() && !r.failed(); ++i) {
        o.used += r.take(QByteArrayView(bytes).sliced(i, 1));
        // Only the byte that settles the matter gets here, since the loop stops after it; i counts
        // from 0, hence the 1 added. A request that stays incomplete leaves knownAt at -1.
        if (r.whole() || r.failed())
            o.knownAt = i + 1;
    }
    o.status = r.failed() ? r.status() : r.whole() ? 0 : -1;
    o.head = r.head();
    o.body = r.body();
    return o;
}

} // namespace

class tst_HTTPRequestReader : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void headAsItCame();
    void expectations();
    void bytesAfterTheRequestAreLeft();
};

void tst_HTTPRequestReader::requests_data()
{
    // The request, its outcome (0: whole, -1: not yet whole), the body read, and for a fault
    // the byte at which it is known (0: any time up to the end).
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("knownAt");
    const QByteArray post = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const QByteArray chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    // A row that names no body expects an empty one, also where a fault comes after some body
    // bytes were read, as in "a chunk without its line end".
    auto row = [](const char* name, const QByteArray& request, int status, const QByteArray& body = {}, int knownAt = 0) {
        QTest::newRow(name) << request << status << body << knownAt;
    };
    row("GET", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 0);
    row("HTTP/1.0, bare LFs", "GET /x HTTP/1.0\nHost: a\n\n", 0);
    row("blank lines before the request line", "\r\n\n\r\nGET / HTTP/1.1\r\n\r\n", 0);
    row("a length", post + "Content-Length: 5\r\n\r\nabcde", 0, "abcde");
    row("a length with blanks", post + "Content-Length:  5 \t\r\n\r\nabcde", 0, "abcde");
    row("the same length twice", post + "Content-Length: 5\r\ncontent-length: 5\r\n\r\nabcde", 0, "abcde");
    row("a list of one length", post + "Content-Length: 5, 5\r\n\r\nabcde", 0, "abcde");
    row("a body not yet whole", post + "Content-Length: 6\r\n\r\nabcde", -1, "abcde");
    row("no body", "POST / HTTP/1.1\r\n\r\n", 0);
    // Sizes 5 and 3 join to eight bytes; the extension after the semicolon adds nothing to the
    // body, and the chunk of size 0 ends it.
    row("chunks", chunked + "5\r\nabcde\r\n3;ext=\"x y\"\r\nfgh\r\n0\r\n\r\n", 0, "abcdefgh");
    row("chunks, a blank after the coding, trailers", post + "Transfer-Encoding: Chunked \r\n\r\n2\nab\n0\nX-T: 1\n\n", 0, "ab");
    row("chunk size in capitals", chunked + "A\r\n0123456789\r\n0\r\n\r\n", 0, "0123456789");

    row("two different lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcde", 400);
    row("a length list that differs", post + "Content-Length: 5, 6\r\n\r\nabcde", 400);
    row("a length that is not digits", post + "Content-Length: 5x\r\n\r\nabcde", 400);
    row("a negative length", post + "Content-Length: -5\r\n\r\n", 400);
    row("an empty length", post + "Content-Length:\r\n\r\n", 400);
    // Above the signed 64-bit maximum of 9223372036854775807, so it is a malformed length (400),
    // unlike 1048577 below, which is a proper number over the bound (413).
    row("a length past any body", post + "Content-Length: 9999999999999999999\r\n\r\n", 400);
    row("a length beside chunks", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400);
    row("another coding", post + "Transfer-Encoding: gzip\r\n\r\n", 501);
    row("another coding before chunks", post + "Transfer-Encoding: gzip, chunked\r\n\r\n", 501);
    row("chunks twice", post + "Transfer-Encoding: chunked, chunked\r\n\r\n", 400);
    row("an empty coding", post + "Transfer-Encoding: \r\n\r\n", 400);
    row("chunks in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400);
    row("a blank before the colon", post + "Transfer-Encoding : gzip\r\n\r\n", 400, {}, post.size() + 18);
    // The name with its colon is 15 bytes and the line end two more; the blank that opens the next
    // line is the 18th, and that is where the fold shows.
    row("a folded line", post + "Content-Length:\r\n 5\r\n\r\nabcde", 400, {}, post.size() + 18);
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    row("a control byte in a value", post + "X-A: a\x01" "b\r\n\r\n", 400, {}, post.size() + 7);
    // The size is given because a plain C string would end at the NUL.
    row("a NUL in a value", post + QByteArray("X-A: a\0b\r\n\r\n", 12), 400, {}, post.size() + 7);
    // The CR is byte 15 and could still start a line end; only the X after it, byte 16, proves
    // that it stands alone.
    row("a CR alone", "GET / HTTP/1.1\rX: a\r\n\r\n", 400, {}, 16);
    row("an HTTP/0.9 line", "GET /\r\n", 400, {}, 6);
    row("a TLS hello", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 400, {}, 1);
    row("no target", "GET  HTTP/1.1\r\n\r\n", 400, {}, 5);
    row("a blank after the version", "GET / HTTP/1.1 \r\n\r\n", 400, {}, 15);
    row("the version in small letters", "GET / http/1.1\r\n\r\n", 400, {}, 7);
    row("HTTP/2", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505, {}, 12);
    row("a chunk size that is not hex", chunked + "x\r\n", 400, {}, chunked.size() + 1);
    // Fifteen digits still fit a signed 64-bit number; the sixteenth overflows it, so the answer
    // is 400 at that digit rather than 413.
    row("a chunk size past any body", chunked + "F000000000000000\r\n", 400, {}, chunked.size() + 16);
    row("a chunk without its line end", chunked + "2\r\nabc\r\n", 400, {}, chunked.size() + 6);
    row("a chunk line too long", chunked + "1;" + QByteArray(5000, 'x') + "\r\n", 400);

    const QByteArray pad = "GET / HTTP/1.1\r\nX-Pad: ";
    // The 4 is the closing CRLF CRLF, which counts towards the head: the whole comes to exactly
    // 28672 bytes. The next row subtracts 3 and so has one more.
    row("a head at its bound", pad + QByteArray(28 * 1024 - pad.size() - 4, 'a') + "\r\n\r\n", 0);
    row("a head one byte over", pad + QByteArray(28 * 1024 - pad.size() - 3, 'a') + "\r\n\r\n", 431, {}, 28 * 1024 + 1);
    // Each line is 8 bytes: 3000 of them make 24018 with the request line and the end, while 3600
    // make 28800 and pass the bound by themselves.
    row("many short lines within the bound", "GET / HTTP/1.1\r\n" + QByteArray("X-a: b\r\n").repeated(3000) + "\r\n", 0);
    row("many short lines past the bound", "GET / HTTP/1.1\r\n" + QByteArray("X-a: b\r\n").repeated(3600) + "\r\n", 431);
    // Skipped blank lines use up the head's bound as well, here 30000 bytes. With no request line
    // finished by then, the answer is 414 and not 431.
    row("blank lines past the bound", QByteArray("\r\n").repeated(15000) + "GET / HTTP/1.1\r\n\r\n", 414);
    row("a request line too long", "GET /" + QByteArray(30000, 'a') + " HTTP/1.1\r\n\r\n", 414, {}, 28 * 1024 + 1);
    row("a body announced too long", post + "Content-Length: 1048577\r\n\r\n", 413);
    // 0x80000 and 0x80001 add up to 1048577, one over the bound. The second chunk is refused on
    // its size line, with none of its data sent.
    row("chunks past the bound", chunked + "80000\r\n" + QByteArray(0x80000, 'a') + "\r\n80001\r\n", 413);
}

void tst_HTTPRequestReader::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, knownAt);
    const ReadOutcome whole = readWhole(request);
    QCOMPARE(whole.status, status);
    QCOMPARE(whole.body, body);
    // In pieces of any size, the same; a fault is known at its byte, before the rest comes.
    const ReadOutcome bytes = readByBytes(request);
    QCOMPARE(bytes.status, status);
    QCOMPARE(bytes.body, body);
    QCOMPARE(bytes.head, whole.head);
    if (status != 0 && knownAt > 0)
        QCOMPARE(bytes.knownAt, knownAt);
    if (status == 0) {
        QCOMPARE(whole.used, request.size());
        // Trimming drops blank lines sent ahead of the request line, which the head does not hold
        // either.
        QVERIFY(whole.head.startsWith(request.trimmed().left(3)));
    }
}

void tst_HTTPRequestReader::headAsItCame()
{
    // The head as it came, blank lines before it left out; names as sent, values trimmed.
    HTTPRequestReader r(readerTestLimits());
    const QByteArray request = "\r\nPOST /a?b HTTP/1.1\r\nHost:  127.0.0.1:80 \r\nX-Empty:\r\nOrigin:\thttp://x\r\n\r\n";
    QCOMPARE(r.take(request), request.size());
    QVERIFY(r.whole());
    QCOMPARE(r.head(), request.mid(2));
    QCOMPARE(r.method(), QByteArrayView("POST"));
    const HTTPRequest h = r.request();
    QCOMPARE(h.method, QByteArray("POST"));
    QCOMPARE(h.headers.size(), 3);
    QCOMPARE(h.header("host"), QByteArray("127.0.0.1:80"));
    QCOMPARE(h.header("X-Empty"), QByteArray(""));
    // An empty value compares equal to a null one, so this check is what shows that the header was
    // kept.
    QVERIFY(h.hasHeader("X-Empty"));
    QCOMPARE(h.header("ORIGIN"), QByteArray("http://x"));
}

void tst_HTTPRequestReader::expectations()
{
    const QByteArray lengthHead = "POST / HTTP/1.%1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n";
    for (const int minor : {0, 1}) {
        HTTPRequestReader r(readerTestLimits());
        const QByteArray head = QString::fromLatin1(lengthHead).arg(minor).toLatin1();
        QCOMPARE(r.take(head + "abc"), head.size());  // it stops where the head ends
        QVERIFY(r.headWhole() && !r.whole());
        // The same header counts under HTTP/1.1 only; a 1.0 client knows no interim 100 reply.
        QCOMPARE(r.expectsContinue(), minor == 1);
        QCOMPARE(r.announced(), 3);
        QCOMPARE(r.take("abc"), 3);
        QVERIFY(r.whole());
    }
}

void tst_HTTPRequestReader::bytesAfterTheRequestAreLeft()
{
    const QByteArray request = "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab";
    HTTPRequestReader r(readerTestLimits());
    const QByteArray sent = request + "GET / HTTP/1.1\r\n\r\n";
    QByteArrayView rest(sent);
    // The first call takes the head, the second the two body bytes; a third, below, must take
    // nothing, so that the next request stays with the caller.
    rest = rest.sliced(r.take(rest));
    rest = rest.sliced(r.take(rest));
    QVERIFY(r.whole());
    QCOMPARE(rest, QByteArrayView("GET / HTTP/1.1\r\n\r\n"));
    QCOMPARE(r.take(rest), 0);
    QCOMPARE(r.body(), QByteArray("ab"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPRequestReader)
#include "tst_HTTPRequestReader.moc"
