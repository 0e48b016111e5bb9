// TcpServerTransport: listens on a port (every interface) and takes one client at a time;
// while it has one it stops listening, and a client that arrives meanwhile is turned away.
// Taking a client emits connected (and dataReceived when it has already sent bytes).
// Open starts listening again, dropping the client it had, and so does an error.
#pragma once

#include "connection/transport/TcpTransport.h"

#include <QPointer>
#include <QTcpSocket>

class QTcpServer;

class TcpServerTransport final : public TcpTransport {
    Q_OBJECT
public:
    using TcpTransport::TcpTransport;

    void configure(const TransportSettings& settings) override { m_port = settings.port; }
    // Listens; on failure isListening() is false and lastErrorCode() tells why.
    void open() override;
    void close() override;
    bool isListening() const { return m_listening; }

    bool openFailed() const override { return !m_listening; }
    bool awaitingPeer() const override { return m_listening; }
    QString acceptedPeer() const override { return isOpen() ? remoteAddress() : QString(); }
    bool reopensAfterError() const override { return true; }

protected:
    QTcpSocket* socket() const override { return m_peer.data(); }

private:
    void adoptPeer(QTcpSocket* s);
    void dropPeer();

    QTcpServer* m_server = nullptr;  // made at the first listen
    QPointer<QTcpSocket> m_peer;     // the accepted client
    bool m_listening = false;
};
