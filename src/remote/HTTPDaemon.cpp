#include "remote/HTTPDaemon.h"

#include "controls/Resources.h"
#include "files/NamedFile.h"
#include "remote/BoundedReads.h"
#include "remote/HTTPAccessCheck.h"
#include "remote/HTTPAdmission.h"
#include "remote/HTTPArrivals.h"
#include "remote/HTTPLingerPool.h"
#include "remote/HTTPPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <microhttpd.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What a page shows of a command's reply: a long one is cut, and says by how much.
QByteArray daemonShownResponse(const HTTPCommandReply& reply)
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
QByteArray daemonWaitingNote(const HTTPCommandReply& reply)
{
    if (reply.waiting <= 0)
        return {};
    return "\n<p>[One page read: " + QByteArray::number(reply.waiting) + " more bytes wait for the next read.]</p>";
}

// One replacement page of the folder: only a regular file, and only so much of it (a pipe or
// a device would block or never end).
QByteArray daemonFolderPage(const QString& folder, const QString& fileName)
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
QByteArray daemonPage(const QString& folder, const QString& fileName, const QString& builtIn)
{
    QByteArray page = daemonFolderPage(folder, fileName);
    return page.isEmpty() ? builtIn.toUtf8() : page;
}

bool daemonStartsWith(const char* method, QByteArrayView word)
{
    const QByteArrayView m(method);
    return m.size() >= word.size() && m.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

int daemonFd(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info ? info->connect_fd : -1;
}

constexpr const char* BusyText = "Busy: too many commands are running or waiting. Ask again later.";

// A whole crowd of connections gone: the memory their requests took goes back to the system.
constexpr int TrimAfterConnections = 64;

enum MHD_Result daemonCollectHeader(void* cls, enum MHD_ValueKind, const char* key, const char* value)
{
    auto* request = static_cast<HTTPRequest*>(cls);
    request->headers.append({QByteArray(key), QByteArray(value ? value : "")});
    request->head.append(key).append(": ").append(value ? value : "").append("\r\n");
    return MHD_YES;
}

} // namespace

struct HTTPDaemon::Exchange : HTTPExchange {
    enum class Stage : quint8 { Head, Body, Held, Answer, Done };
    std::weak_ptr<Exchange> self;
    quint64 id = 0;
    QByteArray uri;  // as sent
    MHD_Connection* connection = nullptr;
    Stage stage = Stage::Head;
    HTTPRequest request;
    QByteArray body;
    int fd = -1;  // the connection's; the library's while it holds the connection for the event loop
    HTTPAdmission::Ticket ticket;
    bool busy = false;  // refused for want of a turn, its 503 due later

    bool clientGone() const override { return HTTPAdmission::clientGone(fd); }
};

// What the library keeps for a connection (its socket context).
struct DaemonConnection {
    qint64 dropBytes = -1;  // what the client may still send once it is answered; -1: the pool's own
    bool pooled = false;    // its reply went to the pool with a descriptor of its own
};

struct HTTPDaemon::Link {
    std::mutex mutex;
    HTTPDaemon* daemon = nullptr;  // guarded by mutex
};

struct HTTPDaemon::State {
    HTTPAdmission admission;
    quint64 exchanges = 0;
    int peak = 0;  // connections at once since memory was last given back
    QByteArray response;       // "<response>": the reply of the last command
    QByteArray responseNote;   // after the response's block: more bytes wait to be read
    QByteArray errorMessage;   // "<error>": set by an unreadable form, never cleared
};

// The library's calls, on its thread.
struct HTTPDaemon::Callbacks {
    static void* uriLog(void* cls, const char* uri, MHD_Connection*)
    {
        auto* daemon = static_cast<HTTPDaemon*>(cls);
        auto exchange = std::make_shared<Exchange>();
        exchange->self = exchange;
        exchange->id = ++daemon->m_state->exchanges;
        exchange->uri = uri;
        exchange->ticket.owner = exchange.get();
        return new std::shared_ptr<Exchange>(std::move(exchange));
    }

    static void connectionNotice(void* cls, MHD_Connection* connection, void** context, enum MHD_ConnectionNotificationCode code)
    {
        auto* daemon = static_cast<HTTPDaemon*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            *context = new DaemonConnection;
            const int now = daemon->m_connections.fetch_add(1, std::memory_order_relaxed) + 1;
            daemon->m_state->peak = std::max(daemon->m_state->peak, now);
            return;
        }
        const std::unique_ptr<DaemonConnection> state(static_cast<DaemonConnection*>(*context));
        *context = nullptr;
        const int fd = daemonFd(connection);
        daemon->m_arrivals->closed(fd);
        if (daemon->m_connections.fetch_sub(1, std::memory_order_relaxed) == 1
            && daemon->m_state->peak >= TrimAfterConnections) {
            daemon->m_state->peak = 0;
            ::malloc_trim(0);
        }
        // Its end waits for the client's on a descriptor of its own (the library closes its
        // one next): an answer, the library's own refusals included, reaches the client whole
        // whatever the client still sends.
        if (daemon->stopping() || (state && state->pooled) || fd < 0)
            return;
        if (const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); own >= 0)
            daemon->m_lingering.add(own, daemon->m_settings.lingerMs, state ? state->dropBytes : -1);
    }

    static void completed(void* cls, MHD_Connection*, void** requestContext, enum MHD_RequestTerminationCode)
    {
        auto* daemon = static_cast<HTTPDaemon*>(cls);
        auto* holder = static_cast<std::shared_ptr<Exchange>*>(*requestContext);
        *requestContext = nullptr;
        if (!holder)
            return;
        HTTPAdmission& admission = daemon->m_state->admission;
        admission.release((*holder)->ticket);
        delete holder;
        // A page's place is free: the next waiting one runs.
        while (HTTPAdmission::Ticket* next = admission.nextTurn())
            daemon->dispatch(*static_cast<Exchange*>(next->owner));
    }

    static enum MHD_Result request(void* cls, MHD_Connection* connection, const char*, const char* method,
                                   const char* version, const char* upload, size_t* uploadSize, void** requestContext)
    {
        auto* daemon = static_cast<HTTPDaemon*>(cls);
        auto* holder = static_cast<std::shared_ptr<Exchange>*>(*requestContext);
        if (!holder)
            return MHD_NO;
        Exchange& x = **holder;
        bool go = false;
        switch (x.stage) {
        case Exchange::Stage::Head: go = daemon->head(connection, x, method, version); break;
        case Exchange::Stage::Body:
            if (*uploadSize > 0) {
                go = daemon->body(connection, x, QByteArrayView(upload, qsizetype(*uploadSize)));
                *uploadSize = 0;
            } else {
                go = daemon->whole(connection, x);
            }
            break;
        case Exchange::Stage::Held: go = !x.abandoned; break;  // let go by stop()
        case Exchange::Stage::Answer:
            go = !x.dropped && !x.failed && !x.abandoned
                 && (x.busy ? daemon->answerRefusal(connection, HTTPAdmission::Refusal::Busy)
                            : daemon->answerReply(connection, x));
            break;
        case Exchange::Stage::Done: go = false; break;  // its page has gone: the library closes it
        }
        return go ? MHD_YES : MHD_NO;
    }
};

HTTPDaemon::HTTPDaemon(Settings settings, Post post, HTTPLingerPool& lingering)
    : m_settings(std::move(settings)), m_post(std::move(post)), m_lingering(lingering), m_link(std::make_shared<Link>()),
      m_state(std::make_unique<State>())
{
    m_link->daemon = this;
}

HTTPDaemon::~HTTPDaemon()
{
    stop();
}

bool HTTPDaemon::start()
{
    // poll, not epoll: the library's epoll loop, after a call that fills its 128 events, waits
    // again before it handles them (up to the oldest connection's idle time, which then
    // closes it unread), and it counts idle times before it reads what came meanwhile. Its
    // poll loop reads every ready connection before it looks at idle times; the connections
    // it polls are few (a held one is not polled, a page goes out from the pool).
    const unsigned flags = MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME
                           | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_SUPPRESS_DATE_NO_CLOCK;
    // The library is never handed more connections than the arrivals' limit: past its own, it
    // waits on a lock it holds. Its limit leaves room for the one it may not yet have counted
    // off when the arrivals have.
    const int connections = std::max(1, m_settings.connections);
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Callbacks::request, this,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(connections + 2),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(std::max(1, m_settings.idleSeconds)),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(HTTPAdmission::MaxHeadBytes + 4 * 1024),
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::uriLog, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connectionNotice, this,
        MHD_OPTION_END);
    if (!m_daemon)
        return false;
    const HTTPArrivals::Settings arrivals{connections, std::max(1, m_settings.requestSeconds) * 1000,
                                          std::max(1, m_settings.idleSeconds) * 1000, m_settings.lingerMs};
    m_arrivals = std::make_unique<HTTPArrivals>(
        arrivals,
        [this](int fd, const sockaddr* peer, unsigned size) {
            // The system holds little of a page: the pool sees the client take it, and crowds
            // hold little of the system's memory.
            const int sendBuffer = SendBufferBytes;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            return MHD_add_connection(m_daemon, fd, peer, socklen_t(size)) == MHD_YES;
        },
        m_lingering);
    if (!m_arrivals->start()) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
        return false;
    }
    m_busyThread = std::thread([this] { answerBusyWhenDue(); });
    return true;
}

int HTTPDaemon::connections() const
{
    return m_arrivals ? m_arrivals->open() : 0;
}

void HTTPDaemon::stop()
{
    {
        std::lock_guard lock(m_addMutex);
        m_stopped = true;
    }
    {
        std::lock_guard lock(m_link->mutex);
        m_link->daemon = nullptr;
    }
    if (!m_daemon)
        return;
    // No more connections come to the library.
    m_arrivals->stop();
    {
        // No connection may stay held when the library stops.
        std::lock_guard lock(m_heldMutex);
        m_stopping = true;
        for (const auto& [id, x] : m_held) {
            x->abandoned = true;
            MHD_resume_connection(x->connection);
        }
        m_held.clear();
        m_busy.clear();
    }
    m_busyDue.notify_all();
    if (m_busyThread.joinable())
        m_busyThread.join();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

bool HTTPDaemon::stopping()
{
    std::lock_guard lock(m_heldMutex);
    return m_stopping;
}

void HTTPDaemon::add(int fd, const sockaddr* peer, unsigned size)
{
    std::lock_guard lock(m_addMutex);
    if (m_stopped || !m_daemon) {
        ::close(fd);
        return;
    }
    m_arrivals->add(fd, peer, size);
}

void HTTPDaemon::finish(const std::shared_ptr<HTTPExchange>& exchange)
{
    resume(static_cast<Exchange&>(*exchange).id, true);
}

bool HTTPDaemon::hold(Exchange& x)
{
    std::lock_guard lock(m_heldMutex);
    if (m_stopping)
        return false;
    MHD_suspend_connection(x.connection);
    m_held.emplace(x.id, &x);
    x.stage = Exchange::Stage::Held;
    if (x.busy)
        m_busy.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(HTTPAdmission::BusyPageAnswerMs),
                            x.id);
    return true;
}

bool HTTPDaemon::holdBusy(Exchange& x)
{
    // It holds nothing meanwhile.
    m_state->admission.release(x.ticket);
    x.busy = true;
    if (!hold(x))
        return false;
    m_busyDue.notify_one();
    return true;
}

void HTTPDaemon::answerBusyWhenDue()
{
    ::pthread_setname_np(::pthread_self(), "http-busy");
    std::unique_lock lock(m_heldMutex);
    while (!m_stopping) {
        if (m_busy.empty()) {
            m_busyDue.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < m_busy.front().first) {
            m_busyDue.wait_until(lock, m_busy.front().first);
            continue;
        }
        const quint64 id = m_busy.front().second;
        m_busy.pop_front();
        resumeHeld(id, true);
    }
}

void HTTPDaemon::resume(quint64 id, bool answer)
{
    std::lock_guard lock(m_heldMutex);
    resumeHeld(id, answer);
}

void HTTPDaemon::resumeHeld(quint64 id, bool answer)
{
    const auto it = m_held.find(id);
    if (it == m_held.end())
        return;  // let go by stop()
    Exchange& x = *it->second;
    m_held.erase(it);
    x.stage = answer ? Exchange::Stage::Answer : Exchange::Stage::Done;
    MHD_resume_connection(x.connection);
}

void HTTPDaemon::dispatch(Exchange& x)
{
    {
        std::lock_guard lock(m_heldMutex);
        if (m_stopping)
            return;
    }
    if (std::shared_ptr<Exchange> self = x.self.lock())
        m_post(std::move(self));
}

bool HTTPDaemon::head(MHD_Connection* c, Exchange& x, const char* method, const char* version)
{
    x.connection = c;
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
        x.fd = info->connect_fd;
    x.stage = Exchange::Stage::Body;
    x.request.method = method;
    x.request.head = QByteArray(method) + ' ' + x.uri + ' ' + version + "\r\n";
    MHD_get_connection_values(c, MHD_HEADER_KIND, &daemonCollectHeader, &x.request);
    x.request.head.append("\r\n");
    const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const qint64 announced = length ? QByteArray(length).trimmed().toLongLong() : 0;
    if (auto* state = static_cast<DaemonConnection*>(
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context))
        state->dropBytes = announced > HTTPAdmission::MaxRequestBytes ? std::min(announced, HTTPAdmission::MaxDroppedBytes) : -1;
    const bool post = daemonStartsWith(method, "POST");
    if (!post)
        m_arrivals->whole(daemonFd(c));  // what follows a GET's head is not its request
    const bool allowed = HTTPAccessCheck::requestAllowed(x.request, m_settings.port, HTTPAccessCheck::LocalNames::current);
    x.request.headers.clear();  // the head alone is kept for the form
    if (!allowed)
        return answerStatus(c, MHD_HTTP_FORBIDDEN, "Request refused");
    if (daemonStartsWith(method, "GET"))
        return answerPage(c, x, PageKind::Form);
    if (!post)
        return answerStatus(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and POST are answered");
    // A body announced too long is refused before it is read; the head is held as a body is.
    HTTPAdmission::Refusal refusal = HTTPAdmission::announced(announced);
    if (refusal == HTTPAdmission::Refusal::None)
        refusal = m_state->admission.hold(x.ticket, x.request.head.size());
    if (refusal != HTTPAdmission::Refusal::None)
        return answerRefusal(c, refusal);
    return true;
}

bool HTTPDaemon::body(MHD_Connection* c, Exchange& x, QByteArrayView bytes)
{
    // Only the bytes that came are held.
    if (m_state->admission.hold(x.ticket, bytes.size()) == HTTPAdmission::Refusal::None) {
        x.body.append(bytes);
        return true;
    }
    x.body = QByteArray();
    return refuseNow(c, x.ticket.refusal);
}

bool HTTPDaemon::refuseNow(MHD_Connection* c, HTTPAdmission::Refusal refusal)
{
    // The library answers only before a body or after all of it: the refusal is written here,
    // and the rest of the body read and dropped once the library has let the connection go.
    const QByteArray answer = refusal == HTTPAdmission::Refusal::TooLarge
                                  ? HTTPArrivals::refusal(MHD_HTTP_CONTENT_TOO_LARGE, "Request too large")
                                  : HTTPArrivals::refusal(MHD_HTTP_SERVICE_UNAVAILABLE, BusyText);
    ::send(daemonFd(c), answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (auto* state = static_cast<DaemonConnection*>(
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context))
        state->dropBytes = HTTPAdmission::MaxDroppedBytes;
    return false;
}

bool HTTPDaemon::whole(MHD_Connection* c, Exchange& x)
{
    m_arrivals->whole(daemonFd(c));
    std::optional<HTTPForm::Fields> fields = HTTPForm::ParseData(x.request.head + x.body);
    x.body = QByteArray();
    if (!fields) {
        m_state->errorMessage = "Invalid data received";
        return answerPage(c, x, PageKind::Error);
    }
    x.fields = std::move(*fields);
    x.kind = m_settings.kinds ? m_settings.kinds(x.fields.command) : HTTPCommandKind::Waits;
    switch (m_state->admission.start(x.ticket, x.kind)) {
    case HTTPAdmission::Start::Busy:
        if (x.kind == HTTPCommandKind::Page && holdBusy(x))
            return true;
        return answerRefusal(c, HTTPAdmission::Refusal::Busy);
    case HTTPAdmission::Start::Wait:
        if (!hold(x))
            return answerRefusal(c, HTTPAdmission::Refusal::Busy);
        return true;  // until nextTurn() gives it its turn
    case HTTPAdmission::Start::Run:
        if (!hold(x))
            return answerRefusal(c, HTTPAdmission::Refusal::Busy);
        dispatch(x);
        return true;
    }
    return false;
}

bool HTTPDaemon::answerReply(MHD_Connection* c, Exchange& x)
{
    m_state->response = daemonShownResponse(x.reply);
    m_state->responseNote = daemonWaitingNote(x.reply);
    x.reply = HTTPCommandReply();
    return answerPage(c, x, PageKind::Success);
}

bool HTTPDaemon::answerPage(MHD_Connection* c, Exchange& x, PageKind kind)
{
    const QString folder = m_settings.pagesFolder ? m_settings.pagesFolder() : QString();
    QByteArray page;
    switch (kind) {
    case PageKind::Form: page = daemonPage(folder, QStringLiteral("form.html"), Resources::_x_qm_form()); break;
    case PageKind::Success: page = daemonPage(folder, QStringLiteral("success.html"), Resources::_x_qm_success()); break;
    case PageKind::Error: page = daemonPage(folder, QStringLiteral("error.html"), Resources::_x_qm_error()); break;
    }
    const HTTPForm::Tags tags{m_settings.version, m_settings.platform ? m_settings.platform() : QByteArray(),
                              m_state->response, m_state->errorMessage};
    return sendPage(c, x, HTTPPage(page, tags, m_state->responseNote));
}

bool HTTPDaemon::sendPage(MHD_Connection* c, Exchange& x, const HTTPPage& page)
{
    // The layout the pages have: no header line but the length. The library would add its
    // own ("Connection: close") for a request that closes, so the page is written here.
    HTTPLingerPool::Reply reply;
    reply.pieces.reserve(page.pieces().size() + 1);
    reply.pieces.push_back("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n");
    reply.pieces.insert(reply.pieces.end(), page.pieces().begin(), page.pieces().end());
    reply.size = reply.pieces.front().size() + page.size();
    // What the system takes at once goes from here: most pages whole.
    const int fd = daemonFd(c);
    if (!HTTPLingerPool::write(fd, reply))
        return false;
    if (reply.at == reply.size)
        return false;  // whole: the library lets the connection go, and its end waits for the client's
    // The rest as the client takes it, from the pool; the connection stays with the library,
    // held, until the page has gone.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0 || !hold(x)) {
        if (own >= 0)
            ::close(own);
        return false;
    }
    if (auto* state = static_cast<DaemonConnection*>(
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context))
        state->pooled = true;
    reply.sent = [link = m_link, id = x.id](bool) {
        std::lock_guard lock(link->mutex);
        if (link->daemon)
            link->daemon->resume(id, false);
    };
    m_lingering.send(own, std::move(reply), std::max(1, m_settings.replyIdleSeconds) * 1000, m_settings.lingerMs);
    return true;
}

bool HTTPDaemon::answerRefusal(MHD_Connection* c, HTTPAdmission::Refusal refusal)
{
    if (refusal == HTTPAdmission::Refusal::TooLarge)
        return answerStatus(c, MHD_HTTP_CONTENT_TOO_LARGE, "Request too large");
    return answerStatus(c, MHD_HTTP_SERVICE_UNAVAILABLE, BusyText);
}

bool HTTPDaemon::answerStatus(MHD_Connection* c, unsigned status, QByteArrayView text)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(size_t(text.size()), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return false;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    return queue(c, status, response);
}

bool HTTPDaemon::queue(MHD_Connection* c, unsigned status, MHD_Response* response)
{
    // Answered: its deadline is over. One request a connection: the connection ends with its
    // reply.
    m_arrivals->whole(daemonFd(c));
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, unsigned(std::max(1, m_settings.replyIdleSeconds)));
    const enum MHD_Result queued = MHD_queue_response(c, status, response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}
