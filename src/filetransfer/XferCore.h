// XferCore: the state of one XMODEM/YMODEM transfer and the operations its sender and
// receiver share: byte input with a time-out (getc), draining the line (purge), byte output
// (putc), the CAN abort, the transfer log and the status records posted to the window.
//
// Records go to `post` as they happen: {"TXbytes": n} before every write, {"RXbytes": n}
// for every read (getc posts two, purge one) and 14-entry snapshots (GetSnapshot). They are
// posted as plain XferRecord values, which cost no allocation per block; their map form
// (toMap) is made where a batch is delivered. Every
// wait runs on the transfer task's CoopToken (setToken) and gives way to the event loop;
// waits look at Cancel and at the line every XferTiming::waitSliceMs.
#pragma once

#include "filetransfer/XferLink.h"
#include "platform/CoopTask.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The waits of a transfer in milliseconds. The program uses the defaults with its 20 s
// time-out; tests shorten them.
struct XferTiming {
    int timeoutMs = 20000;     // answer to a block or EOT, a block header, a block's bytes
    int shortReadMs = 1000;    // the one-second reads (start requests, "C" after block 0, ...)
    int purgeQuietMs = 1000;   // a drain ends after this long without new bytes
    int purgeLimitMs = 20000;  // and in any case after this long
    int abortGapMs = 200;      // between the CAN bytes of an abort
    int waitSliceMs = 50;      // how often a wait looks at Cancel and the line
    // The answers that end a file or a batch (to EOT, to the closing YMODEM block 0), all
    // tries together. A receiver that has the file may be gone before its last ACK is read
    // (a tty flushed on exit): past this the sender gives up at once. With the 5 CAN of
    // the abort that stays within the 10 s an XMODEM receiver itself waits.
    int endWaitMs = 8000;
};

// One status record in its plain form: a byte count or a snapshot of the transfer.
struct XferRecord {
    enum Kind : quint8 { TXbytes, RXbytes, Snapshot };
    Kind kind = Snapshot;
    qint64 bytes = 0;  // TXbytes, RXbytes
    // Snapshot: the fields of GetSnapshot.
    int mode = 0;
    int task = 0;
    qint64 status = 0;
    QString fileName;
    qint64 fileSize = 0;
    qint64 fileNo = 0;
    bool crcMode = false;
    qint64 curPacketSize = 0;
    qint64 packetSize = 0;
    qint64 totalPackets = 0;
    qint64 successCount = 0;
    qint64 numFiles = 0;
    qint64 errorCount = 0;
    QString lastMsg;

    static XferRecord count(Kind kind, qint64 n)
    {
        XferRecord r;
        r.kind = kind;
        r.bytes = n;
        return r;
    }
    // {"TXbytes": n}, {"RXbytes": n} or the 14-entry snapshot.
    QVariantMap toMap() const;
};

class XferCore {
public:
    enum Modes { Raw = 0, XMODEM = 1, XMODEMCRC = 2, XMODEM1K = 3, YMODEM = 4 };
    enum Tasks { NoTask = 0, SendTask = 1, ReceiveTask = 2 };
    // Block size of each mode (Raw is never transferred).
    static constexpr int mPSizes[5] = {128, 128, 128, 1024, 1024};

    XferCore(std::unique_ptr<XferLink> link, int mode, int retry, XferTiming timing);
    virtual ~XferCore();
    XferCore(const XferCore&) = delete;
    XferCore& operator=(const XferCore&) = delete;

    // ---- shared with the window ----
    QStringList Log;            // every log line of the transfer, oldest first
    bool Cancel = false;        // the user's cancel; set from the progress window
    qint64 Status = 0;          // -3 starting, -2 transferring, -1 failed, 0 nothing, -10 cancelled, >0 done
    bool isDone = false;        // the window has handled the final status
    bool StripPadding = false;  // XMODEM receive: drop the trailing fill of the last block
    bool Verbose = false;       // every log line also posts a snapshot
    bool AddExtraPadding = false;  // a file ending on a block boundary gets one more fill block

    // ---- protocol state ----
    int mMode = XMODEM;
    int mTask = NoTask;
    qint64 mRetry = 10;
    XferTiming timing;
    QString mFile;              // path of the current file; empty for none
    QString mFilename;          // name of the current file
    qint64 total_packets = 0;
    qint64 success_count = 0;
    qint64 error_count = 0;
    qint64 packet_size = 0;
    bool crc_mode = false;
    qint64 mpSize = 0;
    qint64 mFileSize = 0;
    qint64 numFiles = 0;
    qint64 mFileNo = 0;
    qint64 mFileMTime = 0;        // sending: modification time, seconds since 1970 UTC
    bool lengthKnown = false;     // receiving: block 0 gave the file's length
    bool revertedTo1K = false;    // receiving: a YMODEM sender started without block 0

    // Where the records go; unset: nowhere.
    std::function<void(XferRecord&&)> post;

    void setToken(const CoopToken& token) { m_token = token; }
    const std::optional<CoopToken>& token() const { return m_token; }
    XferLink& link() { return *m_link; }
    bool alive() const;     // the task may go on (not stopped, window still there)
    bool lineLost();        // the line is closed or gone and holds nothing more
    // The connection the transfer runs on was closed: its line stays lost, also once the
    // window connects again, so nothing of the transfer reaches a later connection.
    void lineClosed() { m_lineClosed = true; }

    // Up to `count` bytes, fewer on time-out or cancel; reads everything waiting per pass.
    QCoro::Task<QByteArray> getc(qint64 count, qint64 timeoutMs);
    // Discards what the line delivers until it has been quiet for purgeQuietMs; bounded by
    // purgeLimitMs and Cancel. Returns the number of bytes discarded.
    QCoro::Task<qint64> purge();
    bool putc(const QByteArray& data);
    QCoro::Task<> Abort(int count);
    // Sleeps; with heedCancel, ends early when Cancel is set. False once the task stops.
    QCoro::Task<bool> sleepMs(qint64 ms, bool heedCancel = false);
    // One pass of the event loop (none without a task).
    QCoro::Task<> yieldToLoop();

    void AddLog(const QString& line);
    QVariantMap GetSnapshot() const;
    XferRecord snapshot() const;
    void postSnapshot();

    // The test at the top of every protocol pass: the user's cancel gives -10 after
    // 5 CAN (none when the peer has already sent a CAN), the task stopping -10, a lost
    // line -1; nothing otherwise.
    QCoro::Task<std::optional<qint64>> checkStop(bool canReceived);

    static int firstByte(const QByteArray& bytes) { return bytes.isEmpty() ? 0 : quint8(bytes.at(0)); }

private:
    void postCount(XferRecord::Kind kind, qint64 n);
    std::unique_ptr<XferLink> m_link;
    std::optional<CoopToken> m_token;
    bool m_lineClosed = false;
};
