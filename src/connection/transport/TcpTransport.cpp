#include "connection/transport/TcpTransport.h"

#include "connection/transport/SerialBackend.h"
#include "system/ErrorUtilities.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cerrno>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

int TcpTransport::socketErrorCode(int qtSocketError)
{
    switch (QAbstractSocket::SocketError(qtSocketError)) {
    case QAbstractSocket::ConnectionRefusedError: return 22;
    case QAbstractSocket::RemoteHostClosedError: return 102;
    case QAbstractSocket::HostNotFoundError: return kHostNotFound;
    case QAbstractSocket::NetworkError: return 104;
    case QAbstractSocket::AddressInUseError: return 105;
    case QAbstractSocket::SocketAddressNotAvailableError: return 101;
    case QAbstractSocket::SocketAccessError: return 101;
    case QAbstractSocket::SocketResourceError: return 108;
    case QAbstractSocket::UnsupportedSocketOperationError: return 106;
    case QAbstractSocket::OperationError: return 106;
    case QAbstractSocket::SocketTimeoutError: return 0;  // the connect wait reports the time-out itself
    default: return 1000 + qtSocketError;  // "Network Error <code>"
    }
}

QString TcpTransport::errorText(int code) const
{
    return ErrorUtilities::GetSocketError(code);
}

void TcpTransport::watch(QTcpSocket* s)
{
    s->setReadBufferSize(SerialBackend::kReadBufferBytes);
    connect(s, &QTcpSocket::readyRead, this, &Transport::dataReceived);
    connect(s, &QTcpSocket::bytesWritten, this, &Transport::bytesWritten);
    connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (s == socket())
            onSocketError(e);
    });
}

void TcpTransport::onSocketError(int qtSocketError)
{
    if (m_quiet)
        return;
    const int code = socketErrorCode(qtSocketError);
    if (code == 0)
        return;
    m_error = code;
    emit errorOccurred(code);
}

bool TcpTransport::isOpen() const
{
    QTcpSocket* s = socket();
    return s && s->state() == QAbstractSocket::ConnectedState;
}

namespace {

// The peer's end (its close, or a reset) has reached the system for this socket, read or not.
bool peerEnded(const QTcpSocket& s)
{
    const qintptr fd = s.socketDescriptor();
    if (fd < 0)
        return false;
    pollfd p{int(fd), POLLRDHUP, 0};
    int ready;
    do
        ready = ::poll(&p, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace

bool TcpTransport::carries()
{
    QTcpSocket* s = socket();
    if (!s || s->state() != QAbstractSocket::ConnectedState)
        return false;
    if (!peerEnded(*s))
        return true;
    // The socket learns of the end at its next read. Reported here, the window knows it now
    // as it would then (that read repeats the code); bytes the peer sent before it are
    // still to be read, and it is reported after them.
    if (arrivingInSystem() == 0)
        onSocketError(QAbstractSocket::RemoteHostClosedError);
    return false;
}

qint64 TcpTransport::bytesAvailable() const
{
    QTcpSocket* s = socket();
    return s ? s->bytesAvailable() : 0;
}

qint64 TcpTransport::bytesToWrite() const
{
    QTcpSocket* s = socket();
    return s ? s->bytesToWrite() : 0;
}

namespace {

// What the system's queue of the socket holds (SIOCOUTQ: sent, not yet acknowledged;
// SIOCINQ: received, not yet read).
qint64 systemQueue(const QTcpSocket* s, unsigned long which)
{
    int queued = 0;
    if (!s || s->socketDescriptor() < 0 || ::ioctl(int(s->socketDescriptor()), which, &queued) != 0)
        return 0;
    return queued;
}

}  // namespace

qint64 TcpTransport::heldBySystem() const
{
    return systemQueue(socket(), SIOCOUTQ);
}

qint64 TcpTransport::arrivingInSystem() const
{
    return systemQueue(socket(), SIOCINQ);
}

QByteArray TcpTransport::read(qint64 count)
{
    // A part of a full buffer leaves the socket unread until the buffer is emptied, when Qt
    // reads the next megabyte at once: the peer waits meanwhile (TCP holds it), and one large
    // read costs a fraction of the many small ones a refill after each part would make.
    QTcpSocket* s = socket();
    return count > 0 && s && s->isOpen() ? s->read(count) : QByteArray();
}

QByteArray TcpTransport::lookAhead()
{
    QTcpSocket* s = socket();
    return s && s->isOpen() ? s->peek(s->bytesAvailable()) : QByteArray();
}

void TcpTransport::write(const QByteArray& data)
{
    if (carries())
        socket()->write(data);
}

void TcpTransport::flush()
{
    if (QTcpSocket* s = socket())
        s->flush();
}

QString TcpTransport::remoteAddress() const
{
    QTcpSocket* s = socket();
    if (!s)
        return {};
    // The server listens on both families; show an IPv4 peer in its plain form.
    QHostAddress peer = s->peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : peer.toString();
}
