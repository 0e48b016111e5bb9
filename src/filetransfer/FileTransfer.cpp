/*
 * Carries a send or receive from the user's command to its reported outcome. A command gathers
 * mode and paths through the host and the prompter, then goes through refuseSecond to send or
 * receive, where make builds the transfer and hooks its updates to applyStatus. Each batch of
 * records is reduced there to a few host calls, and a final status goes on to tellOutcome. The
 * paths meet in m_state: make replaces its transfer, cancel and lineClosed act on it. Dialogs may
 * run nested event loops that destroy this object, so a QPointer is tested before members are used
 * again.
 */
#include "filetransfer/FileTransfer.h"

#include "connection/DataConnection.h"
#include "files/SendFile.h"
#include "filetransfer/WinFileXferProgress.h"
#include "filetransfer/XferFiles.h"
#include "filetransfer/multiModem.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "ui/Globals.h"
#include "ui/MyMessageDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace {

namespace V = XferStatusView;

// Adds a byte record to its counter; the light's state after it: lit for bytes, off for none.
void xferCountBytes(int& light, quint64& counter, qint64 n)
{
    // Only a positive count may reach the unsigned counter: 512 adds 512 and sets the light to 0,
    // while 0 or -1 adds nothing and sets it to 1. Cast and added, -1 would wrap and lower the
    // total by one.
    if (n > 0)
        counter += quint64(n);
    light = n > 0 ? 0 : 1;
}

// The folder a file question starts in: the window's own, else the application's.
QString xferStartFolder(const QString& own, const AppPrefs* app, const QString AppPrefs::*shared)
{
    if (!own.isEmpty())
        return own;
    return app ? app->*shared : QString();
}

// own refers to the caller's stored folder, so both places change: this window's next question
// starts in the folder, and so does that of a window which has none of its own yet.
void xferRemember(QString& own, AppPrefs* app, QString AppPrefs::*shared, const QString& folder)
{
    own = folder;
    if (app)
        app->*shared = folder;
}

// Writes the log under its name in the temporary folder (never over an existing file)
// and opens it.
void xferShowLog(const QStringList& log, int mode)
{
    const QString path = XferFiles::writeNewFile(QDir::tempPath(), V::logFileName(mode, QDateTime()),
                                                 log.join(QLatin1Char('\n')).toUtf8());
    // An empty path means there is no file to open, and the request ends silently.
    if (!path.isEmpty())
        seams().desktop().openFile(path);
}

} // namespace

FileTransfer::FileTransfer(std::unique_ptr<FileTransferHost> host, DataConnection* link, AppPrefs* prefs, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_link(link), m_prefs(prefs)
{
}

FileTransfer::~FileTransfer() = default;

bool FileTransfer::running() const
{
    return m_state.xm && m_state.xm->isRunning();
}

// Puts a new transfer in m_state.xm and returns it unstarted. Callers test running() first,
// because the transfer it replaces loses its place there and could no longer be cancelled from
// here.
multiModem* FileTransfer::make(int mode)
{
    m_state.xm = multiModem::create(m_link ? &m_link->transport() : nullptr, mode, kRetry, kTimeoutSeconds, parent());
    // The handler holds a guarded pointer instead of a bare this, so an update that arrives after
    // this part is destroyed is dropped.
    QPointer<FileTransfer> self(this);
    m_state.xm->setUpdateHandler([self](multiModem* transfer, const QList<QVariantMap>& updates) {
        if (self)
            self->applyStatus(transfer, updates);
    });
    m_state.xm->StripPadding = false;
    m_state.xm->Verbose = false;
    // The transfer is made: the host may ask running() and look at it from here on.
    const std::shared_ptr<multiModem> transfer = m_state.xm;
    // The local share keeps the transfer alive through this call even if the host's work replaces
    // m_state.xm.
    m_host->transferStarting();
    return transfer.get();
}

bool FileTransfer::send(const QStringList& files, int mode)
{
    // Tested before make, which would replace the running transfer. The refusal is silent here;
    // sendFiles is the variant that shows a message.
    if (running())
        return false;
    make(mode)->Send(files);
    return true;
}

bool FileTransfer::receive(const QString& target, int mode)
{
    if (running())
        return false;
    make(mode)->Receive(target);
    return true;
}

void FileTransfer::cancel()
{
    // Only sets a flag: nothing waits here and the progress window stays open until applyStatus
    // sees a final status.
    if (m_state.xm)
        m_state.xm->Cancel = true;
}

void FileTransfer::lineClosed()
{
    // A finished transfer stays in m_state.xm until the next make, so having one does not mean
    // that it runs.
    if (m_state.xm && m_state.xm->isRunning())
        m_state.xm->lineClosed();
}

qint64 FileTransfer::status() const
{
    return m_state.xm ? m_state.xm->Status : 0;
}

bool FileTransfer::refuseSecond()
{
    if (!running())
        return false;
    if (m_host->scripted())
        return true;  // the client reads the refusal; nothing comes over the user's window
    if (m_state.mWinFileXferProgress)
        m_state.mWinFileXferProgress->raise();
    Globals::MsgBoxNew(QStringLiteral("A file transfer is already running in this window.\n\n"
                                      "Wait for it to end, or cancel it, before starting another one."),
                       48, messageTitle());
    return true;
}

bool FileTransfer::refuseUnsendable(const QStringList& files)
{
    // Stops at the first refused file, so one bad file holds back the whole list and gives one
    // message. A scripted window gets the same true result without the message.
    for (const QString& file : files) {
        const SendFileOpened checked = checkSendFile(file, kSendFileNoLimit);
        if (checked.result == SendFileRead::Ok)
            continue;
        if (!m_host->scripted())
            Globals::MsgBoxNew(sendFileRefusal(checked) + QStringLiteral("\n\n") + file, 16, messageTitle());
        return true;
    }
    return false;
}

QString FileTransfer::messageTitle() const
{
    return QStringLiteral("Quillmar - File Transfer (") + m_host->windowName() + QStringLiteral(")");
}

bool FileTransfer::askProtocol(const QString& task)
{
    QPointer<FileTransfer> self(this);
    m_state.FileXferAbort = true;  // any end of the dialog but OK
    m_host->askProtocol(task);
    // self is tested first, since the flag and the host are members and are gone if the dialog's
    // event loop destroyed this object.
    return self && !m_state.FileXferAbort && !m_host->closing();
}

void FileTransfer::sendFiles(const QStringList& files, int mode)
{
    if (!refuseSecond())
        send(files, mode);
}

void FileTransfer::receiveFiles(const QString& target, int mode)
{
    if (!refuseSecond())
        receive(target, mode);
}

void FileTransfer::sendCommand(bool again)
{
    if (refuseSecond())
        return;
    if (again) {
        const QStringList& files = m_state.files;
        // One missing file is enough to refuse the repeat, and so is an empty list, for which
        // all_of alone would return true.
        const bool usable = !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [](const QString& f) {
            return QFileInfo::exists(f);
        });
        if (!usable) {
            seams().desktop().beep();
            return;
        }
    } else {
        QPointer<FileTransfer> self(this);
        // False may also mean that this object is gone, so the return touches no member.
        if (!askProtocol(QStringLiteral("SEND")))
            return;
        Prompter::FileRequest request;
        request.directory = xferStartFolder(m_host->sendFolder(), m_prefs, &AppPrefs::LastSendTextFolder);
        request.filter = QStringLiteral("All Files (*)");
        request.parent = m_host->questionParent();
        QStringList chosen;
        // YMODEM takes several files in one transfer; the other modes get a single-file question,
        // and both answers end up in chosen.
        if (m_host->mode() == multiModem::YMODEM) {
            request.title = QStringLiteral("Send File(s)");
            request.prompt = QStringLiteral("Select one or more files to be sent");
            request.acceptCaption = QStringLiteral("Select Files");
            chosen = seams().prompter().openFiles(request);
            chosen.removeAll(QString());  // an empty name is no choice
        } else {
            request.title = QStringLiteral("Send File");
            request.prompt = QStringLiteral("Select a file to be sent");
            request.acceptCaption = QStringLiteral("Select File");
            const QString one = seams().prompter().openFile(request);
            if (!one.isEmpty())
                chosen << one;
        }
        // The file question can outlive this object, hence self before m_host. Leaving here keeps
        // the earlier list, so a cancelled question does not spoil a later repeat.
        if (!self || chosen.isEmpty() || m_host->closing())
            return;
        m_state.files = chosen;
        // The first file decides the folder: /home/me/a.bin stores /home/me.
        xferRemember(m_host->sendFolder(), m_prefs, &AppPrefs::LastSendTextFolder, QFileInfo(chosen.first()).absolutePath());
    }
    // Read only now because the protocol dialog may have changed it. A repeat shows no dialog and
    // uses the host's current mode, which can differ from that of the earlier send.
    const int mode = m_host->mode();
    // Raw passes on the first file alone and skips the file checks. The other modes are checked
    // first, and sendFiles then tests for a running transfer again, as one may have started while
    // the questions were open.
    if (mode == multiModem::Raw)
        m_host->sendText(m_state.files.first());
    else if (!refuseUnsendable(m_state.files))
        sendFiles(m_state.files, mode);
}

void FileTransfer::receiveCommand(bool again)
{
    if (refuseSecond())
        return;
    if (again) {
        // The target must still exist, be it the YMODEM folder or the single file an earlier
        // receive was given.
        if (m_state.ReceiveFolderitem.isEmpty() || !QFileInfo::exists(m_state.ReceiveFolderitem)) {
            seams().desktop().beep();
            return;
        }
    } else {
        QPointer<FileTransfer> self(this);
        if (!askProtocol(QStringLiteral("RECV")))
            return;
        Prompter::FileRequest request;
        request.directory = xferStartFolder(m_state.LastReceiveFolder, m_prefs, &AppPrefs::LastReceiveFolder);
        request.parent = m_host->questionParent();
        QString chosen;
        // With YMODEM the target is a folder; in the other modes the user names the one file.
        if (m_host->mode() == multiModem::YMODEM) {
            request.title = QStringLiteral("Receive Files");
            request.prompt = QStringLiteral("Select a folder for the received data");
            request.acceptCaption = QStringLiteral("Select");
            chosen = seams().prompter().selectFolder(request);
        } else {
            request.title = QStringLiteral("Receive File");
            request.prompt = QStringLiteral("Enter a name for the received file");
            request.acceptCaption = QStringLiteral("Save File");
            chosen = seams().prompter().saveFile(request);
        }
        if (!self || chosen.isEmpty() || m_host->closing())
            return;
        // absolutePath drops the last part of the path: the file /home/me/in/a.bin stores
        // /home/me/in, while a chosen folder /home/me/in stores its parent /home/me.
        xferRemember(m_state.LastReceiveFolder, m_prefs, &AppPrefs::LastReceiveFolder, QFileInfo(chosen).absolutePath());
        m_state.ReceiveFolderitem = chosen;
    }
    const int mode = m_host->mode();
    if (mode == multiModem::Raw)
        return;
    receiveFiles(m_state.ReceiveFolderitem, mode);
}

void FileTransfer::applyStatus(multiModem* transfer, const QList<QVariantMap>& updates)
{
    // The starting value counts as still running, so an empty batch ends nothing.
    qint64 status = -2;
    V::Outcome outcome;
    // A batch holds the records of many reads, writes and blocks: the lights take the state
    // of their last record and the progress window the last snapshot, once per batch.
    int txLight = -1, rxLight = -1;
    quint64 sent = 0, received = 0;
    const QVariantMap* shown = nullptr;
    for (const QVariantMap& record : updates) {
        if (!V::isSnapshot(record)) {
            if (const QVariant tx = V::value(record, QStringLiteral("TXBytes")); tx.isValid())
                xferCountBytes(txLight, sent, tx.toLongLong());
            else if (const QVariant rx = V::value(record, QStringLiteral("RXBytes")); rx.isValid())
                xferCountBytes(rxLight, received, rx.toLongLong());
            // The last record of the batch decides whether the transfer has ended, and a byte
            // record counts as still running.
            status = -2;
            continue;
        }
        status = V::number(record, QStringLiteral("Status"));
        switch (status) {
        case -3:
        case -2:
            shown = &record;
            break;
        case -1:
        case 0:
            outcome = V::outcome(record);
            break;
        case -10:
            break;
        // Other codes take over the message only and leave the style at its default. Code -10
        // above takes neither, so it ends the transfer without a message.
        default:
            outcome.message = V::outcome(record).message;
            break;
        }
        // A snapshot turns both lights off; a byte record later in the same batch can light one
        // again.
        txLight = rxLight = 1;
    }
    if (sent || received)
        m_host->countBytes(sent, received);
    if (txLight >= 0 || rxLight >= 0)
        m_host->showLights(txLight, rxLight);
    if (shown)
        m_host->showProgress(V::number(*shown, QStringLiteral("Status")) == -3 ? V::connecting(*shown)
                                                                              : V::transferring(*shown));

    // The end of the transfer, told once.
    if (status == -2 || status == -3)
        return;
    // Comes before the isDone test, so a repeated final status still closes the window but tells
    // nothing twice.
    m_host->closeProgress();
    if (!transfer || transfer->isDone)
        return;
    const bool ended = status >= -1 || status == -10;
    // Set before the outcome is told: its dialog may run an event loop that delivers another
    // batch, which must find the transfer done.
    if (ended)
        transfer->isDone = true;
    tellOutcome(*transfer, outcome, ended);
}

void FileTransfer::tellOutcome(multiModem& transfer, const V::Outcome& outcome, bool ended)
{
    if (!outcome.message.isEmpty() && !m_host->closing()) {
        QPointer<FileTransfer> self(this);
        const QString& message = outcome.message;
        const QString title = messageTitle();
        // A notification joins the paragraphs into one line: "Failed.\n\nNo answer" becomes
        // "Failed. - No answer".
        if (m_host->scripted()) {
            if (m_host->errorNotifications())
                m_host->notifyError(QString(message).replace(QStringLiteral("\n\n"), QStringLiteral(" - ")));
        } else if (outcome.style == 16) {
            // The transfer may go with the part while the dialog is up.
            const QStringList log = transfer.Log;
            const int mode = transfer.Mode();
            MyMessageDialog d;
            d.Icon = Prompter::Icon::Caution;
            d.ActionButton.Caption = QStringLiteral("Ok");
            d.CancelButton.Visible = false;
            d.AlternateActionButton.Visible = true;
            d.AlternateActionButton.Caption = QStringLiteral("Show log...");
            d.Title = title;
            d.Message = message;
            d.Explanation = QString();
            if (d.ShowModalWithin(m_host->questionParent()) == &d.AlternateActionButton)
                xferShowLog(log, mode);
        } else {
            Globals::MsgBoxNew(message, outcome.style, title, m_host->questionParent());
        }
        if (!self)
            return;
    }
    // Comes after the notification, so a scripted command is over only once its failure has been
    // reported. It also runs when there was no message.
    if (ended)
        m_host->endScript();
}

QWidget* FileTransfer::openProgress()
{
    auto* progress = new WinFileXferProgress(m_host->questionParent(), m_host->windowName());
    // The connections are made before the window is shown, because opened is emitted from its
    // first show event and would otherwise be missed.
    connect(progress, &WinFileXferProgress::cancelRequested, this, &FileTransfer::cancel);
    connect(progress, &WinFileXferProgress::opened, this, [this, progress] {
        m_state.mWinFileXferProgress = progress;
        if (Globals::TopMostWindowsExist())
            Globals::TopMost(progress, true);
    });
    connect(progress, &WinFileXferProgress::closed, this, [this, progress] {
        // Cleared only if it still names this window, so a late close cannot drop the pointer to a
        // newer one.
        if (m_state.mWinFileXferProgress == progress)
            m_state.mWinFileXferProgress = nullptr;
        m_host->progressWindowClosed(progress);
    });
    m_host->showProgressWindow(progress);
    progress->Update(QStringLiteral("Connecting..."), QString(), QString(), QString(), 0, 0);
    return progress;
}

QWidget* FileTransfer::progressWindow() const
{
    return m_state.mWinFileXferProgress.data();
}

void FileTransfer::updateProgressWindow(const V::Progress& p)
{
    // The cast gives null when no window is open, and the progress is then dropped.
    if (auto* progress = qobject_cast<WinFileXferProgress*>(progressWindow()))
        progress->Update(p.desc, p.prog, p.info, p.errors, p.value, p.maximum);
}

void FileTransfer::closeProgressWindow()
{
    // Closing emits closed, whose handler in openProgress clears the stored pointer and informs
    // the host.
    if (auto* progress = qobject_cast<WinFileXferProgress*>(progressWindow()))
        progress->closeWindow();
}
