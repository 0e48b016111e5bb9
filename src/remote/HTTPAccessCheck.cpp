/*
 * Decides whether a request may be answered by testing its Host, then its Origin. Each is reduced
 * to a bare host, which accessNameIsLocal compares with this machine's names. Both tests share one
 * AccessLocalNames, so the names are fetched at most once a request. An absent header passes,
 * while one present but empty is refused.
 */
#include "remote/HTTPAccessCheck.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QUrl>
#include <optional>

namespace {

// The host part of "name", "name:port", "[v6]" or "[v6]:port"; null when malformed.
QString accessHostPart(QByteArrayView value)
{
    const QString text = QString::fromLatin1(value.data(), value.size()).trimmed();
    // Brackets are handled first because the address inside has colons of its own: "[::1]:8080"
    // gives "::1", and "[::1]x" gives null.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return {};
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return {};
        return text.mid(1, close - 1);
    }
    if (text.count(u':') > 1)  // a bare IPv6 address is no Host form
        return {};
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? text : text.left(colon);
}

// The machine's names, asked for on first use.
class AccessLocalNames {
public:
    explicit AccessLocalNames(const HTTPAccessCheck::LocalNamesSource& source) : m_source(source) {}
    const HTTPAccessCheck::LocalNames& get()
    {
        // The result is kept even when it is empty. Without a source there are no names, and only
        // "localhost" and loopback addresses pass.
        if (!m_names)
            m_names = m_source ? m_source() : HTTPAccessCheck::LocalNames{};
        return *m_names;
    }

private:
    // Held by reference, so the source must outlive this object.
    const HTTPAccessCheck::LocalNamesSource& m_source;
    std::optional<HTTPAccessCheck::LocalNames> m_names;
};

bool accessNameIsLocal(QString host, AccessLocalNames& names)
{
    // One closing dot, as in "localhost.", is dropped. A lone "." becomes empty and is refused
    // below.
    if (host.endsWith(u'.'))
        host.chop(1);
    host = host.toLower();
    if (host.isEmpty())
        return false;
    if (host == u"localhost")
        return true;
    // A literal address is judged as an address only and never reaches the host names. Loopback is
    // settled before names.get(), which spares the lookup.
    if (QHostAddress address; address.setAddress(host)) {
        if (address.isLoopback())
            return true;
        for (const QHostAddress& own : names.get().addresses)
            if (own.isEqual(address, QHostAddress::TolerantConversion))
                return true;
        return false;
    }
    // The comparison is case-sensitive, so the source must give its names in lower case, as
    // current() does.
    return names.get().hostNames.contains(host);
}

// A "Host" value ("127.0.0.1:8080", "[::1]:8080", "localhost") that names this machine.
bool accessHostAllowed(QByteArrayView host, AccessLocalNames& names)
{
    const QString part = accessHostPart(host);
    return !part.isNull() && accessNameIsLocal(part, names);
}

// An "Origin" value of a page served by this machine on the server's own port.
bool accessOriginAllowed(QByteArrayView origin, quint16 serverPort, AccessLocalNames& names)
{
    const QUrl url(QString::fromLatin1(origin.data(), origin.size()).trimmed(), QUrl::StrictMode);
    // An Origin of "null" has no scheme and fails here, as does an https page.
    if (!url.isValid() || url.scheme() != u"http" || url.host().isEmpty())
        return false;
    return url.port(80) == serverPort && accessNameIsLocal(url.host(), names);
}

} // namespace

QByteArray HTTPRequest::header(QByteArrayView name) const
{
    for (const auto& [k, v] : headers)
        if (name.compare(k, Qt::CaseInsensitive) == 0)
            return v.isNull() ? QByteArray("") : v;
    return {};
}

bool HTTPRequest::hasHeader(QByteArrayView name) const
{
    for (const auto& h : headers)
        if (name.compare(h.first, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace HTTPAccessCheck {

LocalNames LocalNames::current()
{
    LocalNames names;
    names.addresses = QNetworkInterface::allAddresses();
    const QString name = QHostInfo::localHostName().toLower();
    // A machine called "Lab" is known as "lab" and "lab.local".
    if (!name.isEmpty())
        names.hostNames << name << name + QStringLiteral(".local");
    return names;
}

bool requestAllowed(const HTTPRequest& request, quint16 serverPort, const LocalNamesSource& local)
{
    AccessLocalNames names(local);
    if (request.hasHeader("Host") && !accessHostAllowed(request.header("Host"), names))
        return false;
    if (request.hasHeader("Origin") && !accessOriginAllowed(request.header("Origin"), serverPort, names))
        return false;
    return true;
}

} // namespace HTTPAccessCheck
