// The address the remote-control servers can be reached at, as the preferences window and
// the HTTP server's pages show it: "127.0.0.1" while they listen on the loopback address
// only; with "Pref_RemoteAllInterfaces" on, the machine's address (machineIPAddress).
#pragma once

#include <QString>

QString localIPAddress();

// The first IPv4 address of an interface that is up and is not the loopback, else
// "127.0.0.1" (no network); "" when the system offers no interface information at all.
QString machineIPAddress();
