// Sending a whole block without typing it: a file or text dropped on a view, and the
// clipboard's text (read as hex in the hex view when it is nothing but hex pairs). Both go
// through Send with local echo and the usual start; a dropped file is sent by the transmit
// queue's sendTextFile (SendTextFile).
#include "terminal/window/winTerm.h"

#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/transmit/PasteData.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/Globals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

bool macroThreadBusy(winTerm* w)
{
    return w->txMacroThread() && w->txMacroThread()->isRunning();
}

}  // namespace

void winTerm::ProcessFileDrop(const QMimeData* item)
{
    if (!PortOpen || macroThreadBusy(this)) {
        seams().desktop().beep();
        return;
    }
    if (!item)
        return;
    QStringList dropped;
    for (const QUrl& url : item->urls())
        if (url.isLocalFile())
            dropped << url.toLocalFile();
    if (!dropped.isEmpty()) {
        if (dropped.size() > 1) {
            Globals::MsgBoxNew(QStringLiteral("Only single file drops are allowed."));
            return;
        }
        setSentFiles(dropped);
        settings().FileXferMode = 0;
        SendTextFile(dropped.first());
        return;
    }
    if (item->hasText())
        Send(item->text().toUtf8(), true, false, false, false);
}

void winTerm::PasteText()
{
    if (macroThreadBusy(this) || !PortOpen) {
        seams().desktop().beep();
        return;
    }
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    if (!clip || !clip->hasText())
        return;
    const QString text = clip->text();
    if (settings().ViewerMode == 1) {
        if (std::optional<QByteArray> bytes = hexPasteBytes(text)) {
            Send(*bytes, true, false, false, false);
            return;
        }
    }
    Send(text.toUtf8(), true, false, false, false);
}
