#include "remote/HTTPConnections.h"

#include "controls/Resources.h"
#include "files/NamedFile.h"
#include "platform/WakeFd.h"
#include "remote/BoundedReads.h"
#include "remote/HTTPAccessCheck.h"
#include "remote/HTTPForm.h"
#include "remote/HTTPPage.h"
#include "remote/HTTPRequestReader.h"
#include "remote/SendQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <list>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <queue>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <unordered_map>

struct HTTPExchange::Link {
    std::mutex mutex;
    HTTPConnections* server = nullptr;  // guarded by mutex
};

namespace {

qint64 connectionsNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* connectionsReason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Service Unavailable";
    }
}

const char* connectionsRefusalText(int status)
{
    switch (status) {
    case 400: return "Bad request: it is not an HTTP/1 request this server reads.";
    case 403: return "Request refused";
    case 405: return "Only GET and POST are answered";
    case 408: return "The request did not come whole in time.";
    case 413: return "Request too large";
    case 414: return "Request line too long";
    case 431: return "Request header fields too large";
    case 501: return "Transfer coding not implemented: only chunked bodies are read.";
    case 505: return "Only HTTP/1 is answered.";
    default: return "Busy: too many requests are running or waiting. Ask again later.";
    }
}

// A refusal: status line, Content-Type, Content-Length, "Connection: close", and its text.
QByteArray connectionsRefusal(int status)
{
    const QByteArray text = connectionsRefusalText(status);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + connectionsReason(status)
           + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(text.size())
           + "\r\nConnection: close\r\n\r\n" + text;
}

// What a page shows of a command's reply: a long one is cut, and says by how much.
QByteArray connectionsShownResponse(const HTTPCommandReply& reply)
{
    const qsizetype most = HTTPAdmission::MaxRequestBytes;
    const qint64 whole = std::max<qint64>(reply.wholeSize, reply.text.size());
    if (whole <= most)
        return reply.text;
    QByteArray shown = reply.text.left(most);
    if (shown.size() < reply.text.size())
        shown.truncate(wholeCharactersLength(shown));
    return shown + "\n[Reply cut: the first " + QByteArray::number(shown.size()) + " of " + QByteArray::number(whole)
           + " bytes are shown.]";
}

// Said after the response's block when a read took one page and left bytes waiting.
QByteArray connectionsWaitingNote(const HTTPCommandReply& reply)
{
    if (reply.waiting <= 0)
        return {};
    return "\n<p>[One page read: " + QByteArray::number(reply.waiting) + " more bytes wait for the next read.]</p>";
}

// One replacement page of the folder: only a regular file, and only so much of it (a pipe or
// a device would block or never end).
QByteArray connectionsFolderPage(const QString& folder, const QString& fileName)
{
    constexpr qint64 mostBytes = 1024 * 1024;
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return {};
    const NamedFile named = NamedFile::open(QDir(folder).filePath(fileName), O_RDONLY);
    QFile file;
    if (!named.isOpen() || !file.open(named.fd(), QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(mostBytes);
}

// A page of the folder when it has text, else the built-in one; read again for every request.
QByteArray connectionsPage(const QString& folder, const QString& fileName, const QString& builtIn)
{
    QByteArray page = connectionsFolderPage(folder, fileName);
    return page.isEmpty() ? builtIn.toUtf8() : page;
}

bool connectionsStartsWith(QByteArrayView text, QByteArrayView word)
{
    return text.size() >= word.size() && text.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Writes as much of the pieces from `at` on as the system takes now, in writes as large as the
// socket has room for; false when the connection failed.
bool connectionsWrite(int fd, const std::vector<QByteArray>& pieces, qint64 size, qint64& at)
{
    std::array<iovec, 64> io;
    while (at < size) {
        size_t count = 0;
        qint64 start = 0, asked = 0;
        for (const QByteArray& piece : pieces) {
            const qint64 end = start + piece.size();
            if (end > at && count < io.size()) {
                const qint64 from = std::max<qint64>(at - start, 0);
                io[count++] = {const_cast<char*>(piece.constData()) + from, size_t(piece.size() - from)};
                asked += piece.size() - from;
            }
            start = end;
        }
        msghdr message{};
        message.msg_iov = io.data();
        message.msg_iovlen = count;
        const ssize_t k = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        at += k;
        if (k < asked)
            return true;  // the system has no more room now
    }
    return true;
}

// Reads and drops what the client has sent, at most `most` bytes; what was read, and whether
// its end came or the connection failed.
struct Drained {
    qint64 bytes = 0;
    bool ended = false;
};
Drained connectionsDrain(int fd, qint64 most)
{
    static thread_local std::array<char, 64 * 1024> scratch;
    Drained d;
    while (d.bytes <= most) {
        const ssize_t n = ::recv(fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n > 0) {
            d.bytes += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            d.ended = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            break;
        }
    }
    return d;
}

// A connection past the limit: answered 503 at once, unread, and closed after what it sent
// so far is read (closed with bytes unread it would be reset).
void connectionsRefuseAtOnce(int fd)
{
    const QByteArray answer = connectionsRefusal(503);
    ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    connectionsDrain(fd, HTTPAdmission::MaxHeadBytes);
    ::close(fd);
}

constexpr const char* InvalidData = "Invalid data received";
// A connection's reads in one turn of the loop: the others' turns come between.
constexpr qint64 ReadsPerTurn = 256 * 1024;
// The memory a crowd's requests took goes back to the system once the server has been idle
// this long after it.
constexpr int TrimAfterIdleMs = 1000;
constexpr int TrimAfterConnections = 64;

} // namespace

bool HTTPExchange::clientGone() const
{
    {
        std::lock_guard lock(link->mutex);
        if (!link->server)
            return true;  // its server stopped: nobody waits for the reply
    }
    // The descriptor stays open while the exchange is out. A reset or failed connection is
    // hung up; one whose client only ended its sending side is not.
    pollfd p{fd, 0, 0};
    return fd < 0 || (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)));
}

struct HTTPConnections::Connection {
    enum class Stage : quint8 {
        Reading,    // its request
        Queued,     // a page waiting for its turn
        Running,    // its command out on the event loop
        Busy,       // a page refused for want of a turn, answered when due
        Writing,    // its reply going out
        Lingering,  // its reply with the system, waiting for the client's end
        Gone        // reset while its command was out
    };
    int fd = -1;
    quint64 id = 0;
    Stage stage = Stage::Reading;
    qint64 connectedAt = 0;
    qint64 lastByteAt = 0;
    std::unique_ptr<HTTPRequestReader> reader;
    bool judged = false;     // its head was judged
    bool post = false;       // a POST whose body is read
    qsizetype heldBody = 0;  // of its body, held with the admission
    std::shared_ptr<HTTPExchange> exchange;
    HTTPAdmission::Ticket ticket;
    std::vector<QByteArray> pieces;  // the reply going out
    qint64 size = 0;
    qint64 at = 0;
    qint64 dropped = 0;  // bytes the client sent after its request
    qint64 mayDrop = LingerBytes;
    qint64 unsent = 0;      // of the reply, with the system, when last looked at
    qint64 progressAt = 0;  // the reply last went on
    qint64 dueAt = 0;       // a busy page's 503
    qint64 armedAt = 0;     // its deadline waiting in the queue
    bool clientDone = false;  // it ended its sending side
    quint32 events = 0;       // asked of epoll now
    std::list<Connection*>* order = nullptr;  // the list of those that may be let go it is in
    std::list<Connection*>::iterator place;
};

class HTTPConnections::Loop {
public:
    explicit Loop(HTTPConnections& owner) : m_owner(owner), m_s(owner.m_settings) {}
    ~Loop() { closeAll(); }

    void run();
    // Closes every connection (the thread has stopped).
    void closeAll();

private:
    using Connection = HTTPConnections::Connection;
    using Stage = Connection::Stage;
    enum class Page : quint8 { Form, Success, Error };
    struct Due {
        qint64 at;
        quint64 id;
        bool operator>(const Due& o) const { return at > o.at; }
    };

    void takeIncoming(std::vector<int>& fds, qint64 now);
    void takeFinished(std::vector<std::shared_ptr<HTTPExchange>>& finished);
    void event(Connection& c, quint32 events);
    void read(Connection& c);
    // Bytes of the request; false once the connection is answered or closed.
    void feed(Connection& c, QByteArrayView bytes);
    void judgeHead(Connection& c);
    void whole(Connection& c);
    void dispatch(Connection& c);
    void nextTurns();
    void answerReply(Connection& c, const HTTPCommandReply& reply);
    void answerPage(Connection& c, Page page);
    void answerStatus(Connection& c, int status, qint64 mayDrop = LingerBytes);
    void send(Connection& c, std::vector<QByteArray> pieces);
    // Writes what the client has room for; the connection may be closed after it.
    void pump(Connection& c);
    void replied(Connection& c);
    void dropWhileWriting(Connection& c, quint32 events);
    void linger(Connection& c, quint32 events);
    void expire(Connection& c, qint64 now);
    // The time its stage ends it, or 0 for none.
    qint64 deadline(const Connection& c) const;
    void arm(Connection& c);
    void interest(Connection& c, quint32 events);
    void enter(Connection& c, std::list<Connection*>& order);
    void leaveOrder(Connection& c);
    // Reads what the client has sent, then closes.
    void letGo(Connection& c);
    void close(Connection& c);
    void makeRoom();
    void timersDue(qint64 now);
    int timeout(qint64 now) const;
    void trimWhenIdle(qint64 now);

    HTTPConnections& m_owner;
    const Settings& m_s;
    HTTPAdmission m_admission;
    std::unordered_map<quint64, std::unique_ptr<Connection>> m_connections;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
    std::list<Connection*> m_lingering;  // oldest first: let go first when room is short
    std::list<Connection*> m_busy;       // oldest first: answered early when room is short
    quint64 m_serial = 0;
    qint64 m_now = 0;
    // The pages' shared state: the last reply, and the last form error.
    QByteArray m_response;
    QByteArray m_responseNote;
    QByteArray m_errorMessage;
    // Memory given back once idle after a crowd.
    int m_peak = 0;
    qint64 m_idleSince = -1;
};

HTTPConnections::HTTPConnections(Settings settings, Post post)
    : m_settings(std::move(settings)), m_post(std::move(post)), m_link(std::make_shared<HTTPExchange::Link>())
{
    m_settings.connections = std::max(1, m_settings.connections);
}

HTTPConnections::~HTTPConnections()
{
    stop();
}

bool HTTPConnections::start()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    if (m_epoll < 0 || m_wake < 0 || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0) {
        stop();
        return false;
    }
    {
        std::lock_guard lock(m_link->mutex);
        m_link->server = this;
    }
    m_loop = std::make_unique<Loop>(*this);
    m_thread = std::thread([this] { m_loop->run(); });
    return true;
}

void HTTPConnections::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    {
        // From now on no reply comes back, and a command not yet run does not run.
        std::lock_guard lock(m_link->mutex);
        m_link->server = nullptr;
    }
    if (m_thread.joinable()) {
        signalWakeFd(m_wake);
        m_thread.join();
    }
    m_loop.reset();
    std::lock_guard lock(m_mutex);
    for (const int fd : m_incoming) {
        ::close(fd);
        m_open.fetch_sub(1, std::memory_order_relaxed);
    }
    m_incoming.clear();
    m_finished.clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
    m_wake = m_epoll = -1;
}

void HTTPConnections::add(int fd, const sockaddr*, unsigned)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopped && m_open.load(std::memory_order_relaxed) < m_settings.connections) {
            m_open.fetch_add(1, std::memory_order_relaxed);
            // The system holds little of a page: the server sees the client take it, and a
            // crowd holds little of the system's memory.
            const int sendBuffer = SendBufferBytes;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            m_incoming.push_back(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        connectionsRefuseAtOnce(fd);
        return;
    }
    signalWakeFd(m_wake);
}

void HTTPConnections::finish(const std::shared_ptr<HTTPExchange>& exchange)
{
    std::lock_guard lock(exchange->link->mutex);
    HTTPConnections* server = exchange->link->server;
    if (!server)
        return;
    {
        std::lock_guard queue(server->m_mutex);
        server->m_finished.push_back(exchange);
    }
    signalWakeFd(server->m_wake);
}

void HTTPConnections::Loop::run()
{
    ::pthread_setname_np(::pthread_self(), "http");
    std::array<epoll_event, 256> events;
    std::vector<int> incoming;
    std::vector<std::shared_ptr<HTTPExchange>> finished;
    for (;;) {
        const int n = ::epoll_wait(m_owner.m_epoll, events.data(), int(events.size()), timeout(connectionsNowMs()));
        m_now = connectionsNowMs();
        const bool woken = std::any_of(events.begin(), events.begin() + std::max(n, 0),
                                       [](const epoll_event& e) { return e.data.ptr == nullptr; });
        if (woken) {
            drainWakeFd(m_owner.m_wake);
            {
                std::lock_guard lock(m_owner.m_mutex);
                if (m_owner.m_stopped)
                    return;
                incoming.swap(m_owner.m_incoming);
                finished.swap(m_owner.m_finished);
            }
            // New connections first, read at once: a request that came with its connect is
            // answered before the crowd's reads of this turn.
            takeIncoming(incoming, m_now);
        }
        for (int i = 0; i < n; ++i)
            if (auto* c = static_cast<Connection*>(events[size_t(i)].data.ptr))
                event(*c, events[size_t(i)].events);
        // After the events: a command that comes back may end a connection they name.
        takeFinished(finished);
        timersDue(m_now);
        makeRoom();
        trimWhenIdle(m_now);
    }
}

void HTTPConnections::Loop::closeAll()
{
    for (auto& [id, c] : m_connections) {
        if (c->exchange)
            c->exchange->connection = nullptr;
        ::close(c->fd);
        m_owner.m_open.fetch_sub(1, std::memory_order_relaxed);
    }
    m_connections.clear();
    m_lingering.clear();
    m_busy.clear();
}

int HTTPConnections::Loop::timeout(qint64 now) const
{
    qint64 next = -1;
    if (!m_due.empty())
        next = std::max<qint64>(m_due.top().at - now, 0);
    if (m_idleSince >= 0 && m_peak >= TrimAfterConnections) {
        const qint64 trim = std::max<qint64>(m_idleSince + TrimAfterIdleMs - now, 0);
        next = next < 0 ? trim : std::min(next, trim);
    }
    return next < 0 ? -1 : int(std::min<qint64>(next, std::numeric_limits<int>::max()));
}

void HTTPConnections::Loop::takeIncoming(std::vector<int>& fds, qint64 now)
{
    for (const int fd : fds) {
        auto owned = std::make_unique<Connection>();
        Connection& c = *owned;
        c.fd = fd;
        c.id = ++m_serial;
        c.connectedAt = c.lastByteAt = now;
        c.reader = std::make_unique<HTTPRequestReader>(
            HTTPRequestReader::Limits{HTTPAdmission::MaxHeadBytes, HTTPAdmission::MaxRequestBytes});
        c.ticket.owner = &c;
        epoll_event e{};
        e.events = c.events = EPOLLIN | EPOLLRDHUP;
        e.data.ptr = &c;
        if (::epoll_ctl(m_owner.m_epoll, EPOLL_CTL_ADD, fd, &e) != 0) {
            connectionsRefuseAtOnce(fd);
            m_owner.m_open.fetch_sub(1, std::memory_order_relaxed);
            continue;
        }
        m_connections.emplace(c.id, std::move(owned));
        arm(c);
        read(c);
    }
    fds.clear();
    m_peak = std::max(m_peak, int(m_connections.size()));
    if (!m_connections.empty())
        m_idleSince = -1;
}

void HTTPConnections::Loop::takeFinished(std::vector<std::shared_ptr<HTTPExchange>>& finished)
{
    for (const std::shared_ptr<HTTPExchange>& x : finished) {
        auto* c = static_cast<Connection*>(x->connection);
        if (!c || c->exchange != x)
            continue;
        c->exchange.reset();
        x->connection = nullptr;
        if (c->stage == Stage::Gone || x->dropped || x->failed)
            close(*c);
        else
            answerReply(*c, x->reply);
    }
    finished.clear();
}

void HTTPConnections::Loop::event(Connection& c, quint32 events)
{
    const bool failed = events & (EPOLLERR | EPOLLHUP);
    switch (c.stage) {
    case Stage::Reading: read(c); break;
    case Stage::Queued:
    case Stage::Busy:
    case Stage::Running:
        // Only a client's end of sending (kept: it reads its answer) or a failed connection.
        if (!failed) {
            c.clientDone = c.clientDone || (events & EPOLLRDHUP);
            break;
        }
        if (c.stage != Stage::Running) {
            close(c);
            break;
        }
        // Its command is out: the connection waits for it, unwatched.
        c.stage = Stage::Gone;
        ::epoll_ctl(m_owner.m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        c.events = 0;
        break;
    case Stage::Writing: dropWhileWriting(c, events); break;
    case Stage::Lingering: linger(c, events); break;
    case Stage::Gone: break;
    }
}

void HTTPConnections::Loop::read(Connection& c)
{
    static thread_local std::array<char, 64 * 1024> scratch;
    const quint64 id = c.id;
    for (qint64 taken = 0; taken < ReadsPerTurn;) {
        const ssize_t n = ::recv(c.fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0) {
            close(c);  // reset
            return;
        }
        if (n == 0) {
            // The client ended its sending side before its request was whole: it may still
            // read an answer.
            c.clientDone = true;
            if (c.reader->begun())
                answerStatus(c, 400);
            else
                close(c);
            return;
        }
        taken += n;
        c.lastByteAt = m_now;
        feed(c, QByteArrayView(scratch.data(), n));
        if (!m_connections.count(id) || c.stage != Stage::Reading)
            return;
    }
}

void HTTPConnections::Loop::feed(Connection& c, QByteArrayView bytes)
{
    HTTPRequestReader& r = *c.reader;
    while (!bytes.isEmpty() && c.stage == Stage::Reading) {
        const qsizetype used = r.take(bytes);
        bytes = bytes.sliced(used);
        if (r.failed()) {
            // A body refused for its length is read and dropped, so its client reads the answer.
            answerStatus(c, r.status(), r.status() == 413 ? HTTPAdmission::MaxDroppedBytes : LingerBytes);
            return;
        }
        if (!c.judged && r.headWhole()) {
            const quint64 id = c.id;
            judgeHead(c);
            if (!m_connections.count(id) || c.stage != Stage::Reading)
                return;
        }
        if (c.post && r.body().size() > c.heldBody) {
            // Only the bytes that came are held.
            const qsizetype more = r.body().size() - c.heldBody;
            c.heldBody = r.body().size();
            if (const auto refused = m_admission.hold(c.ticket, more); refused != HTTPAdmission::Refusal::None) {
                answerStatus(c, refused == HTTPAdmission::Refusal::TooLarge ? 413 : 503, HTTPAdmission::MaxDroppedBytes);
                return;
            }
        }
        if (r.whole()) {
            whole(c);
            return;
        }
        if (used == 0)
            return;
    }
}

void HTTPConnections::Loop::judgeHead(Connection& c)
{
    c.judged = true;
    const HTTPRequestReader& r = *c.reader;
    if (!HTTPAccessCheck::requestAllowed(r.request(), m_s.port, HTTPAccessCheck::LocalNames::current)) {
        answerStatus(c, 403);
        return;
    }
    if (connectionsStartsWith(r.method(), "GET")) {
        answerPage(c, Page::Form);
        return;
    }
    if (!connectionsStartsWith(r.method(), "POST")) {
        answerStatus(c, 405);
        return;
    }
    c.post = true;
    if (const auto refused = m_admission.hold(c.ticket, r.head().size()); refused != HTTPAdmission::Refusal::None) {
        answerStatus(c, 503, HTTPAdmission::MaxDroppedBytes);
        return;
    }
    if (r.expectsContinue() && !r.whole()) {
        static const QByteArray goOn = "HTTP/1.1 100 Continue\r\n\r\n";
        ::send(c.fd, goOn.constData(), size_t(goOn.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

void HTTPConnections::Loop::whole(Connection& c)
{
    const QByteArray& head = c.reader->head();
    const QByteArray& body = c.reader->body();
    // The fields run from the first "WINID=" of the request, which is mostly in its body.
    const bool inHead = head.toLower().contains("winid=");
    std::optional<HTTPForm::Fields> fields = HTTPForm::ParseData(inHead ? head + body : body);
    c.reader.reset();
    if (!fields) {
        m_errorMessage = InvalidData;
        answerPage(c, Page::Error);
        return;
    }
    // Only the window's number is kept of its field, however long the field.
    c.exchange = std::make_shared<HTTPExchange>();
    c.exchange->command = std::move(fields->command);
    c.exchange->windowId = HTTPForm::windowIdNumber(fields->windowId);
    c.exchange->data = std::move(fields->data);
    fields.reset();
    c.exchange->kind = m_s.kinds ? m_s.kinds(c.exchange->command) : HTTPCommandKind::Waits;
    // From here the client's bytes are not read until its answer: its end, or a reset.
    interest(c, EPOLLRDHUP | EPOLLET);
    switch (m_admission.start(c.ticket, c.exchange->kind)) {
    case HTTPAdmission::Start::Busy:
        if (c.exchange->kind != HTTPCommandKind::Page) {
            c.exchange.reset();
            answerStatus(c, 503);
            return;
        }
        // Answered later, holding nothing meanwhile.
        m_admission.release(c.ticket);
        c.exchange.reset();
        c.stage = Stage::Busy;
        c.dueAt = m_now + m_s.busyAnswerMs;
        enter(c, m_busy);
        arm(c);
        return;
    case HTTPAdmission::Start::Wait:
        c.stage = Stage::Queued;
        return;
    case HTTPAdmission::Start::Run:
        dispatch(c);
        return;
    }
}

void HTTPConnections::Loop::dispatch(Connection& c)
{
    c.stage = Stage::Running;
    HTTPExchange& x = *c.exchange;
    x.link = m_owner.m_link;
    x.fd = c.fd;
    x.connection = &c;
    m_owner.m_post(c.exchange);
}

void HTTPConnections::Loop::nextTurns()
{
    while (HTTPAdmission::Ticket* next = m_admission.nextTurn())
        dispatch(*static_cast<Connection*>(next->owner));
}

void HTTPConnections::Loop::answerReply(Connection& c, const HTTPCommandReply& reply)
{
    m_response = connectionsShownResponse(reply);
    m_responseNote = connectionsWaitingNote(reply);
    answerPage(c, Page::Success);
}

void HTTPConnections::Loop::answerPage(Connection& c, Page page)
{
    const QString folder = m_s.pagesFolder ? m_s.pagesFolder() : QString();
    QByteArray text;
    switch (page) {
    case Page::Form: text = connectionsPage(folder, QStringLiteral("form.html"), Resources::_x_qm_form()); break;
    case Page::Success: text = connectionsPage(folder, QStringLiteral("success.html"), Resources::_x_qm_success()); break;
    case Page::Error: text = connectionsPage(folder, QStringLiteral("error.html"), Resources::_x_qm_error()); break;
    }
    const HTTPForm::Tags tags{m_s.version, m_s.platform ? m_s.platform() : QByteArray(), m_response, m_errorMessage};
    const HTTPPage made(text, tags, m_responseNote);
    // The layout the pages have: no header line but the length.
    std::vector<QByteArray> pieces;
    pieces.reserve(made.pieces().size() + 1);
    pieces.push_back("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(made.size()) + "\r\n\r\n");
    pieces.insert(pieces.end(), made.pieces().begin(), made.pieces().end());
    send(c, std::move(pieces));
}

void HTTPConnections::Loop::answerStatus(Connection& c, int status, qint64 mayDrop)
{
    c.mayDrop = mayDrop;
    send(c, {connectionsRefusal(status)});
}

void HTTPConnections::Loop::send(Connection& c, std::vector<QByteArray> pieces)
{
    leaveOrder(c);
    c.reader.reset();
    c.size = 0;
    for (const QByteArray& piece : pieces)
        c.size += piece.size();
    c.pieces = std::move(pieces);
    c.at = 0;
    c.stage = Stage::Writing;
    c.progressAt = m_now;
    pump(c);
}

void HTTPConnections::Loop::pump(Connection& c)
{
    const qint64 before = c.at;
    if (!connectionsWrite(c.fd, c.pieces, c.size, c.at)) {
        close(c);
        return;
    }
    if (c.at > before)
        c.progressAt = m_now;
    if (c.at == c.size) {
        replied(c);
        return;
    }
    // The rest as the client takes it; what it sends meanwhile is dropped.
    interest(c, EPOLLOUT | (c.clientDone ? 0 : EPOLLIN | EPOLLRDHUP));
    arm(c);
}

void HTTPConnections::Loop::replied(Connection& c)
{
    c.pieces.clear();
    m_admission.release(c.ticket);
    nextTurns();
    if (c.clientDone) {
        letGo(c);  // nothing more comes; the system delivers the rest
        return;
    }
    // The reply ends with the connection's data; the client's end is awaited.
    ::shutdown(c.fd, SHUT_WR);
    c.stage = Stage::Lingering;
    c.unsent = sendQueueUnsent(c.fd);
    c.progressAt = m_now;
    enter(c, m_lingering);
    interest(c, EPOLLIN | EPOLLRDHUP);
    arm(c);
}

void HTTPConnections::Loop::dropWhileWriting(Connection& c, quint32 events)
{
    if ((events & (EPOLLIN | EPOLLRDHUP)) && !c.clientDone) {
        const Drained d = connectionsDrain(c.fd, c.mayDrop - c.dropped);
        c.dropped += d.bytes;
        if (c.dropped > c.mayDrop) {
            close(c);
            return;
        }
        if (d.ended) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) {
                close(c);
                return;
            }
            c.clientDone = true;
            interest(c, EPOLLOUT);
        }
    }
    if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))
        pump(c);
}

void HTTPConnections::Loop::linger(Connection& c, quint32 events)
{
    const Drained d = connectionsDrain(c.fd, c.mayDrop - c.dropped);
    c.dropped += d.bytes;
    if (d.ended || c.dropped > c.mayDrop || (events & EPOLLERR))
        close(c);
}

qint64 HTTPConnections::Loop::deadline(const Connection& c) const
{
    switch (c.stage) {
    case Stage::Reading: return std::min<qint64>(c.connectedAt + m_s.requestMs, c.lastByteAt + m_s.idleMs);
    case Stage::Busy: return c.dueAt;
    case Stage::Writing: return c.progressAt + m_s.replyIdleMs;
    case Stage::Lingering: return c.progressAt + m_s.lingerMs;
    default: return 0;
    }
}

void HTTPConnections::Loop::arm(Connection& c)
{
    // One deadline waits for each connection: the earliest; a later one is asked for again
    // when that one comes.
    const qint64 at = deadline(c);
    if (at > 0 && (c.armedAt == 0 || at < c.armedAt)) {
        c.armedAt = at;
        m_due.push({at, c.id});
    }
}

void HTTPConnections::Loop::timersDue(qint64 now)
{
    while (!m_due.empty() && m_due.top().at <= now) {
        const Due due = m_due.top();
        m_due.pop();
        const auto it = m_connections.find(due.id);
        if (it == m_connections.end() || it->second->armedAt != due.at)
            continue;
        Connection& c = *it->second;
        c.armedAt = 0;
        const qint64 at = deadline(c);
        if (at > now)
            arm(c);
        else if (at > 0)
            expire(c, now);
    }
}

void HTTPConnections::Loop::expire(Connection& c, qint64 now)
{
    // What the client did while the thread was busy elsewhere counts first: its time may not be
    // up. The connection may be answered or closed by it.
    const quint64 id = c.id;
    const Stage stage = c.stage;
    const auto stillDue = [&] {
        const auto it = m_connections.find(id);
        if (it == m_connections.end() || it->second->stage != stage)
            return false;
        if (deadline(*it->second) > now) {
            arm(*it->second);
            return false;
        }
        return true;
    };
    switch (stage) {
    case Stage::Reading:
        read(c);
        if (!stillDue())
            return;
        // One that has sent nothing is closed; a request that began is told it came too late.
        if (c.reader->begun())
            answerStatus(c, 408);
        else
            close(c);
        return;
    case Stage::Busy: answerStatus(c, 503); return;
    case Stage::Writing:
        pump(c);
        if (stillDue())
            close(c);  // the client took none of its reply
        return;
    case Stage::Lingering: {
        // A client still taking its reply waits on: closed now, its next byte would be
        // answered with a reset and the rest of its reply lost. So would what it has not yet
        // read of it, once the system holds it all: it has the linger time to read it.
        const qint64 unsent = sendQueueUnsent(c.fd);
        if (unsent < c.unsent) {
            c.unsent = unsent;
            c.progressAt = now;
            arm(c);
            return;
        }
        letGo(c);
        return;
    }
    default: return;
    }
}

void HTTPConnections::Loop::interest(Connection& c, quint32 events)
{
    if (c.events == events)
        return;
    epoll_event e{};
    e.events = events;
    e.data.ptr = &c;
    ::epoll_ctl(m_owner.m_epoll, EPOLL_CTL_MOD, c.fd, &e);
    c.events = events;
}

void HTTPConnections::Loop::enter(Connection& c, std::list<Connection*>& order)
{
    leaveOrder(c);
    c.order = &order;
    c.place = order.insert(order.end(), &c);
}

void HTTPConnections::Loop::leaveOrder(Connection& c)
{
    if (c.order)
        c.order->erase(c.place);
    c.order = nullptr;
}

void HTTPConnections::Loop::letGo(Connection& c)
{
    connectionsDrain(c.fd, c.mayDrop - c.dropped);
    close(c);
}

void HTTPConnections::Loop::close(Connection& c)
{
    if (c.exchange && (c.stage == Stage::Running || c.stage == Stage::Gone)) {
        // Its command is out: the descriptor stays until the command comes back.
        c.stage = Stage::Gone;
        ::epoll_ctl(m_owner.m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        return;
    }
    c.exchange.reset();
    leaveOrder(c);
    const bool turns = c.ticket.page || c.ticket.turnWaiting;
    m_admission.release(c.ticket);
    // Taken out of the poll first: a child the program forks meanwhile holds the socket until
    // it starts its program, and the poll would go on telling of it.
    ::epoll_ctl(m_owner.m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    m_owner.m_open.fetch_sub(1, std::memory_order_relaxed);
    m_connections.erase(c.id);  // c is gone from here
    if (turns)
        nextTurns();
    if (m_connections.empty())
        m_idleSince = m_now;
}

void HTTPConnections::Loop::makeRoom()
{
    // Nearing the bound, those that only wait for their client's end go first, then the pages
    // refused for want of a turn (answered now): a newcomer, the owner's among them, finds room.
    const int limit = m_s.connections;
    const int highWater = limit - std::max(16, limit / 16);
    while (m_owner.m_open.load(std::memory_order_relaxed) > highWater) {
        if (!m_lingering.empty()) {
            letGo(*m_lingering.front());
        } else if (!m_busy.empty()) {
            Connection& c = *m_busy.front();
            const quint64 id = c.id;
            answerStatus(c, 503);
            if (const auto it = m_connections.find(id); it != m_connections.end())
                letGo(*it->second);
        } else {
            return;
        }
    }
}

void HTTPConnections::Loop::trimWhenIdle(qint64 now)
{
    if (m_idleSince < 0 || m_peak < TrimAfterConnections || now - m_idleSince < TrimAfterIdleMs)
        return;
    m_peak = 0;
    ::malloc_trim(0);
}
