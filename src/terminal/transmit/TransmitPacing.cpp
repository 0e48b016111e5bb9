/*
 * Turns settings and byte counts into block sizes, send decisions, wait lengths and progress
 * figures. A BytewisePacer carries its chunk and partial match from one feed to the next, so bytes
 * must come in order, and the caller clears the chunk after each write or the same bytes go out
 * again. WakeMargin likewise keeps two running averages, which observe updates and marginUs reads.
 */
#include "terminal/transmit/TransmitPacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
qint64 nonNegativeDelay(qint64 us)
{
    return std::max<qint64>(us, 0);
}
}  // namespace

bool pacingIsBytewise(const PacingSettings& s)
{
    return s.charDelayEnabled || s.lineDelayEnabled || s.waitForRemoteEcho;
}

qsizetype effectiveBlockSize(int packetSize, qsizetype total)
{
    return packetSize >= 1 ? qsizetype(packetSize) : std::max<qsizetype>(total, 1);
}

qsizetype blockCount(qsizetype total, qsizetype blockSize)
{
    if (total <= 0 || blockSize <= 0)
        return 0;
    // Rounds up so that a short last block counts: 10 bytes in blocks of 4 give (10 + 3) / 4 = 3.
    return (total + blockSize - 1) / blockSize;
}

BytewisePacer::Step BytewisePacer::feed(char byte, qsizetype j, const PacingSettings& s)
{
    m_chunk.append(byte);
    Step step;
    step.send = s.charDelayEnabled || s.waitForRemoteEcho;
    step.delayUs = s.charDelayEnabled ? nonNegativeDelay(s.charDelayUs) : 0;
    const bool endOfBlock = m_blockSize >= 1 && j % m_blockSize == m_blockSize - 1;
    if (s.lineDelayEnabled) {
        const QByteArray& ends = s.lineDelayChars;
        if (!s.lineDelayMatchAll) {
            if (ends.contains(byte)) {
                step.delayUs += nonNegativeDelay(s.lineDelayUs);
                step.send = true;
            }
        } else {
            ++m_match;
            // The size test comes first: with empty lineDelayChars m_match is already 1 here, and
            // at(0) would be out of range.
            if (m_match > ends.size() || ends.at(m_match - 1) != byte) {
                m_match = 0;  // the byte is not tried as the start of a new match
            } else if (m_match == ends.size()) {
                step.delayUs += nonNegativeDelay(s.lineDelayUs);
                step.send = true;
                m_match = 0;
            }
        }
        // With the line delay alone, bytes after the last line end would otherwise stay in the
        // chunk unsent.
        if (endOfBlock || j == m_total - 1)
            step.send = true;
    }
    if (s.packetDelayEnabled && endOfBlock)
        step.delayUs += nonNegativeDelay(s.packetDelayUs);
    return step;
}

qint64 transmitClockUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 WakeMargin::marginUs() const
{
    // The starting values give 60 + 2 * 30 + 20 = 140, cut to 60; only punctual wake-ups bring it
    // lower.
    return std::clamp<qint64>(qint64(m_meanUs + 2.0 * m_spreadUs) + kMinUs, kMinUs, kMaxUs);
}

void WakeMargin::observe(qint64 targetUs, qint64 wokeUs)
{
    // A wake-up far behind (the machine stalled) says nothing about the usual latency.
    const double late = double(std::clamp<qint64>(wokeUs - targetUs, 0, 4 * kMaxUs));
    m_meanUs += (late - m_meanUs) / 16.0;
    // The deviation is taken from the mean just updated, so the order of these two steps matters.
    m_spreadUs += (std::abs(late - m_meanUs) - m_spreadUs) / 16.0;
}

qint64 lineTimeUs(qsizetype bytes, double symbolTimeUs)
{
    return qint64(std::trunc(double(bytes) * symbolTimeUs));
}

double symbolTimeUs(int dataBits, bool parity, int stopBits, double bitsPerSecond)
{
    // 8 data bits, no parity and 1 stop bit make 10 bits, about 1041.67 us at 9600.
    const int bits = 1 + dataBits + (parity ? 1 : 0) + stopBits;
    return bitsPerSecond > 0 ? 1e6 * bits / bitsPerSecond : 0.0;
}

int progressValue(qsizetype done, qsizetype total)
{
    // Multiplying first keeps the fraction: 1 of 3 gives 333, where done / total would give 0.
    return total > 0 ? int(done * 1000 / total) : 0;
}

QString progressText(qsizetype done, qsizetype total, bool twoBlanks)
{
    const double share = total > 0 ? double(done) / double(total) : 0.0;
    return QStringLiteral("Sending...") + (twoBlanks ? QStringLiteral("  ") : QStringLiteral(" "))
           + QString::number(qRound64(share * 100)) + QLatin1Char('%');
}

QString sentCaptureLabel(qsizetype bytes)
{
    return QStringLiteral("Sent %1 Byte%2:").arg(bytes).arg(bytes > 1 ? QStringLiteral("s") : QString());
}

