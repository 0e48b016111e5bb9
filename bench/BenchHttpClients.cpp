#include "BenchHttpClients.h"

#include "BenchSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <pthread.h>
#include <queue>
#include <random>
#include <sched.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace bench {

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Waits until fd is ready for `events` or deadlineNs passed; false then.
bool waitFor(int fd, short events, qint64 deadlineNs)
{
    for (;;) {
        const qint64 left = deadlineNs - monotonicNs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        // Rounded up by one, so that 0.4 ms left waits 1 ms instead of spinning with a timeout of
        // 0. The cap of 1000 ms keeps the value within int; the loop then looks at the deadline
        // again.
        const int n = ::poll(&p, 1, int(std::min<qint64>(left / 1000000 + 1, 1000)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace

QByteArray httpPost(const QByteArray& form, qsizetype headBytes, qsizetype lineBytes)
{
    QByteArray head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(form.size()) + "\r\n";
    lineBytes = std::max<qsizetype>(lineBytes, 16);
    // The blank line ends the head.
    for (int line = 0;; ++line) {
        // Two bytes stay reserved for the blank line. A fill line needs 13 bytes of name and 2 of
        // line end, so with less than 16 left none is added.
        const qsizetype room = headBytes - 2 - head.size();
        if (room < 16)
            break;
        const QByteArray name = "X-Fill-" + QByteArray::number(line).rightJustified(4, '0') + ": ";
        // A full line is used if at least 16 bytes remain after it, enough for another; otherwise
        // this line takes all the room, so the head ends at exactly headBytes. With lines of 100,
        // a room of 250 gives 100, 100 and 50, while a room of 110 gives one line of 110.
        const qsizetype length = room >= lineBytes + 16 ? lineBytes : room;
        head += name + QByteArray(length - name.size() - 2, 'f') + "\r\n";
    }
    return head + "\r\n" + form;
}

QByteArray httpAsk(quint16 port, const QByteArray& request, int timeoutMs)
{
    // One deadline for connecting, sending and reading together, not one for each.
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    QByteArray answer;
    const sockaddr_in a = loopback(port);
    bool ended = false;
    if ((::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 || errno == EINPROGRESS)
        && waitFor(fd, POLLOUT, deadline)) {
        // A non-blocking connect reports its result here: the socket turns writable on failure
        // too, and SO_ERROR tells the two apart. An error skips both loops below and gives an
        // empty answer.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        qsizetype sent = 0;
        while (error == 0 && sent < request.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would end the whole benchmark.
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
                continue;
            else
                break;  // the server may have answered already: read what it sent
        }
        char chunk[65536];
        while (error == 0 && waitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n > 0)
                answer.append(chunk, n);
            else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            else {
                // Reached at the server's close and also on an error such as a reset, so what came
                // before a reset is still returned. A timeout leaves the flag false, and the
                // partial answer is dropped.
                ended = true;
                break;
            }
        }
    }
    ::close(fd);
    return ended ? answer : QByteArray();
}

QByteArray httpResponseText(const QByteArray& answer)
{
    // Without an opening tag the search covers the whole answer, and without a closing one the
    // text runs to the end, so an error page still gives something to show.
    const qsizetype begin = answer.indexOf("<pre>");
    const QByteArray rest = begin < 0 ? answer : answer.mid(begin + 5);
    const qsizetype end = rest.indexOf("</pre>");
    return end < 0 ? rest : rest.left(end);
}

QByteArray httpFirstAnswer(quint16 port, const QByteArray& form, int timeoutMs)
{
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    while (monotonicNs() < deadline) {
        const QByteArray answer = httpAsk(port, httpPost(form), 10000);
        if (answer.startsWith("HTTP/1.1 200"))
            return answer;
        ::usleep(100000);
    }
    return {};
}

void avoidCpu(int cpu)
{
    if (cpu < 0)
        return;
    // The set is built from the processor numbers below the online count: with 4 online and cpu 2
    // it holds 0, 1 and 3. Pid 0 means the calling thread, so each thread has to call this itself.
    cpu_set_t others;
    CPU_ZERO(&others);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (int i = 0; i < online; ++i)
        if (i != cpu)
            CPU_SET(i, &others);
    ::sched_setaffinity(0, sizeof others, &others);
}

double threadCpuSeconds(std::thread& thread)
{
    // The clock of another thread can be read while that thread runs, but the thread must not have
    // been joined yet. A failure gives -1.
    clockid_t clock;
    timespec t{};
    if (::pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || ::clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One thread's clients: its epoll loop, its connections and its one buffer for every read.
struct HttpCrowd::Worker {
    // The order is Connecting, Sending, Paced, Sending, Reading; a group with no paced range goes
    // from Sending straight to Reading. An answer or an error can end a connection at any stage.
    enum class Stage { Connecting, Sending, Paced, Reading };
    struct Connection {
        int fd = -1;
        int group = 0;
        Stage stage = Stage::Connecting;
        qsizetype sent = 0;
        qint64 received = 0;
        // The start of the answer, kept because the read buffer is shared and overwritten; it is
        // long enough for the status code that finish() looks at.
        char first[16] = {};
        int firstBytes = 0;
        // Goes up each time the slot is given back, so that events and paced pieces meant for an
        // earlier connection in the same slot can be told apart and ignored.
        quint32 generation = 0;
    };
    // A paced piece due (slot >= 0), or a client of group -1 - slot to start.
    struct Due {
        qint64 ns;
        int slot;
        quint32 generation;
        // Together with std::greater this puts the earliest time at the top of the queue; the
        // default order would put the latest there.
        bool operator>(const Due& other) const { return ns > other.ns; }
    };
    struct AtomicCounts {
        std::atomic<qint64> whole{0}, busy{0}, other{0}, pacedBytes{0}, inPlace{0};
    };
    // Connects under way at once in one worker; further clients wait in toStart until one of them
    // completes or fails.
    static constexpr int MaxConnecting = 64;
    // The longest sleep of the loop. Nothing wakes it when the stop flag is set, so this also
    // bounds how long an idle worker takes to notice.
    static constexpr qint64 MaxWaitNs = 20000000;

    const std::vector<HttpClientGroup>& groups;
    const std::atomic<bool>& stop;
    const sockaddr_in address;
    const int programCpu;
    std::unique_ptr<AtomicCounts[]> counts;
    std::atomic<qint64> ownFailures{0};
    // Indexed by slot. It may grow in open(), which would leave references to its elements
    // dangling, so askAgain() just queues a client and leaves the opening to run().
    std::vector<Connection> connections;
    std::vector<int> freeSlots;
    std::deque<int> toStart;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    std::vector<char> buffer = std::vector<char>(1 << 20);
    // A fixed seed, so each run draws the same sequence of pacing offsets.
    std::mt19937 random{12345};
    int epoll = -1;
    int connecting = 0;
    std::thread thread;

    Worker(const std::vector<HttpClientGroup>& g, const std::atomic<bool>& s, quint16 port, int cpu, std::deque<int> clients)
        : groups(g), stop(s), address(loopback(port)), programCpu(cpu), counts(new AtomicCounts[g.size()]),
          toStart(std::move(clients)), epoll(::epoll_create1(EPOLL_CLOEXEC))
    {
        // Started in the body, when every member the thread uses has been initialised.
        thread = std::thread([this] { run(); });
    }
    ~Worker()
    {
        // Returns once the stop flag is set, so the owner must set it first. The sockets are
        // closed after the join, when the thread no longer uses them.
        thread.join();
        for (Connection& c : connections)
            if (c.fd >= 0)
                ::close(c.fd);
        ::close(epoll);
    }

    void watch(int slot, int op, quint32 events)
    {
        epoll_event e{};
        e.events = events;
        // The slot goes in the low 32 bits and its generation in the high ones: slot 5 in
        // generation 2 is 0x0000000200000005. event() takes them apart again.
        e.data.u64 = (quint64(connections[size_t(slot)].generation) << 32) | quint32(slot);
        if (::epoll_ctl(epoll, op, connections[size_t(slot)].fd, &e) != 0)
            ++ownFailures;
    }

    void askAgain(int group)
    {
        const qint64 again = groups[size_t(group)].againNs;
        if (stop.load(std::memory_order_relaxed) || again < 0)
            return;
        if (again == 0)
            toStart.push_back(group);
        else
            due.push({monotonicNs() + again, -1 - group, 0});
    }

    void open(int group)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            // No socket could be made here, so the group's counts stay untouched and the client is
            // tried again 10 ms later, whatever its againNs says.
            ++ownFailures;
            due.push({monotonicNs() + 10000000, -1 - group, 0});
            return;
        }
        // Without this, small paced pieces could be held back and merged while earlier ones wait
        // for their acknowledgement, and the pace would be lost.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            ++counts[size_t(group)].other;
            askAgain(group);
            return;
        }
        int slot;
        if (freeSlots.empty()) {
            slot = int(connections.size());
            connections.emplace_back();
        } else {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        Connection& c = connections[size_t(slot)];
        // Carried over the reset below, which would otherwise set it back to 0 and let old events
        // match the new connection.
        const quint32 generation = c.generation;
        c = Connection{};
        c.fd = fd;
        c.group = group;
        c.generation = generation;
        ++connecting;
        watch(slot, EPOLL_CTL_ADD, EPOLLOUT);
    }

    // Closes the connection and counts its answer.
    void finish(int slot)
    {
        Connection& c = connections[size_t(slot)];
        const HttpClientGroup& g = groups[size_t(c.group)];
        // Wraps the bytes without copying them, so it must be used before the slot is given to
        // another connection.
        const QByteArray first = QByteArray::fromRawData(c.first, c.firstBytes);
        AtomicCounts& n = counts[size_t(c.group)];
        // The received bytes include the head. With wholeBytes at 5000, a 200 answer of 4999 bytes
        // counts as other.
        if (first.startsWith("HTTP/1.1 200") && (g.wholeBytes == 0 || c.received == g.wholeBytes))
            ++n.whole;
        else if (first.startsWith("HTTP/1.1 503"))
            ++n.busy;
        else
            ++n.other;
        if (c.stage == Stage::Paced)
            --n.inPlace;
        if (c.stage == Stage::Connecting)
            --connecting;
        ::close(c.fd);
        // From here the slot counts as free: the fd of -1 and the new generation make events left
        // in the current batch and pieces still in the queue fall away.
        c.fd = -1;
        ++c.generation;
        freeSlots.push_back(slot);
        askAgain(c.group);
    }

    // Reads what came; at the server's end (or when `gone`, what it sent before) the answer
    // is counted.
    void read(int slot, bool gone = false)
    {
        Connection& c = connections[size_t(slot)];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                // Fills the 16 kept bytes across several reads: if the first brings 10 bytes and
                // the next 500, the second adds 6.
                const int keep = std::min(int(sizeof c.first) - c.firstBytes, int(n));
                std::memcpy(c.first + c.firstBytes, buffer.data(), size_t(keep));
                c.firstBytes += keep;
                c.received += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Nothing more for now: epoll reports the next data. After a failed send there is
            // nothing to wait for, so the connection is finished instead.
            if (n < 0 && errno == EAGAIN && !gone)
                return;
            finish(slot);
            return;
        }
    }

    void send(int slot)
    {
        Connection& c = connections[size_t(slot)];
        const HttpClientGroup& g = groups[size_t(c.group)];
        // Up to the paced range first, and to the end once that range is out. With a range of 100
        // to 300 in a request of 500, the first call stops at 100 and the one after the pacing at
        // 500.
        const qsizetype until = c.sent < g.pacedTo ? g.pacedFrom : g.request.size();
        while (c.sent < until) {
            const ssize_t n = ::send(c.fd, g.request.constData() + c.sent, size_t(until - c.sent), MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += n;
            } else if (n < 0 && errno == EAGAIN) {
                // The socket is still watched for writing in this stage, so event() calls again
                // when there is room.
                return;
            } else {
                read(slot, true);
                return;
            }
        }
        if (c.sent < g.pacedTo) {
            c.stage = Stage::Paced;
            ++counts[size_t(c.group)].inPlace;
            // Writability is no longer watched, since an idle socket is nearly always writable and
            // would wake the loop without pause. An early answer or a close is still seen.
            watch(slot, EPOLL_CTL_MOD, EPOLLIN);
            const qint64 offset = qint64(random() % quint64(std::max<qint64>(1, g.pieceEveryNs)));
            due.push({monotonicNs() + offset, slot, c.generation});
        } else if (c.stage != Stage::Reading) {
            c.stage = Stage::Reading;
            watch(slot, EPOLL_CTL_MOD, EPOLLIN);
        }
    }

    void sendPiece(const Due& d)
    {
        Connection& c = connections[size_t(d.slot)];
        if (c.fd < 0 || c.generation != d.generation || c.stage != Stage::Paced)
            return;
        const HttpClientGroup& g = groups[size_t(c.group)];
        // Cut at the end of the range, so the last piece may be shorter. If the socket takes
        // nothing, the same bytes are tried again at the next turn.
        const qsizetype piece = std::min(g.pieceBytes, g.pacedTo - c.sent);
        const ssize_t n = ::send(c.fd, g.request.constData() + c.sent, size_t(piece), MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += n;
            counts[size_t(c.group)].pacedBytes += n;
        } else if (!(n < 0 && errno == EAGAIN)) {
            read(d.slot, true);
            return;
        }
        if (c.sent >= g.pacedTo) {
            --counts[size_t(c.group)].inPlace;
            c.stage = Stage::Sending;
            watch(d.slot, EPOLL_CTL_MOD, EPOLLOUT | EPOLLIN);
            send(d.slot);
            return;
        }
        // Behind (this thread was late): the next piece at once, then the pace again.
        due.push({std::max(d.ns + g.pieceEveryNs, monotonicNs()), d.slot, d.generation});
    }

    void event(const epoll_event& e)
    {
        const int slot = int(quint32(e.data.u64));
        Connection& c = connections[size_t(slot)];
        if (c.fd < 0 || c.generation != quint32(e.data.u64 >> 32))
            return;
        if (c.stage == Stage::Connecting) {
            --connecting;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                // The connect was already taken off the connecting count above; leaving the stage
                // keeps finish() from taking it off twice.
                c.stage = Stage::Reading;
                finish(slot);
                return;
            }
            c.stage = Stage::Sending;
            watch(slot, EPOLL_CTL_MOD, EPOLLOUT | EPOLLIN);
            send(slot);
            return;
        }
        // Reading comes first because a server may answer before it has the whole request. The
        // connection may be finished afterwards, so it is not touched again; if it is still open
        // and writable, epoll reports that once more.
        if (e.events & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
            read(slot);
            return;
        }
        if (c.stage == Stage::Sending && (e.events & EPOLLOUT))
            send(slot);
    }

    void run()
    {
        avoidCpu(programCpu);
        epoll_event events[256];
        while (!stop.load(std::memory_order_relaxed)) {
            while (connecting < MaxConnecting && !toStart.empty()) {
                const int group = toStart.front();
                toStart.pop_front();
                open(group);
            }
            // Sleeps until the next due time: 3 ms away gives 3 ms, overdue gives 0, an empty
            // queue 20 ms. Clients that can start at once make it 0.
            qint64 waitNs = MaxWaitNs;
            if (!due.empty())
                waitNs = std::clamp<qint64>(due.top().ns - monotonicNs(), 0, MaxWaitNs);
            if (!toStart.empty() && connecting < MaxConnecting)
                waitNs = 0;
            const timespec wait{0, long(waitNs)};
            // Takes a timespec, so waits shorter than a millisecond keep their length. A failed
            // call gives -1, and the event loop below is skipped.
            const int n = ::epoll_pwait2(epoll, events, 256, &wait, nullptr);
            for (int i = 0; i < n; ++i)
                event(events[i]);
            // Read once for the whole pass: pieces queued again get a time no earlier than the
            // clock then, so the pass ends and the sockets get their turn.
            const qint64 now = monotonicNs();
            while (!due.empty() && due.top().ns <= now) {
                const Due d = due.top();
                due.pop();
                // Undoes the coding of a client to start: group 2 was stored as -3, and -1 - (-3)
                // is 2 again.
                if (d.slot < 0)
                    toStart.push_back(-1 - d.slot);
                else
                    sendPiece(d);
            }
        }
    }
};

HttpCrowd::HttpCrowd(quint16 port, std::vector<HttpClientGroup> groups, int threads, int programCpu)
    : m_groups(std::move(groups))
{
    threads = std::max(1, threads);
    auto clients = std::vector<std::deque<int>>(size_t(threads));
    int next = 0;
    // The turn runs on from one group to the next, so thread loads differ by at most one client.
    // With 3 threads and groups of 4 and 2 clients, each thread gets two.
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (int i = 0; i < m_groups[g].clients; ++i)
            clients[size_t(next++ % threads)].push_back(int(g));
    for (int t = 0; t < threads; ++t)
        m_workers.push_back(std::make_unique<Worker>(m_groups, m_stop, port, programCpu, std::move(clients[size_t(t)])));
}

HttpCrowd::~HttpCrowd()
{
    // Must come before the workers are destroyed, as each joins its thread, which runs until it
    // sees the flag.
    m_stop = true;
    m_workers.clear();
}

HttpCrowd::Counts HttpCrowd::counts(int group) const
{
    // Each counter is read by itself while the workers go on counting, so the sums are not a
    // snapshot of one instant.
    Counts sum;
    for (const auto& w : m_workers) {
        const Worker::AtomicCounts& n = w->counts[size_t(group)];
        sum.whole += n.whole;
        sum.busy += n.busy;
        sum.other += n.other;
        sum.pacedBytes += n.pacedBytes;
        sum.inPlace += n.inPlace;
    }
    return sum;
}

std::vector<double> HttpCrowd::threadCpuSeconds()
{
    std::vector<double> seconds;
    for (const auto& w : m_workers)
        seconds.push_back(bench::threadCpuSeconds(w->thread));
    return seconds;
}

qint64 HttpCrowd::ownFailures() const
{
    qint64 failures = 0;
    for (const auto& w : m_workers)
        failures += w->ownFailures;
    return failures;
}

HttpOwner::HttpOwner(quint16 port, QByteArray request, QByteArray expected, int everyMs, int programCpu)
{
    m_thread = std::thread([this, port, request, expected, everyMs, programCpu] {
        avoidCpu(programCpu);
        while (!m_stop) {
            const qint64 start = monotonicNs();
            // Set before the ask, so that between() can count a request the server is still
            // holding.
            m_pendingNs = start;
            const QByteArray answer = httpAsk(port, request, 30000);
            const double ms = double(monotonicNs() - start) / 1e6;
            {
                // The answer is added and the pending mark cleared under one lock, which between()
                // holds too, so a request is not counted both as answered and as waiting.
                std::lock_guard g(m_lock);
                m_answers.push_back({start, ms, answer.contains(expected)});
                m_pendingNs = 0;
            }
            // Slept in steps of 10 ms so that the destructor need not wait out a long pause.
            for (int slept = 0; !m_stop && slept < everyMs; slept += 10)
                ::usleep(10000);
        }
    });
}

HttpOwner::~HttpOwner()
{
    m_stop = true;
    // A request under way is not cut off, so this can wait until that request ends or its 30 s run
    // out.
    m_thread.join();
}

HttpOwner::Figures HttpOwner::between(qint64 fromNs, qint64 toNs)
{
    std::lock_guard g(m_lock);
    // Failed requests add their time to the median and the worst as well. One still waiting adds
    // its time but is not counted as failed.
    Figures f;
    std::vector<double> ms;
    for (const Answer& a : m_answers)
        if (a.startNs >= fromNs && a.startNs <= toNs) {
            ms.push_back(a.ms);
            f.failed += a.good ? 0 : 1;
        }
    // One still waiting for its answer counts as long as it waited so far.
    const qint64 pending = m_pendingNs;
    if (pending != 0 && pending >= fromNs && pending <= toNs)
        ms.push_back(double(monotonicNs() - pending) / 1e6);
    f.asked = int(ms.size());
    f.medianMs = median(ms);
    f.worstMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    return f;
}

}  // namespace bench
