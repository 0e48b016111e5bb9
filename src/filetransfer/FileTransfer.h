// FileTransfer: a terminal's XMODEM/YMODEM transfers. It starts one transfer at a time
// (multiModem) over the Transport its host names, owns the transfer's run state
// (FileTransferState) and turns the transfer's status records into what the host shows:
// byte counts, the lights' state, the progress lines and, once, the outcome. The window
// keeps only what is its own (the progress window, the lights, the message boxes) behind
// FileTransferHost.
//
//   FileTransfer transfers(std::make_unique<MyHost>(...), state, window);
//   transfers.send({"/home/me/a.bin"}, multiModem::YMODEM);   // false: one already runs
//   transfers.running();                                        // the line's only reader now
#pragma once

#include "filetransfer/FileTransferState.h"
#include "filetransfer/XferStatusView.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class Transport;

class FileTransferHost {
public:
    virtual ~FileTransferHost() = default;
    // The line a new transfer runs over; none: the transfer finds its line closed.
    virtual Transport* transport() = 0;
    // Called once a transfer is made, before it starts: show its progress, hand what
    // arrived before it to the receive path.
    virtual void transferStarting() = 0;
    // The bytes a batch of records adds to the sent and received counters.
    virtual void countBytes(quint64 sent, quint64 received) = 0;
    // The lights' last state in a batch: 0 lit, 1 off, -1 unchanged.
    virtual void showLights(int tx, int rx) = 0;
    virtual void showProgress(const XferStatusView::Progress& progress) = 0;
    virtual void closeProgress() = 0;
    // The final status, told once per transfer: its outcome ("" for the user's own cancel)
    // and whether the transfer ended. It may run a nested event loop: the part may be gone
    // when it returns.
    virtual void transferEnded(multiModem& transfer, const XferStatusView::Outcome& outcome, bool ended) = 0;
};

class FileTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetry = 16;           // errors in a row before a transfer gives up
    static constexpr int kTimeoutSeconds = 20;  // an answer's time-out

    // `parent` is the window: its destruction stops a running transfer.
    FileTransfer(std::unique_ptr<FileTransferHost> host, FileTransferState& state, QObject* parent);
    ~FileTransfer() override;

    // True while the latest transfer runs: it alone reads the line then.
    bool running() const;
    // Each starts a transfer in `mode` unless one runs (false then).
    bool send(const QStringList& files, int mode);
    bool receive(const QString& target, int mode);
    // The user's cancel of the running transfer.
    void cancel();

    // A batch of the transfer's status records, oldest first (see XferCore).
    void applyStatus(multiModem* transfer, const QList<QVariantMap>& updates);

    FileTransferState& state() { return m_state; }

private:
    multiModem* make(int mode);

    std::unique_ptr<FileTransferHost> m_host;
    FileTransferState& m_state;
};
