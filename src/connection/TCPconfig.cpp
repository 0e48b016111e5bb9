/*
 * Splits a port name at its colons into a TCP record, and writes such names back. The number of
 * fields picks the form, two for a server and three for a client.
 */
#include "connection/TCPconfig.h"

#include "formats/LeadingNumber.h"

#include <cmath>

namespace {
// A field of "-5.9" gives 5: the sign goes first, then the fraction.
qint64 portFromField(const QString& field)
{
    return truncatedInteger(std::fabs(leadingNumber(field.trimmed())));
}
}

std::optional<TCPconfig> parseTCPconfig(const QString& portName)
{
    const QStringList fields = portName.split(u':');  // empty fields count
    TCPconfig config;
    if (fields.size() == 2) {
        if (fields[0].compare(u"TCPSERVER", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        config.setPort(portFromField(fields[1]));
        config.setIsServer(true);
        return config;
    }
    // "TCP::23" passes with an empty address, while a host containing colons makes more fields and
    // gives no record.
    if (fields.size() == 3) {
        if (fields[0].compare(u"TCP", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        config.setAddress(fields[1].trimmed());
        config.setPort(portFromField(fields[2]));
        return config;
    }
    return std::nullopt;
}

QString tcpClientPortName(const QString& host, qint64 port)
{
    return QStringLiteral("TCP:") + host.trimmed() + u':' + QString::number(port);
}

QString tcpServerPortName(qint64 port)
{
    return QStringLiteral("TCPSERVER:") + QString::number(port);
}
