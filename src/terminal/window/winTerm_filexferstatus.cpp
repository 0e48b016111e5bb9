// The terminal window's side of its transfers (WinTermFileTransferHost): the transport a
// transfer runs over, byte counters and LEDs, the progress window, the protocol dialog and
// what the commands' questions need, and at the end the outcome (message box, failure
// dialog with the protocol log, or a notification for a scripted window).
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/WinFileXferProgress.h"
#include "filetransfer/XferFiles.h"
#include "filetransfer/XferStatusView.h"
#include "filetransfer/multiModem.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "terminal/transmit/TransmitState.h"
#include "prefs/AppServices.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"
#include "ui/MyMessageDialog.h"

#include <QDialog>
#include <QDir>
#include <QTemporaryFile>

namespace {

namespace V = XferStatusView;

// Writes the log under its name in the temporary folder (never over an existing file)
// and opens it.
void xferShowLog(const QStringList& log, int mode)
{
    QTemporaryFile temp(QDir(QDir::tempPath()).filePath(QStringLiteral("Quillmar_log_XXXXXX")));
    temp.setAutoRemove(false);
    if (!temp.open())
        return;
    const QByteArray text = log.join(QLatin1Char('\n')).toUtf8();
    const bool written = temp.write(text) == text.size() && temp.flush();
    temp.close();
    if (!written) {
        temp.remove();
        return;
    }
    const QString name = V::logFileName(mode, QDateTime());
    const QDir folder(QDir::tempPath());
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? name : name.chopped(4) + QStringLiteral("_%1.txt").arg(n);
        const QString path = folder.filePath(candidate);
        if (XferFiles::renameNoReplace(temp.fileName(), path)) {
            seams().desktop().openFile(path);
            return;
        }
    }
    temp.remove();
}

class WinTermFileTransferHost : public FileTransferHost {
public:
    explicit WinTermFileTransferHost(winTerm& w) : m_w(w) {}

    Transport* transport() override { return m_w.tPort() ? &m_w.tPort()->transport() : nullptr; }

    void transferStarting() override
    {
        // What arrived before the transfer still goes through the receive pipeline; what
        // arrives while the progress window opens (the peer's first request) is the transfer's.
        m_w.GetReceivedData(QByteArray());
        if (auto* progress = qobject_cast<WinFileXferProgress*>(m_w.OpenFileXferProgress()))
            progress->Update(QStringLiteral("Connecting..."), QString(), QString(), QString(), 0, 0);
    }

    void countBytes(quint64 sent, quint64 received) override
    {
        m_w.ByteCountTX += sent;
        m_w.ByteCountRX += received;
    }

    void showLights(int tx, int rx) override
    {
        if (tx >= 0 && m_w.LEDTX())
            m_w.LEDTX()->Update(tx, false);
        if (rx >= 0 && m_w.LEDRX())
            m_w.LEDRX()->Update(rx, false);
    }

    void showProgress(const V::Progress& p) override
    {
        if (auto* progress = qobject_cast<WinFileXferProgress*>(shownProgress()))
            progress->Update(p.desc, p.prog, p.info, p.errors, p.value, p.maximum);
    }

    void closeProgress() override
    {
        if (auto* progress = qobject_cast<WinFileXferProgress*>(shownProgress()))
            progress->closeWindow();
    }

    void transferEnded(multiModem& transfer, const V::Outcome& outcome, bool ended) override
    {
        winTerm& w = m_w;  // this host goes with the window's part, maybe inside a dialog below
        if (!outcome.message.isEmpty() && !w.isClosing) {
            QPointer<winTerm> self(&w);
            const QString& message = outcome.message;
            const QString title = QStringLiteral("Quillmar - File Transfer (") + w.WindowTitle() + QStringLiteral(")");
            if (w.ScriptIsRunning) {
                if (w.settings().UseConnectionErrorNotifications) {
                    if (AppServices* app = AppServices::current())
                        app->ErrorMessage(QStringLiteral("Quillmar"), QString(),
                                          QString(message).replace(QStringLiteral("\n\n"), QStringLiteral(" - ")), &w,
                                          true, 0);
                }
            } else if (outcome.style == 16) {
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
                if (d.ShowModal() == &d.AlternateActionButton)
                    xferShowLog(log, mode);
            } else {
                Globals::MsgBoxNew(message, outcome.style, title);
            }
            if (!self)
                return;
        }
        if (ended)
            w.ScriptIsRunning = false;
    }

    int mode() override { return m_w.settings().FileXferMode; }

    void askProtocol(const QString& task) override
    {
        if (!winTerm::createFileXferConfig)
            return;
        winTerm& w = m_w;  // this host goes with the window's part, maybe inside the dialog
        QPointer<QDialog> dialog = winTerm::createFileXferConfig(&w, task);
        if (dialog)
            w.ShowLocalModalWindow(dialog, true);
        delete dialog.data();
    }

    QWidget* questionParent() override { return &m_w; }
    QString title() override { return m_w.WindowTitle(); }
    bool closing() override { return m_w.isClosing; }
    bool scripted() override { return m_w.ScriptIsRunning; }
    QString& sendFolder() override { return m_w.transmitState().LastSendTextFolder; }
    void sendText(const QString& file) override { m_w.SendTextFile(file); }

private:
    QWidget* shownProgress() { return m_w.fileTransfer()->state().mWinFileXferProgress.data(); }

    winTerm& m_w;
};

} // namespace

FileTransfer* winTerm::fileTransfer()
{
    if (!m_fileTransfer)
        m_fileTransfer = new FileTransfer(std::make_unique<WinTermFileTransferHost>(*this), this);
    return m_fileTransfer;
}

void winTerm::FileXferStatusUpdateHandler(multiModem* transfer, const QList<QVariantMap>& updates)
{
    fileTransfer()->applyStatus(transfer, updates);
}
