// RemoteServers: the application's two automation servers, the remote-control packet socket
// and the HTTP command server, with the poll timer of the packet socket. Each server is made
// on its first set-up and kept for the run; its set-up makes it listen (on the loopback
// address, or on every interface when Pref_RemoteAllInterfaces is on) or closes it, from the
// preferences. Socket errors are reported to the user here.
//
//   servers.InitializeRemoteSocket();   // at start-up, and after the preferences change
//   servers.InitializeHTTPSocket();
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>

class QMHTTPServerSocket;
class QTimer;
class Remote_Socket;

class RemoteServers : public QObject {
    Q_OBJECT
public:
    explicit RemoteServers(QObject* parent = nullptr);
    ~RemoteServers() override;

    Remote_Socket* mRemoteSocket = nullptr;     // none until the first InitializeRemoteSocket
    QMHTTPServerSocket* mHTTPSocket = nullptr;  // none until the first InitializeHTTPSocket
    QTimer* mRemoteSocketTimer = nullptr;

    // Called once with each server when it is made, to bind its commands.
    std::function<void(Remote_Socket*)> bindRemoteSocket;
    std::function<void(QMHTTPServerSocket*)> bindHTTPSocket;

    void InitializeRemoteSocket();
    void InitializeHTTPSocket();
    void RemoteSocket_Poll();
    void RemoteSocketError(int code, const QString& message);
    void HTTPSocketError(QMHTTPServerSocket* sender, int code, const QString& message);

    // The address both servers listen on, from the preferences.
    static QHostAddress listenAddress();
    // The poll timer's period: as often as the event loop allows without spinning.
    static constexpr int PollIntervalMs = 10;
};
