// The terminal window's side of a running transfer: byte counters and LEDs, the progress
// window, and at the end the outcome (message box, failure dialog with the protocol log,
// or a notification for a scripted window).
#include "controls/LED.h"
#include "filetransfer/WinFileXferProgress.h"
#include "filetransfer/XferFiles.h"
#include "filetransfer/XferStatusView.h"
#include "filetransfer/multiModem.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "terminal/window/winTerm.h"
#include "ui/Globals.h"
#include "ui/MyMessageDialog.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

namespace V = XferStatusView;

// Adds a byte record to its counter; the light's state after it: lit for bytes, off for none.
void xferCountBytes(int& light, quint64& counter, qint64 n)
{
    if (n > 0)
        counter += quint64(n);
    light = n > 0 ? 0 : 1;
}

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

} // namespace

void winTerm::FileXferStatusUpdateHandler(multiModem* transfer, const QList<QVariantMap>& updates)
{
    qint64 status = -2;
    QString message;
    int style = 0;
    // A batch holds the records of many reads, writes and blocks: the lights take the state
    // of their last record and the progress window the last snapshot, once per batch.
    int txLight = -1, rxLight = -1;
    const QVariantMap* shown = nullptr;
    for (const QVariantMap& record : updates) {
        if (!V::isSnapshot(record)) {
            if (const QVariant tx = V::value(record, QStringLiteral("TXBytes")); tx.isValid())
                xferCountBytes(txLight, ByteCountTX, tx.toLongLong());
            else if (const QVariant rx = V::value(record, QStringLiteral("RXBytes")); rx.isValid())
                xferCountBytes(rxLight, ByteCountRX, rx.toLongLong());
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
            message = V::outcome(record).message;
            style = status == -1 ? 16 : 48;
            break;
        case -10:
            break;
        default:
            message = V::outcome(record).message;
            break;
        }
        txLight = rxLight = 1;
    }
    if (txLight >= 0 && LEDTX())
        LEDTX()->Update(txLight, false);
    if (rxLight >= 0 && LEDRX())
        LEDRX()->Update(rxLight, false);
    if (auto* progress = qobject_cast<WinFileXferProgress*>(mWinFileXferProgress.data()); progress && shown) {
        if (V::number(*shown, QStringLiteral("Status")) == -3) {
            const V::Progress p = V::connecting(*shown);
            progress->Update(p.desc, p.prog, p.info, QString(), 0, 0);
        } else {
            const V::Progress p = V::transferring(*shown);
            progress->Update(p.desc, p.prog, p.info, p.errors, p.value, p.maximum);
        }
    }

    // The end of the transfer, handled once.
    if (status == -2 || status == -3)
        return;
    if (auto* progress = qobject_cast<WinFileXferProgress*>(mWinFileXferProgress.data()))
        progress->closeWindow();
    if (!transfer || transfer->isDone)
        return;
    const bool ended = status >= -1 || status == -10;
    if (ended)
        transfer->isDone = true;
    if (!message.isEmpty() && !isClosing) {
        QPointer<winTerm> self(this);
        const QString title = QStringLiteral("Quillmar - File Transfer (") + WindowTitle() + QStringLiteral(")");
        if (ScriptIsRunning) {
            if (settings().UseConnectionErrorNotifications) {
                if (AppContext* app = AppContext::current())
                    app->ErrorMessage(QStringLiteral("Quillmar"), QString(),
                                      QString(message).replace(QStringLiteral("\n\n"), QStringLiteral(" - ")), this,
                                      true, 0);
            }
        } else if (style == 16) {
            const QStringList log = transfer->Log;
            const int mode = transfer->Mode();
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
            Globals::MsgBoxNew(message, style, title);
        }
        if (!self)
            return;
    }
    if (ended)
        ScriptIsRunning = false;
}
