// HTTP commands that wait beside quick ones, from python clients and curl on 127.0.0.1: with
// every place of the HTTP server running a command that waits (Connect to a port that never
// answers, SendBreak at 1 baud, SendTextFile of a file that reports size 0 and holds more
// than may be sent), and half requests and slow readers beside them, this account's quick
// command is answered, and the clients that ask for more such commands are told at once
// that the server is busy. A script that sends a text to a window (Receive, DisplayAppend)
// one command at a time is never told so because of other clients' commands: beside every
// place taken by a Connect, or beside 16 clients handing large texts to a window again and
// again, each of its commands is answered.
#include "ClientProcess.h"
#include "FakeSerialBackend.h"
#include "RemoteCommand.h"
#include "SilentPort.h"
#include "SlowHttpClients.h"
#include "TcpPeer.h"
#include "TestApp.h"
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "connection/DataConnection.h"
#include "remote/HTTPCommandDispatcher.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemoteServers.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// python3; arguments: port, command, window IDs (comma-separated), DATA, count, go file,
// stop file. The first 16 clients (one for each place) ask for the command, each on the
// window of its number, and ask again as soon as they are answered (after 0.1 s when told
// busy). Once the go file exists the others ask once each; when all of them are answered it
// prints "TOLD BUSY <answered 503> of <how many>". It goes on until the stop file exists.
const char* const kWaitingClients = R"PY(
import os, selectors, socket, sys, time
port, command, windows, data = int(sys.argv[1]), sys.argv[2], sys.argv[3].split(','), sys.argv[4]
count, go, stop = int(sys.argv[5]), sys.argv[6], sys.argv[7]
places = 16
sel = selectors.DefaultSelector()
def ask(i, renew):
    body = ('WINID=%s&CMD=%s&DATA=%s' % (windows[i % len(windows)], command, data)).encode()
    s = socket.create_connection(('127.0.0.1', port), timeout=20)
    s.sendall(b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(body) + body)
    s.setblocking(False)
    sel.register(s, selectors.EVENT_READ, [i, renew, b''])
for i in range(min(count, places)):
    ask(i, True)
later, asked, pending, busy = [], False, 0, 0
while not os.path.exists(stop):
    if not asked and os.path.exists(go):
        asked = True
        for i in range(places, count):
            ask(i, False)
        pending = count - places
        if pending <= 0:
            print('TOLD BUSY 0 of 0', flush=True)
    now = time.time()
    for t, i in [x for x in later if x[0] <= now]:
        later.remove((t, i))
        ask(i, True)
    for key, _ in sel.select(timeout=0.05):
        i, renew, got = key.data
        try:
            c = key.fileobj.recv(65536)
        except BlockingIOError:
            continue
        except OSError:
            c = b''
        if c:
            key.data[2] += c
            continue
        sel.unregister(key.fileobj)
        key.fileobj.close()
        refused = got.startswith(b'HTTP/1.1 503')
        if renew:
            if refused:
                later.append((time.time() + 0.1, i))
            else:
                ask(i, True)
        else:
            pending -= 1
            busy += refused
            if pending == 0:
                print('TOLD BUSY', busy, 'of', count - places, flush=True)
)PY";

// python3; arguments: port, two window IDs, texts, flood window ID (-1: none), go file. With a
// flood window, 16 clients hand it a text of a megabyte (DisplayAppend) again and again
// meanwhile. Once the go file exists, the script hands `texts` small texts to the windows,
// in turns, by Receive to the first and DisplayAppend to the second, each once the last one
// was answered, and prints "ANSWERED <pages> OF <texts>" (with the other answers it had).
const char* const kPoliteScript = R"PY(
import os, socket, sys, threading, time
port, windows, texts, flood, go = int(sys.argv[1]), sys.argv[2:4], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
def ask(body):
    s = socket.create_connection(('127.0.0.1', port), timeout=120)
    s.sendall(b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(body) + body)
    out = b''
    while True:
        c = s.recv(65536)
        if not c:
            break
        out += c
    s.close()
    return out.split(b'\r\n')[0].decode()
stop, flooded = [False], [0]
def flood_client():
    body = b'WINID=%d&CMD=DisplayAppend&DATA=' % flood + b'abcdefghi\n' * 100000
    while not stop[0]:
        flooded[0] += ask(body) == 'HTTP/1.1 200 OK'
clients = [threading.Thread(target=flood_client) for i in range(16 if flood >= 0 else 0)]
for c in clients:
    c.start()
while not os.path.exists(go) or (clients and flooded[0] < 16):
    time.sleep(0.02)
answers = []
for i in range(texts):
    command = (b'Receive', b'DisplayAppend')[i % 2]
    answers.append(ask(b'WINID=%s&CMD=%s&DATA=text+%d%%0A' % (windows[i % 2].encode(), command, i)))
stop[0] = True
for c in clients:
    c.join()
print('ANSWERED', answers.count('HTTP/1.1 200 OK'), 'OF', texts, *sorted(set(answers) - {'HTTP/1.1 200 OK'}), flush=True)
)PY";

// The dispatcher's command, counted while it runs; the frame holds what it counts with.
QCoro::Task<HTTPCommandReply> httpWaitsCounted(std::shared_ptr<HTTPCommandDispatcher> dispatcher, std::shared_ptr<int> running,
                                               QString command, qint64 id, QList<QByteArray> args)
{
    ++*running;
    HTTPCommandReply reply = co_await dispatcher->HTTPSocketCommandReceived(std::move(command), id, std::move(args));
    --*running;
    co_return reply;
}

}  // namespace

class tst_HttpWaits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quickCommandsPassCommandsThatWait_data();
    void quickCommandsPassCommandsThatWait();
    void politeScriptIsAnswered_data();
    void politeScriptIsAnswered();

private:
    static App* app() { return App::instance(); }
    static ScriptEngine& engine() { return *app()->mScriptEngine; }
    static QMHTTPServerSocket* http() { return app()->mRemoteServers->mHTTPSocket; }
    // A new window on a serial port in memory, open, at `baud`.
    static qint64 serialWindow(int baud);
    // New windows that connect to `silent`, each within an hour; their IDs.
    static QStringList silentWindows(const SilentPort& silent, int count);
    // A new window on the NULL device, open.
    static qint64 nullWindow();

    // Commands running: a count for each test row, as a command of an earlier row may end late.
    std::shared_ptr<int> m_running;
    QList<int> m_runningAtOwner;  // commands running as each of this account's commands ran
};

void tst_HttpWaits::initTestCase()
{
    app()->Event_Open();
    QVERIFY(app()->mScriptEngine);
    app()->Pref_SkipSave = true;
    TestApp::closeTerminals();  // the window opened at start-up
    TestTerminal::forgetFirstInstance();
}

void tst_HttpWaits::init()
{
    TestSeams::reset();
    m_running = std::make_shared<int>(0);
    m_runningAtOwner.clear();
    QVERIFY(TestApp::startRemoteServers(freeLocalPort(), freeLocalPort()));
    // The application's own dispatcher, and the number of commands running whenever this
    // account's command (WindowCount) runs.
    auto dispatcher = std::make_shared<HTTPCommandDispatcher>(engine());
    http()->setCommandHandler([this, dispatcher, running = m_running](QString command, qint64 id, QList<QByteArray> args) {
        if (command == u"WindowCount")
            m_runningAtOwner << *running + 1;
        return httpWaitsCounted(dispatcher, running, std::move(command), id, std::move(args));
    });
}

void tst_HttpWaits::cleanup()
{
    TestApp::closeTerminals();
    TestApp::stopRemoteServers();
    QVERIFY2(TestSeams::prompter()->messages().isEmpty(), "a scripted window shows no message");
}

qint64 tst_HttpWaits::serialWindow(int baud)
{
    const qint64 id = engine().NewWindow();
    TerminalControl* t = TestTerminal::withId(id);
    if (!t)
        return -1;
    t->connection()->setSerialBackend(std::make_unique<FakeSerialBackend>());
    t->settings<ConnectionSettings>().PortName = QStringLiteral("/dev/null");
    TestTerminal::connection(t).BaudRates = {baud};
    t->settings<ConnectionSettings>().BaudRate = baud;
    t->connectPort();
    return t->portOpen() ? id : -1;
}

QStringList tst_HttpWaits::silentWindows(const SilentPort& silent, int count)
{
    QStringList windows;
    for (int i = 0; i < count; ++i) {
        const qint64 id = engine().NewWindow();
        TerminalControl* t = TestTerminal::withId(id);
        if (!t)
            return {};
        t->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(silent.port());
        t->settings<ConnectionSettings>().ConnectionTimeout = 3600;
        windows << QString::number(id);
    }
    return windows;
}

qint64 tst_HttpWaits::nullWindow()
{
    const qint64 id = engine().NewWindow();
    TerminalControl* t = TestTerminal::withId(id);
    if (!t || !engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("NULL")))
        return -1;
    t->connectPort();
    return t->portOpen() ? id : -1;
}

void tst_HttpWaits::quickCommandsPassCommandsThatWait_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("count");
    // Never answered within the connection's time-out of an hour: one window each.
    QTest::newRow("Connect, 16") << "Connect" << 16;
    QTest::newRow("Connect, 600") << "Connect" << 600;
    // A break at 1 baud lasts 12 s; the command waits for its end, 10 s at most.
    QTest::newRow("SendBreak, 16") << "SendBreak" << 16;
    QTest::newRow("SendBreak, 600") << "SendBreak" << 600;
    // Read in pieces between events until it is found too large; the files of one window
    // wait for each other.
    QTest::newRow("SendTextFile, 16") << "SendTextFile" << 16;
    QTest::newRow("SendTextFile, 600") << "SendTextFile" << 600;
}

void tst_HttpWaits::quickCommandsPassCommandsThatWait()
{
    QFETCH(QString, command);
    QFETCH(int, count);
    const int places = HTTPAdmission::MaxWaiting;
    QStringList windows;
    QString data;
    SilentPort silent;
    if (command == u"Connect") {
        QVERIFY(silent.isValid());
        windows = silentWindows(silent, places);
        QCOMPARE(windows.size(), places);
    } else {
        const qint64 id = serialWindow(command == u"SendBreak" ? 1 : 9600);
        QVERIFY(id >= 0);
        windows << QString::number(id);
        if (command == u"SendTextFile")
            data = QStringLiteral("/proc/self/pagemap");
    }
    const QString port = QString::number(app()->Pref_HTTPSocketPort);
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const QString stop = dir.filePath(QStringLiteral("stop"));
    ClientProcess half, slow;
    QVERIFY(half.python(QString::fromUtf8(kSlowHttpClients), {port, "half", QString::number(places), stop}));
    QVERIFY(slow.python(QString::fromUtf8(kSlowHttpClients), {port, "slow", QString::number(places), stop}));
    for (ClientProcess* c : {&half, &slow})
        QVERIFY2(waitOnProgress([&] { return c->output().contains("READY") || c->finished(); },
                                [&] { return c->errors().size(); }),
                 c->errors().constData());
    ClientProcess waiting;
    QVERIFY(waiting.python(QString::fromUtf8(kWaitingClients),
                           {port, command, windows.join(u','), data, QString::number(count), go, stop}));
    // Every place runs one of the commands.
    QVERIFY2(waitOnProgress([&] { return *m_running == places || waiting.finished(); }, [&] { return *m_running; }),
             waiting.errors().constData());
    QFile(go).open(QIODevice::WriteOnly);
    // print() writes its words one by one: the line is read once it has ended.
    QVERIFY2(waitOnProgress([&] { return !waiting.wholeLines().isEmpty() || waiting.finished(); },
                            [&] { return waiting.output().size(); }),
             waiting.errors().constData());
    const QByteArray others = QByteArray::number(std::max(count - places, 0));
    QCOMPARE(waiting.wholeLines().value(0), "TOLD BUSY " + others + " of " + others);
    // This account asks until its command has run while every place ran one that waits (the
    // commands that end, SendBreak's and SendTextFile's, are asked for again at once).
    const QByteArray windowCount = QByteArray::number(engine().WindowCount());
    for (int i = 0; i < 20 && m_runningAtOwner.value(m_runningAtOwner.size() - 1) != places + 1; ++i) {
        RemoteCommand owner;
        QVERIFY(owner.start("http", "WindowCount", -1, {}));
        QCOMPARE(owner.answer(), windowCount);
    }
    QCOMPARE(m_runningAtOwner.value(m_runningAtOwner.size() - 1), places + 1);  // its own too
    QFile(stop).open(QIODevice::WriteOnly);
    for (ClientProcess* c : {&waiting, &half, &slow})
        QVERIFY2(c->waitFinished(), c->errors().constData());
}

void tst_HttpWaits::politeScriptIsAnswered_data()
{
    QTest::addColumn<QString>("beside");
    QTest::newRow("every place taken by a Connect") << "Connect";
    QTest::newRow("16 clients handing large texts") << "DisplayAppend";
}

void tst_HttpWaits::politeScriptIsAnswered()
{
    // A script hands a window texts, one command at a time, each once the last was answered:
    // other clients' commands of another kind never get it refused, and texts as large as
    // the server takes do not either while they leave room for the script's bytes.
    QFETCH(QString, beside);
    const QString port = QString::number(app()->Pref_HTTPSocketPort);
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const QString stop = dir.filePath(QStringLiteral("stop"));
    const qint64 receiving = nullWindow(), showing = nullWindow();
    QVERIFY(receiving >= 0 && showing >= 0);
    qint64 flood = -1;
    SilentPort silent;
    ClientProcess waiting;
    if (beside == u"Connect") {
        QVERIFY(silent.isValid());
        const QStringList windows = silentWindows(silent, HTTPAdmission::MaxWaiting);
        QCOMPARE(windows.size(), HTTPAdmission::MaxWaiting);
        QVERIFY(waiting.python(QString::fromUtf8(kWaitingClients), {port, "Connect", windows.join(u','), QString(),
                                                                     QString::number(HTTPAdmission::MaxWaiting), go, stop}));
        QVERIFY2(waitOnProgress([&] { return *m_running == HTTPAdmission::MaxWaiting || waiting.finished(); },
                                [&] { return *m_running; }),
                 waiting.errors().constData());
    } else {
        flood = nullWindow();
        QVERIFY(flood >= 0);
    }
    const int texts = 20;
    ClientProcess script;
    QVERIFY(script.python(QString::fromUtf8(kPoliteScript), {port, QString::number(receiving), QString::number(showing),
                                                              QString::number(texts), QString::number(flood), go}));
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY2(script.waitFinished(), script.errors().constData());
    QCOMPARE(script.lines(), QList<QByteArray>{"ANSWERED " + QByteArray::number(texts) + " OF " + QByteArray::number(texts)});
    // Each text went through its window, in order: those received into its buffer, those
    // shown into its view.
    QByteArray sent[2];
    for (int i = 0; i < texts; ++i)
        sent[i % 2] += "text " + QByteArray::number(i) + "\n";
    QCOMPARE(TestTerminal::withId(receiving)->receiveBuffer()->data(), sent[0]);
    QCOMPARE(TestTerminal::views(TestTerminal::withId(showing)).plainView().wholeText().toLatin1(), sent[1]);
    QFile(stop).open(QIODevice::WriteOnly);
    if (beside == u"Connect")
        QVERIFY2(waiting.waitFinished(), waiting.errors().constData());
}

QUILLMAR_TEST_MAIN(tst_HttpWaits)
#include "tst_httpwaits.moc"
