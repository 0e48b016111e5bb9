#include "dialogs/SubDialogRules.h"

#include "connection/TCPconfig.h"
#include "formats/LeadingNumber.h"

#include <cmath>
#include <limits>

namespace SubDialogRules {

int customValue(const QString& text)
{
    const double n = std::trunc(leadingNumber(text));
    if (!(n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::min();
    return int(n);
}

TcpFields tcpFields(const QString& portName)
{
    TcpFields f;
    const std::optional<TCPconfig> config = parseTCPconfig(portName);
    if (!config)
        return f;
    f.server = config->isServer();
    if (!f.server)
        f.address = config->Address();
    f.port = QString::number(config->Port());
    return f;
}

QString tcpName(bool server, const QString& host, const QString& portText)
{
    const qint64 port = truncatedInteger(std::fabs(leadingNumber(portText.trimmed())));
    return server ? tcpServerPortName(port) : tcpClientPortName(host.trimmed(), port);
}

std::optional<QString> acceptedTcpName(bool server, const QString& host, const QString& portText)
{
    const QString name = tcpName(server, host, portText);
    if (!parseTCPconfig(name))
        return std::nullopt;
    return name;
}

namespace {
const char* const kFileXferRowTexts[] = {"Raw", "XMODEM", "XMODEM-CRC", "XMODEM-1K", "YMODEM"};
int fileXferFirstMode(const QString& task)
{
    return task == kReceive ? 1 : 0;
}
}  // namespace

QStringList fileXferRows(const QString& task)
{
    QStringList rows;
    for (int mode = fileXferFirstMode(task); mode <= kYmodem; ++mode)
        rows << QString::fromLatin1(kFileXferRowTexts[mode]);
    return rows;
}

int fileXferMode(const QString& task, int row)
{
    return row + fileXferFirstMode(task);
}

int fileXferRow(const QString& task, int mode)
{
    const int first = fileXferFirstMode(task);
    if (mode < 0 || mode > kYmodem)
        return 0;
    return qMax(mode, first) - first;
}

QString fileXferOkCaption(const QString& task, int mode, const QString& current)
{
    if (mode < 0 || mode > kYmodem)
        return current;
    if (task == kSend)
        return mode == kYmodem ? QStringLiteral("Select File(s)...") : QStringLiteral("Select File...");
    if (task == kReceive)
        return QStringLiteral("Select Destination...");
    return current;
}

}  // namespace SubDialogRules
