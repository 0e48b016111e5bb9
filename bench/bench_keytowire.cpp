// Key to wire over a serial line: a key event posted to the plain view of a window connected
// to one end of a pty pair, and the moment its byte is read at the other end. A reader
// thread waits in poll() on the far end and stamps each arrival, so the figure does not
// depend on when the GUI thread looks. Counters (µs over 200 keys): median_us and p95_us of
// the window, write_median_us and write_p95_us from the key event to the port's write (its
// BytesWritten, emitted right after the write() call), handle_median_us and handle_p95_us
// from the event's delivery to the view to that write (the window's own share), floor_median_us and floor_p95_us of a bare write() on the same end (what the
// pair costs by itself). KeyToWirePty/0: a socat pty pair (socat relays between two ptys);
// /1: a kernel pty, the window on its slave end, the reader on the master.
#include "BenchWindow.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "terminal/window/winTerm.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kKeys = 200;

using bench::percentile;

// Reads the far end of the pair on its own thread; `arrivals` counts reads, `lastNs` is the
// time of the newest.
struct FarEnd {
    int fd = -1;
    std::atomic<bool> stop{false};
    std::atomic<int> arrivals{0};
    std::atomic<qint64> lastNs{0};
    std::thread reader;

    explicit FarEnd(int readFd)
    {
        fd = readFd;
        if (fd < 0)
            return;
        reader = std::thread([this] {
            char buf[256];
            while (!stop.load()) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const qint64 t = bench::monotonicNs();
                if (::read(fd, buf, sizeof buf) > 0) {
                    lastNs.store(t);
                    arrivals.fetch_add(1);
                }
            }
        });
    }
    ~FarEnd()
    {
        stop.store(true);
        if (reader.joinable())
            reader.join();
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return fd >= 0; }
};

// Stamps the delivery of each key event to the object it filters.
struct DeliveryStamp : QObject {
    qint64 deliveredNs = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            deliveredNs = bench::monotonicNs();
        return false;
    }
};

// Each key: stamp, `fire` it, wait for the far end's next arrival; the µs between them.
// `written` (when given) is the time of the write; its µs from the stamp go to `toWrite`.
std::vector<double> timeKeys(FarEnd& far, const std::function<void()>& fire, const qint64* written = nullptr,
                             std::vector<double>* toWrite = nullptr)
{
    std::vector<double> us;
    for (int i = 0; i < kKeys; ++i) {
        const int before = far.arrivals.load();
        const qint64 t0 = bench::monotonicNs();
        fire();
        if (!bench::runUntil([&] { return far.arrivals.load() > before; }, 2000, 1))
            return {};
        us.push_back(double(far.lastNs.load() - t0) / 1000.0);
        if (written && toWrite)
            toWrite->push_back(double(*written - t0) / 1000.0);
        bench::runEvents(3);  // the window settles between keys, as between a person's presses
    }
    return us;
}

int openEnd(const QString& path)
{
    return ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

void BM_KeyToWirePty(benchmark::State& state)
{
    bench::SocatPtyPair ptys;
    QString nearPath;
    int farFd = -1;
    if (state.range(0) == 0) {
        if (!ptys.start()) {
            state.SkipWithError("socat pty pair did not start");
            return;
        }
        nearPath = ptys.a();
        farFd = openEnd(ptys.b());
    } else {
        farFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (farFd >= 0 && ::grantpt(farFd) == 0 && ::unlockpt(farFd) == 0) {
            nearPath = QString::fromLocal8Bit(::ptsname(farFd));
            ::fcntl(farFd, F_SETFL, ::fcntl(farFd, F_GETFL) | O_NONBLOCK);
        }
    }
    FarEnd far(farFd);
    winTerm* w = new winTerm;
    w->connectionPart()->BaudRates = {115200};
    w->settings().BaudRate = 115200;
    w->settings().PortName = nearPath;
    w->connectionPart()->connect();
    if (!far.ok() || !w->connectionPart()->PortOpen || !w->views().txtData) {
        delete w;
        state.SkipWithError("pty did not open");
        return;
    }
    w->show();
    bench::runEvents(200);
    QWidget* view = w->views().txtData;
    DeliveryStamp stamp;
    view->installEventFilter(&stamp);  // installed last, so it sees the key before the window
    qint64 writtenNs = 0;
    std::vector<double> handle;
    QObject::connect(w->connection(), &DataConnection::BytesWritten, w, [&] {
        writtenNs = bench::monotonicNs();
        handle.push_back(double(writtenNs - stamp.deliveredNs) / 1000.0);
    });

    for (auto _ : state) {
        std::vector<double> toWrite;
        const std::vector<double> window = timeKeys(
            far,
            [view] {
                QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
            },
            &writtenNs, &toWrite);
        if (window.empty()) {
            state.SkipWithError("a key did not arrive");
            break;
        }
        // The same end written directly, for the relay's own share.
        const int near = openEnd(nearPath);
        const std::vector<double> floor = timeKeys(far, [near] { (void)!::write(near, "a", 1); });
        ::close(near);
        const double median = percentile(window, 0.5);
        state.SetIterationTime(median / 1e6);
        state.counters["median_us"] = median;
        state.counters["p95_us"] = percentile(window, 0.95);
        state.counters["write_median_us"] = percentile(toWrite, 0.5);
        state.counters["write_p95_us"] = percentile(toWrite, 0.95);
        state.counters["handle_median_us"] = percentile(handle, 0.5);
        state.counters["handle_p95_us"] = percentile(handle, 0.95);
        state.counters["floor_median_us"] = percentile(floor, 0.5);
        state.counters["floor_p95_us"] = percentile(floor, 0.95);
        state.counters["load"] = bench::loadAverage();
    }
    delete w;
}
BENCHMARK(BM_KeyToWirePty)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
