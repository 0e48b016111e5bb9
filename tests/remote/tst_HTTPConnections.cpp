// The HTTP server's connections on their own thread, behind the real listener, with a small
// bound where a row needs one: however many come in one go while the thread is held, each is
// read and answered; a page going out is never let go for room however large the crowd
// beside it; the owner finds room while a page crowd is paced; and the descriptors held stay
// within the one bound.
#include "ClientProcess.h"
#include "HTTPTestServer.h"
#include "SlowHttpClients.h"
#include "TestRegistry.h"
#include "remote/HTTPConnections.h"
#include "remote/RemoteListener.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The server's connections behind a listener, and the commands as a test answers them: at
// once, or once released.
class Engine {
public:
    explicit Engine(HTTPConnections::Settings settings)
    {
        settings.kinds = [](const QString& command) {
            if (command == u"Hold")
                return HTTPCommandKind::Waits;
            return command.contains(u"Page") ? HTTPCommandKind::Page : HTTPCommandKind::Quick;
        };
        settings.platform = [] { return QByteArray("test"); };
        http = std::make_unique<HTTPConnections>(std::move(settings), [this](std::shared_ptr<HTTPExchange> x) {
            if (onPost)
                onPost(*x);
            std::lock_guard lock(mutex);
            came.push_back(std::move(x));
        });
        listener = std::make_unique<RemoteListener>(
            RemoteListener::HandOff([this](int fd, const sockaddr* peer, unsigned size) { http->add(fd, peer, size); }));
        QObject::connect(&answering, &QTimer::timeout, [this] { answer(); });
        answering.start(2);
    }
    ~Engine()
    {
        listener->close();
        http->stop();
    }

    bool listen()
    {
        port = freeLocalPort();
        return http->start() && listener->listen(QHostAddress::LocalHost, port) == 0;
    }

    // On the server's thread, as each command is handed over.
    std::function<void(HTTPExchange&)> onPost;
    QByteArray pageReply = "page";
    // Commands whose name begins "Hold" wait until this is set.
    bool released = false;
    std::unique_ptr<HTTPConnections> http;
    std::unique_ptr<RemoteListener> listener;
    int port = 0;

private:
    void answer()
    {
        std::deque<std::shared_ptr<HTTPExchange>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(came);
        }
        for (std::shared_ptr<HTTPExchange>& x : now) {
            if (x->command.startsWith(u"Hold") && !released) {
                held.push_back(std::move(x));
                continue;
            }
            finish(*x);
            HTTPConnections::finish(x);
        }
        if (released) {
            for (const std::shared_ptr<HTTPExchange>& x : held) {
                finish(*x);
                HTTPConnections::finish(x);
            }
            held.clear();
        }
    }
    void finish(HTTPExchange& x)
    {
        x.reply = HTTPCommandReply(x.command.contains(u"Page") ? pageReply : QByteArray("done"));
    }

    std::mutex mutex;
    std::deque<std::shared_ptr<HTTPExchange>> came;  // guarded by mutex
    std::vector<std::shared_ptr<HTTPExchange>> held;
    QTimer answering;
};

QByteArray runPython(int port, const char* body, const QStringList& more = {})
{
    ClientProcess c;
    if (!c.python(QString::fromUtf8(kHttpPrelude) + QString::fromUtf8(body), QStringList{QString::number(port)} + more)
        || !c.waitFinished())
        qWarning() << "client did not finish" << c.errors();
    return c.output().trimmed();
}

} // namespace

class tst_HTTPConnections : public QObject {
    Q_OBJECT
private slots:
    void connectionsThatComeTogetherAreAnswered_data();
    void connectionsThatComeTogetherAreAnswered();
    void pagesGoingOutAreNeverLetGoForRoom();
    void theOwnerFindsRoomBesideAPacedPageCrowd();
    void connectionsEndWhileChildrenAreForked();
};

void tst_HTTPConnections::connectionsThatComeTogetherAreAnswered_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("beforeTheHold");  // taken before the thread is held, each with a part of its request
    QTest::addColumn<int>("heldMs");          // how long the thread stays held once the requests came
    // More than one wait of the thread takes in; and requests that came while the thread was
    // held past their idle time (2 s): what came is read before their time is judged.
    QTest::newRow("256") << 256 << false << 0;
    QTest::newRow("600") << 600 << false << 0;
    QTest::newRow("600 held past their idle time") << 600 << true << 2500;
}

void tst_HTTPConnections::connectionsThatComeTogetherAreAnswered()
{
    QFETCH(int, count);
    QFETCH(bool, beforeTheHold);
    QFETCH(int, heldMs);
    HTTPConnections::Settings settings;
    settings.connections = 1024;
    settings.idleMs = 2000;
    Engine e(settings);
    // A command holds the server's thread in its hand-over until the others' requests have
    // all come.
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false, go = false;
    e.onPost = [&](HTTPExchange& x) {
        if (x.command != u"Block")
            return;
        std::unique_lock lock(mutex);
        blocked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return go; });
    };
    const auto release = [&] {
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        changed.notify_all();
    };
    const auto released = qScopeGuard(release);
    QVERIFY(e.listen());
    QTemporaryDir dir;
    const QString come = dir.filePath(QStringLiteral("come"));
    ClientProcess clients;
    QVERIFY(clients.python(QString::fromUtf8(kHttpPrelude) + QStringLiteral(R"PY(
import os
count, come, before = int(sys.argv[2]), sys.argv[3], sys.argv[4] == '1'
room(count + 64)
request = post(b'WINID=1&CMD=Quick')
conns = []
if before:
    conns = [socket.create_connection(('127.0.0.1', port), timeout=60) for i in range(count)]
    for s in conns:
        s.sendall(request[:10])
blocker = socket.create_connection(('127.0.0.1', port), timeout=60)
blocker.sendall(post(b'WINID=1&CMD=Block'))
while not os.path.exists(come):
    time.sleep(0.01)
if not before:
    conns = [socket.create_connection(('127.0.0.1', port), timeout=60) for i in range(count)]
for s in conns:
    s.sendall(request[10:] if before else request)
print('SENT', flush=True)
answered = sum(read_to_end(s)[0].startswith(b'HTTP/1.1 200 OK') for s in [blocker] + conns)
print('ANSWERED', answered)
)PY"),
                           {QString::number(e.port), QString::number(count), come, beforeTheHold ? "1" : "0"}));
    {
        std::unique_lock lock(mutex);
        QVERIFY(changed.wait_for(lock, std::chrono::seconds(60), [&] { return blocked; }));
    }
    QFile(come).open(QIODevice::WriteOnly);
    QVERIFY(QTest::qWaitFor([&] { return clients.output().contains("SENT") || clients.finished(); }, 120000));
    QTest::qWait(heldMs);
    release();
    QVERIFY(clients.waitFinished());
    QCOMPARE(clients.lines().value(1), "ANSWERED " + QByteArray::number(count + 1));
}

void tst_HTTPConnections::pagesGoingOutAreNeverLetGoForRoom()
{
    // Six clients take a page of 256 KB slowly, pausing in the middle while a crowd of 3,000
    // quick clients comes and goes, far past the bound of 64: each page reaches its client
    // whole. (Their pause is not timed: the server waits for a page's client as long as the
    // row lets it.)
    HTTPConnections::Settings settings;
    settings.connections = 64;
    settings.replyIdleMs = 3600 * 1000;
    Engine e(settings);
    e.pageReply = QByteArray(256 * 1024, 'p');
    QVERIFY(e.listen());
    QTemporaryDir dir;
    const QString crowdDone = dir.filePath(QStringLiteral("crowd done"));
    ClientProcess readers;
    QVERIFY(readers.python(QString::fromUtf8(kHttpPrelude) + QStringLiteral(R"PY(
import os
done = sys.argv[2]
readers = []
for i in range(6):
    s = narrow(600)
    s.sendall(post(b'WINID=1&CMD=Page'))
    readers.append([s, s.recv(4096)])
print('STARTED', flush=True)
while not os.path.exists(done):
    time.sleep(0.01)
whole = 0
for r in readers:
    out, end = read_to_end(r[0], 4096)
    out = r[1] + out
    head, _, body = out.partition(b'\r\n\r\n')
    whole += b'Content-Length: %d' % len(body) in head and body.count(b'p') >= 256 * 1024 and end == 'clean'
print('WHOLE', whole)
)PY"),
                           {QString::number(e.port), crowdDone}));
    QVERIFY(QTest::qWaitFor([&] { return readers.output().contains("STARTED") || readers.finished(); }, 120000));
    const QByteArray crowd = runPython(e.port, R"PY(
room(3100)
sel, got = crowd([post(b'WINID=1&CMD=Quick')] * 3000)
read_crowd(sel, got, 60)
print('ANSWERED', answered(got))
)PY");
    QCOMPARE(crowd, QByteArray("ANSWERED 3000"));
    QFile(crowdDone).open(QIODevice::WriteOnly);
    QVERIFY(readers.waitFinished());
    QCOMPARE(readers.lines().value(1), QByteArray("WHOLE 6"));
}

void tst_HTTPConnections::theOwnerFindsRoomBesideAPacedPageCrowd()
{
    // 16 pages run (held), 256 more wait for their turn, and the rest of a crowd of 500 page
    // askers is refused for want of a turn, each to be answered 503 10 s after its request:
    // the bound is 400. Nearing it, the refused ones are answered early, so the owner's quick
    // command finds room and is answered. The descriptors held stay within the bound all
    // along, and every asker is answered.
    HTTPConnections::Settings settings;
    settings.connections = 400;
    settings.busyAnswerMs = 10000;
    Engine e(settings);
    QVERIFY(e.listen());
    const int before = openDescriptors();
    int most = 0;
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, [&] { most = std::max(most, openDescriptors() - before); });
    sampling.start(5);
    ClientProcess crowd;
    QVERIFY(crowd.python(QString::fromUtf8(kHttpPrelude) + QStringLiteral(R"PY(
room(600)
sel, got = crowd([post(b'WINID=1&CMD=HoldPage')] * 16 + [post(b'WINID=1&CMD=Page')] * 484)
print('ASKED', flush=True)
read_crowd(sel, got, 120)
print('ANSWERED', answered(got))
)PY"),
                        {QString::number(e.port)}));
    QVERIFY(QTest::qWaitFor([&] { return crowd.output().contains("ASKED") || crowd.finished(); }, 120000));
    // Every asker taken or refused: the refused ones answered early down to the bound's margin.
    QVERIFY2(QTest::qWaitFor([&] { return e.http->open() >= 272 && e.http->open() <= 375; }, 8000),
             QByteArray::number(e.http->open()).constData());
    const QByteArray owner = runPython(e.port, R"PY(
s = socket.create_connection(('127.0.0.1', port), timeout=60)
s.sendall(post(b'WINID=2&CMD=Quick'))
print(read_to_end(s)[0].split(b'\r\n')[0].decode())
)PY");
    QCOMPARE(owner, QByteArray("HTTP/1.1 200 OK"));
    e.released = true;
    QVERIFY(crowd.waitFinished());
    QCOMPARE(crowd.lines().value(1), QByteArray("ANSWERED 500"));
    sampling.stop();
    // Beside the 400: the server's own few (its poll, its wake-ups, the listener's) and the
    // test's client processes' pipes.
    QVERIFY2(most <= 400 + 16, QByteArray::number(most).constData());
}

void tst_HTTPConnections::connectionsEndWhileChildrenAreForked()
{
    // The program forks children (a ping, a notification) while the server ends connections:
    // until a child starts its program it holds every socket, so a connection the server has
    // closed is still there for the poll. A crowd of 2,000 is answered meanwhile, and the
    // server looks at no connection it has let go (the sanitizer build shows any that it does).
    HTTPConnections::Settings settings;
    settings.connections = 4096;
    Engine e(settings);
    QVERIFY(e.listen());
    std::atomic<bool> stop{false};
    std::thread forking([&] {
        while (!stop) {
            if (const pid_t child = ::fork(); child == 0) {
                ::usleep(20000);
                ::_exit(0);
            } else if (child > 0) {
                ::waitpid(child, nullptr, 0);
            }
        }
    });
    const auto stopped = qScopeGuard([&] {
        stop = true;
        forking.join();
    });
    const QByteArray crowd = runPython(e.port, R"PY(
room(2100)
sel, got = crowd([post(b'WINID=1&CMD=Quick')] * 2000)
read_crowd(sel, got, 60)
print('ANSWERED', answered(got))
)PY");
    QCOMPARE(crowd, QByteArray("ANSWERED 2000"));
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPConnections)
#include "tst_HTTPConnections.moc"
