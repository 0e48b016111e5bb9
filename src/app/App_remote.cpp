// The application's automation servers: set-up from the preferences and the Remote menu.
#include "app/App.h"

#include "automation/ScriptEngine.h"
#include "remote/HTTPCommandDispatcher.h"
#include "remote/LocalAddress.h"
#include "remote/RemotePacketDispatcher.h"
#include "remote/RemoteServers.h"
#include "remote/Remote_Socket.h"

namespace {

// The servers, made on first use; each server answers through the automation commands.
RemoteServers& appRemoteServers(App& app)
{
    if (!app.mRemoteServers) {
        app.mRemoteServers = new RemoteServers(&app);
        app.mRemoteServers->bindRemoteSocket = [&app](Remote_Socket* socket) {
            if (app.mScriptEngine)
                new RemotePacketDispatcher(*app.mScriptEngine, *socket);
        };
        app.mRemoteServers->bindHTTPSocket = [&app](QMHTTPServerSocket* server) {
            if (app.mScriptEngine)
                HTTPCommandDispatcher::bind(*app.mScriptEngine, *server);
        };
    }
    return *app.mRemoteServers;
}

} // namespace

void App::InitializeRemoteSocket()
{
    appRemoteServers(*this).InitializeRemoteSocket();
}

void App::InitializeHTTPSocket()
{
    appRemoteServers(*this).InitializeHTTPSocket();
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
