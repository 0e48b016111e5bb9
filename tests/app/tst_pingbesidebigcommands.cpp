// A script's packet connection kept open beside a flood of large HTTP commands, as scripts
// meet it: 16 python clients POST a command with 750 KB of DATA again and again (a text
// handed to a window, or a field the command ignores) while one client asks the packet
// socket for pings on a connection it keeps. Every ping is answered while the flood goes on,
// and soon: while one waits, the program answers no more than a few rounds of the flood's
// clients (a pass of the event loop that took every client coming back would hold the ping
// for as long as the flood lasts).
#include "ClientProcess.h"
#include "RemoteClientScript.h"
#include "TestApp.h"
#include "TestMain.h"
#include "TcpPeer.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "terminal/control/TerminalControl.h"

namespace {

// python3; arguments: packet port, HTTP port, window ID, command, DATA bytes. Prints
// "FLOOD True" once 32 of the flood's commands were answered, then "PING <id> <answered>"
// for each ping answered, with the flood's commands answered while it waited ("PING LOST"
// when one is not, within a minute), then "ANSWERED True" when the flood's commands went on
// being answered.
const char* const kPingBesideFlood = R"PY(
import threading
http_port, window, command, size = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode(), int(sys.argv[5])
body = b'WINID=%d&CMD=%s&DATA=' % (window, command) + (b'abcdefghij' * (size // 10 + 1))[:size]
request = b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(body) + body
answered, stop = [0], [False]
def flood():
    while not stop[0]:
        try:
            h = socket.create_connection(('127.0.0.1', http_port), timeout=60)
            h.sendall(request)
            out = b''
            while True:
                c = h.recv(65536)
                if not c:
                    break
                out += c
            h.close()
            if out.startswith(b'HTTP/1.1 200'):
                answered[0] += 1
        except OSError:
            time.sleep(0.01)
s = conn()
s.settimeout(60)
ask(s, 1, 0, 255)
clients = [threading.Thread(target=flood) for i in range(16)]
for c in clients:
    c.start()
deadline = time.time() + 60
while answered[0] < 32 and time.time() < deadline:
    time.sleep(0.01)
print('FLOOD', answered[0] >= 32, flush=True)
before = answered[0]
for pid in range(2, 7):
    try:
        sent = answered[0]
        s.sendall(pkt(pid, 0, 255))
        got = reply(s)[0]
        print('PING', got, answered[0] - sent, flush=True)
    except socket.timeout:
        print('PING LOST', flush=True)
        break
    time.sleep(0.2)
deadline = time.time() + 60
while answered[0] < before + 16 and time.time() < deadline:
    time.sleep(0.01)
print('ANSWERED', answered[0] >= before + 16, flush=True)
stop[0] = True
for c in clients:
    c.join()
)PY";

}  // namespace

class tst_PingBesideBigCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void pingAnsweredBesideTheFlood_data();
    void pingAnsweredBesideTheFlood();

private:
    static App* app() { return App::instance(); }
    static ScriptEngine& engine() { return *app()->mScriptEngine; }
};

void tst_PingBesideBigCommands::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    app()->Pref_SkipSave = true;
    TestApp::closeTerminals();  // the window opened at start-up
    TestTerminal::forgetFirstInstance();
}

void tst_PingBesideBigCommands::cleanup()
{
    TestApp::closeTerminals();
    TestApp::stopRemoteServers();
    QVERIFY2(TestSeams::prompter()->messages().isEmpty(), "a scripted window shows no message");
}

void tst_PingBesideBigCommands::pingAnsweredBesideTheFlood_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("DisplayAppend") << "DisplayAppend";
    QTest::newRow("Receive") << "Receive";
    QTest::newRow("WindowCount, a field it ignores") << "WindowCount";
}

void tst_PingBesideBigCommands::pingAnsweredBesideTheFlood()
{
    QFETCH(QString, command);
    TestSeams::reset();
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    // A window that takes what is handed to it: a TCP server waiting for its client.
    const qint64 id = engine().NewWindow();
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("TCPSERVER:%1").arg(freeLocalPort())));
    QVERIFY(QCoro::waitFor(engine().Connect(id)));

    ClientProcess client;
    QVERIFY(client.python(remoteClientScript(kPingBesideFlood),
                          {QString::number(app()->Pref_RemoteSocketPort), QString::number(app()->Pref_HTTPSocketPort),
                           QString::number(id), command, QString::number(750 * 1000)}));
    QVERIFY(client.waitFinished());
    const QList<QByteArray> lines = client.lines();
    QVERIFY2(lines.size() == 8, lines.join(" | ").constData());
    QCOMPARE(lines.mid(0, 2), (QList<QByteArray>{"REPLY 1 255 255 ", "FLOOD True"}));
    // At most a few of the flood's rounds (16 commands each, one in flight per client) while
    // a ping waits.
    for (int ping = 2; ping <= 6; ++ping) {
        const QList<QByteArray> words = lines[ping].split(' ');
        QVERIFY2(words.size() == 3 && words[1] == QByteArray::number(ping) && words[2].toInt() <= 100, lines[ping].constData());
    }
    QCOMPARE(lines.last(), QByteArray("ANSWERED True"));
}

QUILLMAR_TEST_MAIN(tst_PingBesideBigCommands)
#include "tst_pingbesidebigcommands.moc"
