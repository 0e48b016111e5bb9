// Connection layer figures: time to connect to a listening TCP peer on 127.0.0.1 (median of
// the repetitions), CPU used by an idle connected connection over 10 s, and the rate at
// which bytes sent over TCP loopback are read through DataConnection (MB/s).
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// A loopback TCP server that keeps the sockets it accepts. They are children of the server, so any
// left in peers go when it is destroyed.
struct Listener {
    QTcpServer server;
    QList<QTcpSocket*> peers;
    Listener()
    {
        // Port 0 lets the system pick a free port; callers read it back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                peers << s;
        });
    }
    // The accept happens in this thread's event loop, so events must be processed for peers to
    // fill. Gives up after 5 s, leaving the list empty.
    void waitForPeer()
    {
        QElapsedTimer t;
        t.start();
        while (peers.isEmpty() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

void aim(DataConnection& c, quint16 port)
{
    c.usePortName(QStringLiteral("TCP:127.0.0.1:%1").arg(port));
}

// User plus system time of the whole process, so the listening peer's work counts too.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Waits inside an event loop, so timers and sockets go on being served meanwhile, as a sleep would
// not allow.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

static void BM_ConnectLocalTcp(benchmark::State& state)
{
    Listener peer;
    DataConnection c;
    aim(c, peer.server.serverPort());
    for (auto _ : state) {
        c.Connect();
        // The connect runs in the background until ConnectFinished.
        while (c.IsConnecting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!c.transport().isOpen()) {
            state.SkipWithError("connect failed");
            break;
        }
        // Teardown is left out of the timing. The list is cleared because qDeleteAll frees the
        // sockets but leaves their pointers in it.
        state.PauseTiming();
        c.Close();
        qDeleteAll(peer.peers);
        peer.peers.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectLocalTcp)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

static void BM_IdleConnectedCpu(benchmark::State& state)
{
    Listener peer;
    DataConnection c;
    aim(c, peer.server.serverPort());
    c.Connect();
    peer.waitForPeer();
    for (auto _ : state) {
        const double before = cpuSeconds();
        runFor(10000);
        // Share of one processor over the 10 s wait: 0.05 s of processor time gives 0.5 percent.
        state.counters["cpu_percent"] = (cpuSeconds() - before) / 10.0 * 100.0;
    }
}
BENCHMARK(BM_IdleConnectedCpu)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_ReceiveThroughputTcp(benchmark::State& state)
{
    Listener peer;
    DataConnection c;
    aim(c, peer.server.serverPort());
    c.Connect();
    peer.waitForPeer();
    QTcpSocket* sender = peer.peers.value(0);
    const QByteArray chunk(64 * 1024, 'x');
    const qint64 total = 64LL * 1024 * 1024;
    qint64 received = 0;
    QObject::connect(&c, &DataConnection::DataReceived, &c, [&] { received += c.ReadAll().size(); });
    for (auto _ : state) {
        received = 0;
        qint64 queued = 0;
        QElapsedTimer t;
        t.start();
        while (received < total && t.elapsed() < 60000) {
            // Tops up only while less than 256 KiB waits in the socket, so the sender stays busy
            // without buffering all 64 MiB. The total is exactly 1024 chunks, so queued lands on
            // it.
            if (queued < total && sender->bytesToWrite() < 4 * chunk.size()) {
                sender->write(chunk);
                queued += chunk.size();
            }
            // Sender and receiver share this thread: without this call nothing is sent and
            // DataReceived never raises the count.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // Counts the bytes that arrived, in units of 1e6: 67108864 bytes in 0.5 s give about 134
        // MB/s.
        state.counters["MB_per_s"] = double(received) / 1e6 / (double(t.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_ReceiveThroughputTcp)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, since their sockets and timers need its event
    // dispatcher.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
