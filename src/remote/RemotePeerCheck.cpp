#include "remote/RemotePeerCheck.h"

#include "platform/TcpPeerOwner.h"

#include <QNetworkInterface>
#include <unistd.h>

namespace {

bool peerIsThisMachine(QHostAddress address)
{
    bool v4 = false;
    if (const quint32 ip = address.toIPv4Address(&v4); v4)
        address = QHostAddress(ip);
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const QHostAddress& a : own)
        if (a.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

} // namespace

bool remotePeerAllowed(const QHostAddress& local, quint16 localPort, const QHostAddress& peer, quint16 peerPort)
{
    if (peer.isNull())
        return false;
    static const uid_t self = ::geteuid();
    if (const auto owner = tcpPeerOwner(local, localPort, peer, peerPort))
        return *owner == self;
    // Not in this machine's socket lists: a peer elsewhere, or a local one whose socket has
    // already lost its owner, which nothing can vouch for.
    return !peerIsThisMachine(peer);
}
