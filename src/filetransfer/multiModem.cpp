/*
 * Runs a whole transfer, from the window's call to the final status, as a cooperative task on top
 * of XferCore. Send() or Receive() stores the job and starts the task; Event_Run then picks the
 * sending or receiving path, which runs a sender or receiver for each file and sets Status.
 * Records posted on the way are collected and handed to the window's handler in batches, so a fast
 * transfer does not flood it. The object must be owned by a shared_ptr, because the task and each
 * delivery take a reference to it.
 */
#include "filetransfer/multiModem.h"

#include "files/SendFile.h"
#include "filetransfer/XferFiles.h"
#include "filetransfer/XferReceiver.h"
#include "filetransfer/XferSender.h"
#include "formats/TimeStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

std::shared_ptr<multiModem> multiModem::create(Transport* transport, int mode, int retry, int timeoutSeconds,
                                               QObject* owner)
{
    XferTiming timing;
    timing.timeoutMs = timeoutSeconds * 1000;
    // Keeps the limit for draining the line from being shorter than one wait for an answer: with
    // 60 seconds it is at least 60000 ms.
    timing.purgeLimitMs = std::max(timing.purgeLimitMs, timing.timeoutMs);
    return create(std::make_unique<TransportLink>(transport), mode, retry, timing, owner);
}

std::shared_ptr<multiModem> multiModem::create(std::unique_ptr<XferLink> link, int mode, int retry,
                                               const XferTiming& timing, QObject* owner)
{
    // start() and deliver() call shared_from_this(), which works only on an object already held by
    // a shared_ptr.
    return std::make_shared<multiModem>(Key{}, std::move(link), mode, retry, timing, owner);
}

multiModem::multiModem(Key, std::unique_ptr<XferLink> link, int mode, int retry, const XferTiming& timing,
                       QObject* owner)
    : XferCore(std::move(link), mode, retry, timing), m_task(owner)
{
    // Records posted by the core, the sender and the receiver take this path into the pending
    // list.
    post = [this](XferRecord&& record) { enqueue(std::move(record)); };
    m_deliveryTimer = new QTimer(this);
    m_deliveryTimer->setSingleShot(true);
    connect(m_deliveryTimer, &QTimer::timeout, this, [this] { deliver(); });
    // An inactive timer means that a delivery is already queued or nothing is waiting. The
    // delivery is queued while finished() is emitted at once, so directly connected slots run
    // before the handler gets the last batch.
    connect(&m_task, &CoopTask::finished, this, [this] {
        // The final records go out now, not at the next delivery time.
        if (m_deliveryTimer->isActive()) {
            m_deliveryTimer->stop();
            QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
        }
        emit finished();
    });
}

multiModem::~multiModem() = default;

// A call during a running transfer is ignored, which keeps mTask and mFiles unchanged under the
// running task.
void multiModem::Send(const QStringList& files)
{
    if (isRunning())
        return;
    mTask = SendTask;
    mFiles = files;
    start();
}

void multiModem::Receive(const QString& target)
{
    if (isRunning())
        return;
    mTask = ReceiveTask;
    mFiles = QStringList{target};
    // The receiver reads crc_mode to choose its first request, so it must be set before the start.
    // Only plain XMODEM begins with the checksum.
    crc_mode = mMode != XMODEM;
    start();
}

void multiModem::start()
{
    // The body keeps the transfer alive until it ends, also when its window lets go of it.
    m_task.start([self = shared_from_this()](CoopToken token) -> QCoro::Task<> {
        // Set before the body runs, since opening a file already passes the token on.
        self->setToken(token);
        co_await self->Event_Run();
    });
}

// Allows one outstanding delivery at a time, at least kDeliveryMs after the previous one. If 30 ms
// have passed since then, the timer gets kDeliveryMs - 30; the first record does not wait. Further
// records just join the list.
void multiModem::enqueue(XferRecord&& record)
{
    m_pending.append(std::move(record));
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    const qint64 since = m_sinceDelivery.isValid() ? m_sinceDelivery.elapsed() : kDeliveryMs;
    // Queued even when due, so the handler does not run inside the transfer step that posted the
    // record.
    if (since >= kDeliveryMs)
        QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    else
        m_deliveryTimer->start(int(kDeliveryMs - since));
}

void multiModem::deliver()
{
    // Cleared before the handler runs: a record posted during the call then schedules a new
    // delivery instead of being left in the list.
    m_deliveryScheduled = false;
    m_sinceDelivery.start();
    const QList<XferRecord> records = std::exchange(m_pending, {});
    // Without a handler the records taken from the list are dropped.
    if (records.isEmpty() || !m_handler)
        return;
    QList<QVariantMap> batch;
    batch.reserve(records.size());
    for (const XferRecord& record : records)
        batch.append(record.toMap());
    // The handler may drop the window's reference (or the window) while it shows a message.
    const std::shared_ptr<multiModem> keep = shared_from_this();
    // A copy, so the running function survives if the handler replaces m_handler during its own
    // call.
    const UpdateHandler handler = m_handler;
    handler(this, batch);
}

// Named, not file-local: the transfer's coroutine frame holds it.
namespace multimodem_detail {

// The line reads arrivals on the transfer's own thread while the transfer runs.
class DirectReads {
public:
    explicit DirectReads(XferLink& link) : m_link(link) { m_link.setDirectReads(true); }
    ~DirectReads() { m_link.setDirectReads(false); }
    // Not copyable: the end of a copy would switch direct reads off while the transfer still needs
    // them.
    DirectReads(const DirectReads&) = delete;
    DirectReads& operator=(const DirectReads&) = delete;

private:
    XferLink& m_link;
};

// The user's cancel or the connection's close, asked between the pieces of a file's read.
struct Cancelled {
    XferCore* transfer;
    bool operator()() const { return transfer->Cancel || transfer->lineLost(); }
};

} // namespace multimodem_detail

// Every path through the checks and the work leads to the last snapshot, which carries the final
// Status. The guard object switches direct reads off when the coroutine ends.
QCoro::Task<> multiModem::Event_Run()
{
    const multimodem_detail::DirectReads direct(link());
    isDone = false;
    Status = -3;
    Cancel = false;  // a cancel counts for the whole transfer, also between files
    postSnapshot();
    try {
        // runSend and runReceive rely on a first entry that exists and is not empty.
        if (mFiles.isEmpty()) {
            Status = -1;
            AddLog(QStringLiteral("recv: No file specified"));
        } else if (mFiles.first().isEmpty()) {
            Status = -1;
            AddLog(QStringLiteral("recv: Folderitem is nil"));
        } else if (mTask == SendTask) {
            co_await runSend();
        } else if (mTask == ReceiveTask) {
            co_await runReceive();
        } else {
            Status = -1;
            AddLog(QStringLiteral("Invalid task: %1").arg(mTask));
        }
    } catch (const std::exception& e) {
        // Turns an exception into a normal failed result, so the window still gets a final status.
        Status = -1;
        AddLog(QStringLiteral("Transfer error: ") + QString::fromLocal8Bit(e.what()));
    }
    // The line's signal may have resumed the last step (TransportLink): the end is told
    // from the event loop, never inside the transport's own signal.
    co_await yieldToLoop();
    postSnapshot();
}

// The XMODEM modes send only the first entry, and Status becomes the sender's byte count. YMODEM
// sends the whole list and reports the number of files.
QCoro::Task<> multiModem::runSend()
{
    if (mMode == XMODEM || mMode == XMODEMCRC || mMode == XMODEM1K) {
        if (mFiles.isEmpty()) {
            Status = -1;
            AddLog(QStringLiteral("send: no file"));
            co_return;
        }
        numFiles = 1;
        mFileNo = 1;
        mFile = mFiles.first();
        const QFileInfo info(mFile);
        mFilename = info.fileName();
        mFileSize = 0;  // known once the file is open
        if (info.isDir()) {
            Status = -1;
            AddLog(QStringLiteral("send: %1 is a directory").arg(mFilename));
            co_return;
        }
        const std::shared_ptr<const SendFile> file = co_await openTurn(mFile, false);
        if (!file)
            co_return;
        // Name, size and time must be in place before mSend, which builds block 0 from them. They
        // come from the opened file, not from an earlier look at the path.
        mFileSize = file->size();
        mFileMTime = file->mtimeSecs();
        Status = co_await XferSender(*this).mSend(file.get());
        co_return;
    }
    if (mMode != YMODEM) {
        Status = -1;
        AddLog(QStringLiteral("send: Invalid mode"));
        co_return;
    }
    numFiles = mFiles.size();
    mFileNo = 0;
    qint64 sent = 0;
    for (const QString& entry : std::as_const(mFiles)) {
        ++mFileNo;
        // An empty entry is skipped but keeps its file number, so the numbering still fits
        // numFiles. It is not counted as sent.
        if (entry.isEmpty()) {
            AddLog(QStringLiteral("send: Folderitem is nil"));
            postSnapshot();
            continue;
        }
        mFile = entry;
        mFilename = QFileInfo(entry).fileName();
        mFileSize = 0;
        // A file that cannot be sent when its turn comes ends the batch as failed.
        const std::shared_ptr<const SendFile> file = co_await openTurn(entry, true);
        if (!file)
            co_return;
        mFileSize = file->size();
        mFileMTime = file->mtimeSecs();
        const qint64 r = co_await XferSender(*this).mSend(file.get());
        // Any of these results ends the batch at once, without the closing block. A positive
        // result is a byte count, of which only the success matters here.
        if (r == 0 || r == -1 || r == -10) {
            Status = r;
            co_return;
        }
        ++sent;
    }
    mFile.clear();
    mFilename.clear();
    mFileSize = 0;
    mFileMTime = 0;
    // The result is not looked at: the files counted in Status were acknowledged before the
    // closing block went out.
    co_await XferSender(*this).mSend(nullptr);
    Status = sent;
}

// Returns the file or null. With null, Status is already set, so the caller only has to return.
QCoro::Task<std::shared_ptr<const SendFile>> multiModem::openTurn(const QString& path, bool receiverWaits)
{
    const SendFileOpened opened = co_await openSendFile(path, kSendFileNoLimit, token(), multimodem_detail::Cancelled{this});
    if (opened.result == SendFileRead::Ok)
        co_return opened.file;
    // Tested before the refusal, because a stopped read also comes back without Ok and must not be
    // reported as an unreadable file.
    if (Cancel || !alive() || lineLost()) {
        // Stopped while the file was read: the user's cancel, the connection's close or the
        // window's end.
        const std::optional<qint64> stop = co_await checkStop(false);
        Status = stop.value_or(-10);
        co_return std::shared_ptr<const SendFile>();
    }
    // A YMODEM receiver is in the middle of a batch and is told of its end; a single-file send
    // ends here without sending anything.
    if (receiverWaits)
        co_await Abort(5);
    const QString why = sendFileRefusalReason(opened);
    AddLog(QStringLiteral("send: %1 cannot be sent: %2").arg(path, why));
    Status = -1;
    co_return std::shared_ptr<const SendFile>();
}

// The XMODEM modes take the target as a file, YMODEM takes it as an existing folder. A mismatch
// fails before anything is sent.
QCoro::Task<> multiModem::runReceive()
{
    const QString target = mFiles.first();
    const QFileInfo info(target);
    if (mMode == XMODEM || mMode == XMODEMCRC || mMode == XMODEM1K) {
        mFile = target;
        numFiles = 0;
        mFileSize = 0;
        if (info.isDir()) {
            Status = -1;
            AddLog(QStringLiteral("recv: %1 is a directory").arg(info.fileName()));
            co_return;
        }
        mFilename = info.fileName();
        mFileNo = 1;
        // Created before the first request, so a target that cannot be written does not start the
        // sender. Nothing here removes the file if the transfer fails later, unlike in a batch.
        const std::unique_ptr<QFile> stream = XferFiles::createTarget(target);
        if (!stream) {
            Status = -1;
            AddLog(QStringLiteral("recv: TextOutputStream is nil"));
            co_return;
        }
        Status = co_await XferReceiver(*this).mReceive(stream.get(), 1);
        co_return;
    }
    if (mMode != YMODEM) {
        Status = -1;
        AddLog(QStringLiteral("recv: Invalid mode: %1").arg(mMode));
        co_return;
    }
    if (!info.isDir()) {
        Status = -1;
        AddLog(QStringLiteral("recv: %1 is not a directory").arg(info.fileName()));
        co_return;
    }
    co_await receiveBatch(target);
}

// Receives files until the closing block 0, an error or a sender without block 0 ends the batch.
// Files finished before a failure stay in the folder, although Status then shows the failure and
// not their number.
QCoro::Task<> multiModem::receiveBatch(const QString& folder)
{
    const QDir dir(folder);
    numFiles = 0;
    mFileNo = 0;
    qint64 received = 0;
    for (;;) {
        // The real name is known only once block 0 has arrived, so the data first goes to a file
        // with a temporary name.
        const QString base = QStringLiteral("ymodem_temp_") + timeStamp(0, 0).replace(u':', u'-');
        QString tempName;
        const std::unique_ptr<QFile> stream = XferFiles::createNew(folder, base, &tempName);
        const QString tempPath = dir.filePath(tempName);
        mFile = tempPath;
        mFilename.clear();
        mFileSize = 0;
        ++mFileNo;
        if (!stream) {
            Status = -1;
            AddLog(QStringLiteral("recv: TextOutputStream is nil"));
            co_return;
        }
        // The receiver only ever sets this flag, so it is cleared for each file.
        revertedTo1K = false;
        const qint64 r = co_await XferReceiver(*this).mReceive(stream.get(), 1);
        // Closed before the removal or renaming below, since Windows may refuse either for an open
        // file.
        stream->close();
        ++numFiles;
        if (r <= 0) {
            Status = r;
            QFile::remove(tempPath);
            co_return;
        }
        ++received;
        if (revertedTo1K) {
            // No block 0: the file keeps its temporary name and the batch is over.
            Status = received;
            co_return;
        }
        // The round that met the closing block brought no file, so its counts are taken back:
        // after two files received is 3 here and returns to 2. The temporary file is removed.
        if (mFilename.isEmpty()) {
            --numFiles;
            --received;
            QFile::remove(tempPath);
            Status = received;
            co_return;
        }
        // If the first renaming fails, for instance because the name is taken, the temporary name
        // is appended to make a second one. If that fails too, or no usable name is left, the file
        // keeps its temporary name; the data is not dropped.
        const QString name = XferFiles::safeName(mFilename);
        if (!name.isEmpty() && !XferFiles::renameNoReplace(tempPath, dir.filePath(name)))
            XferFiles::renameNoReplace(tempPath, dir.filePath(name + QStringLiteral("__") + tempName));
    }
}
