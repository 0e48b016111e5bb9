// The HTTP command server's text side without sockets: form fields, quoted arguments, page
// tags, the reply frame, pages made as they go out, and the access check.
#include "TestRegistry.h"
#include "remote/HTTPAccessCheck.h"
#include "remote/HTTPCommandDispatcher.h"
#include "remote/HTTPForm.h"
#include "remote/HTTPPage.h"

#include <QTest>
#include <limits>
#include <time.h>

class tst_HTTPForm : public QObject {
    Q_OBJECT
private slots:
    void formFields_data();
    void formFields();
    void arguments_data();
    void arguments();
    void quotedSearch_data();
    void quotedSearch();
    void splitCostGrowsWithTheData();
    void responseNote();
    void hexEscapes();
    void pages_data();
    void pages();
    void escaping_data();
    void escaping();
    void access_data();
    void access();
    void commandKinds_data();
    void commandKinds();
};

using ArgList = QList<QByteArray>;

namespace {

// Processor time of this thread: other programs on a busy machine do not count.
qint64 threadCpuNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// "" for no fields; otherwise "cmd|winid number|data".
void tst_HTTPForm::formFields_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("fields");
    const QByteArray head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QTest::newRow("WINID first") << head + "WINID=3&CMD=Write&DATA=two+words" << "Write|3|two words";
    QTest::newRow("CMD before WINID is unseen") << head + "CMD=Write&WINID=3&DATA=x" << "";
    QTest::newRow("no WINID") << head + "CMD=Write&DATA=x" << "";
    QTest::newRow("no CMD") << head + "WINID=1&DATA=x" << "";
    QTest::newRow("keys in any case") << head + "winid=2&cmd=Poll" << "Poll|2|";
    QTest::newRow("percent and plus") << head + "WINID=1&CMD=A%2BB&DATA=%22a+b%22+c%2B" << "A+B|1|\"a b\" c+";
    QTest::newRow("DATA with a second =") << head + "WINID=1&CMD=Write&DATA=a=b" << "Write|1|";
    QTest::newRow("empty WINID reads 0") << head + "WINID=&CMD=WindowCount" << "WindowCount|0|";
    QTest::newRow("WINID not a number reads 0") << head + "WINID=x7&CMD=WindowCount" << "WindowCount|0|";
    QTest::newRow("WINID fraction cut") << head + "WINID=2.9&CMD=Poll" << "Poll|2|";
    QTest::newRow("later field wins") << head + "WINID=1&CMD=A&CMD=B" << "B|1|";
}

void tst_HTTPForm::formFields()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, fields);
    const auto f = HTTPForm::ParseData(request);
    if (fields.isEmpty()) {
        QVERIFY(!f);
        return;
    }
    QVERIFY(f);
    QCOMPARE(f->command + u'|' + QString::number(HTTPForm::windowIdNumber(f->windowId)) + u'|' + QString::fromUtf8(f->data),
             fields);
}

void tst_HTTPForm::arguments_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<ArgList>("args");
    QTest::newRow("empty") << QByteArray() << ArgList{""};
    QTest::newRow("words") << QByteArray("a b") << ArgList{"a", "b"};
    QTest::newRow("two blanks") << QByteArray("a  b") << ArgList{"a", "", "b"};
    QTest::newRow("quoted pair") << QByteArray("\"a b\" c") << ArgList{"a b", "c"};
    QTest::newRow("unclosed quote") << QByteArray("x \"a b c") << ArgList{"x", "a b c"};
    QTest::newRow("quote inside a word") << QByteArray("ab\"c d\"e f") << ArgList{"ab\"c d\"e", "f"};
    QTest::newRow("lone quote") << QByteArray("\"") << ArgList{""};
    QTest::newRow("quote left open at the start") << QByteArray("\" x") << ArgList{" x"};
    QTest::newRow("no blank keeps quotes inside") << QByteArray("a\"b") << ArgList{"a\"b"};
}

void tst_HTTPForm::arguments()
{
    QFETCH(QByteArray, data);
    QFETCH(ArgList, args);
    QCOMPARE(HTTPForm::SplitQuoted(data, " ", true), args);
}

// Positions are 1-based, 0 for none. Rows with a delimiter other than a blank or without
// stripping pin the corners: quotes inside the delimiter, a delimiter ending at a quote,
// starts inside and past a quoted stretch, an empty delimiter.
void tst_HTTPForm::quotedSearch_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<ArgList>("parts");
    const QByteArray quoted = "\"a b\" c";
    QTest::newRow("blank after a quoted pair") << quoted << QByteArray(" ") << qsizetype(1) << qsizetype(6) << true
                                               << ArgList{"a b", "c"};
    QTest::newRow("start before 1") << quoted << QByteArray(" ") << qsizetype(-3) << qsizetype(6) << false
                                    << ArgList{"\"a b\"", "c"};
    QTest::newRow("start inside the quotes") << quoted << QByteArray(" ") << qsizetype(3) << qsizetype(3) << true
                                             << ArgList{"a b", "c"};
    QTest::newRow("start on the closing quote") << quoted << QByteArray(" ") << qsizetype(5) << qsizetype(0) << true
                                                << ArgList{"a b", "c"};
    QTest::newRow("start past the end") << quoted << QByteArray(" ") << qsizetype(40) << qsizetype(0) << true
                                        << ArgList{"a b", "c"};
    QTest::newRow("quotes back to back") << QByteArray("\"a\"\"b c\" d") << QByteArray(" ") << qsizetype(1) << qsizetype(9)
                                         << true << ArgList{"a\"\"b c", "d"};
    QTest::newRow("closed then unclosed") << QByteArray("a \"b c\" \"d e") << QByteArray(" ") << qsizetype(3)
                                          << qsizetype(8) << true << ArgList{"a", "b c", "d e"};
    QTest::newRow("quote ends an element") << QByteArray("\"a b\"c d") << QByteArray(" ") << qsizetype(1) << qsizetype(7)
                                           << true << ArgList{"a b\"c", "d"};
    QTest::newRow("empty pair") << QByteArray("\"\" x \"") << QByteArray(" ") << qsizetype(1) << qsizetype(3) << true
                                << ArgList{"", "x", ""};
    QTest::newRow("blanks at both ends") << QByteArray(" \"a\" ") << QByteArray(" ") << qsizetype(1) << qsizetype(1)
                                         << true << ArgList{"", "a", ""};
    QTest::newRow("two-byte delimiter") << QByteArray("a, \"b, c\", d") << QByteArray(", ") << qsizetype(1)
                                        << qsizetype(2) << true << ArgList{"a", "b, c", "d"};
    QTest::newRow("delimiter holds the quote") << QByteArray("a\"b\"c") << QByteArray("\"") << qsizetype(1)
                                               << qsizetype(0) << false << ArgList{"a\"b\"c"};
    QTest::newRow("delimiter ends at a quote") << QByteArray("ax\"b\" x\"") << QByteArray("x\"") << qsizetype(1)
                                               << qsizetype(2) << false << ArgList{"a", "b\" x\""};
    QTest::newRow("empty delimiter") << QByteArray("\"a\"b") << QByteArray() << qsizetype(1) << qsizetype(4) << false
                                     << ArgList{"\"a\"b"};
    QTest::newRow("empty delimiter after the quotes") << QByteArray("\"a\"") << QByteArray() << qsizetype(2)
                                                      << qsizetype(2) << false << ArgList{"\"a\""};
}

void tst_HTTPForm::quotedSearch()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, find);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, position);
    QFETCH(bool, strip);
    QFETCH(ArgList, parts);
    QCOMPARE(HTTPForm::InStrQuoted(start, source, find), position);
    QCOMPARE(HTTPForm::SplitQuoted(source, find, strip), parts);
}

void tst_HTTPForm::splitCostGrowsWithTheData()
{
    // Splitting costs in proportion to the data: eight times the data takes about eight
    // times as long (up to 20 allowed for noise), where a search that rescans the rest from
    // every blank takes about sixty-four. Long words keep the cost of the pieces' copies
    // small beside the searching. Processor time of the best of several runs stands for
    // each size, and the runs of the two sizes take turns, so a busy spell of the machine
    // falls on both.
    const auto data = [](qsizetype size) {
        QByteArray d = "\"a b\" ";
        const QByteArray word = QByteArray(400, 'w') + ' ';
        while (d.size() < size)
            d += word;
        return d;
    };
    const auto cost = [](const QByteArray& d) {
        const qint64 before = threadCpuNs();
        const ArgList parts = HTTPForm::SplitQuoted(d, " ", true);
        const qint64 spent = threadCpuNs() - before;
        return parts.size() > 2 && parts.first() == "a b" ? qMax<qint64>(spent, 1) : qint64(-1);
    };
    const QByteArray small = data(64 * 1024);
    const QByteArray large = data(512 * 1024);
    qint64 one = std::numeric_limits<qint64>::max();
    qint64 eight = one;
    for (int i = 0; i < 15; ++i) {
        one = qMin(one, cost(small));
        eight = qMin(eight, cost(large));
    }
    QVERIFY(one > 0 && eight > 0);
    QVERIFY2(double(eight) / double(one) < 20.0, qPrintable(QStringLiteral("%1 ns, then %2 ns").arg(one).arg(eight)));
}

void tst_HTTPForm::responseNote()
{
    // A note goes after the element holding the response; a page without one is left alone.
    QCOMPARE(HTTPForm::afterResponseBlock("<p>a</p><PRE><Response></PRE><p>b</p>", "|n|"),
             QByteArray("<p>a</p><PRE><Response></PRE>|n|<p>b</p>"));
    QCOMPARE(HTTPForm::afterResponseBlock("x <response> y", "|n|"), QByteArray("x <response>|n| y"));
    QCOMPARE(HTTPForm::afterResponseBlock("<p>no tag</p>", "|n|"), QByteArray("<p>no tag</p>"));
}

void tst_HTTPForm::hexEscapes()
{
    QCOMPARE(HTTPForm::ParseHex("a<0D><0a>b<zz>"), QByteArray("a\r\nb<zz>"));
    QCOMPARE(HTTPForm::HexStr(255, 4), QStringLiteral("00FF"));
    QCOMPARE(HTTPForm::HexStr(0x12345, 2), QStringLiteral("45"));
}

void tst_HTTPForm::pages_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QByteArray>("expected");
    // Tags in any letter case, each wherever it stands; the response shown as text, so a tag
    // or markup in it stays text.
    QTest::newRow("lower case") << QByteArray("<version>|<platform>|<pre><response></pre>|<error>") << QByteArray("r")
                                << QByteArray() << QByteArray("V|P|<pre>r</pre>|E");
    QTest::newRow("upper case") << QByteArray("<VERSION>|<PLATFORM>|<RESPONSE>|<ERROR>") << QByteArray("r") << QByteArray()
                                << QByteArray("V|P|r|E");
    QTest::newRow("mixed case, twice") << QByteArray("<Response>:<rEsPoNsE>;<Error><eRROR>") << QByteArray("ab")
                                       << QByteArray() << QByteArray("ab:ab;EE");
    QTest::newRow("tag in the reply") << QByteArray("<p><response></p>") << QByteArray("a <error> & <b>")
                                      << QByteArray() << QByteArray("<p>a &lt;error&gt; &amp; &lt;b&gt;</p>");
    QTest::newRow("no tag") << QByteArray("<p>plain</p>") << QByteArray("unseen") << QByteArray()
                            << QByteArray("<p>plain</p>");
    QTest::newRow("note after the block") << QByteArray("<pre><response></pre><p>b</p>") << QByteArray("r")
                                          << QByteArray("|n|") << QByteArray("<pre>r</pre>|n|<p>b</p>");
    QTest::newRow("empty reply") << QByteArray("[<response>]") << QByteArray() << QByteArray() << QByteArray("[]");
}

void tst_HTTPForm::pages()
{
    // The page's pieces make the page, as long as its size says.
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, note);
    QFETCH(QByteArray, expected);
    const HTTPForm::Tags tags{"V", "P", response, "E"};
    const HTTPPage made(page, tags, note);
    QCOMPARE(made.all(), expected);
    QCOMPARE(made.size(), qint64(expected.size()));
    QByteArray joined;
    for (const QByteArray& piece : made.pieces()) {
        QVERIFY(!piece.isEmpty());
        joined += piece;
    }
    QCOMPARE(joined, expected);
}

void tst_HTTPForm::escaping_data()
{
    // 64 bytes are looked at a step where none needs escaping, then 16 (eight without SSE2):
    // each of the three alone at the start, end and middle of such steps, and in the bytes
    // after the last whole step; bytes one bit away from them need none.
    QTest::addColumn<QByteArray>("text");
    for (const char c : {'&', '<', '>'}) {
        for (const int at : {0, 3, 7, 8, 15, 16, 31, 47, 63, 64, 79, 127, 128, 129, 143, 144, 149}) {
            QByteArray text(150, 'x');
            text[at] = c;
            QTest::addRow("%c at %d", c, at) << text;
        }
    }
    QTest::newRow("every one, twice") << QByteArray("<>&<>&");
    QTest::newRow("near ones") << QByteArray("=?'$.:|~\xBC\xBE\xA6").repeated(20);
    QTest::newRow("none") << QByteArray(100, 'y');
    QTest::newRow("bytes above 127") << QByteArray("\xC3\xA9>\xFF\x80&\xFE\xFF\xFF\xFF<");
    QTest::newRow("long runs between") << QByteArray(1000, 'a') + "&" + QByteArray(333, 'b') + "<>" + QByteArray(17, 'c');
}

void tst_HTTPForm::escaping()
{
    QFETCH(QByteArray, text);
    QByteArray expected;
    for (const char c : text)
        expected += c == '&' ? QByteArray("&amp;") : c == '<' ? QByteArray("&lt;") : c == '>' ? QByteArray("&gt;") : QByteArray(1, c);
    const HTTPPage page("[<response>]", {{}, {}, text, {}});
    QCOMPARE(page.all(), "[" + expected + "]");
    QCOMPARE(page.size(), qint64(expected.size() + 2));
}

void tst_HTTPForm::access_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("curl") << QByteArray("Host: 127.0.0.1:8080") << true;
    QTest::newRow("no headers") << QByteArray() << true;
    QTest::newRow("localhost") << QByteArray("Host: LocalHost:8080") << true;
    QTest::newRow("v6 loopback") << QByteArray("Host: [::1]:8080") << true;
    QTest::newRow("own address") << QByteArray("Host: 192.0.2.10:8080") << true;
    QTest::newRow("own name") << QByteArray("Host: myhost") << true;
    QTest::newRow("rebound name") << QByteArray("Host: attacker.example:8080") << false;
    QTest::newRow("other address") << QByteArray("Host: 198.51.100.1") << false;
    QTest::newRow("empty host") << QByteArray("Host: ") << false;
    QTest::newRow("own form page") << QByteArray("Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080") << true;
    QTest::newRow("foreign origin") << QByteArray("Host: 127.0.0.1:8080\r\nOrigin: https://evil.example") << false;
    QTest::newRow("null origin") << QByteArray("Host: 127.0.0.1:8080\r\nOrigin: null") << false;
    QTest::newRow("other local port") << QByteArray("Host: 127.0.0.1:8080\r\nOrigin: http://localhost:3000") << false;
}

void tst_HTTPForm::access()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, allowed);
    HTTPAccessCheck::LocalNames local;
    local.addresses = {QHostAddress(QStringLiteral("192.0.2.10"))};
    local.hostNames = {QStringLiteral("myhost")};
    HTTPRequest request;
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    QCOMPARE(HTTPAccessCheck::requestAllowed(request, 8080, [&] { return local; }), allowed);
}

void tst_HTTPForm::commandKinds_data()
{
    // How the server admits a command, from the application's table: those that wait on the
    // world, those whose reply is a page of received data, and the quick rest (a name of no
    // command too, and those that wait only for their own text to go through the window).
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");
    for (const char* waits : {"Connect", "SendBreak", "SendTextFile", "connect"})
        QTest::newRow(waits) << QString::fromLatin1(waits) << int(HTTPCommandKind::Waits);
    for (const char* page : {"Read", "ReadAll", "ReadHex", "ReadAllHex", "LookAhead", "LookAheadHex", "LOOKAHEAD"})
        QTest::newRow(page) << QString::fromLatin1(page) << int(HTTPCommandKind::Page);
    for (const char* quick : {"WindowCount", "Write", "WriteHex", "BytesAvailable", "Quit", "NoSuchCommand", "Receive",
                              "DisplayAppend", "displayappend"})
        QTest::newRow(quick) << QString::fromLatin1(quick) << int(HTTPCommandKind::Quick);
}

void tst_HTTPForm::commandKinds()
{
    QFETCH(QString, command);
    QFETCH(int, kind);
    QCOMPARE(int(HTTPCommandDispatcher::commandKind(command)), kind);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPForm)
#include "tst_HTTPForm.moc"
