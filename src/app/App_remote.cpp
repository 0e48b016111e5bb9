// The application's automation servers: set-up from the preferences and the Remote menu.
#include "app/App.h"

#include "remote/LocalAddress.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"

void App::InitializeRemoteSocket()
{
    if (!mRemoteServers)
        mRemoteServers = new RemoteServers(this);
    mRemoteServers->InitializeRemoteSocket();
}

void App::InitializeHTTPSocket()
{
    if (!mRemoteServers)
        mRemoteServers = new RemoteServers(this);
    mRemoteServers->InitializeHTTPSocket();
}

QString App::GetLocalIP()
{
    return localIPAddress();
}

bool App::_RemoteDisconnect_Action()
{
    if (mRemoteServers && mRemoteServers->mRemoteSocket)
        mRemoteServers->mRemoteSocket->Disconnect();
    return true;
}

bool App::_RemoteStatus_Action()
{
    return true;  // the item only shows the state
}
