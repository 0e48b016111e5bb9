// The terminal window's file transfers: its FileTransfer part (the questions, the repeats,
// the transfers, the progress window and the outcome are the part's), made with the link it
// runs over and the window's side of them (WinTermFileTransferHost: counters, lights, the
// protocol dialog, its binding to the progress window).
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "filetransfer/FileTransfer.h"
#include "filetransfer/XferStatusView.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "terminal/transmit/TransmitQueue.h"

#include <QDialog>
#include <QPointer>

namespace {

class WinTermFileTransferHost : public FileTransferHost {
public:
    explicit WinTermFileTransferHost(winTerm& w) : m_w(w) {}

    void transferStarting() override
    {
        // What arrived before the transfer still goes through the receive pipeline; what
        // arrives while the progress window opens (the peer's first request) is the transfer's.
        m_w.receivePipeline().intake();
        m_w.fileTransfer()->openProgress();
    }

    void countBytes(quint64 sent, quint64 received) override
    {
        m_w.connectionPart()->ByteCountTX += sent;
        m_w.connectionPart()->ByteCountRX += received;
    }

    void showLights(int tx, int rx) override
    {
        const StatusBarControls& lights = m_w.indicators().controls();
        if (tx >= 0 && lights.txLED)
            lights.txLED->Update(tx, false);
        if (rx >= 0 && lights.rxLED)
            lights.rxLED->Update(rx, false);
    }

    void showProgress(const XferStatusView::Progress& p) override { m_w.fileTransfer()->updateProgressWindow(p); }
    void closeProgress() override { m_w.fileTransfer()->closeProgressWindow(); }

    void showProgressWindow(QWidget* progress) override { m_w.showOverTerminal(progress, false); }

    void progressWindowClosed(QWidget* progress) override
    {
        m_w.hideInvisibleCanvas();
        if (m_w.CurrentModalWindow == progress)
            m_w.CurrentModalWindow = nullptr;
    }

    bool errorNotifications() override { return m_w.settings().UseConnectionErrorNotifications; }

    void notifyError(const QString& message) override
    {
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(QStringLiteral("Quillmar"), QString(), message, &m_w, true, 0);
    }

    void endScript() override { m_w.ScriptIsRunning = false; }

    int mode() override { return m_w.settings().FileXferMode; }

    void askProtocol(const QString& task) override
    {
        if (!winTerm::createFileXferConfig)
            return;
        winTerm& w = m_w;  // this host goes with the window's part, maybe inside the dialog
        QPointer<QDialog> dialog = winTerm::createFileXferConfig(&w, task);
        if (dialog)
            w.showOverTerminal(dialog, true);
        delete dialog.data();
    }

    QWidget* questionParent() override { return &m_w; }
    QString windowName() override { return m_w.settingsDocument().windowName(); }
    bool closing() override { return m_w.isClosing; }
    bool scripted() override { return m_w.ScriptIsRunning; }
    QString& sendFolder() override { return m_w.transmitQueue()->state().LastSendTextFolder; }
    void sendText(const QString& file) override { m_w.transmitQueue()->sendTextFile(file); }

private:
    winTerm& m_w;
};

} // namespace

FileTransfer* WinTermParts::fileTransfer(winTerm& w)
{
    auto* transfers = new FileTransfer(std::make_unique<WinTermFileTransferHost>(w), w.connection(), AppPrefs::current(), &w);
    w.receivePipeline().addLineClaim(transfers);  // a transfer reads the line itself
    return transfers;
}


bool& winTerm::fileXferAbort() { return fileTransfer()->state().FileXferAbort; }

