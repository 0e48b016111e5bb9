// IPC_Socket: the single-instance channel. The first copy of the program listens on a local
// socket in the user's runtime folder (user access only); a later copy connects, sends the
// path of the settings file it was given or "?front?", and quits when the first answers
// "?quit?". Messages are text, one per line, so that two paths never run together.
//
//   first:  sock.Listen();                         documentReceived(path) opens it
//   later:  if (sock.Connect(3000)) sock.Write(path);   quitRequested() ends the copy
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class IPC_Socket : public QObject {
    Q_OBJECT
public:
    static constexpr int PeerClosedError = 102;  // the peer closed its end
    static constexpr qsizetype MaxMessageBytes = 64 * 1024;

    explicit IPC_Socket(QObject* parent = nullptr);
    ~IPC_Socket() override;

    QString path() const { return m_path; }

    // First instance: removes a socket left by a dead first instance and listens.
    bool Listen();
    bool IsListening() const;
    // Later instance: connects, waiting at most timeoutMs; false when refused or timed out.
    bool Connect(int timeoutMs);
    bool IsConnected() const;
    int LastErrorCode() const { return m_lastError; }
    // Sends one message to the first instance (later instance only).
    void Write(const QString& message);

signals:
    // A later instance handed over the path of an existing file; the reply follows once
    // the slot returns.
    void documentReceived(const QString& path);
    void quitRequested();
    // The peer closed the connection while this copy was not quitting (error 102).
    void peerClosed();

private:
    void acceptConnections();
    void readMessages(QLocalSocket* socket);
    void handleMessage(QLocalSocket* socket, const QByteArray& message);
    void connectionClosed(QLocalSocket* socket);
    static void send(QLocalSocket* socket, const QByteArray& message);

    QString m_path;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_client = nullptr;
    bool mQuitter = false;
    int m_lastError = 0;
};
