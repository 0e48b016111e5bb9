// The machine's IP address as the HTTP server's pages show it: the first IPv4 address of an
// interface that is up and is not the loopback, else "127.0.0.1" (no network); "" when the
// system offers no interface information at all.
#pragma once

#include <QString>

QString localIPAddress();
