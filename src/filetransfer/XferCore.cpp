/*
 * Runs the input, output and pauses of one transfer as coroutines over its XferLink, with every
 * wait tied to the task's token. checkStop decides whether a protocol pass may go on; putc then
 * writes, getc collects an answer and purge drains the line, each reporting its byte counts
 * through `post`. Cancel and the state of the line are polled between short slices, not signalled.
 * Without a token nothing waits: getc returns what is already there and sleepMs returns at once.
 */
#include "filetransfer/XferCore.h"

#include "filetransfer/XferBlocks.h"

#include <QElapsedTimer>
#include <algorithm>

// Takes over the link, which must not be null: the reads, the writes and lineLost use it
// unchecked. The token and `post` are set separately.
XferCore::XferCore(std::unique_ptr<XferLink> link, int mode, int retry, XferTiming t)
    : mMode(mode), mRetry(retry), timing(t), m_link(std::move(link))
{
}

XferCore::~XferCore() = default;

bool XferCore::alive() const
{
    return !m_token || m_token->alive();
}

bool XferCore::lineLost()
{
    // A link that closed with bytes still waiting is not lost yet, so the peer's last answer can
    // be read. m_lineClosed overrules this and gives such bytes up.
    return m_lineClosed || (!m_link->isOpen() && m_link->bytesAvailable() <= 0);
}

void XferCore::postCount(XferRecord::Kind kind, qint64 n)
{
    if (post)
        post(XferRecord::count(kind, n));
}

// Takes what is waiting first and sleeps only for the rest. With count 1029 and 400 bytes there,
// the first record says 400 and the second the 629 that follow. Callers must check the size of the
// result.
QCoro::Task<QByteArray> XferCore::getc(qint64 count, qint64 timeoutMs)
{
    QByteArray result = m_link->read(count);
    const qint64 first = result.size();
    postCount(XferRecord::RXbytes, first);
    if (result.size() < count && m_token) {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            const qint64 left = std::max<qint64>(0, timeoutMs - elapsed.elapsed());
            const int slice = int(std::min<qint64>(left, timing.waitSliceMs));
            // False means that the task stops. A slice that merely ran out gives true, and the
            // read below may then find nothing.
            if (!co_await m_link->waitReadable(*m_token, slice))
                break;
            // Read before the tests below, so bytes that arrived just ahead of a cancel, the
            // time-out or a lost line are still returned.
            result += m_link->read(count - result.size());
            if (result.size() >= count || elapsed.elapsed() >= timeoutMs || Cancel || lineLost())
                break;
        }
    }
    postCount(XferRecord::RXbytes, result.size() - first);
    co_return result;
}

// True means the task still runs, not that the full time has passed: a sleep cut short by Cancel
// gives true as well. With heedCancel, 120 ms at a slice of 50 are slept as about 50, 50 and 20.
QCoro::Task<bool> XferCore::sleepMs(qint64 ms, bool heedCancel)
{
    if (!m_token)
        co_return true;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const qint64 left = ms - elapsed.elapsed();
        if (left <= 0 || (heedCancel && Cancel))
            co_return m_token->alive();
        if (!m_token->alive())
            co_return false;
        const qint64 slice = heedCancel ? std::min<qint64>(left, timing.waitSliceMs) : left;
        if (!co_await m_token->sleepMicroseconds(slice * 1000))
            co_return false;
    }
}

QCoro::Task<> XferCore::yieldToLoop()
{
    if (m_token)
        co_await m_token->yield();
}

QCoro::Task<qint64> XferCore::purge()
{
    qint64 total = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (!co_await sleepMs(timing.purgeQuietMs, true))
            break;
        const qint64 n = m_link->bytesAvailable();
        if (n <= 0)
            break;
        total += m_link->read(n).size();
        // Tested only after a drain, so a line that keeps talking can hold the purge past
        // purgeLimitMs by about one quiet period.
        if (Cancel || elapsed.elapsed() >= timing.purgeLimitMs || lineLost())
            break;
    }
    postCount(XferRecord::RXbytes, total);
    co_return total;
}

bool XferCore::putc(const QByteArray& data)
{
    // Counted ahead of the write, so TXbytes includes data whose write then fails.
    postCount(XferRecord::TXbytes, data.size());
    return m_link->write(data);
}

QCoro::Task<> XferCore::Abort(int count)
{
    AddLog(QStringLiteral("Aborting. Sending %1 x CAN").arg(count));
    for (int i = 0; i < count; ++i) {
        putc(QByteArray(1, char(XferBlocks::CAN)));
        // Sleeps without heedCancel: checkStop calls this with Cancel already set, and a heeding
        // sleep would end at once and run the CAN bytes together. Five of them take about a second
        // at the default gap.
        co_await sleepMs(timing.abortGapMs);
    }
}

void XferCore::AddLog(const QString& line)
{
    // Appended first, because the snapshot takes its lastMsg from the end of Log.
    Log.append(line);
    if (Verbose)
        postSnapshot();
}

QVariantMap XferRecord::toMap() const
{
    switch (kind) {
    case TXbytes: return QVariantMap{{QStringLiteral("TXbytes"), bytes}};
    case RXbytes: return QVariantMap{{QStringLiteral("RXbytes"), bytes}};
    case Snapshot: break;
    }
    return QVariantMap{
        {QStringLiteral("Mode"), mode},
        {QStringLiteral("Task"), task},
        {QStringLiteral("Status"), status},
        {QStringLiteral("CurFileName"), fileName},
        {QStringLiteral("CurFileSize"), fileSize},
        {QStringLiteral("CurFileNo"), fileNo},
        {QStringLiteral("CRCmode"), crcMode},
        {QStringLiteral("CurPacketSize"), curPacketSize},
        {QStringLiteral("PacketSize"), packetSize},
        {QStringLiteral("TotalPackets"), totalPackets},
        {QStringLiteral("SuccessCount"), successCount},
        {QStringLiteral("NumFiles"), numFiles},
        {QStringLiteral("ErrorCount"), errorCount},
        {QStringLiteral("LastMsg"), lastMsg},
    };
}

XferRecord XferCore::snapshot() const
{
    XferRecord r;
    r.kind = XferRecord::Snapshot;
    r.mode = mMode;
    r.task = mTask;
    r.status = Status;
    r.fileName = mFilename;
    r.fileSize = mFileSize;
    r.fileNo = mFileNo;
    r.crcMode = crc_mode;
    r.curPacketSize = mpSize;
    r.packetSize = packet_size;
    r.totalPackets = total_packets;
    r.successCount = success_count;
    r.numFiles = numFiles;
    r.errorCount = error_count;
    if (!Log.isEmpty())
        r.lastMsg = Log.constLast();
    return r;
}

QVariantMap XferCore::GetSnapshot() const
{
    return snapshot().toMap();
}

void XferCore::postSnapshot()
{
    if (post)
        post(snapshot());
}

QCoro::Task<std::optional<qint64>> XferCore::checkStop(bool canReceived)
{
    // The order decides the result. A stopping task leaves first, as the pauses of Abort need a
    // live one; a cancel comes before the line test, so it yields -10 even when the line is lost
    // too.
    if (!alive())
        co_return qint64(-10);
    if (Cancel) {
        if (!canReceived) {
            AddLog(QStringLiteral("User canceled"));
            co_await Abort(5);
        }
        co_return qint64(-10);
    }
    if (lineLost()) {
        AddLog(QStringLiteral("Connection closed"));
        co_return qint64(-1);
    }
    co_return std::nullopt;
}
