/*
 * Picks the address text shown for the remote servers: a specific listening address is given as it
 * stands, while the wildcard, which no client can connect to, is replaced by one found among the
 * machine's interfaces.
 */
#include "remote/LocalAddress.h"

#include "remote/RemoteServers.h"

#include <QNetworkInterface>

QString localIPAddress()
{
    const QHostAddress listening = RemoteServers::listenAddress();
    return listening == QHostAddress(QHostAddress::Any) ? machineIPAddress() : listening.toString();
}

QString machineIPAddress()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (interfaces.isEmpty())
        return {};
    for (const QNetworkInterface& i : interfaces) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        // The system's order of interfaces decides; one with IPv6 addresses alone is passed over.
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}
