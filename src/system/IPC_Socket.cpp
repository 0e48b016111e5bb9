#include "system/IPC_Socket.h"

#include "platform/NamedMutex.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kFront = QByteArrayLiteral("?front?");
const QByteArray kQuit = QByteArrayLiteral("?quit?");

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

IPC_Socket::IPC_Socket(QObject* parent)
    : QObject(parent), m_path(NamedMutex::runtimeFolder() + QStringLiteral("/Quillmar"))
{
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
    m_client->connectToServer(m_path);
    if (m_client->waitForConnected(timeoutMs)) {
        m_lastError = 0;
        return true;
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
    if (IsConnected())
        send(m_client, QFile::encodeName(message));
}

void IPC_Socket::send(QLocalSocket* socket, const QByteArray& message)
{
    socket->write(message + '\n');
    socket->flush();
}

void IPC_Socket::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessages(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { connectionClosed(socket); });
    }
}

void IPC_Socket::readMessages(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(MaxMessageBytes + 1);
        if (!line.endsWith('\n')) {
            socket->abort();  // longer than any path: the sender gets no answer
            return;
        }
        line.chop(1);
        handleMessage(socket, line);
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
    }
    if (socket->bytesAvailable() > MaxMessageBytes)
        socket->abort();  // a message this long is no path; the sender gets no answer
}

void IPC_Socket::handleMessage(QLocalSocket* socket, const QByteArray& message)
{
    if (message == kQuit) {
        if (socket != m_client)
            return;  // only the first instance tells a copy to quit
        mQuitter = true;
        emit quitRequested();
        return;
    }
    if (message == kFront) {
        send(socket, kQuit);
        return;
    }
    // Anything else names a document. Only an existing file is opened; the sender is told to
    // quit in every case, as it would be after a file that could not be opened.
    const QString path = QFile::decodeName(message);
    const QFileInfo info(path);
    if (!message.isEmpty() && !message.contains('\0') && info.isAbsolute() && info.isFile())
        emit documentReceived(info.absoluteFilePath());
    if (socket->state() == QLocalSocket::ConnectedState)
        send(socket, kQuit);
}

void IPC_Socket::connectionClosed(QLocalSocket* socket)
{
    if (socket != m_client)
        socket->deleteLater();
    if (mQuitter)
        return;
    m_lastError = PeerClosedError;
    emit peerClosed();
}
