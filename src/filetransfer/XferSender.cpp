/*
 * Runs the sending half of a transfer in three stages: wait for the receiver's request, send
 * blocks one by one, then repeat EOT until it is acknowledged. The request fixes the kind of check
 * for the whole call. File data is read by offset as each block is built, and a built packet is
 * resent unchanged until it is accepted. Progress and errors go through the shared XferCore, while
 * the waits that finish a file or batch also have a time limit of their own.
 */
#include "filetransfer/XferSender.h"

#include "files/SendFile.h"
#include "filetransfer/XferBlocks.h"
#include "filetransfer/XferCore.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

namespace B = XferBlocks;

// Named, not file-local: the send's coroutine frame holds it.
namespace xfer_sender_detail {

// The wait for the answers that end a file or a batch: every try waits at most what is left
// of XferTiming::endWaitMs (and never longer than a block's answer).
class EndWait {
public:
    // The clock starts here, so the object is created just before the loop it limits and outside
    // it; all tries then share one budget.
    EndWait(const XferCore& c, bool bounded) : m_c(c), m_bounded(bounded) { m_elapsed.start(); }
    qint64 answerMs() const
    {
        if (!m_bounded)
            return m_c.timing.timeoutMs;
        // With a limit of 8000 ms and 3000 ms gone, the next answer gets at most 5000 ms. Past the
        // limit the wait is 0, not negative.
        return std::clamp<qint64>(m_limit() - m_elapsed.elapsed(), 0, m_c.timing.timeoutMs);
    }
    // Never true for an unbounded wait, where the error limit alone ends the tries.
    bool over() const { return m_bounded && m_elapsed.elapsed() >= m_limit(); }

private:
    qint64 m_limit() const { return std::min<qint64>(m_c.timing.endWaitMs, m_c.timing.timeoutMs); }
    const XferCore& m_c;
    bool m_bounded;
    QElapsedTimer m_elapsed;
};

} // namespace xfer_sender_detail

// Only YMODEM may be called without a file. Reading starts at offset 0 in each call, so nothing
// carries over from an earlier file.
QCoro::Task<qint64> XferSender::mSend(const SendFile* file)
{
    const bool ymodem = c.mMode == XferCore::YMODEM;
    if (!file && !ymodem) {
        c.AddLog(QStringLiteral("Stream is NIL."));
        co_return 0;
    }
    c.error_count = 0;
    c.success_count = 0;
    c.total_packets = 0;
    c.crc_mode = false;
    bool canSeen = false;

    // Start: wait for the receiver's request.
    QString requested;
    bool crc = false;
    for (;;) {
        if (auto stop = co_await c.checkStop(canSeen))
            co_return *stop;
        // A silent wait ends in the last branch and counts as an error: with mRetry 10 the 11th
        // one gives up. Short waits also let checkStop notice a cancel in between.
        const int b = XferCore::firstByte(co_await c.getc(1, c.timing.shortReadMs));
        // In YMODEM a NAK does not start the transfer; it is counted below and the wait for the
        // CRC request goes on.
        if (b == B::NAK && !ymodem) {
            requested = QStringLiteral("standard checksum requested (NAK).");
            break;
        }
        if (b == B::CRCREQ) {
            requested = QStringLiteral("16-bit CRC requested (CRC).");
            crc = true;
            break;
        }
        if (b == B::NAK) {
            ++c.error_count;
        } else if (b == B::CAN) {
            if (canSeen) {
                c.AddLog(QStringLiteral("Transmission canceled: received CAN CAN at start of sequence"));
                co_return 0;
            }
            c.AddLog(QStringLiteral("received CAN at start of sequence"));
            canSeen = true;
            ++c.error_count;
        } else if (b == B::EOT) {
            c.AddLog(QStringLiteral("Transmission canceled: received EOT at start of sequence"));
            co_return 0;
        } else {
            c.AddLog(QStringLiteral("send error: expected NAK, CRC, EOT or CAN; got ") + B::LookupCode(quint8(b)));
            ++c.error_count;
        }
        if (c.error_count > c.mRetry) {
            c.AddLog(QStringLiteral("send error: error_count reached %1, aborting.").arg(c.mRetry));
            co_await c.Abort(5);
            co_return -1;
        }
    }

    c.AddLog(requested);
    c.crc_mode = crc;
    c.packet_size = XferCore::mPSizes[std::clamp(c.mMode, 0, 4)];
    c.mpSize = c.packet_size;
    c.AddLog(QStringLiteral("Begin start sequence, packet_size=%1").arg(c.packet_size));
    c.Status = -2;
    qint64 total = 0;
    c.error_count = 0;
    c.success_count = 0;
    c.total_packets = 0;
    quint8 block = ymodem ? 0 : 1;
    bool extraPadSent = false;
    qint64 position = 0;  // the file's bytes taken into blocks

    // Blocks, one at a time until each is acknowledged.
    for (;;) {
        if (auto stop = co_await c.checkStop(canSeen))
            co_return *stop;
        // block is 8 bits wide and returns to 0 after 255. By then total_packets is 255, which
        // marks the block as data and not as a second file header.
        const bool block0 = ymodem && block == 0 && c.total_packets == 0;
        QByteArray data;
        if (block0) {
            if (file) {
                data = B::makePacket0(QFile::encodeName(c.mFilename), c.mFileSize, c.mFileMTime, int(c.packet_size));
                c.AddLog(QStringLiteral("Sending ") + c.mFilename);
            } else {
                data = B::makeEmptyPacket0();
                c.AddLog(QStringLiteral("Sending NUL filename"));
            }
        } else {
            if (!file->read(position, c.packet_size, data)) {
                c.AddLog(QStringLiteral("send error: ") + file->failure());
                co_await c.Abort(5);
                co_return -1;
            }
            position += data.size();
        }
        const qint64 dataRead = data.size();
        // Only the header block may shrink to 128 bytes. The tail of a file keeps the full size:
        // 10 remaining bytes go out as 1024, filled with SUB.
        if (c.packet_size == 1024)
            c.mpSize = (block0 && data.size() <= 128) ? 128 : 1024;
        B::pad(data, int(c.mpSize), char(B::SUB));
        const QByteArray packet = B::makeBlock(int(c.mpSize), block, c.crc_mode, data);

        int answer = 0;
        // The block that closes a batch is the receiver's last answer: bounded like EOT's.
        xfer_sender_detail::EndWait closing(c, !file);
        // Repeats the same packet with the same number, by which the receiver can recognise a
        // block it already has.
        for (;;) {
            if (auto stop = co_await c.checkStop(canSeen))
                co_return *stop;
            c.AddLog(QStringLiteral("send: block ") + QString::number(block));
            c.putc(packet);
            answer = XferCore::firstByte(co_await c.getc(1, closing.answerMs()));
            // A receiver that asks for data after block 0 must have accepted it, so its request
            // stands in for a lost ACK. The separate wait for that request is then skipped.
            if (answer == B::ACK || (answer == B::CRCREQ && block0))
                break;
            // The first CAN is also counted as an error and the block goes out again; a second one
            // ends the call.
            if (answer == B::CAN) {
                if (canSeen) {
                    c.AddLog(QStringLiteral("Transmission canceled: received 2xCAN"));
                    co_return 0;
                }
                c.AddLog(QStringLiteral("recv: CAN"));
                canSeen = true;
            }
            c.AddLog(QStringLiteral("send error: expected ACK; got %1 for block %2").arg(B::LookupCode(quint8(answer))).arg(block));
            ++c.error_count;
            c.postSnapshot();
            if (c.error_count > c.mRetry || closing.over()) {
                c.AddLog(QStringLiteral("send error: NAK received %1 times, aborting.").arg(c.error_count));
                co_await c.Abort(5);
                co_return -1;
            }
        }
        // The limit thus applies to the tries of one block, not to the whole file.
        c.error_count = 0;
        // A file's header is followed by the receiver's request for the data; the block that
        // closes the batch by nothing.
        if (answer == B::ACK && block0 && file) {
            // A missing request is only logged: block 0 was acknowledged, so the data follows
            // anyway.
            if (XferCore::firstByte(co_await c.getc(1, c.timing.shortReadMs)) != B::CRCREQ)
                c.AddLog(QStringLiteral("Missing CRC from receiver"));
        }
        ++block;
        // Counts whole data fields. A 1500-byte file with a 128-byte block 0 gives 128 + 1024 +
        // 1024 = 2176.
        total += c.mpSize;
        // Block 0 stays out of the packet count, which the progress display compares with the
        // packets of the file's data.
        if (!block0) {
            ++c.success_count;
            ++c.total_packets;
        }
        c.postSnapshot();
        if (!file)
            co_return total;
        // Tested after the block is sent, so an empty file still goes out as one block of fill in
        // XMODEM. In YMODEM block 0 is followed directly by EOT.
        if (position >= file->size()) {
            // One more block of fill after a file that ends on a block boundary, when asked.
            if (c.AddExtraPadding && !block0 && !extraPadSent && dataRead == c.packet_size) {
                // A 2048-byte file in 1024-byte blocks gets a third block here. The flag keeps it
                // to one.
                extraPadSent = true;
                continue;
            }
            c.AddLog(QStringLiteral("send: at EOF"));
            break;
        }
    }

    // End: EOT until acknowledged.
    xfer_sender_detail::EndWait end(c, true);
    // error_count is 0 on entry, as the last block was acknowledged. The loop ends with a failure
    // at whichever comes first, the error limit or the time limit.
    for (;;) {
        if (auto stop = co_await c.checkStop(canSeen))
            co_return *stop;
        c.AddLog(QStringLiteral("sending EOT, awaiting ACK"));
        c.putc(QByteArray(1, char(B::EOT)));
        const int b = XferCore::firstByte(co_await c.getc(1, end.answerMs()));
        if (b == B::ACK) {
            c.AddLog(QStringLiteral("Transmission successful (ACK received), %1 bytes").arg(total));
            co_return total;
        }
        if (b == B::CAN) {
            if (canSeen) {
                c.AddLog(QStringLiteral("Transmission canceled: received 2xCAN"));
                co_return 0;
            }
            c.AddLog(QStringLiteral("recv: CAN"));
            canSeen = true;
            // Skips the error count and the time check. This can happen only once, because the
            // next CAN returns.
            continue;
        }
        c.AddLog(QStringLiteral("send error: expected ACK; got ") + B::LookupCode(quint8(b)));
        ++c.error_count;
        c.postSnapshot();
        if (c.error_count > c.mRetry || end.over()) {
            c.AddLog(QStringLiteral("EOT was not ACKd, aborting transfer"));
            co_await c.Abort(5);
            co_return -1;
        }
    }
}
