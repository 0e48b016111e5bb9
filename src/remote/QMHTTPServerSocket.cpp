#include "remote/QMHTTPServerSocket.h"

#include "connection/DataConnection.h"
#include "platform/OpenFileLimit.h"
#include "prefs/AppPrefs.h"
#include "remote/HTTPConnections.h"
#include "remote/LocalAddress.h"
#include "remote/RemoteListener.h"
#include "system/AboutModule.h"
#include "system/ErrorUtilities.h"
#include "system/SystemModule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <unistd.h>

namespace {

// An exception thrown by a command goes on to the event loop, where the application's crash
// handling sees it, as it would for any other event.
void serverRethrowLater(std::exception_ptr e)
{
    QTimer::singleShot(0, qApp, [e] { std::rethrow_exception(e); });
}

// The pages' "<platform>": the system, this machine's address as the server is reached, and
// the preferred port; asked on the server's thread, so what it needs of the run is taken now.
std::function<QByteArray()> serverPlatformText(const QHostAddress& address)
{
    const AppPrefs* app = AppPrefs::current();
    const QByteArray port = QByteArray::number(app ? app->Pref_HTTPSocketPort : 0);
    const QByteArray system = SystemModule::SystemVersion().toUtf8();
    const bool any = address == QHostAddress(QHostAddress::Any);
    const QByteArray bound = address.toString().toUtf8();
    return [system, any, bound, port] {
        return system + " @ " + (any ? machineIPAddress().toUtf8() : bound) + ':' + port;
    };
}

} // namespace

QMHTTPServerSocket::QMHTTPServerSocket(QObject* parent)
    : QObject(parent),
      m_listener(new RemoteListener(
          [this](int fd, const sockaddr* peer, unsigned size) {
              std::lock_guard lock(m_connectionsMutex);
              if (m_connections)
                  m_connections->add(fd, peer, size);
              else
                  ::close(fd);
          },
          this)),
      m_passTimer(new QTimer(this))
{
    connect(m_listener, &RemoteListener::failed, this,
            [this](int code) { emit Error(code, ErrorUtilities::GetSocketError(code)); });
    m_passTimer->setSingleShot(true);
    m_passTimer->setInterval(0);
    connect(m_passTimer, &QTimer::timeout, this, &QMHTTPServerSocket::runCommands);
}

QMHTTPServerSocket::~QMHTTPServerSocket()
{
    m_listener->close();
    stopConnections();
}

void QMHTTPServerSocket::Listen()
{
    if (m_connections && IsListening() && m_listenedAddress == m_address && m_listener->port() == m_port)
        return;
    Close();
    if (!startConnections()) {
        m_lastError = DataConnection::socketErrorCode(QAbstractSocket::SocketResourceError);
        const int code = m_lastError;
        QTimer::singleShot(0, this, [this, code] { emit Error(code, ErrorUtilities::GetSocketError(code)); });
        return;
    }
    m_lastError = m_listener->listen(m_address, m_port);
    m_listenedAddress = m_address;
    if (m_lastError != 0)
        stopConnections();
}

void QMHTTPServerSocket::Close()
{
    m_listener->close();
    stopConnections();
}

void QMHTTPServerSocket::Disconnect()
{
    if (!m_connections)
        return;
    stopConnections();
    startConnections();
}

bool QMHTTPServerSocket::IsListening() const
{
    return m_listener->isListening();
}

bool QMHTTPServerSocket::IsConnected() const
{
    return m_connections && m_connections->open() > 0;
}

bool QMHTTPServerSocket::startConnections()
{
    // Every connection takes a descriptor from its accept to its close: room for them, as far
    // as the system lets the program raise its limit, beside what the rest of the program holds.
    HTTPConnections::Settings settings;
    settings.port = quint16(m_port);
    settings.connections = HTTPAdmission::connectionsFor(
        raiseOpenFileLimit(HTTPAdmission::MaxConnections + HTTPAdmission::ReservedFiles));
    settings.requestMs = std::max(1, RequestTimeoutSeconds) * 1000;
    settings.idleMs = std::max(1, IdleTimeoutSeconds) * 1000;
    settings.replyIdleMs = std::max(1, ReplyIdleTimeoutSeconds) * 1000;
    settings.lingerMs = LingerMs;
    settings.version = AboutModule::VersionString(AboutModule::CurrentVersion(), true).toUtf8();
    settings.platform = PlatformText ? PlatformText : serverPlatformText(m_address);
    settings.pagesFolder = [this] { return HTMLPath(); };
    settings.kinds = m_commandKinds;
    auto connections = std::make_unique<HTTPConnections>(
        std::move(settings), [this](std::shared_ptr<HTTPExchange> x) { post(std::move(x)); });
    if (!connections->start())
        return false;
    std::lock_guard lock(m_connectionsMutex);
    m_connections = std::move(connections);
    return true;
}

void QMHTTPServerSocket::stopConnections()
{
    std::unique_ptr<HTTPConnections> connections;
    {
        std::lock_guard lock(m_connectionsMutex);
        connections = std::move(m_connections);
    }
    if (connections)
        connections->stop();
    m_passTimer->stop();
    std::lock_guard lock(m_queueMutex);
    m_queue.clear();
    m_woken = false;
}

QString QMHTTPServerSocket::HTMLPath() const
{
    std::lock_guard lock(m_pathMutex);
    return m_htmlPath;
}

void QMHTTPServerSocket::setHTMLPath(const QString& path)
{
    QString stored;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists())
            stored = QDir::toNativeSeparators(info.absoluteFilePath());
    }
    std::lock_guard lock(m_pathMutex);
    m_htmlPath = stored;
}

void QMHTTPServerSocket::post(std::shared_ptr<HTTPExchange> exchange)
{
    bool wake = false;
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(exchange));
        wake = !std::exchange(m_woken, true);
    }
    if (wake)
        QMetaObject::invokeMethod(this, &QMHTTPServerSocket::commandsCame, Qt::QueuedConnection);
}

void QMHTTPServerSocket::commandsCame()
{
    // Passes run from a timer of the event loop, so the loop's other timers and events come
    // between two, however fast commands come.
    if (!m_passTimer->isActive())
        m_passTimer->start();
}

void QMHTTPServerSocket::runCommands()
{
    QPointer<QMHTTPServerSocket> self(this);
    QElapsedTimer pass;
    pass.start();
    const qint64 repliedBefore = m_replied;
    for (int ran = 0;; ++ran) {
        std::shared_ptr<HTTPExchange> next;
        {
            std::lock_guard lock(m_queueMutex);
            // A command may run a nested event loop: one that comes meanwhile wakes it.
            m_woken = false;
            if (m_queue.empty())
                return;
            if (ran == CommandsPerPass || m_replied - repliedBefore >= ReplyBytesPerPass || pass.elapsed() >= PassMs) {
                // The rest in a later pass.
                m_woken = true;
                m_passTimer->start();
                return;
            }
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        runCommand(std::move(next));
        if (!self)
            return;
    }
}

QCoro::Task<> QMHTTPServerSocket::runCommand(std::shared_ptr<HTTPExchange> exchange)
{
    QPointer<QMHTTPServerSocket> self(this);
    // A client known gone by its command's turn gets nothing: the command does not run.
    if (exchange->clientGone()) {
        exchange->dropped = true;
    } else if (m_commandHandler) {
        try {
            // The words hold the text from now on, not the form too, while the command waits.
            const QList<QByteArray> args = SplitQuoted(std::exchange(exchange->data, {}), " ", true);
            exchange->reply = co_await m_commandHandler(exchange->command, exchange->windowId, args);
        } catch (...) {
            serverRethrowLater(std::current_exception());
            exchange->failed = true;
        }
        if (!self)
            co_return;
    }
    m_replied += exchange->reply.text.size();
    // Back to the connection it came from; nowhere once its server has stopped.
    HTTPConnections::finish(exchange);
}

QList<QByteArray> QMHTTPServerSocket::SplitQuoted(QByteArrayView source, QByteArrayView delimiter, bool stripQuotes)
{
    return HTTPForm::SplitQuoted(source, delimiter, stripQuotes);
}

qsizetype QMHTTPServerSocket::InStrQuoted(qsizetype start, QByteArrayView source, QByteArrayView find)
{
    return HTTPForm::InStrQuoted(start, source, find);
}
