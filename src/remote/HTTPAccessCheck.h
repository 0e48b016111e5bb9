// HTTPAccessCheck: whether the HTTP command server may answer a request. A web page the
// user visits must not drive the terminals: a request whose "Origin" is another site, or
// whose "Host" names neither a loopback address nor this machine (a DNS name re-pointed at
// it), is refused. Clients that are not browsers (curl, scripts) send no Origin and name the
// address they connect to, so they pass.
//
//   if (!HTTPAccessCheck::requestAllowed(request, socket->localPort(), HTTPAccessCheck::LocalNames::current()))
//       refuse();
#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QStringList>

struct HTTPRequest;

namespace HTTPAccessCheck {

struct LocalNames {
    QList<QHostAddress> addresses;  // every address of this machine's interfaces
    QStringList hostNames;          // this machine's names, lower case

    static LocalNames current();
};

// A "Host" value ("127.0.0.1:8080", "[::1]:8080", "localhost") that names this machine.
bool hostAllowed(QByteArrayView host, const LocalNames& local);
// An "Origin" value of a page served by this machine on the server's own port.
bool originAllowed(QByteArrayView origin, quint16 serverPort, const LocalNames& local);
// No Host header or an allowed one, and no Origin or an allowed one.
bool requestAllowed(const HTTPRequest& request, quint16 serverPort, const LocalNames& local);

} // namespace HTTPAccessCheck
