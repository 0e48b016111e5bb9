// The text files of a window's send path: each is refused at once while the connection
// cannot send, else read (a file without a true size between events, with the progress
// window and its Cancel up from the start of the read) and handed on to be sent in the
// order the files came, or let go with the queue (Cancel, a closed connection, the window's
// end) and never sent later. What went wrong is told through the host.
#include "terminal/transmit/TransmitQueue.h"

#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "controls/Resources.h"
#include "prefs/AppPrefs.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/transmit/AutoMacros.h"
#include "terminal/transmit/SendData.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/NotificationsGlobals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <coroutine>
#include <optional>
#include <utility>

void TransmitQueue::fileSent(const QString& file)
{
    if (m_app && m_app->Pref_AllowNotifications) {
        NotificationsGlobals::SendNotification(QStringLiteral("File transmission complete"), QStringLiteral("Quillmar"),
                                               QFileInfo(file).fileName(), 0, 5000, 1);
    } else if (SoundPtr sound = Resources::_x_SendTextDone()) {
        sound->play();
    }
}

struct TransmitQueue::TextFile {
    QString path;
    bool opened = false;   // its reading has ended
    bool dropped = false;  // the queue let it go: its read stops
    SendFileOpened file;
    std::optional<bool> sent;         // settled: handed on to be sent, or not
    std::coroutine_handle<> waiting;  // the sender waiting to know
};

// Waits until the text file is settled; true when it was handed on to be sent.
struct TransmitQueue::TextFileSettled {
    std::shared_ptr<TextFile> slot;
    bool await_ready() const noexcept { return slot->sent.has_value(); }
    void await_suspend(std::coroutine_handle<> h) const noexcept { slot->waiting = h; }
    bool await_resume() const noexcept { return slot->sent.value_or(false); }
};

TransmitQueue::~TransmitQueue()
{
    // Files still being read or waiting for their turn go with the queue.
    dropTextFiles();
}

void TransmitQueue::settle(const std::shared_ptr<TextFile>& slot, bool sent)
{
    if (slot->sent)
        return;
    slot->sent = sent;
    // From the event loop: the sender's next steps (an automation reply) must not run inside
    // a close of the connection or of the window. Not bound to the queue, which may be gone.
    if (const std::coroutine_handle<> waiting = std::exchange(slot->waiting, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiting] { waiting.resume(); });
}

void TransmitQueue::dropQueued()
{
    m_state.TxBuffer.clear();
    dropTextFiles();
}

void TransmitQueue::dropWrappedTextFiles()
{
    const TransmitSettings& txs = m_host.transmitSettings();
    if (m_macros && wrapWithAutoMacros(SendData(), txs.AutoPrefixMacro, txs.AutoPostfixMacro, txs.TxMacros))
        dropTextFiles();
}

void TransmitQueue::dropTextFiles()
{
    for (const std::shared_ptr<TextFile>& file : std::exchange(m_textFiles, {})) {
        file->dropped = true;
        settle(file, false);
    }
    endReading();
}

bool TransmitQueue::lineCanSend() const
{
    // A TCP peer gone is told before the window's periodic error handling clears PortOpen.
    const DataConnection* port = m_line.port();
    return port && m_line.PortOpen && port->transport().carries() && !port->transport().awaitingPeer();
}

QCoro::Task<bool> TransmitQueue::sendTextFile(QString file)
{
    if (file.isEmpty()) {
        m_host.reportSendFileError(sendFileRefusal(SendFileOpened{}));
        co_return false;
    }
    // What is sent must go now: nothing waits for a later connection, which may be another
    // peer's.
    if (!lineCanSend()) {
        const DataConnection* port = m_line.port();
        m_host.reportSendFileError(port && m_line.PortOpen && port->transport().awaitingPeer()
                                       ? QStringLiteral("The file was not sent: no client has connected yet.")
                                       : QStringLiteral("The file was not sent: the connection is not open."));
        co_return false;
    }
    rememberSendFile(file);
    auto slot = std::make_shared<TextFile>();
    slot->path = file;
    m_textFiles.push_back(slot);
    openTextFile(file, slot);  // done before it returns unless the file has no true size
    if (!slot->opened && !slot->dropped)
        showReading();
    // Nothing of the queue is used from here on: it may be gone when the file is settled.
    co_return co_await TextFileSettled{slot};
}

QCoro::Task<> TransmitQueue::openTextFile(QString file, std::shared_ptr<TextFile> slot)
{
    QPointer<TransmitQueue> self(this);
    // Made apart from the co_await: gcc 12 destroys some temporaries of an awaited call twice.
    // Asked between the pieces of the read.
    const std::function<bool()> gone = [self, slot] { return !self || slot->dropped || self->readingCancelled(); };
    QCoro::Task<SendFileOpened> opening = openSendFile(file, kMaxSendFileBytes, std::nullopt, gone);
    SendFileOpened opened = co_await std::move(opening);
    if (!self || slot->dropped)
        co_return;
    // The Cancel of the window shown while it was read lets go of the queue, as a send's does.
    if (readingCancelled()) {
        dropQueued();
        co_return;
    }
    slot->file = std::move(opened);
    slot->opened = true;
    sendOpenedTextFiles();
}

void TransmitQueue::sendOpenedTextFiles()
{
    QPointer<TransmitQueue> self(this);
    while (self && !m_textFiles.empty() && m_textFiles.front()->opened) {
        const std::shared_ptr<TextFile> next = m_textFiles.front();
        m_textFiles.pop_front();
        if (next->file.result != SendFileRead::Ok) {
            if (m_textFiles.empty())
                endReading();  // before the message, which runs an event loop
            m_host.reportSendFileError(sendFileRefusal(next->file));  // may close the window
            settle(next, false);
            continue;
        }
        rememberSendFile(next->file.file->path());
        SendData content;
        content.append(next->file.file);
        next->file.file.reset();
        submit(content, true, false, false, false);
        settle(next, true);
    }
    if (self && m_textFiles.empty())
        endReading();
}

void TransmitQueue::showReading()
{
    if (m_textFiles.empty())
        return;
    const bool runShowsOne = m_sender.isRunning() && m_sender.Progress && !m_sender.Progress->Done && m_sender.mWinSendProgress;
    if (m_readProgress || runShowsOne)
        return;
    m_readProgress = std::make_shared<SendProgress>();
    m_readProgress->ProgMax = 0;
    m_readProgress->ProgText = QStringLiteral("Reading %1...").arg(QFileInfo(m_textFiles.front()->path).fileName());
    if (QWidget* window = m_host.openProgressWindow(m_readProgress))
        m_state.mWinSendProgress = window;
}

void TransmitQueue::endReading()
{
    // Kept while files are read, and for the run about to start, which takes it over (start()).
    if (!m_readProgress || !m_textFiles.empty() || !m_state.TxBuffer.isEmpty())
        return;
    m_readProgress->Done = true;
    m_readProgress.reset();
}

bool TransmitQueue::readingCancelled() const
{
    return m_readProgress && m_readProgress->Cancelled;
}

void TransmitQueue::rememberSendFile(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    m_state.LastSendTextFolder = folder;
    if (m_app)
        m_app->LastSendTextFolder = folder;
    m_state.CurrentSendFile = file;
}

void TransmitQueue::reportFileFailure(const QString& reason)
{
    // From the event loop: the report may show a dialog, which must not run inside a task.
    QTimer::singleShot(0, this, [this, reason] { m_host.reportSendFileError(sendFileStoppedMidway(reason)); });
}
