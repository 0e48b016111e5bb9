// The automation servers answering through the automation commands: a python3 client of
// the packet socket driving a terminal window onto a python peer and reading its answer
// back, the packet checks, replies bounded to one packet, a script loading settings past
// the start-up window, and the HTTP commands from curl, python and the dispatcher's own
// rules; the desktop-event channel and its parameter dump.
#include "ClientProcess.h"
#include "RemoteClientScript.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestApp.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "app/App.h"
#include "TestTerminal.h"
#include "terminal/receive/ReceivePipeline.h"
#include "automation/ScriptEngine.h"
#include "files/SendFile.h"
#include "formats/HexText.h"
#include "ui/WindowRegistry.h"
#include "remote/AppleEvent.h"
#include "remote/BoundedReads.h"
#include "remote/HTTPCommandDispatcher.h"
#include "remote/OPCodes.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemotePacketDispatcher.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"
#include "remote/ScriptEventDispatcher.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/control/TerminalControl.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

// Starts the program inside the test process with its packet and HTTP servers on free local ports
// and sends it requests three ways: from client processes over real sockets, through the packet
// dispatcher found under the packet socket, and through HTTP and event dispatchers built directly
// on the script engine. The ways meet in one App and one ScriptEngine, so a window made with
// newWindow() can be named by its id in any request, and received() fills its buffer without a
// peer. initTestCase() has to run first, as it brings up the engine. init() then starts fresh
// servers for each data row, and cleanup() removes the servers and windows so that window counts
// start again from none.
class tst_RemoteDispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void packetSessionWithAPeer();
    void packetScriptLearnsWhyAPortNameFails();
    void packetChecks_data();
    void packetChecks();
    void packetReadsFitOnePacket();
    void scriptLoadPastTheStartupWindow_data();
    void scriptLoadPastTheStartupWindow();
    void httpFromCurlAndPython();
    void httpRepliesFitOnePage();
    void httpTextFilesWithoutASizeShareOneBudget();
    void httpRules_data();
    void httpRules();
    void eventChannel();
    void eventParameterDump();

private:
    static App* app() { return App::instance(); }
    // Dereferences the pointer unchecked, so it may be used only after initTestCase() has opened
    // the application and verified that the engine exists.
    static ScriptEngine& engine() { return *app()->mScriptEngine; }
    // Gives null for an id that no open window has; packetSessionWithAPeer() uses this to see that
    // the close request really removed the window.
    static TerminalControl* window(qint64 id) { return TestTerminal::withId(id); }
    // A new window on the NULL connection.
    static qint64 newWindow();
    static void closeEverything();
    // Puts bytes into the window's receive buffer, as data arriving on its connection does.
    static void received(qint64 id, const QByteArray& bytes);
    QList<QByteArray> runPacketClient(const char* body, const QStringList& more = {});
    Remote_Packet ask(quint8 op, quint8 terminal, const QByteArray& data = {});
};

qint64 tst_RemoteDispatch::newWindow()
{
    // A negative id means that no window was made. It is handed back unchanged, without setting a
    // parameter on a window that is not there, and the caller's later checks fail on it.
    const qint64 id = engine().NewWindow();
    if (id >= 0)
        engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("NULL"));
    return id;
}

void tst_RemoteDispatch::closeEverything()
{
    // With dialogs suppressed, deleting a window cannot stop the test run at a question; the flag
    // is lowered again below so that the next test sees its questions.
    app()->SuppressDialogs = true;
    // The windows are collected first and deleted afterwards. Deleting one may take another with
    // it; its QPointer then turns null, and deleting null does nothing, where a plain pointer
    // would be deleted twice.
    QList<QPointer<QWidget>> terms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (TerminalControl::of(w))
            terms << w;
    for (const QPointer<QWidget>& t : terms)
        delete t.data();
    app()->SuppressDialogs = false;
    TestTerminal::forgetFirstInstance();
}

void tst_RemoteDispatch::received(qint64 id, const QByteArray& bytes)
{
    // Appends straight to the ring, so no connection is needed, but the window must exist. A test
    // that puts in a lot raises RXBufferSize beforehand: packetReadsFitOnePacket() sets 100000 for
    // its 70000 bytes.
    TestTerminal::receivePipeline(window(id)).ringBuffer().append(bytes);
}

void tst_RemoteDispatch::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    // Were it left open, each count of windows would be one too high, for example the "1" that the
    // "window count" row expects.
    closeEverything();  // the window opened at start-up
}

void tst_RemoteDispatch::init()
{
    TestSeams::reset();
    // Each run gets ports that are free at that moment. Clients must therefore read them from
    // Pref_RemoteSocketPort and Pref_HTTPSocketPort when they start and not keep them from an
    // earlier row.
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
}

void tst_RemoteDispatch::cleanup()
{
    // The servers go before the windows, so no request can arrive for a window that is being
    // deleted. The pointer is cleared by hand because deleting the object does not reset it.
    delete app()->mRemoteServers;
    app()->mRemoteServers = nullptr;
    closeEverything();
    // The checks come after the teardown because a failing QVERIFY returns at once; placed
    // earlier, it would leave servers and windows behind for the next row. The first makes sure
    // that no command left the script flag raised, the second that no question came up without a
    // prepared answer.
    QVERIFY(!app()->ScriptIsRunning);
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join('|')));
}

// Runs a Python body, wrapped by remoteClientScript(), in a process of its own and returns the
// lines it printed. The port is sys.argv[1], so the entries of `more` begin at sys.argv[2]. A
// client that fails or hangs only causes a warning here; the test notices through missing lines,
// which is why callers compare the number of lines or the whole list.
QList<QByteArray> tst_RemoteDispatch::runPacketClient(const char* body, const QStringList& more)
{
    ClientProcess client;
    if (!client.python(remoteClientScript(body), QStringList{QString::number(app()->Pref_RemoteSocketPort)} + more)
        || !client.waitFinished())
        qWarning() << "client did not finish";
    if (client.exitCode() != 0)
        qWarning().noquote() << client.errors();
    return client.lines();
}

// Puts a request to the dispatcher without a socket or a client process. answer() is a coroutine,
// and QCoro::waitFor runs an event loop until it has finished, so timers and other events are
// handled meanwhile. If there is no dispatcher, the packet returned has id 0 rather than 42, which
// packetChecks() would report as a wrong PacketID.
Remote_Packet tst_RemoteDispatch::ask(quint8 op, quint8 terminal, const QByteArray& data)
{
    Remote_Packet request(quint8(42));
    request.OPCode = op;
    request.TerminalID = terminal;
    request.Data = data;
    RemotePacketDispatcher* dispatcher = app()->mRemoteServers->mRemoteSocket->findChild<RemotePacketDispatcher*>();
    return dispatcher ? QCoro::waitFor(dispatcher->answer(request)) : Remote_Packet(quint8(0));
}

void tst_RemoteDispatch::packetSessionWithAPeer()
{
    // The body is a raw string, so escapes such as \r and \x00 are read by Python and not by C++.
    // In the buffer size the NUL is written \x00 because Python would take \0 and the digits after
    // it as one octal escape. The peer listens before the connect request is sent: the system
    // completes the connection from the backlog, so request 5 can be answered before the script
    // reaches accept(). The polling loops give up after 500 rounds, and a failure then shows as a
    // wrong line.
    const QList<QByteArray> lines = runPacketClient(R"PY(
peer = socket.socket(); peer.bind(('127.0.0.1', 0)); peer.listen(1)
pport = peer.getsockname()[1]
s = conn()
ask(s, 1, 0, 200, b'anything')                      # OP_PING
wid = int(ask(s, 2, 20, 0)[3])                      # OP_NEW_WINDOW
ask(s, 3, 111, wid, b'Port\0 TCP:127.0.0.1:%d ' % pport)
ask(s, 4, 111, wid, b'RXBufferSize\x00100000')
ask(s, 5, 40, wid)                                  # OP_CONNECT, answered once connected
c, _ = peer.accept(); c.settimeout(10)
ask(s, 6, 50, wid, b'hello\r')                      # OP_WRITE
got = b''
c.settimeout(3)
try:
    while len(got) < 6:
        got += c.recv(100)
except socket.timeout:
    pass
c.settimeout(10)
print('PEER', got.hex(), flush=True)
c.sendall(b'answer')
back = b''
for i in range(500):
    s.sendall(pkt(7, 54, wid)); reply(s)            # OP_POLL
    s.sendall(pkt(8, 56, wid)); back += reply(s)[3] # OP_READ_ALL
    if back == b'answer':
        break
    time.sleep(0.01)
print('BACK', back.decode(), flush=True)
s.sendall(pkt(9, 0, 0) + pkt(10, 23, 0))            # two requests in one send
show(reply(s)); show(reply(s))
big = bytes(range(256)) * 280
c.sendall(big)
for i in range(500):
    s.sendall(pkt(11, 54, wid)); reply(s)
    s.sendall(pkt(12, 59, wid))
    if int(reply(s)[3]) == len(big):
        break
    time.sleep(0.01)
s.sendall(pkt(13, 56, wid)); first = reply(s)
s.sendall(pkt(14, 56, wid)); rest = reply(s)
print('BIG', first[1], len(first[3]), len(rest[3]), first[3] + rest[3] == big, flush=True)
ask(s, 15, 42, wid)                                 # OP_IS_CONNECTED
ask(s, 16, 28, wid)                                 # OP_CLOSE_WINDOW
ask(s, 17, 23, 0)
)PY");
    // Fourteen lines: the replies to requests 1 to 6, PEER, BACK, the replies to 9 and 10, BIG,
    // and the replies to 15, 16 and 17. The replies read inside the polling loops are not printed.
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], QByteArray("REPLY 1 255 255 "));
    QVERIFY(lines[1].startsWith("REPLY 2 255 255 "));
    // "REPLY 2 255 255 " is 16 characters long, so what follows is the reply's data in hex: the
    // new window's id written as decimal text. An id of 1 would arrive as "31" and be decoded to
    // "1".
    const qint64 id = QByteArray::fromHex(lines[1].mid(16)).toLongLong();
    QCOMPARE(lines[2], QByteArray("REPLY 3 255 255 ") + QByteArray("True").toHex());
    QCOMPARE(lines[3], QByteArray("REPLY 4 255 255 ") + QByteArray("True").toHex());
    QCOMPARE(lines[4], QByteArray("REPLY 5 255 255 ") + QByteArray("True").toHex());
    QCOMPARE(lines[5], QByteArray("REPLY 6 255 255 "));
    QCOMPARE(lines[6], QByteArray("PEER ") + QByteArray("hello\r").toHex());
    QCOMPARE(lines[7], QByteArray("BACK answer"));
    // Requests 9 and 10 left in a single send. Both are answered, in order, so the server goes on
    // to the second packet in the bytes it has already read.
    QCOMPARE(lines[8], QByteArray("REPLY 9 255 255 "));
    QCOMPARE(lines[9], QByteArray("REPLY 10 255 255 ") + QByteArray("1").toHex());
    // 71 680 bytes: one full packet, the rest at the next read.
    QCOMPARE(lines[10], QByteArray("BIG 255 65535 6145 True"));
    QCOMPARE(lines[11], QByteArray("REPLY 15 255 255 ") + QByteArray("True").toHex());
    QCOMPARE(lines[12], QByteArray("REPLY 16 255 255 "));
    // The count has fallen from 1 to 0, so the window was gone by the time the request after the
    // close was answered. The two checks below show the same from inside the program, and that
    // closing raised no message.
    QCOMPARE(lines[13], QByteArray("REPLY 17 255 255 ") + QByteArray("0").toHex());
    QVERIFY(!window(id));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_RemoteDispatch::packetScriptLearnsWhyAPortNameFails()
{
    // A port name that once read as the peer's own port: the connect fails, the last error
    // says why, and the peer's first client is the script's marker.
    const QList<QByteArray> lines = runPacketClient(R"PY(
peer = socket.socket(); peer.bind(('127.0.0.1', 0)); peer.listen(4)
pport = peer.getsockname()[1]
s = conn()
wid = int(ask(s, 1, 20, 0)[3])                              # OP_NEW_WINDOW
ask(s, 2, 111, wid, b'Port\0TCP:127.0.0.1:-%d' % pport)    # OP_SET_PARAMETER
ask(s, 3, 40, wid)                                          # OP_CONNECT
ask(s, 4, 43, wid)                                          # OP_LAST_ERROR
marker = socket.create_connection(('127.0.0.1', pport), timeout=10)
marker.sendall(b'M')
c, _ = peer.accept(); c.settimeout(10)
print('FIRST', c.recv(1).decode(), flush=True)
ask(s, 5, 28, wid)                                          # OP_CLOSE_WINDOW
)PY");
    // Replies 1 to 4, the FIRST line and reply 5. Reply 1 only carries the window's id and is not
    // compared by itself.
    QCOMPARE(lines.size(), 6);
    // Setting the parameter succeeds even with this port name; the failure appears only at the
    // connect, in the next line.
    QCOMPARE(lines[1], QByteArray("REPLY 2 255 255 ") + QByteArray("True").toHex());
    QCOMPARE(lines[2], QByteArray("REPLY 3 255 255 ") + QByteArray("False").toHex());
    QCOMPARE(lines[3], QByteArray("REPLY 4 255 255 ") + QByteArray("107").toHex());
    // accept() hands out connections in the order they came. Had the program reached the peer
    // after all, its connection would have been taken first and the marker's "M" would not have
    // been what recv() returned.
    QCOMPARE(lines[4], QByteArray("FIRST M"));
    QCOMPARE(lines[5], QByteArray("REPLY 5 255 255 "));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

// Each row is one request with the code and data it must be answered with. With ownWindow false
// the request names the id after the test window's, which no window has. Rows whose data holds a
// NUL give its length, since a QByteArray made from a bare literal ends at the first NUL:
// "BaudRate", the NUL and " 9600 " make 8 + 1 + 6 = 15 bytes.
void tst_RemoteDispatch::packetChecks_data()
{
    QTest::addColumn<quint8>("op");
    QTest::addColumn<bool>("ownWindow");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint8>("code");
    QTest::addColumn<QByteArray>("reply");

    const quint8 ok = OPCodes::ACK_SUCCESS, bad = OPCodes::ACK_BAD_ARGUMENT, unknown = OPCodes::ACK_BAD_OPCODE;
    // These codes get the bad-opcode answer even though the window exists and data is present, so
    // neither of the two can be the reason for the refusal.
    for (const int op : {2, 36, 133, 251, 255})
        QTest::addRow("code %d", op) << quint8(op) << true << QByteArray("x") << unknown << QByteArray();
    QTest::newRow("write, no such window") << quint8(50) << false << QByteArray("AT\r") << bad << QByteArray();
    // Not being connected is no error of the request: it is acknowledged as successful and "False"
    // is the result. Bad-argument is kept for requests that cannot be carried out as written, such
    // as the row above with its missing window.
    QTest::newRow("write, empty data, not connected") << quint8(50) << true << QByteArray() << ok << QByteArray("False");
    QTest::newRow("is connected, closed") << quint8(42) << true << QByteArray() << ok << QByteArray("False");
    QTest::newRow("window id, empty") << quint8(24) << true << QByteArray() << bad << QByteArray();
    QTest::newRow("window id 1.9 reads 1") << quint8(24) << true << QByteArray("1.9") << ok << QByteArray("-1");
    // This command, like the last socket error and the ping below, does not look at the window id,
    // so an id without a window still gets the success code.
    QTest::newRow("window count") << quint8(23) << false << QByteArray() << ok << QByteArray("1");
    QTest::newRow("save setting, empty") << quint8(22) << true << QByteArray() << bad << QByteArray();
    // The blanks around 9600 are part of the data, and the value is still accepted. Exactly one
    // NUL has to separate name and value; the two rows after this one have none and two.
    QTest::newRow("set parameter") << quint8(111) << true << QByteArray("BaudRate\0 9600 ", 15) << ok << QByteArray("True");
    QTest::newRow("set parameter, no NUL") << quint8(111) << true << QByteArray("BaudRate 9600") << bad << QByteArray();
    QTest::newRow("set parameter, two NULs") << quint8(111) << true << QByteArray("a\0b\0c", 5) << bad << QByteArray();
    // The literal is split before the final 0 because "\00" would be read as a single octal
    // escape. As written, the data is "/a", a tab, "/b", a NUL and the digit 0: 2 + 1 + 2 + 1 + 1
    // = 7 bytes. The same split keeps the 5 apart from the NUL in the next row.
    QTest::newRow("send files, mode 0") << quint8(130) << true << QByteArray("/a\t/b\0" "0", 7) << bad << QByteArray();
    QTest::newRow("send files, mode 5") << quint8(130) << true << QByteArray("/a\0" "5", 4) << bad << QByteArray();
    QTest::newRow("send files, mode x") << quint8(130) << true << QByteArray("/a\0x", 4) << bad << QByteArray();
    QTest::newRow("receive files, no NUL") << quint8(131) << true << QByteArray("/tmp") << bad << QByteArray();
    QTest::newRow("read, no count") << quint8(55) << true << QByteArray() << ok << QByteArray();
    QTest::newRow("set DTR 1 reads off") << quint8(74) << true << QByteArray("1") << ok << QByteArray();
    QTest::newRow("last socket error") << quint8(1) << false << QByteArray() << ok << QByteArray("0");
    QTest::newRow("ping, any window") << quint8(0) << false << QByteArray("x") << ok << QByteArray();
}

void tst_RemoteDispatch::packetChecks()
{
    QFETCH(quint8, op);
    QFETCH(bool, ownWindow);
    QFETCH(QByteArray, data);
    QFETCH(quint8, code);
    QFETCH(QByteArray, reply);
    const qint64 id = newWindow();
    // The id is narrowed to a byte because a packet has one byte for the window.
    const Remote_Packet r = ask(op, quint8(ownWindow ? id : id + 1), data);
    QCOMPARE(r.PacketID, quint8(42));
    QCOMPARE(r.TerminalID, quint8(255));
    QCOMPARE(r.OPCode, code);
    QCOMPARE(r.Data, reply);
    // A refused or odd request must leave the window open and the script flag lowered, or the
    // requests after it would suffer from it.
    QVERIFY(window(id));
    QVERIFY(!app()->ScriptIsRunning);
}

void tst_RemoteDispatch::packetReadsFitOnePacket()
{
    const qint64 id = newWindow();
    QVERIFY(engine().SetParameter(id, QStringLiteral("RXBufferSize"), QStringLiteral("100000")));
    // More than one packet's data but less than the 100000 bytes of buffer set above, so a single
    // reply cannot hold everything and nothing has to be dropped on arrival.
    const qint64 total = 70000;
    const qint64 most = RemotePacketDispatcher::MaxReplyBytes;
    const qint64 hexBytes = RemotePacketDispatcher::MaxHexReplyBytes;
    received(id, QByteArray(total, 'x'));
    // Look-aheads are cut to one packet, hex on a whole byte; nothing is taken.
    QCOMPARE(qint64(ask(60, quint8(id)).Data.size()), most);
    // In hex each byte takes two digits and a blank, except that no blank follows the last: n
    // bytes give 3n - 1 characters, so two bytes give the five of "78 78".
    QCOMPARE(qint64(ask(61, quint8(id)).Data.size()), hexBytes * 3 - 1);
    QCOMPARE(engine().BytesAvailable(id), total);
    // Reads take what fits one packet; the rest stays for the next read.
    const Remote_Packet hex = ask(58, quint8(id));
    QCOMPARE(qint64(hex.Data.size()), hexBytes * 3 - 1);
    QVERIFY(hex.Data.startsWith("78 78 ") && hex.Data.endsWith(" 78"));
    // The hex read took hexBytes bytes from the buffer, not as many as its reply has characters.
    // What is left now fits one packet and comes out whole, leaving the buffer empty for the next
    // fill.
    QCOMPARE(ask(56, quint8(id)).Data, QByteArray(total - hexBytes, 'x'));
    received(id, QByteArray(total, 'y'));
    // The count asks for all 70000 bytes, and the reply is cut to one packet without an error. The
    // following read collects the remaining 70000 - 65535 = 4465.
    QCOMPARE(ask(55, quint8(id), "70000").Data, QByteArray(most, 'y'));
    QCOMPARE(ask(56, quint8(id)).Data, QByteArray(total - most, 'y'));
    QCOMPARE(engine().BytesAvailable(id), qint64(0));
    // A look-ahead shows the oldest bytes, also where the ring wrapped.
    QByteArray varied(total, Qt::Uninitialized);
    // The values run from 0 to 250 and start over, so a reply that begins at the wrong place or
    // joins the wrapped parts wrongly differs from the expected bytes. The runs of one letter used
    // above could not show that.
    for (qint64 i = 0; i < total; ++i)
        varied[i] = char(i % 251);
    // 140000 bytes have passed through by now. In a ring of 100000 this fill starts at 40000 and
    // reaches the end after 60000 bytes, so a look-ahead of 65535 has to carry on from the ring's
    // beginning.
    received(id, varied);
    QCOMPARE(ask(60, quint8(id)).Data, varied.left(most));
    QCOMPARE(ask(61, quint8(id)).Data, hexText(varied.left(hexBytes)).toLatin1());
}

void tst_RemoteDispatch::scriptLoadPastTheStartupWindow_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("untouched: replaced") << false;
    QTest::newRow("changed by the script: kept") << true;
}

void tst_RemoteDispatch::scriptLoadPastTheStartupWindow()
{
    // A settings file loaded by a script takes the place of the untouched start-up window.
    // Closing a changed one would ask about saving it and hold every later request, so it
    // stays open.
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("loaded.QuillmarSettings"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("BaudRate = 9600\n") > 0);
    f.close();
    // Makes Event_NewDocument() open its window as the start-up window, the one firstInstance()
    // returns; the checks on replacing it depend on that.
    app()->AppIsStarting = true;
    app()->Event_NewDocument();
    TerminalControl* firstControl = TestTerminal::firstInstance();
    QVERIFY(firstControl);
    // A QPointer, because in the untouched case the window is deleted while the client runs and a
    // plain pointer would then dangle.
    const QPointer<QWidget> first = firstControl->widget();
    // The client receives the window's id, the file and the changed flag as sys.argv[2] to [4].
    // With the flag at 1 it sets BaudRate first, which is what makes the window count as changed.
    // The load reply holds the id of the window that took the file, and LOADED prints whether that
    // differs from the start-up window's.
    const QList<QByteArray> lines = runPacketClient(R"PY(
s = conn()
wid = int(sys.argv[2])
if sys.argv[4] == '1':
    ask(s, 1, 111, wid, b'BaudRate\0 19200 ')
s.sendall(pkt(2, 21, 0, sys.argv[3].encode()))
r = reply(s)
print('LOADED', r[1], int(r[3]) != wid, flush=True)
ask(s, 3, 23, 0)
)PY",
                                                    {QString::number(TestTerminal::windowId(firstControl)), file, changed ? "1" : "0"});
    // One window if the start-up window gave way to the loaded one, two if it stayed beside it.
    const QByteArray count = QByteArray(changed ? "2" : "1").toHex();
    QCOMPARE(lines, (changed ? QList<QByteArray>{"REPLY 1 255 255 " + QByteArray("True").toHex(), "LOADED 255 True",
                                                 "REPLY 3 255 255 " + count}
                             : QList<QByteArray>{"LOADED 255 True", "REPLY 3 255 255 " + count}));
    // Replaced means gone or at least hidden; kept means still there and visible. In both cases
    // the check below wants no window to be left as the start-up window, so that a later load
    // would not replace one.
    QCOMPARE(!first.isNull() && first->isVisible(), changed);
    QVERIFY(!TestTerminal::firstInstance());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

namespace {

// The text between <pre> and </pre> of a reply page.
QByteArray remotePageResponse(const QByteArray& page)
{
    // A page without the block is returned whole behind a marker, so a failed comparison shows
    // what the server did send. Entities are left as they are: a received "<b>" is compared as
    // "&lt;b&gt;". The 5 is the length of "<pre>".
    const qsizetype from = page.indexOf("<pre>");
    const qsizetype to = page.indexOf("</pre>", from);
    return from < 0 || to < 0 ? "(no response) " + page : page.mid(from + 5, to - from - 5);
}

// The page a POST of `body` to the program's HTTP server answers with, sent by curl.
QByteArray remoteCurlPage(const QByteArray& body)
{
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(App::instance()->Pref_HTTPSocketPort);
    ClientProcess c;
    // --data-binary posts the body unchanged, and --max-time ends a request that gets no answer,
    // so a stuck server fails the comparison instead of holding up the run.
    if (!c.start(QStringLiteral("curl"), {"-s", "--max-time", "20", "--data-binary", QString::fromUtf8(body), url})
        || !c.waitFinished())
        qWarning() << "curl did not finish" << c.errors();
    return c.output();
}

// The response that page shows.
QByteArray remoteCurlPost(const QByteArray& body)
{
    return remotePageResponse(remoteCurlPage(body));
}

} // namespace

void tst_RemoteDispatch::httpFromCurlAndPython()
{
    const qint64 id = newWindow();
    auto peer = TcpPeer::listen();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(app()->Pref_HTTPSocketPort);
    const auto curl = remoteCurlPost;
    const QByteArray win = "WINID=" + QByteArray::number(id);
    // A quoted value with blanks arrives whole.
    QCOMPARE(curl(win + "&CMD=SetParameter&DATA=Port+%22TCP:127.0.0.1:" + QByteArray::number(peer->port()) + "%22"),
             QByteArray("True"));
    QCOMPARE(curl(win + "&CMD=connect"), QByteArray("True"));
    QVERIFY(peer->waitForConnection());
    // A path's words are joined by single blanks.
    const QString path = dir.filePath(QStringLiteral("my settings.QuillmarSettings"));
    QCOMPARE(curl(win + "&CMD=SaveSetting&DATA=" + QUrl::toPercentEncoding(path)), QByteArray("True"));
    QVERIFY(QFileInfo(path).isFile());
    peer->send("reply<b>");
    // Waits until all eight bytes of "reply<b>" are in the buffer; a ReadAll sent earlier could
    // return only part of them.
    QVERIFY(QTest::qWaitFor([&] { return engine().BytesAvailable(id) == 8; }, 5000));

    // python's urllib sends the headers and the body in separate writes.
    ClientProcess py;
    QVERIFY(py.python(QStringLiteral(R"PY(
import sys, urllib.request, urllib.parse
body = urllib.parse.urlencode({'WINID': sys.argv[2], 'CMD': 'ReadAll'}).encode()
page = urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=body), timeout=20).read()
print(page[page.index(b'<pre>') + 5:page.index(b'</pre>')].decode())
)PY"),
                      {url, QString::number(id)}));
    QVERIFY(py.waitFinished());
    QCOMPARE(py.lines().value(0), QByteArray("reply&lt;b&gt;"));  // shown as text, not markup
    QCOMPARE(curl(win + "&CMD=WindowCount&DATA=ignored"), QByteArray("1"));
    // Over HTTP an id without a window gives the plain answer "False" here, not an error text.
    QCOMPARE(curl("WINID=" + QByteArray::number(id + 1) + "&CMD=IsConnected"), QByteArray("False"));
    QCOMPARE(curl(win + "&CMD=Disconnect"), QByteArray());
    QVERIFY(peer->waitForDisconnect());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_RemoteDispatch::httpRepliesFitOnePage()
{
    // 3 MiB received, all three-byte characters, so a page's 1 MiB would end inside one.
    // A look-ahead shows what fits of whole characters (or whole hex groups), says it was
    // cut and takes nothing. A read takes one page, ending on a whole character, and says
    // after the response's block how much still waits; the next read goes on from there.
    const qint64 id = newWindow();
    // The buffer has to take all 3145728 bytes at once, as received() puts them in before anything
    // is read.
    QVERIFY(engine().SetParameter(id, QStringLiteral("RXBufferSize"), QStringLiteral("4000000")));
    const QByteArray euro = "\xE2\x82\xAC";
    const QByteArray data = euro.repeated(1024 * 1024);
    const qint64 total = data.size();
    const qint64 most = QMHTTPServerSocket::MaxResponseBytes;
    // With 1 MiB this is 1048576 - 1 = 1048575 bytes, or 349525 whole euro signs; the one byte
    // left over would be the first of another character.
    const qint64 page = most - most % 3;  // whole characters
    const qint64 hexBytes = hexBytesFitting(most);
    received(id, data);
    const QByteArray win = "WINID=" + QByteArray::number(id);
    const auto cut = [](qint64 shown, qint64 whole) {
        return "\n[Reply cut: the first " + QByteArray::number(shown) + " of " + QByteArray::number(whole) + " bytes are shown.]";
    };
    const auto waiting = [](qint64 left) {
        return "</pre>\n<p>[One page read: " + QByteArray::number(left) + " more bytes wait for the next read.]</p>";
    };

    const QByteArray aheadHex = remoteCurlPost(win + "&CMD=LookAheadHex");
    QCOMPARE(aheadHex.left(12), QByteArray("E2 82 AC E2 "));
    // Everything behind the shown part must be the notice and nothing else. Its two numbers count
    // characters of hex text, not received bytes, hence 3n - 1 for both the part and the whole.
    QCOMPARE(aheadHex.mid(hexBytes * 3 - 1), cut(hexBytes * 3 - 1, total * 3 - 1));
    const QByteArray ahead = remoteCurlPost(win + "&CMD=LookAhead");
    QCOMPARE(ahead.left(page), data.left(page));
    QCOMPARE(ahead.mid(page), cut(page, total));
    QCOMPARE(engine().BytesAvailable(id), total);

    // The whole page is kept here because the notice about waiting bytes stands after </pre>,
    // where remotePageResponse() cuts it off.
    QByteArray whole = remoteCurlPage(win + "&CMD=ReadAll");
    QCOMPARE(remotePageResponse(whole), data.left(page));
    QVERIFY2(whole.contains(waiting(total - page)), whole.right(300).constData());
    // Asks for more than one page holds, so the limit of a page applies to a counted read as well.
    // The reply begins at the byte where the first page ended.
    whole = remoteCurlPage(win + "&CMD=Read&DATA=3000000");
    QCOMPARE(remotePageResponse(whole), data.mid(page, page));
    QVERIFY(whole.contains(waiting(total - 2 * page)));
    whole = remoteCurlPage(win + "&CMD=ReadAllHex");
    const QByteArray hex = remotePageResponse(whole);
    QCOMPARE(qint64(hex.size()), hexBytes * 3 - 1);
    QCOMPARE(hex, hexText(data.mid(2 * page, hexBytes)).toLatin1());
    // Subtracts the bytes taken, not the characters shown: two text pages and hexBytes bytes have
    // gone from the buffer.
    QVERIFY(whole.contains(waiting(total - 2 * page - hexBytes)));
    // The rest fits one page: nothing more waits, and nothing says so.
    whole = remoteCurlPage(win + "&CMD=ReadAll");
    QCOMPARE(remotePageResponse(whole), data.mid(2 * page + hexBytes));
    QVERIFY(!whole.contains("more bytes wait"));
    QCOMPARE(engine().BytesAvailable(id), qint64(0));
}

void tst_RemoteDispatch::httpTextFilesWithoutASizeShareOneBudget()
{
    // Four clients at once send a file that reports size 0 and holds more than a text send
    // may (this program's page map): each is refused in the end. Meanwhile the reads take
    // turns within one budget per pass of the event loop: a timer ticks with little read
    // between two ticks (this process's own count of bytes read); and the memory they hold
    // together (the program's own count) stays within its bound and is given back to the
    // system once they are refused.
    constexpr int kClients = 4;
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(app()->Pref_HTTPSocketPort);
    std::vector<qint64> ids;
    // One window for each client, so the four sends run side by side and do not compete for a
    // single window.
    for (int i = 0; i < kClients; ++i)
        ids.push_back(newWindow());
    const auto bytesRead = [] { return TestFiles::selfCount("io", "rchar:"); };
    const auto resident = TestFiles::residentBytes;
    const qint64 residentBefore = resident();
    // Starts from the present count, so that what the process read before the test is not charged
    // to the first tick.
    qint64 lastRead = bytesRead(), mostBetweenTicks = 0, peakHeld = 0;
    int ticks = 0;
    QTimer ticker;
    // A timer with interval 0 fires once per pass of the event loop, so the bytes counted between
    // two ticks are those read in one pass. If the count goes from 10 MiB to 11.5 MiB, that pass
    // read 1.5 MiB.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        const qint64 now = bytesRead();
        mostBetweenTicks = std::max(mostBetweenTicks, now - lastRead);
        lastRead = now;
        peakHeld = std::max(peakHeld, sendFileBytesHeld());
    });
    ticker.start();
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (const qint64 id : ids) {
        clients.push_back(std::make_unique<ClientProcess>());
        // The path is opened by the program and not by curl, so /proc/self means this test
        // process.
        const QByteArray body = "WINID=" + QByteArray::number(id) + "&CMD=SendTextFile&DATA=/proc/self/pagemap";
        QVERIFY(clients.back()->start(QStringLiteral("curl"), {"-s", "--max-time", "600", "--data-binary", QString::fromUtf8(body), url}));
    }
    const auto answers = [&] {
        return std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c->finished(); });
    };
    // The reads move the resident memory as they go.
    const auto progress = [&] { return QStringLiteral("%1 answered, %2 MiB resident").arg(answers()).arg(resident() >> 20); };
    QString reached;
    QVERIFY2(waitOnProgress([&] { return answers() == kClients; }, progress, kProgressStallMs, &reached),
             qPrintable(QStringLiteral("stopped at ") + reached));
    ticker.stop();
    for (const auto& c : clients)
        QCOMPARE(remotePageResponse(c->output()), QByteArray("False"));
    // Guards the next check: had the loop hardly turned during the reads, the largest amount
    // between ticks would say little.
    QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks)));
    QVERIFY2(mostBetweenTicks <= 2 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 KiB read between two ticks").arg(mostBetweenTicks / 1024)));
    QVERIFY2(peakHeld <= kMaxHeldSendFileBytes, qPrintable(QStringLiteral("%1 MiB held").arg(peakHeld >> 20)));
    // After the last refusal the program's own count must be back at exactly zero; anything above
    // it would be a buffer still charged to a send that has ended.
    QCOMPARE(sendFileBytesHeld(), qint64(0));
    const qint64 slack = 48 * 1024 * 1024;  // the curl processes' pipes, the windows' own work
    qint64 residentNow = 0;
    // Waits rather than comparing once, because the memory may go back to the system a little
    // after the last answer. The comparison is with the value from before the clients started.
    QVERIFY2(waitOnProgress([&] { return resident() - residentBefore <= slack; }, resident, kProgressStallMs, &residentNow),
             qPrintable(QStringLiteral("%1 MiB still added").arg((residentNow - residentBefore) >> 20)));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_RemoteDispatch::httpRules_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<QByteArray>("reply");

    // The text put before the command's name for missing arguments. The rows with a send mode of 0
    // or a receive mode of 5 expect it too, although their number of arguments is right.
    const QByteArray tooFew = "*#*#*#Incorrect number of arguments for command ";
    QTest::newRow("unknown") << "Wirte" << QList<QByteArray>{"x"} << QByteArray("*#*#*#Invalid Command: Wirte");
    // Command names are matched without regard to case, but the error repeats the name as the
    // client wrote it.
    QTest::newRow("write, nothing") << "wRiTe" << QList<QByteArray>{} << tooFew + "wRiTe";
    QTest::newRow("write line, nothing") << "WriteLine" << QList<QByteArray>{} << tooFew + "WriteLine";
    QTest::newRow("read, nothing") << "Read" << QList<QByteArray>{} << tooFew + "Read";
    // Without a count ReadHex returns all that is waiting, here the "ABC" that httpRules() puts
    // in, while Read above insists on a count.
    QTest::newRow("read hex, nothing: all") << "ReadHex" << QList<QByteArray>{} << QByteArray("41 42 43");
    // The fraction is cut off and not rounded: 2.7 reads two bytes, "AB", and leaves "C".
    QTest::newRow("read 2") << "Read" << QList<QByteArray>{"2.7"} << QByteArray("AB");
    QTest::newRow("set parameter, name only") << "SetParameter" << QList<QByteArray>{"BaudRate"} << tooFew + "SetParameter";
    QTest::newRow("set parameter") << "SetParameter" << QList<QByteArray>{"BaudRate", "9600", "more"} << QByteArray("True");
    QTest::newRow("send files, mode 0") << "SendFiles" << QList<QByteArray>{"/a\t/b", "0"} << tooFew + "SendFiles";
    QTest::newRow("receive files, mode 5") << "ReceiveFiles" << QList<QByteArray>{"/tmp", "5"} << tooFew + "ReceiveFiles";
    QTest::newRow("set DTR 1 switches off") << "SetDTR" << QList<QByteArray>{"1"} << QByteArray();
    QTest::newRow("last error code") << "LastErrorCode" << QList<QByteArray>{} << QByteArray("0");
    QTest::newRow("no other name for it") << "LastSerialError" << QList<QByteArray>{} << QByteArray("*#*#*#Invalid Command: LastSerialError");
    QTest::newRow("window count ignores data") << "WindowCount" << QList<QByteArray>{"x", "y"} << QByteArray("1");
}

void tst_RemoteDispatch::httpRules()
{
    QFETCH(QString, command);
    QFETCH(QList<QByteArray>, args);
    QFETCH(QByteArray, reply);
    const qint64 id = newWindow();
    received(id, "ABC");
    // Built here on the engine, so the rules are tested without a server, and the arguments arrive
    // already split and decoded.
    HTTPCommandDispatcher dispatcher(engine());
    QCOMPARE(QCoro::waitFor(dispatcher.HTTPSocketCommandReceived(command, id, args)).text, reply);
    QVERIFY(!app()->ScriptIsRunning);
}

void tst_RemoteDispatch::eventChannel()
{
    const qint64 id = newWindow();
    received(id, "ABC");
    ScriptEventDispatcher d(engine());
    // Sends one event and returns whether it was handled. Without `items` the event has no "----"
    // parameter at all, which is different from an empty list. The event is copied to `out` after
    // the call, since the dispatcher writes its reply into the event.
    const auto send = [&](const QString& cls, const QString& eventId, std::optional<QVariantList> items, AppleEvent* out = nullptr) {
        AppleEvent e(cls, eventId);
        if (items)
            e.setParam(QStringLiteral("----"), *items);
        const bool handled = QCoro::waitFor(d.Event_HandleAppleEvent(&e, e.EventClass, e.EventID));
        if (out)
            *out = e;
        return handled;
    };
    QVERIFY(!send("ZbMS", "wcnt", std::nullopt));  // the channel is off
    app()->Pref_AppleScriptEnable = true;
    AppleEvent e{QString(), QString()};
    QVERIFY(send("zbms", "WCNT", std::nullopt, &e));
    // The variant's type is spelled out because equality covers the kind of value too: a window
    // count must be an integer, and the `false` expected further down does not equal an integer 0.
    QCOMPARE(e.Reply, (std::variant<std::monostate, qint64, QString, bool>(qint64(1))));
    QVERIFY(!send("abcd", "wcnt", std::nullopt));
    QVERIFY(!send("ZbMS", "nope", QVariantList{id}));
    QVERIFY(!send("ZbMS", "writ", QVariantList{id}));  // too few items
    QVERIFY(!send("ZbMS", "read", std::nullopt));
    QVERIFY(!send("ZbMS", "clos", QVariantList{id + 1}));  // no such window
    // The same missing window as in the line above, but this event counts as handled and replies
    // 0, so a missing window is not refused for every event.
    QVERIFY(send("ZbMS", "blts", QVariantList{id + 1}, &e));  // answers for itself
    QCOMPARE(e.Reply, (std::variant<std::monostate, qint64, QString, bool>(qint64(0))));
    QVERIFY(!send("ZbMS", "fltx", QVariantList{id, QStringLiteral("/a\t/b"), 5}));
    // The third item is more than the event needs and is ignored, whereas too few items are
    // refused above.
    QVERIFY(send("ZbMS", "read", QVariantList{id, 2, QStringLiteral("ignored")}, &e));
    QCOMPARE(e.Reply, (std::variant<std::monostate, qint64, QString, bool>(QStringLiteral("AB"))));
    QVERIFY(!send("ZbMS", "prnt", QVariantList{id + 1}));
    QVERIFY(send("ZbMS", "isco", QVariantList{id}, &e));
    QCOMPARE(e.Reply, (std::variant<std::monostate, qint64, QString, bool>(false)));
    QVERIFY(send("ZbMS", "writ", QVariantList{id, QStringLiteral("x")}, &e));  // nothing can send it
    QCOMPARE(e.Reply, (std::variant<std::monostate, qint64, QString, bool>(false)));
    QVERIFY(send("ZbMS", "disc", QVariantList{id}, &e));
    // Handled, but with nothing to report: the reply stays empty and does not become false or 0.
    QVERIFY(std::holds_alternative<std::monostate>(e.Reply));
    QVERIFY(!app()->ScriptIsRunning);
}

void tst_RemoteDispatch::eventParameterDump()
{
    AppleEvent e(QStringLiteral("ZbMS"), QStringLiteral("writ"));
    e.setParam(QStringLiteral("----"), QVariantList{QStringLiteral("one"), 2, QStringLiteral("three")});
    const QStringList lines = ScriptEventDispatcher::GetParameters(e, QStringLiteral("----")).split('\n');
    // The list's reading is followed by one line for each item, so the number reading that comes
    // after it stands at index 5 instead of 2.
    QCOMPARE(lines.mid(0, 6), (QStringList{"BooleanParam(----): False", "DescListParam(----): 3 Elements", "one", "2", "three",
                                           "DoubleParam(----): 0"}));
    QCOMPARE(lines.size(), 11 + 3 + 1);  // eleven readings, three items, the last line end
    QCOMPARE(lines[7], QStringLiteral("nil"));  // no file reference: the one line without a label
    QCOMPARE(lines[10], QStringLiteral("ObjectSpecifierParam(----): nil"));
    QCOMPARE(lines[11], QStringLiteral("RecordParam(----): nil"));

    AppleEvent f(QStringLiteral("ZbMS"), QStringLiteral("load"));
    f.setParam(QStringLiteral("----"), QStringLiteral("/tmp/settings.qmt"));
    // Here the parameter is a single string. The list reading is "nil" and adds no item lines, so
    // each later reading stands three places earlier than in the first dump: the file reference
    // moves from index 7 to 4.
    const QStringList g = ScriptEventDispatcher::GetParameters(f, QStringLiteral("----")).split('\n');
    QCOMPARE(g[1], QStringLiteral("DescListParam(----): nil"));
    QCOMPARE(g[4], QStringLiteral("settings.qmt"));
    QCOMPARE(g[10], QStringLiteral("StringParam(----): /tmp/settings.qmt"));
    // Eleven readings and the empty piece that split() gives after the last line end.
    QCOMPARE(g.size(), 12);
}

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included at the end,
// after the declaration; without it the meta-object code would be missing when linking.
QUILLMAR_TEST_MAIN(tst_RemoteDispatch)
#include "tst_remotedispatch.moc"
