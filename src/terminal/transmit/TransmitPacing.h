// TransmitPacing: the decisions of a paced transmission, without waiting or writing. The
// transmit task asks them and does the waits itself.
//
// A run is byte-wise when a character or line delay or remote-echo waiting is on; then every
// byte is fed to a BytewisePacer, which gathers the chunk and says after which byte it goes
// out and how long to wait after its write. Otherwise the data goes out in blocks of the
// packet size. Delays are whole microseconds; the time the written characters take on the
// line (their count times the symbol time) is added to each wait.
//
//   BytewisePacer pacer(data.size(), blockSize);
//   for (j...) { auto step = pacer.feed(data[j], j, settings);
//                if (step.send) { write(pacer.chunk()); wait(step.delayUs + lineTimeUs(...)); pacer.clearChunk(); } }
#pragma once

#include "terminal/receive/XonXoff.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>

struct PacingSettings {
    bool charDelayEnabled = false;
    qint64 charDelayUs = 0;
    bool lineDelayEnabled = false;
    qint64 lineDelayUs = 0;
    QByteArray lineDelayChars;
    bool lineDelayMatchAll = false;
    bool packetDelayEnabled = false;
    qint64 packetDelayUs = 0;
    bool waitForRemoteEcho = false;
};

bool pacingIsBytewise(const PacingSettings& s);

// The block size of a run: the packet size, or the whole data as one block when the packet
// size is below 1 (at least 1).
qsizetype effectiveBlockSize(int packetSize, qsizetype total);
qsizetype blockCount(qsizetype total, qsizetype blockSize);

class BytewisePacer {
public:
    BytewisePacer(qsizetype total, qsizetype blockSize) : m_total(total), m_blockSize(blockSize) {}

    struct Step {
        bool send = false;
        qint64 delayUs = 0;  // the wait after the write, before the line time is added
    };
    // Appends byte j (counted from 0) to the chunk and decides on it.
    Step feed(char byte, qsizetype j, const PacingSettings& s);
    const QByteArray& chunk() const { return m_chunk; }
    void clearChunk() { m_chunk.clear(); }

private:
    QByteArray m_chunk;
    qsizetype m_total;
    qsizetype m_blockSize;
    qsizetype m_match = 0;  // bytes of lineDelayChars matched so far (match-all mode)
};

// The clock of the pacing: microseconds of the monotonic system clock.
qint64 transmitClockUs();

// The schedule of a paced run: when the next write is due. Each write moves the due time on
// by its own delay from the previous due time, never from when the write really happened,
// so a late wake-up shortens the next wait instead of adding up. Only a hold from outside
// the pacing (a flow halt, a break, an awaited echo) moves the schedule to the present.
class PacingSchedule {
public:
    explicit PacingSchedule(qint64 startUs) : m_due(startUs) {}
    qint64 due() const { return m_due; }
    void advance(qint64 delayUs) { m_due += std::max<qint64>(delayUs, 0); }
    void heldUntil(qint64 nowUs) { m_due = std::max(m_due, nowUs); }

private:
    qint64 m_due;
};

// How early a kernel timer is set before a due time, learnt from how late its wake-ups
// come: the rest is waited out without giving way, so a pacing wait ends within a few
// microseconds of its due time while the spin stays short on a quiet machine. On a loaded
// machine the spin is held to kMaxUs: a later wake-up then costs a byte some microseconds,
// which the absolute schedule takes back at the next one, instead of processor time.
class WakeMargin {
public:
    static constexpr qint64 kMinUs = 20;
    static constexpr qint64 kMaxUs = 60;
    qint64 marginUs() const;
    // A timer set for `targetUs` woke at `wokeUs`.
    void observe(qint64 targetUs, qint64 wokeUs);

private:
    double m_meanUs = 60.0;
    double m_spreadUs = 30.0;
};

// The line time of `bytes` characters, cut to whole microseconds.
qint64 lineTimeUs(qsizetype bytes, double symbolTimeUs);

// Microseconds one character takes: start bit, data bits, parity bit, stop bits (whole part)
// over the line's bits per second (the transport's: a serial port's baud rate, a gigabit
// for TCP); 0 when the line takes no time.
double symbolTimeUs(int dataBits, bool parity, int stopBits, double bitsPerSecond);

// The progress bar value (thousandths) and status line of a transmission, "Sending... 25%"
// byte-wise and "Sending...  25%" (two blanks) by blocks.
int progressValue(qsizetype done, qsizetype total);
QString progressText(qsizetype done, qsizetype total, bool twoBlanks);

// The capture label of a sent chunk: "Sent 1 Byte:", "Sent 2 Bytes:".
QString sentCaptureLabel(qsizetype bytes);

