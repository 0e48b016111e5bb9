#include "platform/TcpPeerOwner.h"

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace {

// The lists are rewritten by the kernel on every read; a machine with this many sockets
// is not searched further.
constexpr qint64 kMaxTableBytes = 64 * 1024 * 1024;

// An address as the lists print it: each 32-bit group of the address, taken as it lies in
// memory, in eight hex digits; then ":" and the port in four.
QByteArray peerTableEnd(const quint8* bytes, int groups, quint16 port)
{
    QByteArray out;
    for (int i = 0; i < groups; ++i) {
        quint32 word = 0;
        std::memcpy(&word, bytes + 4 * i, 4);
        out += QByteArray::number(word, 16).rightJustified(8, '0');
    }
    out += ':' + QByteArray::number(port, 16).rightJustified(4, '0');
    return out.toUpper();
}

QByteArray peerTableEndV4(const QHostAddress& a, quint16 port)
{
    const quint32 ip = a.toIPv4Address();
    const quint8 bytes[4] = {quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)};
    return peerTableEnd(bytes, 1, port);
}

QByteArray peerTableEndV6(const QHostAddress& a, quint16 port)
{
    const Q_IPV6ADDR v6 = a.toIPv6Address();  // an IPv4 address in its mapped form
    return peerTableEnd(v6.c, 4, port);
}

// The owner column of the line whose ends are `peerEnd` (local) and `ownEnd` (remote).
std::optional<std::optional<uint>> peerTableSearch(const QString& path, const QByteArray& peerEnd, const QByteArray& ownEnd)
{
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    qint64 read = 0;
    table.readLine(1024);  // the column titles
    while (read < kMaxTableBytes) {
        const QByteArray line = table.readLine(1024);
        if (line.isEmpty())
            break;
        read += line.size();
        const QList<QByteArray> f = line.simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
        if (f.size() < 10 || f[1] != peerEnd || f[2] != ownEnd)
            continue;
        // Timer 3 marks a socket the kernel keeps after its owner let go of it (TIME_WAIT,
        // or FIN_WAIT2 once closed): the line shows uid 0 whoever it was.
        if (f[5].startsWith("03:"))
            return std::optional<uint>();
        bool ok = false;
        const uint uid = f[7].toUInt(&ok);
        return ok ? std::optional<uint>(uid) : std::optional<uint>();
    }
    return std::nullopt;
}

} // namespace

std::optional<uint> tcpPeerOwner(const QHostAddress& local, quint16 localPort, const QHostAddress& peer, quint16 peerPort)
{
    bool localV4 = false;
    bool peerV4 = false;
    const QHostAddress own4(local.toIPv4Address(&localV4));
    const QHostAddress peer4(peer.toIPv4Address(&peerV4));
    // A dual-stack server sees an IPv4 client in the mapped form, while the client's own
    // socket may be of either family.
    if (localV4 && peerV4)
        if (auto found = peerTableSearch(QStringLiteral("/proc/net/tcp"), peerTableEndV4(peer4, peerPort),
                                         peerTableEndV4(own4, localPort)))
            return *found;
    if (auto found = peerTableSearch(QStringLiteral("/proc/net/tcp6"), peerTableEndV6(peerV4 ? peer4 : peer, peerPort),
                                     peerTableEndV6(localV4 ? own4 : local, localPort)))
        return *found;
    return std::nullopt;
}
