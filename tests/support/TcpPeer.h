// TcpPeer: the other end of a TCP connection on 127.0.0.1, in the test's own event loop.
// As a server it listens on an ephemeral port and takes one client at a time; as a client
// it connects to a port the program listens on. Waits run the event loop with a time-out
// (the wait for bytes, while none comes).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class TcpPeer {
public:
    static std::unique_ptr<TcpPeer> listen();                  // server role, ephemeral port
    // A server that hung: the system completes each client's connect, and nothing of it is
    // ever taken or read, so a sender fills the line and then waits for good.
    static std::unique_ptr<TcpPeer> listenWithoutReading();
    static std::unique_ptr<TcpPeer> connectTo(quint16 port);   // client role
    ~TcpPeer();

    quint16 port() const;          // the listening port (server role)
    bool isConnected() const;
    bool waitForConnection(int timeoutMs = 5000);
    bool waitForDisconnect(int timeoutMs = 5000);
    // A client: waits until its connection was refused or, once made, has ended.
    bool waitForClosed(int timeoutMs = 5000);
    // A server: the clients it has taken so far, the ones turned away included.
    int clientsTaken() const { return m_clientsTaken; }
    // A server: true when a client made now is the first one it takes, so nothing connected
    // to it before (the marker's arrival is the event after which that absence holds).
    bool markerIsTheFirstClient();
    // Waits until at least `count` bytes have arrived since the last take(); false once none
    // has arrived for stallMs (however long a large send takes while bytes keep coming).
    bool waitForBytes(qsizetype count, int stallMs = 5000);
    QByteArray received() const { return m_received; }
    QByteArray take();
    void send(const QByteArray& bytes);
    void closeConnection();        // drops the current connection; a server keeps listening
    void stopListening();

private:
    TcpPeer() = default;
    void adopt(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_received;
    int m_clientsTaken = 0;
};

// A listening socket on 127.0.0.1, non-blocking, whose clients' sockets take over a small
// fixed receive buffer (no growth as the system would give a reader), so a sender that is
// not read fills the line at once. The descriptor (-1 when it could not be made); `port`
// gets its port.
int listenWithFixedReceiveBuffer(int bytes, quint16& port);

// A free TCP port on 127.0.0.1 at the time of the call (for servers the program opens), not
// one an earlier call in this process gave.
quint16 freeLocalPort();
