/*
 * Both servers are set up the same way: made, connected and bound once, then told to listen or
 * close as the current preferences say, so a set-up can be repeated after a change. The error
 * handlers drop code 0 and turn other codes into a message for the user. Only the packet socket is
 * polled, by a timer whose ticks do nothing while no client is connected.
 */
#include "remote/RemoteServers.h"

#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "remote/QMHTTPServerSocket.h"
#include "remote/Remote_Socket.h"
#include "ui/MyMessageDialog.h"

#include <QPointer>
#include <QTimer>

namespace {

QString serversPortInUseText(int code, int port)
{
    if (code != 105)
        return {};
    return QStringLiteral("\nSomeone else is already using port %1.").arg(port);
}

} // namespace

RemoteServers::RemoteServers(QObject* parent) : QObject(parent) {}

// The sockets and the timer are children of this object, so QObject's destructor deletes them.
RemoteServers::~RemoteServers() = default;

QHostAddress RemoteServers::listenAddress()
{
    // Without an AppPrefs object the narrower choice, the loopback address, applies.
    const AppPrefs* app = AppPrefs::current();
    return app && app->Pref_RemoteAllInterfaces ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
}

void RemoteServers::InitializeRemoteSocket()
{
    AppPrefs* app = AppPrefs::current();
    if (!mRemoteSocket) {
        mRemoteSocket = new Remote_Socket(this);
        connect(mRemoteSocket, &Remote_Socket::Error, this, &RemoteServers::RemoteSocketError);
        // The binder runs only when the socket is made, ahead of its first Listen, so it must be
        // set before the first call here.
        if (bindRemoteSocket)
            bindRemoteSocket(mRemoteSocket);
    }
    if (app && app->Pref_RemoteSocketEnable) {
        mRemoteSocket->setAddress(listenAddress());
        // The clamp comes before the narrowing to int, which could turn a huge preference into a
        // plausible port: 4295018709 would become 51413, but is held at 65536, still no valid
        // port.
        mRemoteSocket->setPort(int(qBound(qint64(-1), app->Pref_RemoteSocketPort, qint64(65536))));
        mRemoteSocket->Listen();
    } else {
        if (mRemoteSocket->IsConnected())
            mRemoteSocket->Disconnect();
        mRemoteSocket->Close();
    }
    if (!mRemoteSocketTimer) {
        mRemoteSocketTimer = new QTimer(this);
        connect(mRemoteSocketTimer, &QTimer::timeout, this, &RemoteServers::RemoteSocket_Poll);
    }
    // Stopped first, so that a set-up after the poll preference was turned off leaves the timer
    // idle.
    mRemoteSocketTimer->stop();
    mRemoteSocketTimer->setInterval(PollIntervalMs);
    if (app && app->Pref_RemoteSocketUsePollTimer)
        mRemoteSocketTimer->start();
}

void RemoteServers::InitializeHTTPSocket()
{
    AppPrefs* app = AppPrefs::current();
    if (!mHTTPSocket) {
        mHTTPSocket = new QMHTTPServerSocket(this);
        QMHTTPServerSocket* server = mHTTPSocket;
        connect(server, &QMHTTPServerSocket::Error, this,
                [this, server](int code, const QString& message) { HTTPSocketError(server, code, message); });
        if (bindHTTPSocket)
            bindHTTPSocket(mHTTPSocket);
    }
    if (app && app->Pref_HTTPSocketEnable) {
        mHTTPSocket->setAddress(listenAddress());
        mHTTPSocket->setPort(int(qBound(qint64(-1), app->Pref_HTTPSocketPort, qint64(65536))));
        mHTTPSocket->Listen();
    } else {
        if (mHTTPSocket->IsConnected())
            mHTTPSocket->Disconnect();
        mHTTPSocket->Close();
    }
}

void RemoteServers::RemoteSocket_Poll()
{
    if (mRemoteSocket && mRemoteSocket->IsConnected())
        mRemoteSocket->Poll();
}

void RemoteServers::RemoteSocketError(int code, const QString& message)
{
    // The packet socket raises code 0 when its client leaves and it goes on listening, which is
    // nothing to report.
    if (code == 0)
        return;
    AppServices* app = AppServices::current();
    if (!app)
        return;
    const QString explanation = QString::number(code) + QStringLiteral(": ") + message
                                + serversPortInUseText(code, mRemoteSocket ? mRemoteSocket->Port() : 0);
    app->ErrorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Remote Control Socket Error."), explanation,
                      nullptr, false, 3);
}

void RemoteServers::HTTPSocketError(QMHTTPServerSocket* sender, int code, const QString& message)
{
    QPointer<QMHTTPServerSocket> server(sender);
    // Listen waits for the event loop, so the server is not restarted inside its own Error signal;
    // the loop of the dialog below can already run it.
    if (code == 102)
        QTimer::singleShot(0, sender, [server] {
            if (server)
                server->Listen();
        });
    if (code == 0)
        return;
    MyMessageDialog d;
    d.Icon = Prompter::Icon::Caution;
    d.ActionButton.Caption = QStringLiteral("OK");
    d.CancelButton.Visible = false;
    d.AlternateActionButton.Visible = true;
    d.AlternateActionButton.Caption = QStringLiteral("Reconnect");
    d.Title = QStringLiteral("Quillmar - Warning");
    d.Message = QStringLiteral("HTTP Server Error.");
    d.Explanation = QString::number(code) + QStringLiteral(": ") + message
                    + serversPortInUseText(code, mHTTPSocket ? mHTTPSocket->Port() : 0);
    const MyMessageDialog::Button* pressed = d.ShowModal();
    // The dialog ran its own event loop: the server may be gone.
    if (pressed == &d.AlternateActionButton && server)
        QTimer::singleShot(0, server, [server] {
            if (server)
                server->Listen();
        });
}
