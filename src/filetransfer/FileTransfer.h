// FileTransfer: a terminal's XMODEM/YMODEM transfers. It runs the Send and Receive commands
// (the protocol question, the file questions, the repeats), starts one transfer at a time
// (multiModem) over the window's link (its DataConnection), owns the transfers' run state
// (FileTransferState) and turns the transfer's status records into what the host shows:
// byte counts, the lights' state, the progress window and, once, the outcome (message box,
// failure dialog with the protocol log, notification). The window keeps only what is its
// own (the protocol dialog, the lights, counters, its binding to a dialog) behind
// FileTransferHost.
//
//   FileTransfer transfers(std::make_unique<MyHost>(...), &link, AppPrefs::current(), window);
//   transfers.send({"/home/me/a.bin"}, multiModem::YMODEM);   // false: one already runs
//   transfers.running();                                        // the line's only reader now
//   transfers.sendCommand(false);                               // asks, then sends
#pragma once

#include "filetransfer/FileTransferState.h"
#include "filetransfer/XferStatusView.h"
#include "terminal/receive/ReceiveStages.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

struct AppPrefs;
class DataConnection;
class QWidget;

class FileTransferHost {
public:
    virtual ~FileTransferHost() = default;
    // Called once a transfer is made, before it starts: hand what arrived before it to the
    // receive path, open the progress window where there is one (FileTransfer::openProgress).
    virtual void transferStarting() = 0;
    // The bytes a batch of records adds to the sent and received counters.
    virtual void countBytes(quint64 sent, quint64 received) = 0;
    // The lights' last state in a batch: 0 lit, 1 off, -1 unchanged.
    virtual void showLights(int tx, int rx) = 0;
    // The progress a batch ends with, and the end of the transfer (the window shows them in
    // the part's progress window: FileTransfer::updateProgressWindow, closeProgressWindow).
    virtual void showProgress(const XferStatusView::Progress& progress) = 0;
    virtual void closeProgress() = 0;

    // ---- The progress window (FileTransfer::openProgress) ----
    // Shows it bound to the window, without waiting for it.
    virtual void showProgressWindow(QWidget* progress) = 0;
    // It closed: the window lets its binding to it go.
    virtual void progressWindowClosed(QWidget* progress) = 0;

    // ---- The outcome, told once per transfer ----
    // A scripted window's failures and results go out as notifications when this holds.
    virtual bool errorNotifications() = 0;
    virtual void notifyError(const QString& message) = 0;
    // The transfer ended: the automation command that started it is over.
    virtual void endScript() = 0;

    // ---- What the Send and Receive commands ask of the window ----
    // The mode the commands use (the protocol dialog sets it).
    virtual int mode() = 0;
    // Shows the protocol dialog for "SEND" or "RECV" modally; OK clears the part's
    // FileXferAbort. It runs a nested event loop: the part may be gone when it returns.
    virtual void askProtocol(const QString& task) = 0;
    // The parent of the file questions; the window's title names the messages.
    virtual QWidget* questionParent() = 0;
    virtual QString windowName() = 0;
    virtual bool closing() = 0;
    virtual bool scripted() = 0;  // an automation command runs: no message boxes
    // The folder the file questions of a send start in, shared with the text file send.
    virtual QString& sendFolder() = 0;
    // Mode Raw: sends the file as text.
    virtual void sendText(const QString& file) = 0;
};

class FileTransfer : public QObject, public LineClaim {
    Q_OBJECT
public:
    static constexpr int kRetry = 16;           // errors in a row a transfer gets past; the next ends it
    static constexpr int kTimeoutSeconds = 20;  // an answer's time-out

    // A new transfer runs over `link` (none: it finds its line closed); the file questions
    // start in, and remember, the application's folders in `prefs` (none: the window's
    // only). `parent` is the window: its destruction stops a running transfer.
    FileTransfer(std::unique_ptr<FileTransferHost> host, DataConnection* link, AppPrefs* prefs, QObject* parent);
    ~FileTransfer() override;

    // True while the latest transfer runs: it alone reads the line then.
    bool running() const;
    // The receive pipeline leaves the line alone while a transfer runs.
    bool holdsLine() const override { return running(); }
    // Each starts a transfer in `mode` unless one runs (false then).
    bool send(const QStringList& files, int mode);
    bool receive(const QString& target, int mode);
    // The user's cancel of the running transfer.
    void cancel();
    // The window's connection closed: the running transfer ends with it (a file it reads
    // is let go at once), and never goes on over a later connection.
    void lineClosed();
    // The latest transfer's status code (XferCore::Status); 0 without one.
    qint64 status() const;

    // The Send File(s) and Receive File(s) commands: one transfer at a time (a second is
    // refused with a message and raises the progress window); `again` repeats the latest
    // files or target when they still exist (a beep otherwise), else the protocol and the
    // files are asked for. A file the transfer could not send whole (not a regular file,
    // unreadable, see files/SendFile.h) is refused with a message before anything starts.
    // Mode Raw sends the file as text and receives nothing. They may run nested event
    // loops: the part may be gone when they return.
    void sendCommand(bool again);
    void receiveCommand(bool again);
    // SendFiles and ReceiveFiles of the window: the same refusal, then send or receive.
    void sendFiles(const QStringList& files, int mode);
    void receiveFiles(const QString& target, int mode);

    // A batch of the transfer's status records, oldest first (see XferCore). The end of a
    // transfer shows its outcome (a message, the failure dialog that offers the log, or a
    // notification for a scripted window), which may run a nested event loop: the part may
    // be gone when it returns.
    void applyStatus(multiModem* transfer, const QList<QVariantMap>& updates);

    // The progress window of a transfer, child of the host's window: made, bound (its
    // Cancel cancels the transfer) and shown through the host; "Connecting..." until the
    // first progress.
    QWidget* openProgress();
    // The progress window shown, if any, and what the host shows in it.
    QWidget* progressWindow() const;
    void updateProgressWindow(const XferStatusView::Progress& progress);
    void closeProgressWindow();

    FileTransferState& state() { return m_state; }
    const FileTransferState& state() const { return m_state; }

private:
    multiModem* make(int mode);
    // True (after the message) when a transfer runs.
    bool refuseSecond();
    // True (after the message) when one of the files is refused by the checks of its first
    // bytes (checkSendFile); a file without a true size is measured when its turn comes.
    bool refuseUnsendable(const QStringList& files);
    QString messageTitle() const;
    // Asks for the protocol; false when nothing was chosen or the part is gone.
    bool askProtocol(const QString& task);
    void tellOutcome(multiModem& transfer, const XferStatusView::Outcome& outcome, bool ended);

    std::unique_ptr<FileTransferHost> m_host;
    DataConnection* const m_link;
    AppPrefs* const m_prefs;
    FileTransferState m_state;
};
