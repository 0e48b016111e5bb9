/*
 * Runs the receiving half of a transfer as one coroutine with two loops: the first repeats a
 * request byte until a header byte arrives, the second takes in blocks until a result is known.
 * The current header byte is carried in hdr, so a pass of the block loop has to read the next
 * header before it starts over. Counters, mode, sizes and the announced name are kept in the
 * shared XferCore, where the status snapshots and the calling batch loop find them. The request
 * mode, crc_mode, must be set before the call.
 */
#include "filetransfer/XferReceiver.h"

#include "filetransfer/XferBlocks.h"
#include "filetransfer/XferCore.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace B = XferBlocks;

// Both loops end through here when error_count has passed mRetry. The message names the limit, not
// the count: with a limit of 10 it takes the 11th error to get here.
QCoro::Task<qint64> XferReceiver::errorLimitAbort()
{
    c.AddLog(QStringLiteral("error_count reached %1, aborting.").arg(c.mRetry));
    co_await c.Abort(5);
    co_return -1;
}

QCoro::Task<qint64> XferReceiver::mReceive(QFile* out, int retryDelaySec)
{
    c.total_packets = 0;
    c.success_count = 0;
    c.mFileSize = 0;
    c.lengthKnown = false;
    // Spans both loops, so a CAN seen during the start already counts as the first of the two that
    // end the transfer.
    bool canSeen = false;
    bool firstEot = false;
    int hdr = 0;

    // Start: request blocks until a header comes.
    for (;;) {
        if (auto stop = co_await c.checkStop(canSeen))
            co_return *stop;
        if (c.error_count > c.mRetry)
            co_return co_await errorLimitAbort();
        bool requestSent = false;
        // With mRetry 10 the CRC request goes out while error_count is 0 to 4; from 5 on NAK is
        // sent. Clearing crc_mode makes the change stick, and it also sets how many check bytes
        // are read per block.
        if (c.crc_mode && c.error_count < c.mRetry / 2) {
            c.AddLog(QStringLiteral("Requesting 16-CRC (CRC)"));
            requestSent = c.putc(QByteArray(1, char(B::CRCREQ)));
        } else {
            c.crc_mode = false;
            c.AddLog(QStringLiteral("Requesting standard checksum (NAK)"));
            requestSent = c.putc(QByteArray(1, char(B::NAK)));
        }
        // A failed request is not the end of the pass: the read below still runs, so a pass with
        // neither request nor answer counts two errors.
        if (!requestSent) {
            c.AddLog(QStringLiteral("recv error: putc failed, sleeping for %1, delay").arg(retryDelaySec));
            co_await c.sleepMs(qint64(retryDelaySec) * 1000, true);
            ++c.error_count;
        }
        const QByteArray h = co_await c.getc(1, c.timing.timeoutMs);
        if (h.isEmpty()) {
            c.AddLog(QStringLiteral("recv error: getc timeout in start sequence"));
            ++c.error_count;
            continue;
        }
        hdr = quint8(h.at(0));
        if (hdr == B::SOH) {
            c.AddLog(QStringLiteral("recv: SOH"));
            break;
        }
        if (hdr == B::STX) {
            c.AddLog(QStringLiteral("recv: STX"));
            break;
        }
        if (hdr == B::CAN) {
            if (canSeen) {
                c.AddLog(QStringLiteral("Transmission canceled: received 2xCAN at start-sequence"));
                co_return 0;
            }
            c.AddLog(QStringLiteral("recv: CAN, cancellation at start sequence"));
            canSeen = true;
        } else if (hdr == B::EOT) {
            // A single EOT only leads to another request; the second one is taken as the sender
            // having nothing to send.
            if (firstEot) {
                c.AddLog(QStringLiteral("transmission canceled: file empty"));
                co_await c.Abort(5);
                co_await c.purge();
                co_return 0;
            }
            c.AddLog(QStringLiteral("first EOT received "));
            firstEot = true;
        } else {
            ++c.error_count;
            c.postSnapshot();
        }
    }

    // Blocks.
    c.Status = -2;
    // Errors made while waiting for the sender do not count against the blocks.
    c.error_count = 0;
    qint64 total = 0;
    int expected = c.mMode == XferCore::YMODEM ? 0 : 1;
    // The clamp keeps the table index within 0 to 4 whatever the mode. The header byte, not this
    // value, decides how long each block is.
    c.packet_size = XferCore::mPSizes[std::clamp(c.mMode, 0, 4)];
    c.mpSize = c.packet_size;
    c.total_packets = 0;
    c.success_count = 0;
    bool block0Done = false;
    qint64 written = 0;
    qint64 lastBlockSize = 0;

    for (;;) {
        if (auto stop = co_await c.checkStop(canSeen))
            co_return *stop;
        c.mpSize = c.packet_size;
        if (hdr == B::SOH) {
            if (c.packet_size != 128)
                c.AddLog(QStringLiteral("recv: SOH, using 128b packet_size"));
            c.mpSize = 128;
        } else if (hdr == B::STX) {
            if (c.packet_size != 1024)
                c.AddLog(QStringLiteral("recv: STX, using 1k packet_size"));
            c.mpSize = 1024;
        } else if (hdr == B::EOT) {
            c.AddLog(QStringLiteral("EOT received, sending ACK"));
            c.putc(QByteArray(1, char(B::ACK)));
            // Without an announced length the fill can only be told by its value. The last block
            // is read back, so the file must be readable too: 100 data bytes and 28 SUB give keep
            // = 100 and cut 28 bytes. Data that itself ends in SUB is shortened as well; fill in
            // earlier blocks stays.
            if (c.StripPadding && !c.lengthKnown && lastBlockSize > 0 && out->seek(out->size() - lastBlockSize)) {
                const QByteArray last = out->read(lastBlockSize);
                qsizetype keep = last.size();
                while (keep > 0 && quint8(last.at(keep - 1)) == B::SUB)
                    --keep;
                out->resize(out->size() - (last.size() - keep));
            }
            c.AddLog(QStringLiteral("Transmission successful, %1 bytes").arg(total));
            // At least 1, because callers take 0 for a cancelled transfer.
            co_return std::max<qint64>(total, 1);
        } else if (hdr == B::CAN) {
            if (canSeen) {
                c.AddLog(QStringLiteral("Transmission canceled: received 2xCAN at block %1").arg(expected));
                co_return 0;
            }
            c.AddLog(QStringLiteral("cancellation at block  %1").arg(expected));
            canSeen = true;
            // The second CAN is expected soon, hence the short wait. Silence leads to the last
            // branch, which asks for the block again.
            hdr = XferCore::firstByte(co_await c.getc(1, c.timing.shortReadMs));
            continue;
        } else {
            // A garbled header or none: drain the rest and ask for the block again.
            c.AddLog(QStringLiteral("recv error: expected SOH, STX, EOT; got ") + B::LookupCode(quint8(hdr)));
            ++c.error_count;
            c.postSnapshot();
            if (c.error_count > c.mRetry)
                co_return co_await errorLimitAbort();
            // Drained before the NAK, or leftover bytes of the old block would be taken for the
            // header of the new one.
            co_await c.purge();
            c.putc(QByteArray(1, char(B::NAK)));
            hdr = XferCore::firstByte(co_await c.getc(1, c.timing.shortReadMs));
            continue;
        }

        c.error_count = 0;
        c.AddLog(QStringLiteral("recv: data block ") + QString::number(expected));
        const QByteArray seq1 = co_await c.getc(1, c.timing.timeoutMs);
        QByteArray seq2;
        if (seq1.isEmpty()) {
            c.AddLog(QStringLiteral("getc failed to get first sequence byte"));
        } else {
            // The second byte is the complement of the first and is turned back here for a plain
            // comparison: block 5 arrives as 5 and 250, and 255 - 250 is 5.
            seq2 = co_await c.getc(1, c.timing.timeoutMs);
            if (seq2.isEmpty())
                c.AddLog(QStringLiteral("getc failed to get second sequence byte"));
            else
                seq2[0] = char(255 - quint8(seq2.at(0)));
        }
        const int n1 = XferCore::firstByte(seq1);
        const int n2 = XferCore::firstByte(seq2);
        // With expected set to 1, this same block passes the sequence test below and its data is
        // kept. revertedTo1K tells receiveBatch that no block 0 named the file.
        if (c.mMode == XferCore::YMODEM && expected == 0 && !seq1.isEmpty() && n1 == 1) {
            c.AddLog(QStringLiteral("No sequence 0 received. Reverting to XMODEM1k"));
            expected = 1;
            c.mMode = XferCore::XMODEM1K;
            c.mFilename = QFileInfo(c.mFile).fileName();
            c.revertedTo1K = true;
        }
        const bool numbersAgree = seq1 == seq2;
        // Data plus check: 1024 + 2 = 1026 bytes with CRC, 128 + 1 = 129 with the checksum.
        const qint64 need = c.mpSize + (c.crc_mode ? 2 : 1);
        // Adding 255 modulo 256 steps back by one: 5 gives 4, and 0 gives 255. Before anything was
        // accepted there is no previous block, so such a number is then rejected instead of
        // acknowledged.
        const bool inSequence = numbersAgree && n1 == expected;
        // The block before the expected one again: the sender missed our ACK.
        const bool repeated = !inSequence && numbersAgree && !seq1.isEmpty() && n1 == ((expected + 255) & 0xFF) &&
                              (c.total_packets > 0 || block0Done);

        if (inSequence || repeated) {
            QByteArray body = co_await c.getc(need, c.timing.timeoutMs);
            QString failure;
            if (B::VerifyChecksum(c.crc_mode, body, &failure)) {
                if (repeated) {
                    c.AddLog(QStringLiteral("recv: block %1 received again, sending ACK").arg(n1));
                    c.putc(QByteArray(1, char(B::ACK)));
                    // A sender repeating block 0 may also have missed the request for the data, so
                    // that is sent again. total_packets rules out a later data block whose number
                    // has wrapped to 0.
                    if (n1 == 0 && block0Done && c.total_packets == 0)
                        c.putc(QByteArray(1, char(B::CRCREQ)));
                    hdr = XferCore::firstByte(co_await c.getc(1, c.timing.timeoutMs));
                    continue;
                }
                total += body.size();
                // The number alone is not enough: it returns to 0 after 255, and that block is
                // data.
                const bool isBlock0 = expected == 0 && c.total_packets == 0 && c.mMode == XferCore::YMODEM && !block0Done;
                if (isBlock0) {
                    const B::Packet0 p = B::parsePacket0(body);
                    c.mFilename = QFile::decodeName(p.name);
                    c.mFileSize = p.hasLength ? p.length : 0;
                    c.lengthKnown = p.hasLength && !p.name.isEmpty();
                    c.AddLog(p.name.isEmpty() ? QStringLiteral("NUL filename received")
                                              : QStringLiteral("receiving ") + c.mFilename);
                    block0Done = true;
                } else {
                    qint64 n = body.size();
                    // For a length of 1500, the first 1024-byte block is written whole and the
                    // second gives only 476 bytes. Blocks past the length write nothing but are
                    // still acknowledged.
                    if (c.lengthKnown)
                        n = std::clamp<qint64>(c.mFileSize - written, 0, n);
                    if (n > 0 && out->write(body.constData(), n) != n) {
                        c.AddLog(QStringLiteral("recv error: cannot write the file: ") + out->errorString());
                        co_await c.Abort(5);
                        co_return -1;
                    }
                    written += n;
                    lastBlockSize = n;
                    ++c.total_packets;
                    ++c.success_count;
                }
                c.postSnapshot();
                // Sent after the write succeeded, since the sender moves on once it has the ACK.
                c.putc(QByteArray(1, char(B::ACK)));
                if (isBlock0) {
                    // A block 0 without a name closes the batch: no data follows, so none is
                    // requested. receiveBatch knows this case by the empty mFilename.
                    if (c.mFilename.isEmpty())
                        co_return std::max<qint64>(total, 1);
                    c.putc(QByteArray(1, char(B::CRCREQ)));
                }
                expected = (expected + 1) & 0xFF;
                hdr = XferCore::firstByte(co_await c.getc(1, c.timing.timeoutMs));
                continue;
            }
            c.AddLog(failure);
        } else {
            c.AddLog(QStringLiteral("expected sequence %1, got (seq1=%2, seq2=%3), reading next %4 bytes, anyway'")
                         .arg(expected)
                         .arg(n1)
                         .arg(n2)
                         .arg(need));
            // The block's remaining bytes are read and dropped so that they are not mistaken for
            // headers.
            co_await c.getc(need, c.timing.shortReadMs);
        }

        // Rejected: drain, count, ask again.
        c.AddLog(QStringLiteral("recv error: purge, requesting retransmission (NAK)"));
        const qint64 purged = co_await c.purge();
        if (purged > 0)
            c.AddLog(QStringLiteral("%1 bytes purged from receiver").arg(purged));
        ++c.error_count;
        c.postSnapshot();
        c.putc(QByteArray(1, char(B::NAK)));
        hdr = XferCore::firstByte(co_await c.getc(1, c.timing.timeoutMs));
    }
}
