// Remote-control figures: the round trip of one packet whose command does not wait (the
// median of the repetitions is the figure), and 10 000 packets, two thirds of them malformed (unknown codes, bad arguments),
// sent in one stream: every well-framed one answered, and the resident memory afterwards.
#include "automation/ScriptEngine.h"
#include "automation/TerminalStore.h"
#include "remote/RemotePacketDispatcher.h"
#include "remote/Remote_Packet.h"
#include "remote/Remote_Socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

qint64 benchResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

struct RemoteRig {
    TerminalStore store;
    ScriptEngine engine{store};
    Remote_Socket server;
    QTcpSocket client;
    QByteArray pending;

    RemoteRig()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        new RemotePacketDispatcher(engine, server);
        server.setPort(port);
        server.Listen();
        client.connectToHost(QHostAddress::LocalHost, quint16(port));
        QElapsedTimer t;
        t.start();
        while (!server.IsConnected() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    // Reads replies until `count` have arrived; false after 10 s.
    bool awaitReplies(int count)
    {
        QElapsedTimer t;
        t.start();
        while (count > 0 && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            pending += client.readAll();
            while (pending.size() >= Remote_Packet::HeaderSize) {
                const int n = quint8(pending[1]) | (quint8(pending[2]) << 8);
                if (pending.size() < Remote_Packet::HeaderSize + n)
                    break;
                pending.remove(0, Remote_Packet::HeaderSize + n);
                --count;
            }
        }
        return count == 0;
    }
};

Remote_Packet benchRequest(quint8 op, const QByteArray& data = {})
{
    Remote_Packet p(quint8(7));
    p.OPCode = op;
    p.TerminalID = 3;
    p.Data = data;
    return p;
}

void BM_PacketRoundTrip(benchmark::State& state)
{
    RemoteRig rig;
    const QByteArray request = benchRequest(23).toWire();  // window count
    for (auto _ : state) {
        rig.client.write(request);
        if (!rig.awaitReplies(1))
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_PacketRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_TenThousandPacketsWithMalformed(benchmark::State& state)
{
    RemoteRig rig;
    QByteArray stream;
    int answered = 0;
    for (int i = 0; i < 10000; ++i) {
        switch (i % 3) {
        case 0: stream += benchRequest(23).toWire(); ++answered; break;                   // well formed
        case 1: stream += benchRequest(quint8(133 + i % 100), "x").toWire(); ++answered; break;  // no such code
        case 2: stream += benchRequest(111, "no separator").toWire(); ++answered; break;  // bad argument
        }
    }
    const qint64 before = benchResidentBytes();
    for (auto _ : state) {
        rig.client.write(stream);
        if (!rig.awaitReplies(answered))
            state.SkipWithError("replies missing");
    }
    state.counters["rss_growth_kB"] = double(benchResidentBytes() - before) / 1024.0;
}
BENCHMARK(BM_TenThousandPacketsWithMalformed)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
