#include "remote/QMHTTPServerSocket.h"

#include "controls/Resources.h"
#include "files/NamedFile.h"
#include "prefs/AppPrefs.h"
#include "remote/BoundedReads.h"
#include "remote/HTTPAccessCheck.h"
#include "remote/HTTPLingerPool.h"
#include "remote/HTTPRequestReader.h"
#include "remote/LocalAddress.h"
#include "remote/RemoteListener.h"
#include "system/AboutModule.h"
#include "system/ErrorUtilities.h"
#include "system/SystemModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <tuple>
#include <utility>

// A connection is read and answered on its descriptor, the rest of its request waited for
// there; one that waits otherwise (a command, an unknown request, the client to take its
// page) becomes a socket of the event loop.
struct QMHTTPServerSocket::Connection {
    int fd = -1;                  // until a socket is made of it
    std::unique_ptr<QSocketNotifier> readable;  // while the request's rest is waited for
    QPointer<QTcpSocket> socket;
    quint16 localPort = 0;
    HTTPRequestReader reader;
    QTimer idle;
    QTimer deadline;        // for the request to arrive, from the first wait on
    qint64 order = 0;       // taken as the server's n-th connection
    qint64 progressAt = 0;  // on the server's clock: taken, bytes of its request read, or
                            // more of its reply taken by the system as the client took some
    bool unheard = true;    // has sent nothing yet, and holds no place
    std::optional<HTTPForm::Fields> turn;  // a whole request waiting for its turn (no place)
    bool turnedAway = false;  // answered 503, or closed for want of a place
    bool watched = false;   // the time-outs are set up
    bool busy = false;      // a request is being answered
    bool closing = false;   // the reply is written; the socket closes once it is sent
    bool dropped = false;   // closed, or the client went
};

namespace {

// While a command runs, Qt reads no more than this ahead of the connection.
constexpr qint64 kHttpReadBuffer = 64 * 1024;

// Reads what the client has sent so far into the reader, without waiting, until the request
// is whole (or too large, or malformed); the bytes read, or -1 when the client has closed or
// reset.
qint64 httpReadSent(int fd, HTTPRequestReader& reader)
{
    std::array<char, 16 * 1024> chunk;
    qint64 read = 0;
    while (reader.status() == HTTPRequestReader::Incomplete) {
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0) {
            reader.append(QByteArrayView(chunk.data(), n));
            read += n;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return -1;
        } else if (errno != EINTR) {
            break;
        }
    }
    return read;
}

// Sends what the system takes at once; the bytes sent, or -1 when the client has gone.
qsizetype httpSendNow(int fd, QByteArrayView bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else if (n == 0 || errno != EINTR)
            return -1;
    }
    return sent;
}

// Whether the client has reset the connection (or it failed); a client that only closed its
// sending side may still read.
bool httpClientReset(int fd)
{
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

QByteArray httpDefaultPlatformText()
{
    const AppPrefs* app = AppPrefs::current();
    const qint64 port = app ? app->Pref_HTTPSocketPort : 0;
    return (SystemModule::SystemVersion() + QStringLiteral(" @ ") + localIPAddress() + u':' + QString::number(port))
        .toUtf8();
}

// An exception thrown inside an answer goes on to the event loop, where the application's
// crash handling sees it, as it would for any other event.
void httpRethrowLater(std::exception_ptr e)
{
    QTimer::singleShot(0, qApp, [e] { std::rethrow_exception(e); });
}

// Whether any of the eight bytes of `word` is '&', '<' or '>': a reply may fill a page, and
// most words of one hold none of them, so most of it is passed over eight bytes a step.
bool httpWordNeedsEscape(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const auto holds = [&](char c) {
        const quint64 x = word ^ (ones * uchar(c));
        return (x - ones) & ~x & highs;  // a byte of x is 0
    };
    return holds('&') | holds('<') | holds('>');
}

// The length a byte takes escaped.
qsizetype httpEscapedLength(char c)
{
    return c == '&' ? 5 : (c == '<' || c == '>') ? 4 : 1;
}

// A command's reply shown as text in the page: received data can hold markup or script.
QByteArray httpEscapedText(const QByteArray& text)
{
    const qsizetype n = text.size();
    const char* from = text.constData();
    const auto wordAt = [from](qsizetype i) {
        quint64 word;
        std::memcpy(&word, from + i, sizeof word);
        return word;
    };
    qsizetype length = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        if (!httpWordNeedsEscape(wordAt(i)))
            length += 8;
        else
            for (qsizetype k = i; k < i + 8; ++k)
                length += httpEscapedLength(from[k]);
    }
    for (; i < n; ++i)
        length += httpEscapedLength(from[i]);
    if (length == n)
        return text;
    QByteArray out(length, Qt::Uninitialized);
    char* to = out.data();
    const auto put = [&to](char c) {
        switch (c) {
        case '&': to = std::copy_n("&amp;", 5, to); break;
        case '<': to = std::copy_n("&lt;", 4, to); break;
        case '>': to = std::copy_n("&gt;", 4, to); break;
        default: *to++ = c;
        }
    };
    for (i = 0; i + 8 <= n; i += 8) {
        if (!httpWordNeedsEscape(wordAt(i))) {
            to = std::copy_n(from + i, 8, to);
        } else {
            for (qsizetype k = i; k < i + 8; ++k)
                put(from[k]);
        }
    }
    for (; i < n; ++i)
        put(from[i]);
    return out;
}

QByteArray httpBusyReply()
{
    return HTTPForm::statusReply("503 Service Unavailable", "Busy: every place runs a command. Ask again later.");
}

// What a page shows of a command's reply: a long one is cut, and says by how much.
QByteArray httpShownResponse(const HTTPCommandReply& reply)
{
    const qsizetype most = QMHTTPServerSocket::MaxResponseBytes;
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
QByteArray httpWaitingNote(const HTTPCommandReply& reply)
{
    if (reply.waiting <= 0)
        return {};
    return "\n<p>[One page read: " + QByteArray::number(reply.waiting) + " more bytes wait for the next read.]</p>";
}

} // namespace

QMHTTPServerSocket::QMHTTPServerSocket(QObject* parent)
    : QObject(parent),
      m_listener(new RemoteListener([this](int fd) { return take(fd); }, this)),
      m_lingering(new HTTPLingerPool(MaxLingering, LingerBytes, this)),
      m_turnTimer(new QTimer(this))
{
    m_clock.start();
    m_turnTimer->setInterval(0);
    connect(m_turnTimer, &QTimer::timeout, this, &QMHTTPServerSocket::serveTurns);
    connect(m_listener, &RemoteListener::failed, this,
            [this](int code) { emit Error(code, ErrorUtilities::GetSocketError(code)); });
    PlatformText = httpDefaultPlatformText;
    LoadHTMLForms();
}

QMHTTPServerSocket::~QMHTTPServerSocket()
{
    for (const auto& c : std::as_const(m_connections)) {
        if (c->socket) {
            c->socket->disconnect(this);
        } else if (c->fd >= 0) {
            c->readable.reset();
            ::close(c->fd);
        }
    }
}

void QMHTTPServerSocket::Listen()
{
    m_lastError = m_listener->listen(m_address, m_port);
}

void QMHTTPServerSocket::Close()
{
    m_listener->close();
    Disconnect();
}

void QMHTTPServerSocket::Disconnect()
{
    const QList<Connection*> connections = m_connections.keys();
    for (Connection* c : connections)
        dropConnection(c);
}

bool QMHTTPServerSocket::IsListening() const
{
    return m_listener->isListening();
}

void QMHTTPServerSocket::setHTMLPath(const QString& path)
{
    m_htmlPath.clear();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.exists())
        m_htmlPath = QDir::toNativeSeparators(info.absoluteFilePath());
}

bool QMHTTPServerSocket::take(int fd)
{
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->localPort = m_listener->port();
    connection->order = ++m_taken;
    connection->progressAt = m_clock.elapsed();
    m_connections.insert(connection.get(), connection);
    ++m_unheard;
    readDescriptor(connection);
    // One that has sent nothing yet waits apart; so many at the most, the one waiting longest
    // turned away for another.
    if (!connection->dropped && connection->unheard && m_unheard > MaxConnections) {
        const auto oldest = std::min_element(m_connections.cbegin(), m_connections.cend(), [](const auto& a, const auto& b) {
            return std::pair(!a->unheard, a->order) < std::pair(!b->unheard, b->order);
        });
        dropConnection(oldest.key());
        return false;
    }
    return !connection->turnedAway;
}

int QMHTTPServerSocket::commandsRunning() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const auto& c) { return c->busy && !c->turn && !c->unheard; }));
}

bool QMHTTPServerSocket::placeFor(const Connection* connection) const
{
    return places() <= MaxConnections || leastMoving(connection);
}

bool QMHTTPServerSocket::settlePlaces(const Connection* connection)
{
    if (places() <= MaxConnections)
        return true;
    Connection* least = leastMoving(connection);
    if (least)
        dropConnection(least);
    return least;
}

void QMHTTPServerSocket::turnAway(const std::shared_ptr<Connection>& connection)
{
    connection->turnedAway = true;
    sendAndClose(connection, httpBusyReply());
}

QMHTTPServerSocket::Connection* QMHTTPServerSocket::leastMoving(const Connection* newcomer) const
{
    // One still waiting for its request goes before one whose client is taking its reply (so
    // clients that come and go at once cannot drive out one being answered); of those, the
    // one that moved least recently, and of those alike the newest.
    const auto rank = [](const Connection& c) { return std::tuple(c.closing, c.progressAt, -c.order); };
    Connection* least = nullptr;
    for (const auto& c : std::as_const(m_connections)) {
        if (c.get() == newcomer || c->busy || c->dropped || c->unheard)
            continue;
        if (!least || rank(*c) < rank(*least))
            least = c.get();
    }
    return least;
}

void QMHTTPServerSocket::readDescriptor(const std::shared_ptr<Connection>& connection)
{
    const qint64 read = httpReadSent(connection->fd, connection->reader);
    if (read < 0) {
        dropConnection(connection.get());
        return;
    }
    if (read > 0)
        connection->progressAt = m_clock.elapsed();
    // Its first bytes take it a place. Every place taken, another gives way once this one
    // still needs its own after its answer (a request answered at once needs none); the rest
    // of a request is waited for in a place, so when every other one runs a command, it is
    // turned away.
    const bool heard = read > 0 && std::exchange(connection->unheard, false);
    if (heard) {
        --m_unheard;
        if (connection->reader.status() == HTTPRequestReader::Incomplete && !placeFor(connection.get())) {
            turnAway(connection);
            return;
        }
    }
    answerRead(connection);
    if (heard && !connection->dropped)
        settlePlaces(connection.get());
}

void QMHTTPServerSocket::answerRead(const std::shared_ptr<Connection>& connection)
{
    if (connection->reader.status() != HTTPRequestReader::Incomplete) {
        connection->readable.reset();
        answer(connection);
        return;
    }
    // The rest of the request is waited for on the descriptor.
    if (!connection->readable) {
        connection->readable = std::make_unique<QSocketNotifier>(connection->fd, QSocketNotifier::Read);
        std::weak_ptr<Connection> weak = connection;
        connect(connection->readable.get(), &QSocketNotifier::activated, this, [this, weak] {
            if (auto c = weak.lock())
                readDescriptor(c);
        });
        watch(connection);
    }
    answer(connection);
}

void QMHTTPServerSocket::watch(const std::shared_ptr<Connection>& connection)
{
    if (connection->watched)
        return;
    connection->watched = true;
    connection->idle.setSingleShot(true);
    connection->idle.setInterval(IdleTimeoutMs);
    connection->deadline.setSingleShot(true);
    connection->deadline.setInterval(RequestDeadlineMs);
    Connection* c = connection.get();
    connect(&connection->idle, &QTimer::timeout, this, [this, c] { dropConnection(c); });
    // A client that trickles its request holds its place only so long; one that is being
    // answered, or has its answer, is past it.
    connect(&connection->deadline, &QTimer::timeout, this, [this, c] {
        if (!c->busy && !c->closing)
            dropConnection(c);
    });
    connection->deadline.start();
}

bool QMHTTPServerSocket::makeSocket(const std::shared_ptr<Connection>& connection)
{
    if (connection->socket)
        return true;
    if (connection->dropped)
        return false;
    connection->readable.reset();
    QTcpSocket* socket = m_listener->socketFor(std::exchange(connection->fd, -1));
    if (!socket) {
        dropConnection(connection.get());
        return false;
    }
    connection->socket = socket;
    socket->setReadBufferSize(kHttpReadBuffer);
    watch(connection);
    Connection* c = connection.get();
    std::weak_ptr<Connection> weak = connection;
    connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
        if (auto c = weak.lock())
            onReadyRead(c);
    });
    // A client that takes its page, however slowly, is not idle; once the system holds the
    // rest of it, the connection waits for the client's end apart from the socket.
    connect(socket, &QIODevice::bytesWritten, this, [this, weak] {
        auto c = weak.lock();
        if (!c || !c->closing || !c->socket)
            return;
        // The system takes more of the page only as the client takes some of it.
        c->progressAt = m_clock.elapsed();
        c->idle.start();
        if (c->socket->bytesToWrite() > 0)
            return;
        const int fd = ::dup(int(c->socket->socketDescriptor()));
        dropConnection(c.get());
        if (fd >= 0)
            closeAfterReply(fd);
    });
    // A client going away is no failure of the server.
    connect(socket, &QAbstractSocket::disconnected, this, [this, c] { dropConnection(c); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, c, socket] {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            dropConnection(c);
    });
    if (!connection->busy)
        connection->idle.start();
    return true;
}

void QMHTTPServerSocket::dropConnection(Connection* c)
{
    const auto connection = m_connections.take(c);
    if (!connection)
        return;
    if (connection->unheard)
        --m_unheard;
    takeTurn(*connection);
    connection->dropped = true;
    connection->idle.stop();
    connection->deadline.stop();
    if (QTcpSocket* socket = connection->socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    } else if (connection->fd >= 0) {
        connection->readable.reset();
        ::close(connection->fd);
    }
    connection->fd = -1;
}

void QMHTTPServerSocket::onReadyRead(const std::shared_ptr<Connection>& connection)
{
    QTcpSocket* socket = connection->socket;
    if (!socket || connection->dropped || connection->busy || connection->closing)
        return;
    const QByteArray bytes = socket->readAll();
    if (!bytes.isEmpty())
        connection->progressAt = m_clock.elapsed();
    connection->reader.append(bytes);
    answer(connection);
}

void QMHTTPServerSocket::answer(const std::shared_ptr<Connection>& connection)
{
    switch (connection->reader.status()) {
    case HTTPRequestReader::Incomplete:
        connection->idle.start();
        return;
    case HTTPRequestReader::TooLarge:
        sendAndClose(connection, HTTPForm::statusReply("413 Content Too Large", "Request too large"));
        return;
    case HTTPRequestReader::Malformed:
        sendAndClose(connection, HTTPForm::statusReply("400 Bad Request", "Malformed request"));
        return;
    case HTTPRequestReader::Complete:
        break;
    }
    connection->idle.stop();
    connection->busy = true;
    handleRequest(connection, connection->reader.take());
}

QCoro::Task<> QMHTTPServerSocket::handleRequest(std::shared_ptr<Connection> connection, HTTPRequest request)
{
    if (connection->dropped)
        co_return;
    if (!HTTPAccessCheck::requestAllowed(request, connection->localPort, HTTPAccessCheck::LocalNames::current)) {
        sendAndClose(connection, HTTPForm::statusReply("403 Forbidden", "Request refused"));
        co_return;
    }
    LoadHTMLForms();
    const QByteArray text = request.text();
    if (text.left(3).toUpper() == "GET") {
        sendAndClose(connection, SendHTTP(FormHTML));
        co_return;
    }
    if (text.left(4).toUpper() != "POST") {
        // Neither word: no answer; the connection waits for another request, in a place.
        connection->busy = false;
        if (!placeFor(connection.get())) {
            connection->turnedAway = true;
            dropConnection(connection.get());
            co_return;
        }
        if (!makeSocket(connection))
            co_return;
        connection->idle.start();
        if (connection->reader.status() == HTTPRequestReader::Complete || connection->socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this, connection] { onReadyRead(connection); });
        co_return;
    }
    std::optional<HTTPForm::Fields> fields = HTTPForm::ParseData(text);
    if (!fields) {
        m_errorMessage = "Invalid data received";
        sendAndClose(connection, SendHTTP(ErrorHTML));
        co_return;
    }
    switch (m_commandKinds ? m_commandKinds(fields->command) : HTTPCommandKind::Waits) {
    case HTTPCommandKind::Page: waitForTurn(connection, std::move(*fields)); co_return;
    case HTTPCommandKind::Waits:
        if (!placeFor(connection.get())) {
            turnAway(connection);
            co_return;
        }
        break;
    case HTTPCommandKind::Quick: break;
    }
    co_await runCommand(connection, std::move(*fields));
}

void QMHTTPServerSocket::waitForTurn(const std::shared_ptr<Connection>& connection, HTTPForm::Fields fields)
{
    if (m_waitingTurns >= MaxWaitingTurns || m_turnBytes + fields.data.size() > MaxWaitingTurnBytes) {
        turnAway(connection);
        return;
    }
    m_turnBytes += fields.data.size();
    connection->turn = std::move(fields);
    ++m_waitingTurns;
    m_turns.push_back(connection);
    m_turnTimer->start();
}

std::optional<HTTPForm::Fields> QMHTTPServerSocket::takeTurn(Connection& connection)
{
    std::optional<HTTPForm::Fields> fields = std::exchange(connection.turn, std::nullopt);
    if (fields) {
        --m_waitingTurns;
        m_turnBytes -= fields->data.size();
    }
    return fields;
}

void QMHTTPServerSocket::serveTurns()
{
    // A few pages a pass; the rest wait for the next passes, after the event loop's other work.
    QPointer<QMHTTPServerSocket> self(this);
    const qint64 before = m_bytesReplied;
    for (int served = 0; served < PagesPerPass && m_bytesReplied - before < PageBytesPerPass && !m_turns.empty();) {
        const std::shared_ptr<Connection> c = m_turns.front().lock();
        m_turns.pop_front();
        if (!c || c->dropped || !c->turn)
            continue;
        // A client that reset its connection meanwhile is gone: a read for it would take
        // bytes no one gets.
        if (c->fd >= 0 && httpClientReset(c->fd)) {
            dropConnection(c.get());
            continue;
        }
        ++served;
        // It holds a place from now on, as any command's connection does; its page is written
        // at once, and one its client does not take whole goes out through the event loop.
        runCommand(c, std::move(*takeTurn(*c)));
        if (!self)
            return;
        if (!c->dropped && !settlePlaces(c.get()))
            dropConnection(c.get());
    }
    if (m_turns.empty())
        m_turnTimer->stop();
}

QCoro::Task<> QMHTTPServerSocket::runCommand(std::shared_ptr<Connection> connection, HTTPForm::Fields fields)
{
    QPointer<QMHTTPServerSocket> self(this);
    const QList<QByteArray> args = SplitQuoted(fields.data, " ", true);
    HTTPCommandReply response;
    if (m_commandHandler) {
        try {
            const QCoro::Task<HTTPCommandReply> command =
                m_commandHandler(fields.command, HTTPForm::windowIdNumber(fields.windowId), args);
            // A command that waits leaves the connection to the event loop meanwhile, which
            // notices a client that goes.
            if (!command.isReady())
                makeSocket(connection);
            response = co_await command;
        } catch (...) {
            httpRethrowLater(std::current_exception());
            if (self)
                dropConnection(connection.get());
            co_return;
        }
        if (!self)
            co_return;
    }
    m_response = httpShownResponse(response);
    m_responseNote = httpWaitingNote(response);
    response = HTTPCommandReply();
    if (connection->dropped)  // the client left while the command ran
        co_return;
    sendAndClose(connection, SendHTTP(SuccessHTML));
}

void QMHTTPServerSocket::sendAndClose(const std::shared_ptr<Connection>& connection, const QByteArray& bytes)
{
    connection->closing = true;
    connection->busy = false;
    if (connection->dropped)
        return;
    m_bytesReplied += bytes.size();
    qsizetype sent = 0;
    if (!connection->socket) {
        // Head and page in one send; all of it taken, the connection ends here. A refusal
        // is not worth a place.
        sent = httpSendNow(connection->fd, bytes);
        if (sent >= 0 && sent < bytes.size() && connection->turnedAway)
            sent = -1;
        if (sent < 0 || sent == bytes.size()) {
            const int fd = sent < 0 ? -1 : std::exchange(connection->fd, -1);
            dropConnection(connection.get());
            if (fd >= 0)
                closeAfterReply(fd);
            emit replied(bytes.size());
            return;
        }
        if (!makeSocket(connection))
            return;
    }
    connection->idle.start();  // a client that never reads is dropped as well
    connection->socket->write(bytes.constData() + sent, bytes.size() - sent);  // then closeAfterReply
    emit replied(bytes.size());
}

void QMHTTPServerSocket::closeAfterReply(int fd)
{
    m_lingering->add(fd, LingerMs);
}

QList<QByteArray> QMHTTPServerSocket::SplitQuoted(QByteArrayView source, QByteArrayView delimiter, bool stripQuotes)
{
    return HTTPForm::SplitQuoted(source, delimiter, stripQuotes);
}

qsizetype QMHTTPServerSocket::InStrQuoted(qsizetype start, QByteArrayView source, QByteArrayView find)
{
    return HTTPForm::InStrQuoted(start, source, find);
}

QByteArray QMHTTPServerSocket::ReplaceTags(QByteArrayView page) const
{
    HTTPForm::Tags tags;
    tags.version = AboutModule::VersionString(AboutModule::CurrentVersion(), true).toUtf8();
    tags.platform = PlatformText ? PlatformText() : QByteArray();
    tags.response = httpEscapedText(m_response);
    tags.error = m_errorMessage;
    return HTTPForm::ReplaceTags(HTTPForm::afterResponseBlock(page, m_responseNote), tags);
}

QByteArray QMHTTPServerSocket::SendHTTP(QByteArrayView page) const
{
    return HTTPForm::SendHTTP(ReplaceTags(page));
}

void QMHTTPServerSocket::LoadHTMLForms()
{
    FormHTML = Resources::_x_qm_form().toUtf8();
    SuccessHTML = Resources::_x_qm_success().toUtf8();
    ErrorHTML = Resources::_x_qm_error().toUtf8();
    if (m_htmlPath.isEmpty())
        return;
    if (QByteArray page = LoadForm(QStringLiteral("form.html")); !page.isEmpty())
        FormHTML = page;
    if (QByteArray page = LoadForm(QStringLiteral("success.html")); !page.isEmpty())
        SuccessHTML = page;
    if (QByteArray page = LoadForm(QStringLiteral("error.html")); !page.isEmpty())
        ErrorHTML = page;
}

QByteArray QMHTTPServerSocket::LoadForm(const QString& fileName) const
{
    const QFileInfo folder(m_htmlPath);
    if (!folder.exists())
        return {};
    // Only a regular file, and only so much of it: a pipe or device would block or never end.
    const NamedFile named = NamedFile::open(QDir(folder.absoluteFilePath()).filePath(fileName), O_RDONLY);
    QFile file;
    if (!named.isOpen() || !file.open(named.fd(), QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(MaxPageFileBytes);
}
