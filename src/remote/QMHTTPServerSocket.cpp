#include "remote/QMHTTPServerSocket.h"

#include "controls/Resources.h"
#include "prefs/AppPrefs.h"
#include "remote/BoundedReads.h"
#include "remote/HTTPAccessCheck.h"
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
#include <QTcpSocket>
#include <QTimer>
#include <exception>

struct QMHTTPServerSocket::Connection {
    QPointer<QTcpSocket> socket;
    HTTPRequestReader reader;
    QTimer idle;
    QTimer deadline;        // for the request to arrive, from the connection on
    bool busy = false;      // a request is being answered
    bool closing = false;   // the reply is written; the socket closes once it is sent
};

namespace {

// While a command runs, Qt reads no more than this ahead of the connection.
constexpr qint64 kHttpReadBuffer = 64 * 1024;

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

// A command's reply shown as text in the page: received data can hold markup or script.
QByteArray httpEscapedText(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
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
    : QObject(parent), m_listener(new RemoteListener([this] { return m_connections.size() < MaxConnections; },
                                                     [this](QTcpSocket* socket) { take(socket); }, this))
{
    connect(m_listener, &RemoteListener::failed, this,
            [this](int code) { emit Error(code, ErrorUtilities::GetSocketError(code)); });
    PlatformText = httpDefaultPlatformText;
    LoadHTMLForms();
}

QMHTTPServerSocket::~QMHTTPServerSocket()
{
    for (const auto& c : std::as_const(m_connections))
        if (c->socket)
            c->socket->disconnect(this);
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
    const QList<QTcpSocket*> sockets = m_connections.keys();
    for (QTcpSocket* s : sockets)
        dropConnection(s);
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

void QMHTTPServerSocket::take(QTcpSocket* socket)
{
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    socket->setReadBufferSize(kHttpReadBuffer);
    connection->idle.setSingleShot(true);
    connection->idle.setInterval(IdleTimeoutMs);
    connection->deadline.setSingleShot(true);
    connection->deadline.setInterval(RequestDeadlineMs);
    m_connections.insert(socket, connection);
    std::weak_ptr<Connection> weak = connection;
    connect(&connection->idle, &QTimer::timeout, this, [this, socket] { dropConnection(socket); });
    // A client that trickles its request holds its place only so long; one that is being
    // answered, or has its answer, is past it.
    connect(&connection->deadline, &QTimer::timeout, this, [this, socket, weak] {
        if (auto c = weak.lock(); c && !c->busy && !c->closing)
            dropConnection(socket);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
        if (auto c = weak.lock())
            onReadyRead(c);
    });
    // A client that takes its page, however slowly, is not idle.
    connect(socket, &QIODevice::bytesWritten, this, [weak] {
        if (auto c = weak.lock(); c && c->closing)
            c->idle.start();
    });
    // A client going away is no failure of the server.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { dropConnection(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            dropConnection(socket);
    });
    connection->idle.start();
    connection->deadline.start();
    if (socket->bytesAvailable() > 0)
        onReadyRead(connection);
}

void QMHTTPServerSocket::dropConnection(QTcpSocket* socket)
{
    const auto connection = m_connections.take(socket);
    if (!connection)
        return;
    connection->idle.stop();
    connection->deadline.stop();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void QMHTTPServerSocket::onReadyRead(const std::shared_ptr<Connection>& connection)
{
    QTcpSocket* socket = connection->socket;
    if (!socket || connection->busy || connection->closing)
        return;
    const HTTPRequestReader::Status status = connection->reader.append(socket->readAll());
    switch (status) {
    case HTTPRequestReader::Incomplete:
        connection->idle.start();
        return;
    case HTTPRequestReader::TooLarge:
        sendAndClose(*connection, HTTPForm::statusReply("413 Content Too Large", "Request too large"));
        return;
    case HTTPRequestReader::Malformed:
        sendAndClose(*connection, HTTPForm::statusReply("400 Bad Request", "Malformed request"));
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
    QPointer<QMHTTPServerSocket> self(this);
    QTcpSocket* socket = connection->socket;
    if (!socket)
        co_return;
    if (!HTTPAccessCheck::requestAllowed(request, socket->localPort(), HTTPAccessCheck::LocalNames::current())) {
        sendAndClose(*connection, HTTPForm::statusReply("403 Forbidden", "Request refused"));
        co_return;
    }
    LoadHTMLForms();
    const QByteArray text = request.text();
    if (text.left(3).toUpper() == "GET") {
        sendAndClose(*connection, SendHTTP(FormHTML));
        co_return;
    }
    if (text.left(4).toUpper() != "POST") {
        // Neither word: no answer; the connection waits for another request.
        connection->busy = false;
        connection->idle.start();
        if (connection->reader.status() == HTTPRequestReader::Complete || socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this, connection] { onReadyRead(connection); });
        co_return;
    }
    const std::optional<HTTPForm::Fields> fields = HTTPForm::ParseData(text);
    if (!fields) {
        m_errorMessage = "Invalid data received";
        sendAndClose(*connection, SendHTTP(ErrorHTML));
        co_return;
    }
    const QList<QByteArray> args = SplitQuoted(fields->data, " ", true);
    HTTPCommandReply response;
    if (m_commandHandler) {
        try {
            response = co_await m_commandHandler(fields->command, HTTPForm::windowIdNumber(fields->windowId), args);
        } catch (...) {
            httpRethrowLater(std::current_exception());
            if (self && connection->socket)
                dropConnection(connection->socket);
            co_return;
        }
        if (!self)
            co_return;
    }
    m_response = httpShownResponse(response);
    m_responseNote = httpWaitingNote(response);
    response = HTTPCommandReply();
    if (!connection->socket)  // the client left while the command ran
        co_return;
    sendAndClose(*connection, SendHTTP(SuccessHTML));
}

void QMHTTPServerSocket::sendAndClose(Connection& connection, const QByteArray& bytes)
{
    QTcpSocket* socket = connection.socket;
    connection.closing = true;
    connection.busy = false;
    connection.idle.start();  // a client that never reads is dropped as well
    if (!socket)
        return;
    socket->write(bytes);
    socket->disconnectFromHost();  // after the bytes are sent
    emit replied();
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
    const QFileInfo info(QDir(folder.absoluteFilePath()).filePath(fileName));
    // Only a regular file, and only so much of it: a pipe or device would block or never end.
    if (!info.exists() || !info.isFile())
        return {};
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(MaxPageFileBytes);
}
