#include "remote/HTTPAccessCheck.h"

#include "remote/HTTPRequestReader.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QUrl>

namespace {

// The host part of "name", "name:port", "[v6]" or "[v6]:port"; null when malformed.
QString accessHostPart(QByteArrayView value)
{
    const QString text = QString::fromLatin1(value.data(), value.size()).trimmed();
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

bool accessNameIsLocal(QString host, const HTTPAccessCheck::LocalNames& local)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    host = host.toLower();
    if (host.isEmpty())
        return false;
    if (host == u"localhost")
        return true;
    if (QHostAddress address; address.setAddress(host)) {
        if (address.isLoopback())
            return true;
        for (const QHostAddress& own : local.addresses)
            if (own.isEqual(address, QHostAddress::TolerantConversion))
                return true;
        return false;
    }
    return local.hostNames.contains(host);
}

} // namespace

namespace HTTPAccessCheck {

LocalNames LocalNames::current()
{
    LocalNames names;
    names.addresses = QNetworkInterface::allAddresses();
    const QString name = QHostInfo::localHostName().toLower();
    if (!name.isEmpty())
        names.hostNames << name << name + QStringLiteral(".local");
    return names;
}

bool hostAllowed(QByteArrayView host, const LocalNames& local)
{
    const QString part = accessHostPart(host);
    return !part.isNull() && accessNameIsLocal(part, local);
}

bool originAllowed(QByteArrayView origin, quint16 serverPort, const LocalNames& local)
{
    const QUrl url(QString::fromLatin1(origin.data(), origin.size()).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"http" || url.host().isEmpty())
        return false;
    return url.port(80) == serverPort && accessNameIsLocal(url.host(), local);
}

bool requestAllowed(const HTTPRequest& request, quint16 serverPort, const LocalNames& local)
{
    if (request.hasHeader("Host") && !hostAllowed(request.header("Host"), local))
        return false;
    if (request.hasHeader("Origin") && !originAllowed(request.header("Origin"), serverPort, local))
        return false;
    return true;
}

} // namespace HTTPAccessCheck
