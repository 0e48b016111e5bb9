// Remote_Socket: the TCP endpoint of the remote-control packet protocol. As a server
// (Listen) it takes one client at a time (a second one is closed at once, and so is one of
// another account on this machine, by the listener's own thread: RemoteListener),
// assembles the client's bytes into packets and raises PacketAvailable once per complete
// packet; bytes after a complete packet start the next.
// A packet still incomplete PacketTimeout ms after its first bytes is answered with
// ACK_TIMEOUT and dropped. Bytes that do not begin with the start byte where a packet should
// begin (another protocol speaking to the port) close the connection, after the replies
// already written; so does a client idle for IdleTimeout ms. While more than
// MaxPendingReplyBytes of replies wait to be sent, the client's requests are not read. A
// reply is handed to the system as it is written, in the same pass of the event loop. When
// the client goes, the socket keeps listening and raises Error(0, "No Error"); a failed
// listen raises the failure's code (105 port in use, 107 invalid port) and leaves the socket
// closed.
//
//   Remote_Socket s;
//   s.setPort(51413);                      // on the loopback address unless setAddress()
//   connect(&s, &Remote_Socket::PacketAvailable, ..., [&](const Remote_Packet& p) { s.Write(reply); });
//   s.Listen();
//
// A handler that answers later holds the packets (holdPackets(true)) so the next request
// waits, unread, until it lets go. As a client (Connect) the same class writes a request and
// awaits the answer: `auto answer = co_await s.Write(request, 500);`.
#pragma once

#include "remote/RemotePacketAssembler.h"
#include "remote/Remote_Packet.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>

class QTcpSocket;
class RemoteListener;

class Remote_Socket : public QObject {
    Q_OBJECT
public:
    explicit Remote_Socket(QObject* parent = nullptr);
    ~Remote_Socket() override;

    // Address and port to listen on (server) or to connect to (client).
    QHostAddress Address() const { return m_address; }
    void setAddress(const QHostAddress& address) { m_address = address; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    // Server role: listens on Address():Port(). Listening again on the same address and port
    // changes nothing; another port or address takes effect at once.
    void Listen();
    // Client role: connects to Address():Port() in the background.
    void Connect();
    // Stops listening and drops the client, without an Error event.
    void Close();
    // Ends the client's connection; a server goes on listening.
    void Disconnect();
    // Handles bytes that have arrived but not been read yet.
    void Poll();

    bool IsConnected() const;
    bool IsListening() const;
    bool IsServer() const { return m_isServer; }
    int State() const { return m_assembler.State(); }
    int LastErrorCode() const { return m_lastError; }
    int LastRemotePort() const { return m_lastRemotePort; }
    // Changes with every client connection; a late answer checks it still has its client.
    quint64 connectionSerial() const { return m_connectionSerial; }

    bool KeepListeningOnError = true;
    int PacketTimeout = 1000;
    // A client that sends no complete packet for this long is closed; a command that holds
    // the packets stops the clock. Scripts that keep a connection open
    // between steps are long-lived but rarely silent for minutes. 0: no limit.
    static constexpr int DefaultIdleTimeoutMs = 10 * 60 * 1000;
    int IdleTimeout = DefaultIdleTimeoutMs;
    static constexpr qint64 MaxPendingReplyBytes = 1024 * 1024;

    void Write(const Remote_Packet& packet);
    // Writes the packet, then waits up to timeoutMs for the next complete packet (of any ID)
    // and returns a copy; none after the time-out. One such wait runs at a time; later
    // callers wait their turn.
    QCoro::Task<std::optional<Remote_Packet>> Write(Remote_Packet packet, int timeoutMs);
    void SendTimeout();
    void ResetSocket();

    // While held, no packet is raised and no byte is read; the packet timer stands still.
    void holdPackets(bool hold);
    bool packetsHeld() const { return m_held; }
    // Whose connections are taken, and how many (RemoteListener).
    const RemoteListener& listener() const { return *m_listener; }

    static QString GetSocketError(int code);

signals:
    void PacketAvailable(const Remote_Packet& packet);
    void Error(int code, const QString& message);
    void DataAvailable();
    void connectionChanged(bool connected);
    void waitReleased();

private:
    // Room for a new client: none while one is connected.
    bool hasRoom();
    bool clientHasClosed() const;
    void adopt(QTcpSocket* socket);
    void dropClient(bool announce, bool sendReplies = false);
    // Closes the server's client as if it had left.
    void endClient();
    bool repliesBacklogged() const;
    void onReadyRead();
    void onBytesWritten();
    void readPackets();
    // Raises the assembled packets; true when none is left, false when something stopped it.
    bool processPackets();
    void resumeLater();
    void updateTimers();
    void PacketTimerActionEvent();
    void onClientError(int qtError);
    void onClientDisconnected();
    void fail(int code);

    RemoteListener* m_listener = nullptr;
    QPointer<QTcpSocket> m_client;
    QTimer m_packetTimer;
    QTimer m_idleTimer;
    RemotePacketAssembler m_assembler;
    std::optional<Remote_Packet> m_receivedPacket;
    QHostAddress m_address{QHostAddress::LocalHost};
    int m_port = 0;
    bool m_isServer = false;
    bool m_held = false;
    bool m_backlogged = false;  // reading stopped until the replies go out
    bool m_waitBusy = false;
    int m_lastError = 0;
    int m_lastRemotePort = 0;
    quint64 m_connectionSerial = 0;
    quint64 m_timerPacket = 0;
};
