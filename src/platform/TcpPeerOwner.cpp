#include "platform/TcpPeerOwner.h"

#include <QByteArray>
#include <QFile>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One end of a connection as the kernel keys it: an IPv4 address in the first word, or
// sixteen bytes of IPv6, in network order; the port in host order.
struct SocketEnd {
    std::array<quint8, 16> address{};
    quint16 port = 0;
};

SocketEnd endV4(const QHostAddress& a, quint16 port)
{
    SocketEnd e;
    const quint32 ip = htonl(a.toIPv4Address());
    std::memcpy(e.address.data(), &ip, 4);
    e.port = port;
    return e;
}

SocketEnd endV6(const QHostAddress& a, quint16 port)
{
    SocketEnd e;
    const Q_IPV6ADDR v6 = a.toIPv6Address();  // an IPv4 address in its mapped form
    std::memcpy(e.address.data(), v6.c, 16);
    e.port = port;
    return e;
}

// ---- The kernel: one sock_diag request for the exact socket ----

// What a lookup found. Listening: the kernel found no connection and fell through to a
// listening socket. Refused: the kernel could not be asked.
enum class Reply { Owner, NoOwner, Listening, NotFound, Refused };

struct Answer {
    Reply reply = Reply::Refused;
    uint uid = 0;
};

// The address of a reply's end as sixteen bytes, an IPv4 one in its mapped form.
std::array<quint8, 16> diagAddress(quint8 family, const __be32 words[4])
{
    std::array<quint8, 16> out{};
    if (family == AF_INET) {
        out[10] = out[11] = 0xFF;
        std::memcpy(out.data() + 12, &words[0], 4);
    } else {
        std::memcpy(out.data(), words, 16);
    }
    return out;
}

bool diagEndIs(quint8 family, const __be32 words[4], __be16 port, int askedFamily, const SocketEnd& asked)
{
    const __be32* askedWords = reinterpret_cast<const __be32*>(asked.address.data());
    return ntohs(port) == asked.port && diagAddress(family, words) == diagAddress(quint8(askedFamily), askedWords);
}

// NLMSG_OK, with the message's unsigned length compared to the signed rest as a wider number.
bool netlinkMessageFits(const nlmsghdr* h, int left)
{
    return left >= int(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr) && qint64(h->nlmsg_len) <= left;
}

Answer kernelLookup(int family, const SocketEnd& own, const SocketEnd& remote)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return {};
    struct Request {
        nlmsghdr header;
        inet_diag_req_v2 diag;
    } request{};
    static std::atomic<quint32> sequence{1};
    const quint32 seq = sequence.fetch_add(1);
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = seq;
    request.diag.sdiag_family = quint8(family);
    request.diag.sdiag_protocol = IPPROTO_TCP;
    request.diag.idiag_states = ~0u;
    request.diag.id.idiag_sport = htons(own.port);
    request.diag.id.idiag_dport = htons(remote.port);
    std::memcpy(request.diag.id.idiag_src, own.address.data(), family == AF_INET ? 4 : 16);
    std::memcpy(request.diag.id.idiag_dst, remote.address.data(), family == AF_INET ? 4 : 16);
    request.diag.id.idiag_cookie[0] = request.diag.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;

    Answer answer;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) != ssize_t(sizeof request)) {
        ::close(fd);
        return answer;
    }
    // The kernel answers while the request is sent; the wait is only a guard.
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 500) <= 0)
            break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        int left = int(got);
        bool done = false;
        for (const nlmsghdr* h = reinterpret_cast<const nlmsghdr*>(buffer); netlinkMessageFits(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_seq != seq)
                continue;
            done = true;
            if (h->nlmsg_type == NLMSG_ERROR) {
                const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                if (h->nlmsg_len >= NLMSG_LENGTH(sizeof *e) && e->error == -ENOENT)
                    answer.reply = Reply::NotFound;
                break;
            }
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                break;
            const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            // Only the exact connection counts.
            if (m->idiag_state == TCP_LISTEN) {
                answer.reply = Reply::Listening;
            } else if (!diagEndIs(m->idiag_family, m->id.idiag_src, m->id.idiag_sport, family, own)
                       || !diagEndIs(m->idiag_family, m->id.idiag_dst, m->id.idiag_dport, family, remote)) {
                answer.reply = Reply::NotFound;
            } else if (m->idiag_inode == 0) {
                // No file behind it: its owner has let go (TIME_WAIT, an orphaned close).
                answer.reply = Reply::NoOwner;
            } else {
                answer.reply = Reply::Owner;
                answer.uid = m->idiag_uid;
            }
            break;
        }
        if (done)
            break;
    }
    ::close(fd);
    return answer;
}

// Whether the kernel answers sock_diag requests for TCP: a lookup of a listening socket made
// for the purpose. A kernel without the TCP part answers every request with "not found".
bool kernelProbe()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bool works = false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
        SocketEnd own;
        std::memcpy(own.address.data(), &a.sin_addr.s_addr, 4);
        own.port = ntohs(a.sin_port);
        // A listening socket's remote end is all zero.
        works = kernelLookup(AF_INET, own, SocketEnd{}).reply == Reply::Listening;
    }
    ::close(fd);
    return works;
}

// 1: the kernel answers; -1: it does not (netlink refused), the tables serve; 0: not known yet.
std::atomic<int> g_kernelState{0};

bool kernelAnswers()
{
    int state = g_kernelState.load();
    if (state == 0) {
        state = kernelProbe() ? 1 : -1;
        g_kernelState.store(state);
    }
    return state > 0;
}

// ---- The tables: /proc/net/tcp and tcp6, searched line by line ----

// The lists are rewritten by the kernel on every read; a machine with this many sockets
// is not searched further.
constexpr qint64 kMaxTableBytes = 64 * 1024 * 1024;

// An end as the lists print it: each 32-bit group of the address, taken as it lies in
// memory, in eight hex digits; then ":" and the port in four.
QByteArray tableEnd(const SocketEnd& e, int groups)
{
    QByteArray out;
    for (int i = 0; i < groups; ++i) {
        quint32 word = 0;
        std::memcpy(&word, e.address.data() + 4 * i, 4);
        out += QByteArray::number(word, 16).rightJustified(8, '0');
    }
    out += ':' + QByteArray::number(e.port, 16).rightJustified(4, '0');
    return out.toUpper();
}

// The owner column of the line whose ends are `peerEnd` (local) and `ownEnd` (remote).
Answer tableSearch(const QString& path, const QByteArray& peerEnd, const QByteArray& ownEnd)
{
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly))
        return {Reply::NotFound};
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
            return {Reply::NoOwner};
        bool ok = false;
        const uint uid = f[7].toUInt(&ok);
        return ok ? Answer{Reply::Owner, uid} : Answer{Reply::NoOwner};
    }
    return {Reply::NotFound};
}

// Both ends in the form to look up: IPv4 when both are (a dual-stack server sees an IPv4
// client in the mapped form, while the client's own socket may be of either family).
struct Connection {
    bool v4 = false;
    QHostAddress local, peer;
};

Connection connectionOf(const QHostAddress& local, const QHostAddress& peer)
{
    bool localV4 = false;
    bool peerV4 = false;
    const QHostAddress own4(local.toIPv4Address(&localV4));
    const QHostAddress peer4(peer.toIPv4Address(&peerV4));
    Connection c;
    c.v4 = localV4 && peerV4;
    c.local = localV4 ? own4 : local;
    c.peer = peerV4 ? peer4 : peer;
    return c;
}

Answer tablesLookup(const Connection& c, quint16 localPort, quint16 peerPort)
{
    if (c.v4) {
        const Answer a = tableSearch(QStringLiteral("/proc/net/tcp"), tableEnd(endV4(c.peer, peerPort), 1),
                                     tableEnd(endV4(c.local, localPort), 1));
        if (a.reply != Reply::NotFound)
            return a;
    }
    return tableSearch(QStringLiteral("/proc/net/tcp6"), tableEnd(endV6(c.peer, peerPort), 4),
                       tableEnd(endV6(c.local, localPort), 4));
}

Answer kernelLookup(const Connection& c, quint16 localPort, quint16 peerPort)
{
    // The peer's socket: its own end is the connection's remote end. An IPv4 connection is
    // found this way whichever family the peer's socket is of.
    if (c.v4)
        return kernelLookup(AF_INET, endV4(c.peer, peerPort), endV4(c.local, localPort));
    return kernelLookup(AF_INET6, endV6(c.peer, peerPort), endV6(c.local, localPort));
}

std::optional<uint> ownerOf(const Answer& a)
{
    return a.reply == Reply::Owner ? std::optional<uint>(a.uid) : std::nullopt;
}

} // namespace

bool tcpPeerKernelAnswers()
{
    return kernelAnswers();
}

std::optional<uint> tcpPeerOwner(TcpPeerLookup how, const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                 quint16 peerPort)
{
    const Connection c = connectionOf(local, peer);
    return ownerOf(how == TcpPeerLookup::Tables ? tablesLookup(c, localPort, peerPort) : kernelLookup(c, localPort, peerPort));
}

std::optional<uint> tcpPeerOwner(const QHostAddress& local, quint16 localPort, const QHostAddress& peer, quint16 peerPort)
{
    const Connection c = connectionOf(local, peer);
    if (kernelAnswers()) {
        const Answer a = kernelLookup(c, localPort, peerPort);
        if (a.reply != Reply::Refused)
            return ownerOf(a);
    }
    return ownerOf(tablesLookup(c, localPort, peerPort));
}
