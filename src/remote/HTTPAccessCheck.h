// HTTPAccessCheck: whether the HTTP command server may answer a request. A web page the
// user visits must not drive the terminals: a request whose "Origin" is another site, or
// whose "Host" names neither a loopback address nor this machine (a DNS name re-pointed at
// it), is refused. Clients that are not browsers (curl, scripts) send no Origin and name the
// address they connect to, so they pass.
//
// This machine's own addresses and names are asked for only when a request names something
// else than "localhost" or a loopback address.
//
//   if (!HTTPAccessCheck::requestAllowed(request, serverPort, HTTPAccessCheck::LocalNames::current))
//       refuse();
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <functional>
#include <utility>

// A request as the server read it.
struct HTTPRequest {
    QByteArray method;   // the first word of the request line, as sent
    QByteArray head;     // request line and header lines, with the empty line after them
    QList<std::pair<QByteArray, QByteArray>> headers;  // names as sent, values trimmed

    // The first header of that name (letter case ignored); null when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

namespace HTTPAccessCheck {

struct LocalNames {
    QList<QHostAddress> addresses;  // every address of this machine's interfaces
    QStringList hostNames;          // this machine's names, lower case

    static LocalNames current();
};

// Gives this machine's names when they are needed (at most once a request).
using LocalNamesSource = std::function<LocalNames()>;

// No Host header or one that names this machine ("127.0.0.1:8080", "[::1]:8080",
// "localhost"), and no Origin or one of a page served by this machine on the server's port.
bool requestAllowed(const HTTPRequest& request, quint16 serverPort, const LocalNamesSource& local);

} // namespace HTTPAccessCheck
