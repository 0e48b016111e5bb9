/*
 * One QTcpServer, kept for reuse, passes its pending sockets to adoptPeer, which closes it again,
 * so listening and holding m_peer never overlap. Both open and close begin with dropPeer.
 */
#include "connection/transport/TcpServerTransport.h"

#include <QTcpServer>
#include <QTcpSocket>

void TcpServerTransport::open()
{
    dropPeer();
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection())
                adoptPeer(s);
        });
    }
    m_server->close();
    m_listening = false;
    if (!validPort(m_port)) {
        m_error = kInvalidPort;
        return;
    }
    if (!m_server->listen(QHostAddress::Any, quint16(m_port))) {
        m_error = socketErrorCode(m_server->serverError());
        // socketErrorCode gives 0 for a time-out, which would read as a listen that worked.
        if (m_error == 0)
            m_error = 101;
        return;
    }
    m_error = 0;
    m_listening = true;
}

void TcpServerTransport::close()
{
    m_quiet = true;
    dropPeer();
    if (m_server)
        m_server->close();
    m_quiet = false;
    m_listening = false;
}

void TcpServerTransport::adoptPeer(QTcpSocket* s)
{
    if (m_peer) {  // one client at a time
        s->abort();
        s->deleteLater();
        return;
    }
    m_peer = s;
    m_server->close();  // no further clients until this one leaves
    m_listening = false;
    watch(s);
    emit connected();
    if (s->bytesAvailable() > 0)
        emit dataReceived();
}

void TcpServerTransport::dropPeer()
{
    if (!m_peer)
        return;
    QTcpSocket* s = m_peer;
    // Cleared and disconnected before the socket closes, so its closing raises no signal here;
    // deleteLater, as the call may come from the socket's own signal.
    m_peer = nullptr;
    disconnect(s, nullptr, this, nullptr);
    s->disconnectFromHost();
    s->deleteLater();
}
