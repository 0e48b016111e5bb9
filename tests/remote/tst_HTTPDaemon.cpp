// The HTTP command server's connections as the library's thread meets them: however many
// reach it in one go (while it runs a command's hand-over), each is read and answered, not
// left waiting for the library's idle time nor closed for one spent waiting on the library.
#include "TestRegistry.h"
#include "remote/HTTPDaemon.h"
#include "remote/HTTPLingerPool.h"

#include <QScopeGuard>
#include <QTest>
#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const timeval wait{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray post(quint16 port, QByteArrayView form)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nContent-Length: "
           + QByteArray::number(form.size()) + "\r\n\r\n" + form.toByteArray();
}

QByteArray readToEnd(int fd)
{
    QByteArray out;
    char chunk[16384];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
        out.append(chunk, n);
    return out;
}

int sendBuffer(int fd)
{
    int bytes = 0;
    socklen_t size = sizeof bytes;
    ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, &size);
    return bytes;
}

} // namespace

class tst_HTTPDaemon : public QObject {
    Q_OBJECT
private slots:
    void connectionsThatComeTogetherAreAnswered_data();
    void connectionsThatComeTogetherAreAnswered();
};

void tst_HTTPDaemon::connectionsThatComeTogetherAreAnswered_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("heldMs");  // how long the library's thread stays held once they came
    // As many as, and twice as many as, an epoll loop takes in one call of 128 events; and
    // connections whose idle time (1 s) has run out meanwhile: what came is read first.
    QTest::newRow("128") << 128 << 0;
    QTest::newRow("256") << 256 << 0;
    QTest::newRow("16, held past their idle time") << 16 << 1500;
}

void tst_HTTPDaemon::connectionsThatComeTogetherAreAnswered()
{
    QFETCH(int, count);
    QFETCH(int, heldMs);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener, 1024) == 0
            && ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) == 0);
    const quint16 port = ntohs(a.sin_port);

    // The first command keeps the library's thread in its hand-over until the others' heads
    // have all been handed to the library.
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false;
    bool go = false;
    HTTPDaemon* daemon = nullptr;
    HTTPLingerPool lingering(1024, HTTPAdmission::MaxRequestBytes);
    HTTPDaemon::Settings settings;
    settings.port = port;
    settings.connections = 1024;
    settings.idleSeconds = 1;
    settings.kinds = [](const QString&) { return HTTPCommandKind::Quick; };
    HTTPDaemon d(settings, [&](std::shared_ptr<HTTPExchange> x) {
        if (x->fields.command == u"Block") {
            std::unique_lock lock(mutex);
            blocked = true;
            changed.notify_all();
            changed.wait(lock, [&] { return go; });
        }
        x->reply = HTTPCommandReply("done");
        daemon->finish(x);
    }, lingering);
    daemon = &d;
    const auto release = [&] {
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        changed.notify_all();
    };
    // Lets the library's thread go however the test ends, before the daemon stops.
    const auto released = qScopeGuard(release);
    QVERIFY(d.start());
    // Each connection taken, and its send buffer as it was before the daemon had it.
    std::vector<int> taken, buffers;
    const auto take = [&] {
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            taken.push_back(fd);
            buffers.push_back(sendBuffer(fd));
            d.add(fd, reinterpret_cast<sockaddr*>(&peer), peerSize);
        }
        return fd;
    };

    const int blocker = connectTo(port);
    QVERIFY(blocker >= 0 && take() >= 0);
    const QByteArray block = post(port, "WINID=1&CMD=Block");
    QCOMPARE(::send(blocker, block.constData(), size_t(block.size()), MSG_NOSIGNAL), ssize_t(block.size()));
    {
        std::unique_lock lock(mutex);
        QVERIFY(changed.wait_for(lock, std::chrono::seconds(30), [&] { return blocked; }));
    }
    std::vector<int> clients;
    const QByteArray request = post(port, "WINID=1&CMD=Quick");
    for (int i = 0; i < count; ++i) {
        clients.push_back(connectTo(port));
        QVERIFY(clients.back() >= 0);
        QCOMPARE(::send(clients.back(), request.constData(), size_t(request.size()), MSG_NOSIGNAL), ssize_t(request.size()));
        QVERIFY(take() >= 0);
    }
    // A connection's send buffer is narrowed just before it goes to the library: once all
    // are, the library has them all waiting for its thread.
    QVERIFY(QTest::qWaitFor([&] {
        for (size_t i = 0; i < taken.size(); ++i)
            if (sendBuffer(taken[i]) == buffers[i])
                return false;
        return true;
    }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
    release();

    QVERIFY(readToEnd(blocker).startsWith("HTTP/1.1 200 OK"));
    ::close(blocker);
    int answered = 0;
    for (const int fd : clients) {
        answered += readToEnd(fd).startsWith("HTTP/1.1 200 OK");
        ::close(fd);
    }
    QCOMPARE(answered, count);
    d.stop();
    ::close(listener);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPDaemon)
#include "tst_HTTPDaemon.moc"
