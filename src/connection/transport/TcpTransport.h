// TcpTransport: what the TCP client and the TCP server share: bytes travel over one socket
// (the client's own, or the client the server accepted), socket errors become the
// program's codes (22 refused, 64 host down, 102 closed remotely, 103 host not found,
// 104 dropped, 105 port in use, 107 invalid port; ErrorUtilities texts), and the last one
// is kept for the status. Errors of a socket the transport closes itself are not reported.
// Bytes written wait in the socket's queue; the line counts as a gigabit one for pacing.
#pragma once

#include "connection/transport/Transport.h"

#include <QString>

class QTcpSocket;

class TcpTransport : public Transport {
    Q_OBJECT
public:
    using Transport::Transport;

    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    // The code of the last failure (0 after a connect or listen that worked).
    int lastErrorCode() const override { return m_error; }
    // The peer's address, an IPv4 one in its plain form.
    QString remoteAddress() const;

    bool isOpen() const override;
    bool carries() override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    qint64 heldBySystem() const override;
    qint64 arrivingInSystem() const override;
    QByteArray read(qint64 count) override;
    QByteArray lookAhead() override;
    void write(const QByteArray& data) override;
    void flush() override;

    QString title() const override { return QStringLiteral("TCP Connection"); }
    QString errorText(int code) const override;
    double bitsPerSecond(int /*baud*/) const override { return 1e9; }
    bool queuesWrites() const override { return true; }
    // Host down or closed by the peer.
    bool peerLost(int code) const override { return code == 64 || code == 102; }

    // The program's code for a QAbstractSocket::SocketError (0: not reported).
    static int socketErrorCode(int qtSocketError);
    static bool validPort(int port) { return port >= 1 && port <= 65535; }
    static constexpr int kInvalidPort = 107;
    static constexpr int kHostNotFound = 103;

protected:
    // The socket bytes travel over now, or none.
    virtual QTcpSocket* socket() const = 0;
    // Sets a new socket up: large read buffer, its signals out as the transport's.
    void watch(QTcpSocket* s);
    void onSocketError(int qtSocketError);

    int m_port = 0;
    int m_error = 0;
    bool m_quiet = false;  // no errorOccurred while the transport closes its socket
};
