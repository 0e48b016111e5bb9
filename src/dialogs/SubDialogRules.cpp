/*
 * Holds the conversions between what the small dialogs show and the values they return, as
 * functions without state. Numbers are read from the start of a text and checked against their
 * range before use. The file-transfer functions share one offset between row and mode, so rows,
 * modes and preselection stay in step.
 */
#include "dialogs/SubDialogRules.h"

#include "connection/PortName.h"
#include "formats/LeadingNumber.h"

#include <cmath>
#include <limits>

namespace SubDialogRules {

int customValue(const QString& text)
{
    const double n = std::trunc(leadingNumber(text));
    // The negated test also catches NaN, and it comes before the cast because converting an
    // out-of-range double to int is undefined.
    if (!(n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::min();
    return int(n);
}

TcpFields tcpFields(const QString& portName)
{
    TcpFields f;
    const PortName::Reading name = PortName::read(portName);
    if (!name.isTcp() || !name.valid())
        return f;
    f.server = name.kind == PortName::Kind::TcpServer;
    if (!f.server)
        f.address = name.host;
    f.port = QString::number(name.port);
    return f;
}

std::optional<QString> acceptedTcpName(bool server, const QString& host, const QString& portText)
{
    // The port is the whole part of the number the field begins with, without its sign; the
    // name is made only when that lies in the port range.
    const qint64 whole = truncatedInteger(std::fabs(leadingNumber(portText.trimmed())));
    // A field of "-1025.9" arrives here as "1025".
    const std::optional<int> port = PortName::readPort(QString::number(whole));
    if (!port)
        return std::nullopt;
    const QString name = server ? PortName::tcpServer(*port) : PortName::tcpClient(host, *port);
    if (!PortName::isTcp(name))  // no host, a host holding ":" (IPv6) or a control character
        return std::nullopt;
    return name;
}

namespace {
// Indexed by transfer mode, so the order is fixed and the last entry must sit at kYmodem.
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

// Inverse of fileXferMode() for the modes a task offers: receiving, mode 4 gives row 3, and mode 0
// is raised to 1 and gives row 0.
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
