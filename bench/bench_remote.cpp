// Remote-control figures: the round trip of one packet whose command does not wait (the
// median of the repetitions is the figure), and 10 000 packets, two thirds of them malformed (unknown codes, bad arguments),
// sent in one stream: every well-framed one answered, and the resident memory afterwards;
// the resident memory a client that sends requests and never reads the replies adds; the
// time to split an HTTP command's DATA into arguments, by size, and to answer a POST whose
// DATA is 1 MB; eight HTTP clients that never read a 192 MB reply.
#include "BenchSupport.h"
#include "automation/ScriptEngine.h"
#include "remote/HTTPForm.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/RemotePacketDispatcher.h"
#include "remote/Remote_Packet.h"
#include "remote/Remote_Socket.h"
#include "ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <vector>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

qint64 benchResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// A port nothing listens on now.
quint16 benchFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A plain blocking socket connected to the loopback port; -1 when it could not connect.
int benchLoopbackConnection(quint16 port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray benchPost(const QByteArray& body)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

struct RemoteRig {
    WindowRegistry windows;
    ScriptEngine engine{windows};
    Remote_Socket server;
    QTcpSocket client;
    QByteArray pending;

    RemoteRig()
    {
        const int port = benchFreePort();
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

// A client that keeps sending 4 KB echo requests for three seconds and never reads a reply:
// what the server holds for it shows as resident memory. The client is a plain non-blocking
// socket, so nothing queues on its side but the kernel's buffers.
void BM_ClientThatNeverReads(benchmark::State& state)
{
    for (auto _ : state) {
        Remote_Socket server;
        QObject::connect(&server, &Remote_Socket::PacketAvailable, &server, [&server](const Remote_Packet& p) {
            Remote_Packet reply(p.PacketID);
            reply.Data = p.Data;
            server.Write(reply);
        });
        const quint16 port = benchFreePort();
        server.setPort(port);
        server.Listen();
        const int fd = benchLoopbackConnection(port);
        if (fd < 0) {
            state.SkipWithError("no connection");
            return;
        }
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        Remote_Packet request(quint8(1));
        request.Data = QByteArray(4096, 'x');
        QByteArray stream;
        for (int i = 0; i < 256; ++i)
            stream += request.toWire();
        const qint64 before = benchResidentBytes();
        qint64 sent = 0;
        qsizetype at = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000) {
            const ssize_t n = ::send(fd, stream.constData() + at, size_t(stream.size() - at), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                at = (at + n) % stream.size();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.counters["sent_MB"] = double(sent) / (1024.0 * 1024.0);
        state.counters["rss_growth_MB"] = double(benchResidentBytes() - before) / (1024.0 * 1024.0);
        ::close(fd);
    }
}
BENCHMARK(BM_ClientThatNeverReads)->Unit(benchmark::kMillisecond)->Iterations(1);

// DATA of that many bytes: a quoted pair of words, then short words; the quote ahead of the
// blanks is what makes the search for quoted stretches matter.
void BM_SplitQuotedData(benchmark::State& state)
{
    QByteArray data = "\"a b\" ";
    while (data.size() < state.range(0))
        data += "word ";
    qsizetype parts = 0;
    for (auto _ : state)
        parts = HTTPForm::SplitQuoted(data, " ", true).size();
    state.counters["arguments"] = double(parts);
}
BENCHMARK(BM_SplitQuotedData)->Unit(benchmark::kMillisecond)->Arg(256 * 1024)->Arg(1024 * 1024);

void BM_HTTPPostWithLargeData(benchmark::State& state)
{
    QMHTTPServerSocket server;
    server.setCommandHandler([](QString, qint64, QList<QByteArray> args) -> QCoro::Task<HTTPCommandReply> {
        co_return QByteArray::number(args.size());
    });
    const quint16 port = benchFreePort();
    server.setPort(port);
    server.Listen();
    QByteArray body = "WINID=1&CMD=Write&DATA=%22a+b%22+";
    while (body.size() + 5 <= 1024 * 1024)  // the most a request's body may be
        body += "word+";
    const QByteArray request = benchPost(body);
    for (auto _ : state) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        client.write(request);
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        while (client.state() != QAbstractSocket::UnconnectedState && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            reply += client.readAll();
        }
        if (!reply.startsWith("HTTP/1.1 200"))
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_HTTPPostWithLargeData)->Unit(benchmark::kMillisecond)->Iterations(3);

// Eight HTTP clients that each post a command whose reply is the hex text of 64 MB (192 MB,
// made afresh for each, as a look-ahead of a full 64 MB buffer makes it) and never read the
// page: the resident memory the server holds for them once every reply is written, the
// peak meanwhile, and the round trip of another client's request made while they hang on.
void BM_HTTPClientsThatNeverRead(benchmark::State& state)
{
    for (auto _ : state) {
        QMHTTPServerSocket server;
        server.ReplyIdleTimeoutSeconds = 120;
        int replied = 0;
        server.setCommandHandler([&replied](QString command, qint64, QList<QByteArray>) -> QCoro::Task<HTTPCommandReply> {
            if (command == u"Poll")
                co_return QByteArray("ok");
            ++replied;
            co_return QByteArray(64 * 1024 * 1024, 'A').toHex(' ');
        });
        const quint16 port = benchFreePort();
        server.setPort(port);
        server.Listen();
        const qint64 before = benchResidentBytes();
        bench::resetPeakResident();
        const QByteArray request = benchPost("WINID=1&CMD=LookAheadHex");
        std::vector<int> idle;
        for (int i = 0; i < 8; ++i) {
            const int fd = benchLoopbackConnection(port, 4096);
            if (fd < 0 || ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
                state.SkipWithError("no connection");
                if (fd >= 0)
                    ::close(fd);
                break;
            }
            idle.push_back(fd);
        }
        QElapsedTimer t;
        t.start();
        while (replied < int(idle.size()) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.counters["replies_s"] = double(t.elapsed()) / 1000.0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["rss_held_MB"] = double(benchResidentBytes() - before) / (1024.0 * 1024.0);
        QTcpSocket other;
        t.restart();
        other.connectToHost(QHostAddress::LocalHost, port);
        other.write(benchPost("WINID=1&CMD=Poll"));
        QByteArray reply;
        while (other.state() != QAbstractSocket::UnconnectedState && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            reply += other.readAll();
        }
        state.counters["other_ms"] = reply.contains("<pre>ok</pre>") ? double(t.nsecsElapsed()) / 1e6 : -1;
        state.counters["rss_peak_MB"] = double(bench::peakResidentBytes() - before) / (1024.0 * 1024.0);
        for (const int fd : idle)
            ::close(fd);
    }
}
BENCHMARK(BM_HTTPClientsThatNeverRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
