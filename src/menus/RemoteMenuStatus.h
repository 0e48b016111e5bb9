// RemoteMenuStatus: what the Remote menu of a bar shows of the remote-control socket. With
// the socket set up and remote control on, the status item is enabled and reads "Connected"
// (lit blue LED, Disconnect shown) or "Disconnected" (unlit blue LED, Disconnect hidden);
// otherwise it reads "Disabled", disabled, with the disabled LED, and Disconnect is disabled.
#pragma once

class QWidget;

enum class RemoteMenuState { Disabled, Disconnected, Connected };

// The state for a socket that exists (or not), the preference and a connected client.
RemoteMenuState remoteMenuState(bool socketExists, bool remoteControlOn, bool clientConnected);
// Sets RemoteStatus and RemoteDisconnect of a bar (or a menu holding them).
void showRemoteMenuState(QWidget* barOrMenu, RemoteMenuState state);
