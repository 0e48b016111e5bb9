// IPC_Socket: the single-instance channel. The first copy of the program listens on a local
// socket in the user's runtime folder (user access only); a later copy connects, sends the
// path of each settings file it was given or "?front?", and quits when the first has
// answered "?quit?" to every message. Before its paths it may send "?time? <n>", the X
// server's time at which the user asked for them (the desktop's, for the windows they open). Messages are text, one per line, so that two paths never run together.
// Both ends talk only to a peer of the same user (the kernel's peer credentials). A later
// copy waits a bounded time for the answer: when none comes, or the first copy goes away
// first, replyMissing() tells it to carry on by itself.
//
//   first:  sock.Listen();                         documentReceived(path) opens it
//   later:  if (sock.Connect(3000)) sock.Write(path);   quitRequested() ends the copy
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

class IPC_Socket : public QObject {
    Q_OBJECT
public:
    static constexpr int PeerClosedError = 102;  // the peer closed its end
    static constexpr qsizetype MaxMessageBytes = 64 * 1024;
    // How long a later copy waits for "?quit?" after its message.
    static constexpr int ReplyWaitMs = 5000;

    // The socket "Quillmar" in NamedMutex::runtimeFolder(); none when there is no such folder.
    explicit IPC_Socket(QObject* parent = nullptr);
    // A socket at another path (tests).
    IPC_Socket(const QString& path, QObject* parent);
    ~IPC_Socket() override;

    QString path() const { return m_path; }

    // First instance: removes a socket left by a dead first instance and listens.
    bool Listen();
    bool IsListening() const;
    // Later instance: connects, waiting at most timeoutMs; false when refused or timed out.
    bool Connect(int timeoutMs);
    bool IsConnected() const;
    int LastErrorCode() const { return m_lastError; }
    // Sends one message to the first instance (later instance only) and starts the wait
    // for its answer.
    void Write(const QString& message);
    // The process at the other end of a connected local socket runs as this user.
    static bool peerIsSameUser(qintptr socketDescriptor);

signals:
    // A later instance handed over the path of an existing file, with the time of the
    // user's request it sent (0: none); the reply follows once the slot returns.
    void documentReceived(const QString& path, quint32 requestTime);
    void quitRequested();
    // The peer closed the connection while this copy was not quitting (error 102).
    void peerClosed();
    // Later copy: no "?quit?" came within ReplyWaitMs of a message, or the first copy went
    // away before answering. The connection is given up.
    void replyMissing();

private:
    void acceptConnections();
    void readMessages(QLocalSocket* socket);
    void handleMessage(QLocalSocket* socket, const QByteArray& message);
    void connectionClosed(QLocalSocket* socket);
    void giveUpWaiting();
    static void send(QLocalSocket* socket, const QByteArray& message);

    QString m_path;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_client = nullptr;
    QTimer* m_replyTimer = nullptr;
    int m_repliesDue = 0;  // later copy: messages sent and not yet answered
    QSet<QLocalSocket*> m_inUse;        // sockets whose messages are being handled
    QSet<QLocalSocket*> m_closedInUse;  // of those, the ones whose peer has left
    QHash<QLocalSocket*, quint32> m_requestTimes;  // "?time?" of each later copy
    bool mQuitter = false;
    int m_lastError = 0;
};
