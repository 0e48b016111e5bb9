#include "remote/HTTPDaemon.h"

#include "controls/Resources.h"
#include "files/NamedFile.h"
#include "remote/BoundedReads.h"
#include "remote/HTTPAccessCheck.h"
#include "remote/HTTPAdmission.h"
#include "remote/HTTPLingerPool.h"
#include "remote/HTTPPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <microhttpd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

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

enum MHD_Result daemonCollectHeader(void* cls, enum MHD_ValueKind, const char* key, const char* value)
{
    auto* request = static_cast<HTTPRequest*>(cls);
    request->headers.append({QByteArray(key), QByteArray(value ? value : "")});
    request->head.append(key).append(": ").append(value ? value : "").append("\r\n");
    return MHD_YES;
}

} // namespace

struct HTTPDaemon::Exchange : HTTPExchange {
    enum class Stage : quint8 { Head, Body, Held, Answer };
    std::weak_ptr<Exchange> self;
    QByteArray uri;  // as sent
    MHD_Connection* connection = nullptr;
    Stage stage = Stage::Head;
    HTTPRequest request;
    QByteArray body;
    qint64 refusedBytes = 0;  // of a refused body, read and dropped
    bool announced = false;   // its length was held at once
    int fd = -1;              // the connection's; the library's while it holds the connection for the event loop
    HTTPAdmission::Ticket ticket;

    bool clientGone() const override { return HTTPAdmission::clientGone(fd); }
};

struct HTTPDaemon::State {
    HTTPAdmission admission;
    QByteArray response;       // "<response>": the reply of the last command
    QByteArray responseNote;   // after the response's block: more bytes wait to be read
    QByteArray errorMessage;   // "<error>": set by an unreadable form, never cleared
};

// The library's calls, on its thread.
struct HTTPDaemon::Callbacks {
    static void* uriLog(void* cls, const char* uri, MHD_Connection*)
    {
        (void)cls;
        auto exchange = std::make_shared<Exchange>();
        exchange->self = exchange;
        exchange->uri = uri;
        exchange->ticket.owner = exchange.get();
        return new std::shared_ptr<Exchange>(std::move(exchange));
    }

    static void connectionNotice(void* cls, MHD_Connection* connection, void**, enum MHD_ConnectionNotificationCode code)
    {
        auto* daemon = static_cast<HTTPDaemon*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            daemon->m_connections.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        daemon->m_connections.fetch_sub(1, std::memory_order_relaxed);
        // Its end waits for the client's on a descriptor of its own (the library closes its
        // one next): an answer, the library's own refusals included, reaches the client whole
        // whatever the client still sends.
        if (daemon->stopping())
            return;
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            if (const int fd = ::fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0); fd >= 0)
                daemon->m_lingering.add(fd, daemon->m_settings.lingerMs);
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

    static void pageFree(void* cls) { delete static_cast<HTTPPage*>(cls); }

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
                go = daemon->body(x, QByteArrayView(upload, qsizetype(*uploadSize)));
                *uploadSize = 0;
            } else {
                go = daemon->whole(connection, x);
            }
            break;
        case Exchange::Stage::Held: go = !x.abandoned; break;  // let go by stop()
        case Exchange::Stage::Answer:
            go = !x.dropped && !x.failed && !x.abandoned && daemon->answerReply(connection, x);
            break;
        }
        return go ? MHD_YES : MHD_NO;
    }
};

HTTPDaemon::HTTPDaemon(Settings settings, Post post, HTTPLingerPool& lingering)
    : m_settings(std::move(settings)), m_post(std::move(post)), m_lingering(lingering), m_state(std::make_unique<State>())
{
}

HTTPDaemon::~HTTPDaemon()
{
    stop();
}

bool HTTPDaemon::start()
{
    const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME
                           | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_SUPPRESS_DATE_NO_CLOCK;
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Callbacks::request, this,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(std::max(1, m_settings.connections)),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(std::max(1, m_settings.idleSeconds)),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(32 * 1024),
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::uriLog, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connectionNotice, this,
        MHD_OPTION_END);
    return m_daemon;
}

void HTTPDaemon::stop()
{
    {
        std::lock_guard lock(m_addMutex);
        m_stopped = true;
    }
    if (!m_daemon)
        return;
    {
        // No connection may stay held when the library stops.
        std::lock_guard lock(m_heldMutex);
        m_stopping = true;
        for (Exchange* x : m_held) {
            x->abandoned = true;
            MHD_resume_connection(x->connection);
        }
        m_held.clear();
    }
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
    // The system holds little of a page: the library sees the client take it (its idle time
    // counts from the last bytes the system took), and crowds hold little of the system's memory.
    const int sendBuffer = SendBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // Past the connection limit the library closes it.
    MHD_add_connection(m_daemon, fd, peer, socklen_t(size));
}

void HTTPDaemon::finish(const std::shared_ptr<HTTPExchange>& exchange)
{
    resume(static_cast<Exchange&>(*exchange));
}

bool HTTPDaemon::hold(Exchange& x)
{
    std::lock_guard lock(m_heldMutex);
    if (m_stopping)
        return false;
    MHD_suspend_connection(x.connection);
    m_held.insert(&x);
    x.stage = Exchange::Stage::Held;
    return true;
}

void HTTPDaemon::resume(Exchange& x)
{
    std::lock_guard lock(m_heldMutex);
    if (m_held.erase(&x) == 0)
        return;  // let go by stop()
    x.stage = Exchange::Stage::Answer;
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
    if (!HTTPAccessCheck::requestAllowed(x.request, m_settings.port, HTTPAccessCheck::LocalNames::current))
        return answerStatus(c, MHD_HTTP_FORBIDDEN, "Request refused");
    if (daemonStartsWith(method, "GET"))
        return answerPage(c, PageKind::Form);
    if (!daemonStartsWith(method, "POST"))
        return answerStatus(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and POST are answered");
    // A body whose length is announced is held at once: refused, it is not read.
    if (const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        bool ok = false;
        const qint64 size = QByteArray(length).trimmed().toLongLong(&ok);
        if (ok && size > 0) {
            x.announced = true;
            if (const auto refusal = m_state->admission.hold(x.ticket, qsizetype(size)); refusal != HTTPAdmission::Refusal::None)
                return answerRefusal(c, refusal);
        }
    }
    return true;
}

bool HTTPDaemon::body(Exchange& x, QByteArrayView bytes)
{
    if (!x.announced)
        m_state->admission.hold(x.ticket, bytes.size());
    if (x.ticket.refusal == HTTPAdmission::Refusal::None) {
        x.body.append(bytes);
        return true;
    }
    // A refused body that comes in chunks is read to its end and dropped, so its answer reaches
    // the client; one that goes on for long is not worth it.
    x.body = QByteArray();
    x.refusedBytes += bytes.size();
    return x.refusedBytes <= HTTPAdmission::MaxRequestBytes;
}

bool HTTPDaemon::whole(MHD_Connection* c, Exchange& x)
{
    if (x.ticket.refusal != HTTPAdmission::Refusal::None)
        return answerRefusal(c, x.ticket.refusal);
    std::optional<HTTPForm::Fields> fields = HTTPForm::ParseData(x.request.head + x.body);
    x.body = QByteArray();
    if (!fields) {
        m_state->errorMessage = "Invalid data received";
        return answerPage(c, PageKind::Error);
    }
    x.fields = std::move(*fields);
    x.kind = m_settings.kinds ? m_settings.kinds(x.fields.command) : HTTPCommandKind::Waits;
    switch (m_state->admission.start(x.ticket, x.kind)) {
    case HTTPAdmission::Start::Busy: return answerRefusal(c, HTTPAdmission::Refusal::Busy);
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
    return answerPage(c, PageKind::Success);
}

bool HTTPDaemon::answerPage(MHD_Connection* c, PageKind kind)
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
    auto made = std::make_unique<HTTPPage>(page, tags, m_state->responseNote);
    MHD_Response* response = nullptr;
    if (made->size() <= SmallPageBytes) {
        // Most pages are small: one copy goes out with the head.
        const QByteArray whole = made->all();
        response = MHD_create_response_from_buffer(size_t(whole.size()), const_cast<char*>(whole.constData()),
                                                   MHD_RESPMEM_MUST_COPY);
    } else {
        // A large one goes out from its pieces as they are, as much at a time as the system takes.
        std::vector<MHD_IoVec> pieces;
        for (const QByteArray& piece : made->pieces())
            pieces.push_back({piece.constData(), size_t(piece.size())});
        response = MHD_create_response_from_iovec(pieces.data(), unsigned(pieces.size()), &Callbacks::pageFree, made.get());
        if (response)
            made.release();
    }
    return response && queue(c, MHD_HTTP_OK, response);
}

bool HTTPDaemon::answerRefusal(MHD_Connection* c, HTTPAdmission::Refusal refusal)
{
    if (refusal == HTTPAdmission::Refusal::TooLarge)
        return answerStatus(c, MHD_HTTP_CONTENT_TOO_LARGE, "Request too large");
    return answerStatus(c, MHD_HTTP_SERVICE_UNAVAILABLE, "Busy: too many commands are running or waiting. Ask again later.");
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
    // One request a connection: the connection ends with its reply.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, unsigned(std::max(1, m_settings.replyIdleSeconds)));
    const enum MHD_Result queued = MHD_queue_response(c, status, response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}
