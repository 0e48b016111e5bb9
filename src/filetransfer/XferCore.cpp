#include "filetransfer/XferCore.h"

#include "filetransfer/XferBlocks.h"

#include <QElapsedTimer>
#include <algorithm>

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
    return !m_link->isOpen() && m_link->bytesAvailable() <= 0;
}

void XferCore::postCount(const char* key, qint64 n)
{
    if (post)
        post(QVariantMap{{QString::fromLatin1(key), n}});
}

QCoro::Task<QByteArray> XferCore::getc(qint64 count, qint64 timeoutMs)
{
    QByteArray result = m_link->read(count);
    const qint64 first = result.size();
    postCount("RXbytes", first);
    if (result.size() < count && m_token) {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            const qint64 left = std::max<qint64>(0, timeoutMs - elapsed.elapsed());
            const int slice = int(std::min<qint64>(left, timing.waitSliceMs));
            if (!co_await m_link->waitReadable(*m_token, slice))
                break;
            result += m_link->read(count - result.size());
            if (result.size() >= count || elapsed.elapsed() >= timeoutMs || Cancel || lineLost())
                break;
        }
    }
    postCount("RXbytes", result.size() - first);
    co_return result;
}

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
        if (Cancel || elapsed.elapsed() >= timing.purgeLimitMs || lineLost())
            break;
    }
    postCount("RXbytes", total);
    co_return total;
}

bool XferCore::putc(const QByteArray& data)
{
    postCount("TXbytes", data.size());
    return m_link->write(data);
}

QCoro::Task<> XferCore::Abort(int count)
{
    AddLog(QStringLiteral("Aborting. Sending %1 x CAN").arg(count));
    for (int i = 0; i < count; ++i) {
        putc(QByteArray(1, char(XferBlocks::CAN)));
        co_await sleepMs(timing.abortGapMs);
    }
}

void XferCore::AddLog(const QString& line)
{
    Log.append(line);
    if (Verbose)
        postSnapshot();
}

QVariantMap XferCore::GetSnapshot() const
{
    return QVariantMap{
        {QStringLiteral("Mode"), mMode},
        {QStringLiteral("Task"), mTask},
        {QStringLiteral("Status"), Status},
        {QStringLiteral("CurFileName"), mFilename},
        {QStringLiteral("CurFileSize"), mFileSize},
        {QStringLiteral("CurFileNo"), mFileNo},
        {QStringLiteral("CRCmode"), crc_mode},
        {QStringLiteral("CurPacketSize"), mpSize},
        {QStringLiteral("PacketSize"), packet_size},
        {QStringLiteral("TotalPackets"), total_packets},
        {QStringLiteral("SuccessCount"), success_count},
        {QStringLiteral("NumFiles"), numFiles},
        {QStringLiteral("ErrorCount"), error_count},
        {QStringLiteral("LastMsg"), Log.isEmpty() ? QString() : Log.constLast()},
    };
}

void XferCore::postSnapshot()
{
    if (post)
        post(GetSnapshot());
}

QCoro::Task<std::optional<qint64>> XferCore::checkStop(bool canReceived)
{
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
