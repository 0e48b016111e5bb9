// The built program's HTTP command server past its connection limit, as crowds of python3
// clients on 127.0.0.1 meet it: with the open-file limit the system gives (4,096
// connections) and with 1,024 open files (512: the program keeps 512 for the rest of its
// work), bursts of clients at once, slow clients and half-sent heads closed one after
// another. Every connection is answered (a slow one 408 once its time is up) or refused by
// the program, the owner is answered at once once the crowd has gone, and a scripted Quit
// ends the program.
#include "ClientProcess.h"
#include "QuillmarProcess.h"
#include "RemoteCommand.h"
#include "TempPrefs.h"
#include "TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <sys/resource.h>

namespace {

// python3; arguments: port, count, how. All clients connect, one after another, then: "at
// once": each POSTs a quick command; "slow": each sends a byte of its head every 2 s until it
// is answered; "half-sent, closed": each has sent half a head, and all close. Prints "ANSWERED
// <200s> BUSY <503s> LATE <408s> CLOSED <closed unanswered> RESET <reset>", then the owner's "OWNER <status>
// <seconds>" for a quick command asked once the crowd has gone.
const char* const kCrowd = R"PY(
import selectors, socket, sys, time, resource, urllib.request
port, n, how = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
want = n + 256 if hard == resource.RLIM_INFINITY else min(hard, n + 256)
if want > soft:
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
if resource.getrlimit(resource.RLIMIT_NOFILE)[0] < n + 64:
    print('NO ROOM', flush=True)
    sys.exit(0)
form = b'WINID=0&CMD=WindowCount'
request = b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form
counts = {'ANSWERED': 0, 'BUSY': 0, 'LATE': 0, 'CLOSED': 0, 'RESET': 0}
conns = [socket.create_connection(('127.0.0.1', port), timeout=30) for i in range(n)]
if how == 'half-sent, closed':
    for s in conns:
        try:
            s.sendall(request[:20])
        except OSError:
            pass
    for s in conns:
        s.close()
else:
    sel = selectors.DefaultSelector()
    got = {}
    for s in conns:
        s.setblocking(False)
        try:
            s.send(request if how == 'at once' else request[:1])
        except OSError:
            pass
        sel.register(s, selectors.EVENT_READ, [1, time.time()])
        got[s] = b''
    last = time.time()
    while sel.get_map() and time.time() - last < 60:
        for key, _ in sel.select(0.1):
            try:
                c = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                counts['RESET'] += 1
                c = None
            last = time.time()
            if c:
                got[key.fileobj] += c
                continue
            g = got[key.fileobj]
            if c is not None:
                counts['ANSWERED' if g.startswith(b'HTTP/1.1 200') else 'BUSY' if g.startswith(b'HTTP/1.1 503')
                       else 'LATE' if g.startswith(b'HTTP/1.1 408') else 'CLOSED'] += 1
            sel.unregister(key.fileobj)
            key.fileobj.close()
        if how == 'slow':
            now = time.time()
            for key in list(sel.get_map().values()):
                at, since = key.data
                if now - since >= 2 and at < len(request) - 1:
                    try:
                        key.fileobj.send(request[at:at + 1])
                    except OSError:
                        pass
                    key.data[0], key.data[1] = at + 1, now
    counts['CLOSED'] += len(sel.get_map())
print(' '.join('%s %d' % kv for kv in counts.items()), flush=True)
start = time.time()
with urllib.request.urlopen(urllib.request.Request('http://127.0.0.1:%d/' % port, data=form), timeout=30) as r:
    r.read()
    print('OWNER HTTP/1.1', r.status, r.reason, '%.2f' % (time.time() - start))
)PY";

} // namespace

class tst_HTTPConnectionLimit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pastTheLimit_data();
    void pastTheLimit();
    void pageCrowdLeavesRoomForCaptures();

private:
    TempPrefs m_prefs;
    RemoteCommand::Ports m_ports;
};

void tst_HTTPConnectionLimit::initTestCase()
{
    QVERIFY(RemoteCommand::writeProgramPreferences(m_ports));
}

void tst_HTTPConnectionLimit::pastTheLimit_data()
{
    QTest::addColumn<int>("openFiles");  // 0: as the system gives
    QTest::addColumn<int>("clients");
    QTest::addColumn<QString>("how");
    QTest::newRow("4,200 at once") << 0 << 4200 << "at once";
    QTest::newRow("4,200 half-sent heads, closed") << 0 << 4200 << "half-sent, closed";
    QTest::newRow("700 at once, 1,024 open files") << 1024 << 700 << "at once";
    QTest::newRow("700 slow, 1,024 open files") << 1024 << 700 << "slow";
}

void tst_HTTPConnectionLimit::pastTheLimit()
{
    QFETCH(int, openFiles);
    QFETCH(int, clients);
    QFETCH(QString, how);
    rlimit system{};
    ::getrlimit(RLIMIT_NOFILE, &system);
    if (openFiles == 0 && system.rlim_max != RLIM_INFINITY && system.rlim_max < rlim_t(2 * clients + 1024))
        QSKIP("needs more open files than the system allows");
    QuillmarProcess app;
    if (openFiles > 0)
        app.process().setChildProcessModifier([openFiles] {
            const rlimit limit{rlim_t(openFiles), rlim_t(openFiles)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    QVERIFY(app.start());
    const auto answers = [&] {
        RemoteCommand count;
        return count.start(QStringLiteral("http"), QStringLiteral("WindowCount"), 0, {}, m_ports) && !count.answer().isEmpty();
    };
    QVERIFY2(app.waitWhileWorking(answers, QStringLiteral("the HTTP server answering")), app.output().constData());

    ClientProcess crowd;
    QVERIFY(crowd.python(QString::fromUtf8(kCrowd), {QString::number(m_ports.http), QString::number(clients), how}));
    QVERIFY2(crowd.waitFinished({kChildCpuMs, 240000 * testTimeScale()}), crowd.errors().constData());
    if (crowd.output().startsWith("NO ROOM"))
        QSKIP("the client may not open so many connections");
    const QList<QByteArray> lines = crowd.lines();
    qInfo("%s", lines.join(" | ").constData());
    QVERIFY2(lines.size() == 2, crowd.errors().constData());
    const QList<QByteArray> counts = lines[0].split(' ');
    const int answered = counts.value(1).toInt(), busy = counts.value(3).toInt(), late = counts.value(5).toInt();
    const int closed = counts.value(7).toInt(), reset = counts.value(9).toInt();
    // Nothing is reset or closed unanswered.
    QCOMPARE(QByteArray::number(reset) + ' ' + QByteArray::number(closed), QByteArray("0 0"));
    // All connected before any sent: past the limit each is refused at once, unread, or waits
    // in the listening queue until a place is free (as it is once the others are answered),
    // and the others are answered; a slow one once its time is up. The server holds at most
    // 4,096 connections, and leaves 512 descriptors to the rest of the program.
    const int limit = openFiles == 1024 ? 512 : 4096;
    if (how == u"at once") {
        QCOMPARE(answered + busy, clients);
        QVERIFY2(answered >= std::min(clients, limit), lines[0].constData());
    }
    if (how == u"slow")
        QCOMPARE(QByteArray::number(late) + ' ' + QByteArray::number(busy),
                 QByteArray::number(std::min(clients, limit)) + ' ' + QByteArray::number(std::max(0, clients - limit)));
    const QList<QByteArray> owner = lines[1].split(' ');
    QCOMPARE(owner.value(1) + ' ' + owner.value(2) + ' ' + owner.value(3), QByteArray("HTTP/1.1 200 OK"));
    QVERIFY2(owner.value(4).toDouble() <= 1.0 * testTimeScale(), lines[1].constData());

    RemoteCommand quit;
    QVERIFY(quit.start(QStringLiteral("http"), QStringLiteral("Quit"), 0, {}, m_ports));
    QCOMPARE(quit.answer(), QByteArray());
    QVERIFY2(app.waitForExit(), app.output().constData());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
}

void tst_HTTPConnectionLimit::pageCrowdLeavesRoomForCaptures()
{
    // With 1,024 open files, 1,500 clients ask for a page of received data again and again, as
    // fast as they are answered or refused; beside them a script starts and stops a capture 40
    // times over the packet socket: each capture's file opens, as the server leaves the rest of
    // the program its descriptors.
    QuillmarProcess app;
    app.process().setChildProcessModifier([] {
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QVERIFY(app.start());
    const auto answers = [&] {
        RemoteCommand count;
        return count.start(QStringLiteral("packet"), QStringLiteral("WindowCount"), 0, {}, m_ports) && count.answer() == "1";
    };
    QVERIFY2(app.waitWhileWorking(answers, QStringLiteral("the servers answering")), app.output().constData());
    RemoteCommand front;
    QVERIFY(front.start(QStringLiteral("packet"), QStringLiteral("GetFrontmostWindow"), 0, {}, m_ports));
    const QByteArray window = front.answer();
    QVERIFY2(!window.isEmpty() && !window.startsWith(QByteArrayLiteral("(")), window.constData());
    // The program's descriptors: the server holds at most 512 more than before the crowd.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(app.process().processId());
    const auto descriptors = [&] { return int(QDir(fds).entryList(QDir::Files | QDir::System).size()); };
    const int before = descriptors();
    int most = before;
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, [&] { most = std::max(most, descriptors()); });
    sampling.start(5);
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    ClientProcess crowd;
    QVERIFY(crowd.python(QStringLiteral(R"PY(
import os, selectors, socket, sys, resource
port, n, stop, window = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4].encode()
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, n + 256) if hard != resource.RLIM_INFINITY else n + 256, hard))
form = b'WINID=' + window + b'&CMD=LookAhead'
request = b'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % len(form) + form
sel = selectors.DefaultSelector()
asked = answered = 0
def ask():
    global asked
    try:
        s = socket.create_connection(('127.0.0.1', port), timeout=30)
        s.setblocking(False)
        s.send(request)
    except OSError:
        return
    asked += 1
    sel.register(s, selectors.EVENT_READ)
for i in range(n):
    ask()
print('ASKING', flush=True)
while not os.path.exists(stop):
    for key, _ in sel.select(0.1):
        try:
            c = key.fileobj.recv(65536)
        except OSError:
            c = b''
        if c:
            continue
        sel.unregister(key.fileobj)
        key.fileobj.close()
        answered += 1
        ask()
print('ASKED', asked, 'ENDED', answered, flush=True)
)PY"),
                            {QString::number(m_ports.http), QStringLiteral("1500"), stop, QString::fromLatin1(window)}));
    QVERIFY(QTest::qWaitFor([&] { return crowd.output().contains("ASKING") || crowd.finished(); }, 120000));
    QList<QByteArray> refused;
    for (int i = 0; i < 40; ++i) {
        const QByteArray path = dir.filePath(QStringLiteral("capture%1.txt").arg(i)).toUtf8();
        RemoteCommand start, stopCapture;
        QVERIFY(start.start(QStringLiteral("packet"), QStringLiteral("CaptureStart"), window.toInt(), {path}, m_ports));
        const QByteArray answer = start.answer();
        if (answer == "False" || answer.startsWith('(') || !QFile::exists(QString::fromUtf8(path)))
            refused.append(path + ": " + answer);
        QVERIFY(stopCapture.start(QStringLiteral("packet"), QStringLiteral("CaptureStop"), window.toInt(), {}, m_ports));
        stopCapture.answer();
    }
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(crowd.waitFinished());
    sampling.stop();
    qInfo("%s | descriptors %d, at most %d", crowd.lines().join(" | ").constData(), before, most);
    QVERIFY2(refused.isEmpty(), refused.join(", ").constData());
    QVERIFY(most <= before + 512 + 16);

    RemoteCommand quit;
    QVERIFY(quit.start(QStringLiteral("packet"), QStringLiteral("Quit"), 0, {}, m_ports));
    quit.answer();
    QVERIFY2(app.waitForExit(), app.output().constData());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPConnectionLimit)
#include "tst_HTTPConnectionLimit.moc"
