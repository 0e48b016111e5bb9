#include "terminal/transmit/TransmitQueue.h"

#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "platform/Clock.h"
#include "platform/Seams.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/KeyboardSettings.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/AutoMacros.h"
#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/SendData.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Longest piece of a pacing or line wait, so a cancel or a changed setting is seen within it.
constexpr qint64 kPaceSliceUs = 50000;
// Longest wait for the next arrival while an echo is awaited.
constexpr int kEchoSliceMs = 20;
// A socket takes chunks into its queue up to this many bytes before a block-wise run waits.
constexpr qint64 kSocketQueueBytes = 64 * 1024;
// An unpaced TCP send keeps the socket's own queue at most this full, in slices of this size:
// enough that the system always has data, little enough that a cancel stops soon.
constexpr qint64 kStreamHighWater = 512 * 1024;
constexpr qsizetype kStreamSlice = 256 * 1024;
// How often the pace of a send's peer is looked at while the send's progress window is up.
constexpr int kPaceWatchMs = 100;
// How long a stream or drain wait for written bytes lasts before it looks again.
constexpr int kWrittenWaitMs = 20;
// A byte-wise run writes its progress record at most this often (and for its last byte).
constexpr qint64 kProgressEveryUs = 50000;
// A byte-wise run reads the data to send this much at a time; a block larger than
// kBlockPiece (the whole data as one block) is read and written in pieces of that size.
constexpr qint64 kBytewiseRead = 64 * 1024;
constexpr qint64 kBlockPiece = 1024 * 1024;

PacingSettings pacingOf(const TransmitSettings& s)
{
    PacingSettings p;
    p.charDelayEnabled = s.TXCharDelayEnabled;
    p.charDelayUs = s.TXCharDelay;
    p.lineDelayEnabled = s.TXLineDelayEnabled;
    p.lineDelayUs = s.TXLineDelay;
    p.lineDelayChars = s.TXLineDelayChars;
    p.lineDelayMatchAll = s.TXLineDelayMatchAllChars;
    p.packetDelayEnabled = s.TXPacketDelayEnabled;
    p.packetDelayUs = s.TXPacketDelay;
    p.waitForRemoteEcho = s.WaitForRemoteEcho;
    return p;
}

// The echo has arrived when the unread bytes end with the chunk, letter case aside; only
// bytes that came after the write count, so a repeated byte waits for its own echo.
bool echoArrived(const QByteArray& unread, qsizetype unreadBeforeWrite, const QByteArray& chunk)
{
    return unread.size() - chunk.size() >= unreadBeforeWrite
           && QByteArrayView(unread).last(chunk.size()).compare(chunk, Qt::CaseInsensitive) == 0;
}

// Written bytes wait in the transport's own queue (a socket), which the run keeps filled.
bool queuesWrites(const DataConnection* port)
{
    return port->transport().queuesWrites();
}

}  // namespace

TransmitQueue::TransmitQueue(std::unique_ptr<TransmitHost> host, const TransmitWiring& wiring, QObject* parent)
    : QObject(parent),
      m_owned(std::move(host)),
      m_host(*m_owned),
      m_line(wiring.line),
      m_sender(wiring.sender),
      m_echo(wiring.echo),
      m_capture(wiring.capture),
      m_forwarding(wiring.forwarding),
      m_app(wiring.app)
{
    m_paceWatch = new QTimer(this);
    m_paceWatch->setObjectName(QStringLiteral("PeerPaceWatch"));
    m_paceWatch->setInterval(kPaceWatchMs);
    connect(m_paceWatch, &QTimer::timeout, this, &TransmitQueue::watchPeer);
}

double TransmitQueue::symbolTimeUs() const
{
    const ConnectionSettings& c = m_host.connectionSettings();
    const int dataBits = SettingConverters::DataBits.toText(c.DataBits).toInt();
    const int stopBits = int(SettingConverters::StopBits.toText(c.StopBits).toDouble());
    const bool parity = SettingConverters::Parity.toText(c.Parity) != QLatin1String("N");
    const int baud = SettingsRules::offeredBaudRate(m_line.BaudRates, c.BaudRate);
    DataConnection* port = m_line.port();
    return ::symbolTimeUs(dataBits, parity, stopBits, port ? port->transport().bitsPerSecond(baud) : 0.0);
}

void TransmitQueue::loopback(const QByteArray& chunk)
{
    submit(chunk, false, false, true, false);
}

bool TransmitQueue::holdsLine() const
{
    return m_state.WaitingForRemoteEcho;
}

// ---- queue ----

void TransmitQueue::submit(const SendData& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    if (data.isEmpty())
        return;
    m_host.resumeDisplayForSend();
    if (!raw && m_macros) {
        const TransmitSettings& txs = m_host.transmitSettings();
        if (std::optional<AutoMacroRun> run = wrapWithAutoMacros(data, txs.AutoPrefixMacro, txs.AutoPostfixMacro, txs.TxMacros)) {
            // What cannot go now goes nowhere, as data sent without the macros: nothing waits
            // for a later connection, which may be another peer's.
            if (!lineCanSend())
                return;
            m_state.SuppressProgress = suppressProgress;
            // Data wrapped while a macro runs waits for its turn instead of being dropped.
            m_macros->startOrQueue(run->macro, run->label);
            return;
        }
    }
    send(data, localEchoAllowed, startNow, suppressProgress);
    // A file's bytes go on as they are read (see nextBytes).
    for (const SendData::Piece& piece : data.pieces())
        if (!piece.file)
            m_forwarding.forward(piece.bytes, QStringLiteral("T"));
}

void TransmitQueue::send(const SendData& data, bool localEchoAllowed, bool startNow, bool suppressProgress)
{
    m_state.SuppressProgress = suppressProgress;
    DataConnection* port = m_line.port();
    // A transport that sends nothing (the NULL device) takes the data at once: counted and
    // echoed, never queued.
    if (!port || !port->transport().sends()) {
        m_state.BytesLeftToSend = 0;
        m_line.showSending();
        const bool echo = m_host.keyboardSettings().LocalEcho && localEchoAllowed;
        SendCursor cursor(data);
        while (!cursor.atEnd()) {
            const QByteArray piece = nextBytes(cursor, kBlockPiece);
            if (cursor.failed()) {
                reportFileFailure(cursor.failure());
                return;
            }
            m_line.ByteCountTX += quint64(piece.size());
            if (echo)
                m_echo.localEcho(piece);
        }
        return;
    }
    if (!startNow && canWriteAtOnce(data, suppressProgress)) {
        m_line.showSending();
        writeAtOnce(data.readAll(), localEchoAllowed);
        return;
    }
    m_state.TxBuffer.append(data);
    m_state.BytesLeftToSend = m_state.TxBuffer.size();
    m_sender.LocalEchoAllowed = localEchoAllowed;
    m_line.showSending();
    if (startNow)
        start();
    else
        QTimer::singleShot(0, this, [this] { start(); });
}

bool TransmitQueue::canWriteAtOnce(const SendData& data, bool suppressProgress) const
{
    // Only what a run would send as one block without a progress record, and no file.
    const TransmitSettings& txs = m_host.transmitSettings();
    DataConnection* port = m_line.port();
    return !m_sender.isRunning() && !data.hasFiles() && m_state.TxBuffer.isEmpty() && port && m_line.PortOpen && !m_line.BreakIsSet
           && !m_line.flowHalted() && !pacingIsBytewise(pacingOf(txs)) && !txs.TXPacketDelayEnabled && !txs.XmitWaitEnable
           && data.size() <= effectiveBlockSize(txs.TXPacketSize, data.size()) && (suppressProgress || data.size() <= txs.TXPacketSize)
           && (!queuesWrites(port) || port->transport().carries());  // a socket without its peer takes nothing
}

void TransmitQueue::writeAtOnce(const QByteArray& data, bool localEchoAllowed)
{
    DataConnection* port = m_line.port();
    m_line.mLEDTX = 0;
    countCaptureEcho(data, localEchoAllowed);
    m_state.WaitingForRemoteEcho = false;
    m_state.BytesLeftToSend = 0;
    m_state.CurrentSendFile.clear();
    const qint64 writeStartUs = transmitClockUs();
    port->Write(data);
    port->Flush();
    // A run that follows keeps to the line's schedule after these bytes.
    m_sender.LineFreeAtUs = std::max(m_sender.LineFreeAtUs, writeStartUs) + lineTimeUs(data.size(), symbolTimeUs());
    m_line.serialDeviceLost();
}

void TransmitQueue::countCaptureEcho(const QByteArray& chunk, bool localEchoAllowed)
{
    const CaptureSettings& cap = m_host.captureSettings();
    m_line.ByteCountTX += quint64(chunk.size());
    if (cap.CaptureLocalEcho) {
        if (cap.CaptureLabelRXTX)
            m_capture.write(chunk, sentCaptureLabel(chunk.size()), true);
        else
            m_capture.write(chunk, QString(), false);
    }
    if (m_host.keyboardSettings().LocalEcho && localEchoAllowed)
        m_echo.localEcho(chunk);
}

void TransmitQueue::start()
{
    if (m_sender.isRunning() || m_state.TxBuffer.isEmpty())
        return;
    m_line.showSending();
    if (m_line.BreakIsSet)
        return;

    m_sender.Data = m_state.TxBuffer;
    // A run writes progress only for the window its own start opened, or for the one shown
    // while its files were read, which it takes over.
    m_sender.Progress.reset();
    m_sender.mWinSendProgress = nullptr;
    if (m_readProgress) {
        m_sender.Progress = std::exchange(m_readProgress, {});
        m_sender.mWinSendProgress = m_state.mWinSendProgress;
    } else if (m_sender.Data.size() > m_host.transmitSettings().TXPacketSize && !m_state.SuppressProgress) {
        m_sender.Progress = std::make_shared<SendProgress>();
        if (QWidget* window = m_host.openProgressWindow(m_sender.Progress)) {
            m_sender.mWinSendProgress = window;
            m_state.mWinSendProgress = window;
        }
    }
    m_state.SuppressProgress = false;
    m_state.TxBuffer.clear();
    m_sender.Run();
    if (m_sender.mWinSendProgress && !m_paceWatch->isActive()) {
        m_pace.reset();
        m_paceWatch->start();
    }
}

void TransmitQueue::kill()
{
    m_sender.Kill();
    if (QWidget* window = m_sender.mWinSendProgress)
        window->close();
    m_sender.mWinSendProgress = nullptr;
}

void TransmitQueue::watchPeer()
{
    const DataConnection* port = m_line.port();
    if (!port || !m_sender.isRunning() || !m_state.mWinSendProgress) {
        m_paceWatch->stop();
        return;
    }
    const qint64 now = seams().clock().microseconds();
    // A socket's own queue and what the system holds for the peer are not taken until the
    // peer acknowledges them: a peer that reads slowly takes some even where the program's
    // queue does not move.
    const qint64 queued = port->TXBytesLeftToSend();
    m_pace.look(now, qint64(m_line.ByteCountTX) - queued - port->transport().heldBySystem());
    // What the send still has to hand to the system; what the system holds goes on after a
    // close by itself.
    const qint64 rest = std::max<qint64>(m_state.BytesLeftToSend, 0) + m_state.TxBuffer.size() + queued;
    const qint64 dueUs = m_host.closeWaitsUntilUs();
    if (dueUs >= 0 && m_pace.outlasts(now, dueUs, rest))
        abandon();
}

void TransmitQueue::abandon()
{
    m_paceWatch->stop();
    m_sender.Cancel = true;
    dropQueued();
    kill();
    m_state.BytesLeftToSend = 0;
}

// ---- the run ----

QCoro::Task<bool> TransmitQueue::waitFlow(TransmitThread* sender, CoopToken token)
{
    int passes = 0;
    while (m_host.connectionSettings().UseSoftwareSupportedFlowControl && m_line.flowHalted()) {
        if (sender->Cancel)
            break;
        if (!co_await sender->waitPass(token, passes))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> TransmitQueue::waitDue(TransmitThread* sender, CoopToken token, qint64 dueUs)
{
    return sender->waitUntil(std::move(token), dueUs, kPaceSliceUs);
}

QCoro::Task<bool> TransmitQueue::drain(TransmitThread* sender, CoopToken token)
{
    int passes = 0;
    for (;;) {
        DataConnection* port = m_line.port();
        if (!port || !m_line.PortOpen || sender->Cancel)
            co_return true;
        port->Flush();
        if (port->TXBytesLeftToSend() <= 0)
            co_return true;
        const bool alive = queuesWrites(port) ? co_await sender->waitForSignal(token, port, &DataConnection::BytesWritten, kWrittenWaitMs)
                                          : co_await sender->waitPass(token, passes);
        if (!alive)
            co_return false;
    }
}

QCoro::Task<> TransmitQueue::run(TransmitThread* sender, CoopToken token)
{
    sender->Cancel = false;
    const std::shared_ptr<SendProgress> progress = sender->Progress;
    // The run holds its data (a file stays open) only while it runs.
    SendCursor data(std::exchange(sender->Data, SendData()));
    const qint64 n = data.size();
    m_state.BytesLeftToSend = n;
    if (progress) {
        progress->ProgMax = 1000;
        progress->ProgVal = 0;
        progress->ProgText = QStringLiteral("Sending...  0%");
    }

    const KeyboardSettings& keys = m_host.keyboardSettings();
    const CaptureSettings& cap = m_host.captureSettings();
    const TransmitSettings& txs = m_host.transmitSettings();
    DataConnection* port = m_line.port();
    bool alive = true;
    if (pacingIsBytewise(pacingOf(txs)))
        alive = co_await runBytewise(sender, token, data, progress);
    else if (port && queuesWrites(port) && !txs.TXPacketDelayEnabled && !(keys.LocalEcho && sender->LocalEchoAllowed)
             && !(cap.CaptureLocalEcho && cap.CaptureLabelRXTX))
        alive = co_await runStream(sender, token, data, progress);
    else
        alive = co_await runBlocks(sender, token, data, progress);
    if (!alive || !co_await drain(sender, token))
        co_return;

    if (sender->Cancel)
        dropQueued();
    // A file that changed or went ends the run; what was queued after it still goes.
    if (data.failed())
        reportFileFailure(data.failure());
    if (progress) {
        progress->Done = true;
        if (!m_state.CurrentSendFile.isEmpty() && m_host.transmitSettings().SendTextSoundEnable && !data.failed())
            fileSent(m_state.CurrentSendFile);
    }
    // Files still being read behind this run keep a window with their Cancel (opened from the
    // event loop, not inside the task).
    if (!m_textFiles.empty())
        QTimer::singleShot(0, this, [this] { showReading(); });
    m_state.BytesLeftToSend = 0;
    m_state.CurrentSendFile.clear();
    // What was queued meanwhile goes next, once this run has ended.
    if (!m_state.TxBuffer.isEmpty())
        QTimer::singleShot(0, this, [this] { start(); });
}

QCoro::Task<bool> TransmitQueue::runBytewise(TransmitThread* sender, CoopToken token, SendCursor& data,
                                             const std::shared_ptr<SendProgress>& progress)
{
    // Per byte the run does only what the byte needs: the pacing decision, one wait on the
    // kernel timer and the write. Waits on anything else are entered only when needed.
    const qint64 n = data.size();
    const qsizetype blockSize = effectiveBlockSize(m_host.transmitSettings().TXPacketSize, n);
    const double symbol = symbolTimeUs();
    BytewisePacer pacer(n, blockSize);
    PacingSchedule schedule(transmitClockUs());
    quint64 holds = sender->holds();
    qint64 nextProgressUs = 0;
    QByteArray read;  // the bytes read ahead, from `readAt` on
    qsizetype readAt = 0;
    for (qint64 j = 0; j < n; ++j) {
        if (m_host.connectionSettings().UseSoftwareSupportedFlowControl && m_line.flowHalted() && !co_await waitFlow(sender, token))
            co_return false;
        if (sender->Cancel)
            break;
        if (readAt == read.size()) {
            read = nextBytes(data, kBytewiseRead);
            readAt = 0;
            if (read.isEmpty())
                break;  // a file failed
        }
        const qint64 now = transmitClockUs();
        if (progress && (j + 1 == n || now >= nextProgressUs)) {
            progress->ProgVal = progressValue(j, n);
            progress->ProgText = progressText(j, n, false);
            nextProgressUs = now + kProgressEveryUs;
        }
        const BytewisePacer::Step step = pacer.feed(read[readAt++], j, pacingOf(m_host.transmitSettings()));
        if (!step.send) {
            if (!co_await sender->yield(token))
                co_return false;
            continue;
        }
        // A halt or a break held the run: the schedule starts again from here.
        if (sender->holds() != holds || m_line.flowHalted()) {
            holds = sender->holds();
            schedule.heldUntil(now);
        }
        const qint64 due = schedule.due();
        if (now < due ? !co_await waitDue(sender, token, due) : !token.alive())
            co_return false;
        if (sender->Cancel)
            break;
        // The driver's wait comes before the write rather than after it: a byte costs one
        // wake-up, not three. A halt that came during the waits still holds this byte back.
        if (!co_await waitForDriver(sender, token))
            break;
        if (m_host.connectionSettings().UseSoftwareSupportedFlowControl && m_line.flowHalted()) {
            if (!co_await waitFlow(sender, token))
                co_return false;
            schedule.heldUntil(transmitClockUs());
            holds = sender->holds();
        }
        if (sender->Cancel)
            break;
        if (onPacedWrite)
            onPacedWrite(schedule.due());
        const QByteArray chunk = pacer.chunk();
        const bool written = co_await writeChunk(chunk, sender->LocalEchoAllowed, token, symbol, true);
        if (!token.alive())
            co_return false;
        if (!written)
            break;
        m_state.BytesLeftToSend = std::max<qint64>(n - 1 - j, 0);
        pacer.clearChunk();
        schedule.advance(step.delayUs + lineTimeUs(chunk.size(), symbol));
        // An awaited echo that came after the due time holds the schedule like a halt.
        if (m_host.transmitSettings().WaitForRemoteEcho)
            schedule.heldUntil(transmitClockUs());
        if (!co_await sender->yield(token))
            co_return false;
    }
    // The last write's own delay still belongs to the run.
    const qint64 lastDue = schedule.due();
    const bool alive = co_await waitDue(sender, token, lastDue);
    co_return alive;
}

QCoro::Task<bool> TransmitQueue::runStream(TransmitThread* sender, CoopToken token, SendCursor& data,
                                           const std::shared_ptr<SendProgress>& progress)
{
    const qint64 n = data.size();
    const qsizetype blockSize = effectiveBlockSize(m_host.transmitSettings().TXPacketSize, n);
    const qsizetype blocks = blockCount(n, blockSize);
    while (!data.atEnd()) {
        if (!co_await waitFlow(sender, token))
            co_return false;
        if (sender->Cancel)
            break;
        DataConnection* port = m_line.port();
        if (!port || !m_line.PortOpen || !port->transport().carries())
            break;
        m_line.mLEDTX = m_line.flowHalted() ? 20 : 0;
        if (m_line.flowHalted())
            m_state.TxDataWaiting = true;
        if (port->TXBytesLeftToSend() >= kStreamHighWater) {
            if (!co_await sender->waitForSignal(token, port, &DataConnection::BytesWritten, kWrittenWaitMs))
                co_return false;
            continue;
        }
        const QByteArray slice = nextBytes(data, kStreamSlice);  // shared by the socket's queue and the capture
        if (slice.isEmpty())
            break;  // a file failed
        m_line.ByteCountTX += quint64(slice.size());
        if (m_host.captureSettings().CaptureLocalEcho)
            m_capture.write(slice, QString(), false);
        m_state.WaitingForRemoteEcho = false;
        port->Write(slice);
        port->Flush();
        const qint64 pos = data.position();
        m_state.BytesLeftToSend = n - pos;
        if (progress) {
            const qsizetype done = pos >= n ? blocks : pos / blockSize;
            progress->ProgVal = progressValue(done, blocks);
            progress->ProgText = progressText(done, blocks, true);
        }
        if (!co_await sender->yield(token))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> TransmitQueue::runBlocks(TransmitThread* sender, CoopToken token, SendCursor& data,
                                           const std::shared_ptr<SendProgress>& progress)
{
    const qint64 n = data.size();
    const qsizetype blockSize = effectiveBlockSize(m_host.transmitSettings().TXPacketSize, n);
    const qsizetype blocks = blockCount(n, blockSize);
    const double symbol = symbolTimeUs();
    PacingSchedule schedule(transmitClockUs());
    quint64 holds = sender->holds();
    for (qsizetype k = 0; k < blocks; ++k) {
        if (!co_await waitFlow(sender, token))
            co_return false;
        if (sender->Cancel)
            break;
        if (progress) {
            progress->ProgVal = progressValue(k + 1, blocks);
            progress->ProgText = progressText(k + 1, blocks, true);
        }
        if (sender->holds() != holds || m_line.flowHalted()) {
            holds = sender->holds();
            schedule.heldUntil(transmitClockUs());
        }
        const qint64 due = schedule.due();
        const bool onTime = co_await waitDue(sender, token, due);
        if (!onTime)
            co_return false;
        if (sender->Cancel)
            break;
        // The block, read and written in pieces when it is large.
        qint64 blockBytes = 0;
        bool written = true;
        while (written && blockBytes < blockSize && !data.atEnd()) {
            const QByteArray piece = nextBytes(data, std::min<qint64>(blockSize - blockBytes, kBlockPiece));
            if (piece.isEmpty())
                break;  // a file failed
            written = co_await writeChunk(piece, sender->LocalEchoAllowed, token, symbol, false);
            if (!token.alive())
                co_return false;
            blockBytes += piece.size();
        }
        if (!written || data.failed())
            break;
        if (m_host.transmitSettings().TXPacketDelayEnabled && blockBytes >= blockSize)
            schedule.advance(lineTimeUs(blockBytes, symbol) + std::max(m_host.transmitSettings().TXPacketDelay, 0));
        else
            schedule.heldUntil(transmitClockUs());
        m_state.BytesLeftToSend = std::max<qint64>(n - (k + 1) * blockSize, 0);
        if (!co_await sender->yield(token))
            co_return false;
    }
    const qint64 lastDue = schedule.due();
    const bool alive = co_await waitDue(sender, token, lastDue);
    co_return alive;
}

// ---- one write ----

QCoro::Task<bool> TransmitQueue::waitForDriver(TransmitThread* thread, CoopToken token)
{
    int passes = 0;
    for (;;) {
        DataConnection* port = m_line.port();
        if (!port || !m_line.PortOpen)
            co_return false;
        // A serial chunk is handed to the driver now and counts as gone once the driver has
        // sent it. A socket takes chunks into its own queue up to kSocketQueueBytes and
        // writes them out whenever the event loop runs, so small packets are not one system
        // call each; the run waits for that queue to empty at its end.
        const bool socket = queuesWrites(port);
        if (!socket)
            port->Flush();
        m_line.mLEDTX = m_line.flowHalted() ? 20 : 0;
        if (port->TXBytesLeftToSend() <= (socket ? kSocketQueueBytes : 0) || thread->Cancel)
            co_return true;
        if (socket)
            port->Flush();
        if (!co_await thread->waitPass(token, passes))
            co_return false;
    }
}

QCoro::Task<bool> TransmitQueue::writeChunk(const QByteArray& data, bool localEchoAllowed, const CoopToken& token,
                                            double symbolUs, bool paced)
{
    const QByteArray chunk = data;
    const CoopToken t = token;
    TransmitThread* thread = &m_sender;
    DataConnection* port = m_line.port();
    if (!port || !m_line.PortOpen)
        co_return false;
    if (m_line.flowHalted()) {
        m_line.mLEDTX = 20;
        m_state.TxDataWaiting = true;
    } else {
        m_line.mLEDTX = 0;
    }
    if (thread->Cancel)
        co_return false;

    countCaptureEcho(chunk, localEchoAllowed);
    const TransmitSettings& txs = m_host.transmitSettings();
    m_state.WaitingForRemoteEcho = txs.WaitForRemoteEcho;
    const qsizetype unreadBeforeWrite = txs.WaitForRemoteEcho ? port->LookAhead().size() : 0;
    const qint64 writeStartUs = transmitClockUs();
    port->Write(chunk);

    if (txs.WaitForRemoteEcho) {
        const qint64 started = transmitClockUs();
        for (;;) {
            port = m_line.port();
            if (!port || thread->Cancel || !m_host.transmitSettings().WaitForRemoteEcho
                || echoArrived(port->LookAhead(), unreadBeforeWrite, chunk))
                break;
            qint64 sliceMs = kEchoSliceMs;
            if (m_host.transmitSettings().RemoteEchoTimeout > 0) {
                const qint64 left = started + m_host.transmitSettings().RemoteEchoTimeout - transmitClockUs();
                if (left < 0)
                    break;
                sliceMs = std::clamp<qint64>(left / 1000 + 1, 1, kEchoSliceMs);
            }
            // Arrivals are signalled; a stale unread byte does not wake the wait again.
            if (!co_await thread->waitForSignal(t, port, &DataConnection::DataReceived, int(sliceMs)))
                co_return false;
        }
        m_state.WaitingForRemoteEcho = false;
        if ((port = m_line.port()))
            port->Poll();
    } else {
        if (m_host.transmitSettings().XmitWaitEnable) {
            int passes = 0;
            while ((port = m_line.port()) && m_line.PortOpen && !thread->Cancel) {
                port->Flush();
                if (port->TXBytesLeftToSend() <= 0)
                    break;
                if (!co_await thread->waitPass(t, passes))
                    co_return false;
            }
        } else {
            // The chunk's time on the line, kept on the line's own schedule: a wait that ends
            // late makes the next one shorter instead of adding up.
            thread->LineFreeAtUs = std::max(thread->LineFreeAtUs, writeStartUs) + lineTimeUs(chunk.size(), symbolUs);
            const qint64 lineFree = thread->LineFreeAtUs;
            // The clock read at the write shows most times that the line is already free.
            if (!paced && (lineFree > writeStartUs && transmitClockUs() < lineFree ? !co_await waitDue(thread, t, lineFree) : !t.alive()))
                co_return false;
        }
        if (m_line.serialDeviceLost())
            co_return false;
        if (!paced && !co_await waitForDriver(thread, t))
            co_return false;
    }

    if (thread->Cancel) {
        if ((port = m_line.port()))
            port->Reset();
        co_return false;
    }
    co_return true;
}

// ---- breaks ----

void TransmitQueue::setBreak()
{
    if (m_breakEnd)
        m_breakEnd->stop();
    m_line.BreakIsSet = true;
    if (m_line.PortOpen)
        m_sender.Pause();
    if (DataConnection* port = m_line.port())
        port->SetBreak();
}

void TransmitQueue::toggleBreak()
{
    if (m_line.BreakIsSet)
        clearBreak();
    else
        setBreak();
}

void TransmitQueue::clearBreak()
{
    if (m_breakEnd)
        m_breakEnd->stop();
    m_line.BreakIsSet = false;
    if (DataConnection* port = m_line.port(); port && m_line.PortOpen)
        port->ClearBreak();
    if (m_sender.isPaused())
        m_sender.Resume();
}

void TransmitQueue::sendBreak(double seconds)
{
    const double lengthUs = std::max(1.2 * symbolTimeUs(), seconds * 1e6);
    setBreak();
    if (!m_breakEnd) {
        m_breakEnd = new QTimer(this);
        m_breakEnd->setSingleShot(true);
        m_breakEnd->setTimerType(Qt::PreciseTimer);
        connect(m_breakEnd, &QTimer::timeout, this, [this] { clearBreak(); });
    }
    m_breakEnd->start(int(std::min(std::ceil(lengthUs / 1000.0), 2e9)));
}

QByteArray TransmitQueue::nextBytes(SendCursor& data, qint64 max)
{
    QByteArray out;
    while (out.size() < max && !data.atEnd()) {
        const QByteArray piece = data.next(max - out.size());
        if (data.failed())
            return {};
        // A file's bytes go on to the forwarding targets as they are read; from the event
        // loop, since forwarding may open a target's connection.
        if (data.lastFromFile())
            QTimer::singleShot(0, this, [this, piece] { m_forwarding.forward(piece, QStringLiteral("T")); });
        if (out.isEmpty())
            out = piece;
        else
            out += piece;
    }
    return out;
}
