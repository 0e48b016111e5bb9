#include "filetransfer/FileTransfer.h"

#include "filetransfer/multiModem.h"

#include <QPointer>

namespace {

namespace V = XferStatusView;

// Adds a byte record to its counter; the light's state after it: lit for bytes, off for none.
void xferCountBytes(int& light, quint64& counter, qint64 n)
{
    if (n > 0)
        counter += quint64(n);
    light = n > 0 ? 0 : 1;
}

} // namespace

FileTransfer::FileTransfer(std::unique_ptr<FileTransferHost> host, FileTransferState& state, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_state(state)
{
}

FileTransfer::~FileTransfer() = default;

bool FileTransfer::running() const
{
    return m_state.xm && m_state.xm->isRunning();
}

multiModem* FileTransfer::make(int mode)
{
    m_state.xm = multiModem::create(m_host->transport(), mode, kRetry, kTimeoutSeconds, parent());
    QPointer<FileTransfer> self(this);
    m_state.xm->setUpdateHandler([self](multiModem* transfer, const QList<QVariantMap>& updates) {
        if (self)
            self->applyStatus(transfer, updates);
    });
    m_state.xm->StripPadding = false;
    m_state.xm->Verbose = false;
    // The transfer is made: the host may ask running() and look at it from here on.
    const std::shared_ptr<multiModem> transfer = m_state.xm;
    m_host->transferStarting();
    return transfer.get();
}

bool FileTransfer::send(const QStringList& files, int mode)
{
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
    if (m_state.xm)
        m_state.xm->Cancel = true;
}

void FileTransfer::applyStatus(multiModem* transfer, const QList<QVariantMap>& updates)
{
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
        default:
            outcome.message = V::outcome(record).message;
            break;
        }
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
    m_host->closeProgress();
    if (!transfer || transfer->isDone)
        return;
    const bool ended = status >= -1 || status == -10;
    if (ended)
        transfer->isDone = true;
    m_host->transferEnded(*transfer, outcome, ended);
}
