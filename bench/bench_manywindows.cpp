// Many busy windows in one process: N terminal windows (shown, plain view, default
// settings), each a TCP client of a python sender on 127.0.0.1 that sends it R MB/s for 10 s.
// Meanwhile a thread of this process asks a TCP echo server in the event loop every 50 ms
// (one byte there and back), as any client of the program's own servers would: the median
// and the longest answer are the event loop's latency ("ping"). Also: the processor time of
// the process during the stream (percent of one core) and the bytes the windows received
// against the bytes sent (ratio 1: nothing lost). Arguments: windows, MB/s per window; 20 x 2
// and 8 x 5 carry the same total; 0 windows is the floor: what the machine's own load does
// to the answers of an idle event loop. The first answer (the flood's start: the first
// reads, the first draws) is reported on its own beside the longest of the later ones. Also
// the cost of each display update (median, p95, max) and how often each window's text is
// repainted (per window and second: the median and the fewest of the windows). Each case
// runs three times (--benchmark_repetitions=N for another count) and reports, beside each
// run, the median and the worst of the runs (_max, or _min where less is worse).
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "TestTerminal.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/ReceiveStages.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/TerminalViews.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Listens, prints its port, takes `n` connections, sends each `rate` MB/s for `seconds`
// (a little every millisecond or so, as a device would), prints the bytes sent in all.
const char* const kSender = R"PY(
import socket, sys, time, select
n, rate, seconds = int(sys.argv[1]), float(sys.argv[2]) * 1048576, float(sys.argv[3])
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0)); srv.listen(n)
print(srv.getsockname()[1], flush=True)
conns = [srv.accept()[0] for _ in range(n)]
for c in conns: c.setblocking(False)
block = bytes((i * 7 + 13) % 94 + 32 for i in range(65536))
line = bytearray(block)
for i in range(79, len(line), 80): line[i] = 10
block = bytes(line)
sent = [0] * n
print('go', flush=True)
start = time.monotonic()
while True:
    now = time.monotonic() - start
    if now >= seconds: break
    due = int(now * rate)
    for k, c in enumerate(conns):
        want = min(due - sent[k], len(block))
        if want > 0:
            try:
                sent[k] += c.send(block[(sent[k] % len(block)):][:want] or block[:want])
            except BlockingIOError:
                pass
    time.sleep(0.001)
print(sum(sent), flush=True)
sys.stdin.readline()
)PY";

// A TCP server in the event loop that answers each byte with the same byte.
struct EchoServer {
    QTcpServer server;
    EchoServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
        });
    }
};

// Counts the repaints of the text areas' viewports, per window.
struct PaintCounter : QObject {
    QHash<const QWidget*, int> paints;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(o);
            if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()) && w->parentWidget()->inherits("QTextEdit"))
                ++paints[w->window()];
        }
        return false;
    }
};

// Asks the echo server every 50 ms from a thread of its own; the answers' times in ms.
struct Prober {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<int> socketFd{-1};
    std::mutex lock;
    std::vector<double> answersMs;
    explicit Prober(quint16 port)
    {
        thread = std::thread([this, port] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            socketFd = fd;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                return;
            while (!stop) {
                const qint64 t0 = bench::monotonicNs();
                char c = 'p';
                if (::write(fd, &c, 1) != 1 || ::read(fd, &c, 1) != 1)
                    break;
                const double ms = double(bench::monotonicNs() - t0) / 1e6;
                {
                    std::lock_guard<std::mutex> g(lock);
                    answersMs.push_back(ms);
                }
                ::usleep(50000);
            }
        });
    }
    // Ends an ask that waits for an answer the event loop, now stopped here, cannot give.
    ~Prober()
    {
        stop = true;
        ::shutdown(socketFd, SHUT_RDWR);
        thread.join();
        ::close(socketFd);
    }
};

// Times a window's display updates where the pipeline draws: between it and the views. The
// calls of one update come back to back; the next update of the window comes a refresh
// interval later at the soonest.
class TimedDisplay final : public ReceiveDisplay {
public:
    TimedDisplay(TerminalControl* w, std::vector<double>& costsMs)
        : m_pipeline(TestTerminal::receivePipeline(w)), m_views(TestTerminal::views(w)), m_costsMs(costsMs)
    {
        m_pipeline.setDisplay(this);
    }
    ~TimedDisplay() override
    {
        m_pipeline.setDisplay(&m_views);
        endUpdate();
    }
    bool pauseDisplay() const override { return m_views.pauseDisplay(); }
    bool displayOn() const override { return m_views.displayOn(); }
    void appendTextData(const QByteArray& text) override { timed([&] { m_views.appendTextData(text); }); }
    bool displayFromBuffer() override
    {
        bool done = true;
        timed([&] { done = m_views.displayFromBuffer(); });
        return done;
    }
    void homeDisplay() override { timed([&] { m_views.homeDisplay(); }); }
    void clear() override { m_views.clear(); }

private:
    static constexpr qint64 kSameUpdateNs = 1000000;
    template <class Draw>
    void timed(const Draw& draw)
    {
        const qint64 start = bench::monotonicNs();
        if (start - m_lastEndNs > kSameUpdateNs)
            endUpdate();
        draw();
        m_lastEndNs = bench::monotonicNs();
        m_updateNs += m_lastEndNs - start;
    }
    void endUpdate()
    {
        if (m_updateNs > 0)
            m_costsMs.push_back(double(m_updateNs) / 1e6);
        m_updateNs = 0;
    }
    ReceivePipeline& m_pipeline;
    ReceiveDisplay& m_views;
    std::vector<double>& m_costsMs;
    qint64 m_lastEndNs = 0;
    qint64 m_updateNs = 0;
};

void BM_BusyWindows(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int rate = int(state.range(1));
    constexpr int kSeconds = 10;
    for (auto _ : state) {
        QProcess sender;
        sender.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kSender), QString::number(n),
                                                 QString::number(rate), QString::number(kSeconds)});
        sender.waitForStarted(5000);
        bench::runUntil([&] { return sender.canReadLine(); }, 20000);
        const quint16 port = quint16(sender.readLine().trimmed().toUInt());
        QList<TerminalControl*> windows;
        for (int i = 0; i < n; ++i) {
            TerminalControl* w = TestTerminal::create();
            w->widget()->setWindowTitle(QStringLiteral("busy %1").arg(i));
            w->widget()->show();
            w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(port);
            w->connectPort();
            windows << w;
        }
        const auto allOpen = [&] {
            return std::all_of(windows.cbegin(), windows.cend(), [](TerminalControl* w) { return w->portOpen(); });
        };
        if (!bench::runUntil([&] { return allOpen() && sender.canReadLine(); }, 20000)) {
            state.SkipWithError("the windows did not all connect");
            break;
        }
        sender.readLine();  // go
        EchoServer echo;
        std::vector<double> costs;
        std::vector<std::unique_ptr<TimedDisplay>> timed;
        for (TerminalControl* w : windows)
            timed.push_back(std::make_unique<TimedDisplay>(w, costs));
        PaintCounter painted;
        qApp->installEventFilter(&painted);
        const double cpu0 = bench::cpuSeconds();
        const qint64 t0 = bench::monotonicNs();
        qint64 sent = -1;
        std::vector<double> answers;
        {
            Prober prober(echo.server.serverPort());
            bench::runUntil([&] { return sender.canReadLine(); }, (kSeconds + 30) * 1000);
            sent = sender.readLine().trimmed().toLongLong();
            std::lock_guard<std::mutex> g(prober.lock);
            answers = prober.answersMs;
        }
        const double seconds = double(bench::monotonicNs() - t0) / 1e9;
        const double cpu = (bench::cpuSeconds() - cpu0) / seconds;
        qApp->removeEventFilter(&painted);
        timed.clear();
        std::vector<double> rates;
        for (TerminalControl* w : windows)
            rates.push_back(double(painted.paints.value(w->widget()->window())) / seconds);
        const auto received = [&] {
            qint64 sum = 0;
            for (TerminalControl* w : windows)
                sum += qint64(TestTerminal::connection(w).ByteCountRX);
            return sum;
        };
        // What is still on its way arrives after the sender stops.
        bench::runUntil([&] { return received() >= sent; }, 30000);
        const qint64 got = received();
        sender.write("\n");
        sender.waitForFinished(5000);
        for (TerminalControl* w : windows)
            delete w->widget();
        const double fewest = rates.empty() ? 0 : *std::min_element(rates.begin(), rates.end());
        state.counters["redraw_median_ms"] = bench::median(costs);
        state.counters["redraw_p95_ms"] = bench::percentile(costs, 0.95);
        state.counters["redraw_max_ms"] = costs.empty() ? 0 : *std::max_element(costs.begin(), costs.end());
        state.counters["redraws"] = double(costs.size());
        state.counters["repaints_per_window_s"] = bench::median(rates);
        state.counters["repaints_fewest_s"] = fewest;
        fprintf(stderr, "BusyWindows %d x %d MB/s: redraw median %.2f ms p95 %.2f ms max %.2f ms (%zu), repaints per window and second median %.1f fewest %.1f\n",
                n, rate, bench::median(costs), bench::percentile(costs, 0.95), state.counters["redraw_max_ms"].value,
                costs.size(), bench::median(rates), fewest);
        state.counters["ping_median_ms"] = bench::median(answers);
        state.counters["ping_max_ms"] = answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end());
        state.counters["ping_first_ms"] = answers.empty() ? 0 : answers.front();
        state.counters["ping_later_max_ms"] = answers.size() < 2 ? 0 : *std::max_element(answers.begin() + 1, answers.end());
        state.counters["pings"] = double(answers.size());
        state.counters["cpu_percent"] = cpu * 100.0;
        state.counters["sent_MB"] = double(sent) / 1048576.0;
        state.counters["received_ratio"] = sent > 0 ? double(got) / double(sent) : 0;
        fprintf(stderr, "BusyWindows %d x %d MB/s: ping median %.1f ms max %.1f ms (%zu; the first %.1f ms, the later ones at most %.1f ms), cpu %.0f%%, sent %.1f MB, received/sent %.4f\n",
                n, rate, bench::median(answers), state.counters["ping_max_ms"].value, answers.size(),
                state.counters["ping_first_ms"].value, state.counters["ping_later_max_ms"].value, cpu * 100.0,
                double(sent) / 1048576.0, sent > 0 ? double(got) / double(sent) : 0);
    }
}
BENCHMARK(BM_BusyWindows)
    ->Args({0, 0})
    ->Args({20, 2})
    ->Args({8, 5})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Apply(bench::worstOfRuns);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, {}, 3);
}
