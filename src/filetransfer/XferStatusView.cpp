/*
 * Turns the loosely typed records of a transfer into the texts and bar values a window shows. The
 * builders read fields through value() and number(), so a missing field becomes 0, false or an
 * empty text instead of an error. The functions keep no state: the same record gives the same
 * result. Modes 1 to 3 are shown as a single file, other modes as a batch, which changes both the
 * bar and the meaning of a successful status.
 */
#include "filetransfer/XferStatusView.h"

#include "formats/TimeStamp.h"

#include <cmath>

namespace {

bool xferFamily(qint64 mode)
{
    return mode >= 1 && mode <= 3;
}

} // namespace

namespace XferStatusView {

// An exact match wins and is found without a scan. Otherwise the first key in the map's order that
// matches without regard to case is used.
QVariant value(const QVariantMap& record, const QString& key)
{
    const auto exact = record.constFind(key);
    if (exact != record.cend())
        return exact.value();
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Absent or non-numeric values give 0, which is why callers test for values above 0.
qint64 number(const QVariantMap& record, const QString& key)
{
    return value(record, key).toLongLong();
}

bool isSnapshot(const QVariantMap& record)
{
    return value(record, QStringLiteral("Mode")).isValid();
}

QString infoLine(const QVariantMap& s)
{
    // Before the peers agree on a packet size, neither it nor the check is known yet.
    if (number(s, QStringLiteral("CurPacketSize")) <= 0)
        return {};
    const qint64 mode = number(s, QStringLiteral("Mode"));
    QString line = xferFamily(mode) ? QStringLiteral("Mode: XMODEM")
                   : mode == 4      ? QStringLiteral("Mode: YMODEM")
                                    : QStringLiteral("Mode: ???");
    // A record without this key reads as false and shows CHKSUM.
    line += value(s, QStringLiteral("CRCmode")).toBool() ? QStringLiteral(", CRC") : QStringLiteral(", CHKSUM");
    line += QStringLiteral(", Packet Size: %1").arg(number(s, QStringLiteral("CurPacketSize")));
    return line;
}

QString errorsLine(const QVariantMap& s)
{
    const qint64 errors = number(s, QStringLiteral("ErrorCount"));
    return errors > 0 ? QStringLiteral("Errors: %1").arg(errors) : QString();
}

Progress connecting(const QVariantMap& s)
{
    Progress p;
    p.desc = QStringLiteral("Connecting...");
    p.info = infoLine(s);
    return p;
}

Progress transferring(const QVariantMap& s)
{
    Progress p;
    const qint64 size = number(s, QStringLiteral("CurFileSize"));
    const qint64 packet = number(s, QStringLiteral("PacketSize"));
    // Rounds up: 1500 bytes in packets of 1024 give (1500 + 1023) / 1024 = 2. Without a size or
    // packet length it stays 0, which drops the total from the text and makes the bar
    // indeterminate.
    const qint64 packets = size > 0 && packet > 0 ? (size + packet - 1) / packet : 0;
    const qint64 done = number(s, QStringLiteral("TotalPackets"));
    p.prog = QStringLiteral("Pkt %1").arg(done);
    if (packets > 0)
        p.prog += QStringLiteral("/%1").arg(packets);
    const qint64 task = number(s, QStringLiteral("Task"));
    const QString name = value(s, QStringLiteral("CurFileName")).toString();
    if (task == 1)
        p.desc = QStringLiteral("Sending: ") + name;
    else if (task == 2)
        p.desc = QStringLiteral("Receiving: ") + name;
    p.value = done;
    p.maximum = packets;
    if (!xferFamily(number(s, QStringLiteral("Mode")))) {
        const qint64 fileNo = number(s, QStringLiteral("CurFileNo"));
        const qint64 files = number(s, QStringLiteral("NumFiles"));
        p.prog += QStringLiteral(", File %1").arg(fileNo);
        // When sending, file 2 of 3 with 10 packets and 4 done gives 14 of 30, as if all files
        // were as long as the current one. While a batch is received, the file number is ahead of
        // the count, so no total is shown.
        if (files > 0 && fileNo <= files) {
            p.prog += QStringLiteral("/%1").arg(files);
            p.maximum = packets * files;
            p.value = qint64(std::trunc(double(std::max<qint64>(0, fileNo - 1)) * double(packets) + double(done)));
        }
    }
    p.info = infoLine(s);
    p.errors = errorsLine(s);
    return p;
}

Outcome outcome(const QVariantMap& s)
{
    // A record without a status reads as 0 and is reported as cancelled.
    const qint64 status = number(s, QStringLiteral("Status"));
    const QString last = value(s, QStringLiteral("LastMsg")).toString();
    switch (status) {
    case -1: return {QStringLiteral("Transmission failed.\n\n") + last, 16};
    case 0: return {QStringLiteral("Transmission canceled.\n\n") + last, 48};
    case -10: return {};
    default: break;
    }
    QString text = QStringLiteral("Transmission successful.\n\n");
    // Success carries a byte count for modes 1 to 3 and a count of files otherwise.
    if (xferFamily(number(s, QStringLiteral("Mode"))))
        text += QStringLiteral("%1 byte(s) @@@@ successfully.").arg(status);
    else
        text += QStringLiteral("%1/%2 files(s) @@@@ successfully.").arg(status).arg(number(s, QStringLiteral("NumFiles")));
    const qint64 task = number(s, QStringLiteral("Task"));
    if (task == 1 || task == 2) {
        const qsizetype at = text.indexOf(QStringLiteral("@@@@"));
        text.replace(at, 4, task == 1 ? QStringLiteral("sent") : QStringLiteral("received"));
    }
    return {text, 0};
}

QString logFileName(int mode, const QDateTime& when)
{
    // Colons are replaced because Windows does not allow them in file names.
    return QStringLiteral("Quillmar_%1_%2.txt")
        .arg(mode == 4 ? QStringLiteral("YMODEM") : QStringLiteral("XMODEM"), timeStamp(0, 0, when).replace(u':', u'-'));
}

} // namespace XferStatusView
