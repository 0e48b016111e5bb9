#include "system/IPC_Socket.h"

#include "platform/NamedMutex.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kFront = QByteArrayLiteral("?front?");
const QByteArray kQuit = QByteArrayLiteral("?quit?");
const QByteArray kTime = QByteArrayLiteral("?time? ");

int errorCode(QLocalSocket::LocalSocketError e)
{
    switch (e) {
    case QLocalSocket::PeerClosedError: return IPC_Socket::PeerClosedError;
    case QLocalSocket::ConnectionRefusedError: return 22;
    case QLocalSocket::ServerNotFoundError: return 101;
    case QLocalSocket::SocketTimeoutError: return 106;
    default: return 100 + int(e);
    }
}

} // namespace

namespace {
QString ipcSocketPath()
{
    const QString folder = NamedMutex::runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Quillmar");
}
}  // namespace

IPC_Socket::IPC_Socket(QObject* parent) : IPC_Socket(ipcSocketPath(), parent) {}

IPC_Socket::IPC_Socket(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    m_replyTimer = new QTimer(this);
    m_replyTimer->setSingleShot(true);
    m_replyTimer->setInterval(ReplyWaitMs);
    connect(m_replyTimer, &QTimer::timeout, this, &IPC_Socket::giveUpWaiting);
}

bool IPC_Socket::peerIsSameUser(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return length == sizeof cred && cred.uid == ::geteuid();
}

IPC_Socket::~IPC_Socket()
{
    mQuitter = true;  // no re-listen while the connections are torn down
}

bool IPC_Socket::Listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &IPC_Socket::acceptConnections);
    }
    if (m_server->isListening())
        return true;
    if (m_path.isEmpty()) {
        m_lastError = 105;
        return false;
    }
    // Only the holder of the instance lock listens, so a socket file found here was left by
    // a first instance that died.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path)) {
        m_lastError = 105;
        return false;
    }
    m_lastError = 0;
    return true;
}

bool IPC_Socket::IsListening() const
{
    return m_server && m_server->isListening();
}

bool IPC_Socket::Connect(int timeoutMs)
{
    if (!m_client) {
        m_client = new QLocalSocket(this);
        connect(m_client, &QLocalSocket::readyRead, this, [this] { readMessages(m_client); });
        connect(m_client, &QLocalSocket::disconnected, this, [this] { connectionClosed(m_client); });
    }
    if (m_path.isEmpty()) {
        m_lastError = 101;
        return false;
    }
    m_client->connectToServer(m_path);
    if (m_client->waitForConnected(timeoutMs)) {
        if (peerIsSameUser(m_client->socketDescriptor())) {
            m_lastError = 0;
            return true;
        }
        // A socket of another user's making: nothing is sent to it.
        mQuitter = true;  // its closing is no reason to listen on its path
        m_client->abort();
        mQuitter = false;
        m_lastError = 22;
        return false;
    }
    m_lastError = errorCode(m_client->error());
    m_client->abort();
    return false;
}

bool IPC_Socket::IsConnected() const
{
    return m_client && m_client->state() == QLocalSocket::ConnectedState;
}

void IPC_Socket::Write(const QString& message)
{
    if (!IsConnected())
        return;
    send(m_client, QFile::encodeName(message));
    ++m_repliesDue;
    m_replyTimer->start();
}

void IPC_Socket::giveUpWaiting()
{
    // The first copy holds the connection but does not answer (stopped, hung): this copy
    // stops waiting for it.
    if (m_client)
        m_client->abort();
    emit replyMissing();
}

void IPC_Socket::send(QLocalSocket* socket, const QByteArray& message)
{
    socket->write(message + '\n');
    socket->flush();
}

void IPC_Socket::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();  // another user's process is no later copy of this user's program
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessages(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { connectionClosed(socket); });
    }
}

void IPC_Socket::readMessages(QLocalSocket* socket)
{
    // Opening a document can run a dialog, whose event loop may see the peer leave. The
    // socket is then not deleted under the frames of its own readyRead (connectionClosed
    // leaves that to the end of this call), and is looked at again after every message.
    const QPointer<QLocalSocket> alive(socket);
    m_inUse.insert(socket);
    while (alive && socket->canReadLine()) {
        QByteArray line = socket->readLine(MaxMessageBytes + 1);
        if (!line.endsWith('\n')) {
            socket->abort();  // longer than any path: the sender gets no answer
            break;
        }
        line.chop(1);
        handleMessage(socket, line);
        if (!alive || socket->state() != QLocalSocket::ConnectedState)
            break;
    }
    if (alive && socket->state() == QLocalSocket::ConnectedState && socket->bytesAvailable() > MaxMessageBytes)
        socket->abort();  // a message this long is no path; the sender gets no answer
    m_inUse.remove(socket);
    if (m_closedInUse.remove(socket) && alive)
        socket->deleteLater();
}

void IPC_Socket::handleMessage(QLocalSocket* socket, const QByteArray& message)
{
    if (message == kQuit) {
        if (socket != m_client)
            return;  // only the first instance tells a copy to quit
        // Each message is answered once: a copy handing over several files leaves only
        // after the last answer, so the first copy reads every one of them.
        if (--m_repliesDue > 0) {
            m_replyTimer->start();
            return;
        }
        m_repliesDue = 0;
        m_replyTimer->stop();
        mQuitter = true;
        emit quitRequested();
        return;
    }
    if (message == kFront) {
        send(socket, kQuit);
        return;
    }
    if (message.startsWith(kTime)) {
        // The desktop's time of the later copy's request, for the documents that follow.
        m_requestTimes.insert(socket, message.mid(kTime.size()).toUInt());
        send(socket, kQuit);
        return;
    }
    // Anything else names a document. Only an existing file is opened; the sender is told to
    // quit in every case, as it would be after a file that could not be opened.
    const QString path = QFile::decodeName(message);
    const QFileInfo info(path);
    const QPointer<QLocalSocket> alive(socket);
    if (!message.isEmpty() && !message.contains('\0') && info.isAbsolute() && info.isFile())
        emit documentReceived(info.absoluteFilePath(), m_requestTimes.value(socket));
    if (alive && socket->state() == QLocalSocket::ConnectedState)
        send(socket, kQuit);
}

void IPC_Socket::connectionClosed(QLocalSocket* socket)
{
    m_requestTimes.remove(socket);
    if (socket != m_client) {
        if (m_inUse.contains(socket))
            m_closedInUse.insert(socket);  // deleted once readMessages has returned
        else
            socket->deleteLater();
    }
    if (mQuitter)
        return;
    const bool waiting = socket == m_client && m_replyTimer->isActive();
    m_replyTimer->stop();
    m_lastError = PeerClosedError;
    emit peerClosed();
    if (waiting)
        emit replyMissing();  // the first copy went away before it answered
}
