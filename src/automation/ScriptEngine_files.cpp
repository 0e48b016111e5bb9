// Capture, text-file, display and file-transfer commands: each hands its work to the window
// operation its menus and toolbar use; what the commands add is turning path texts into files.
// SendTextFile answers once the window's queue has read its file and handed it on, without
// holding the event loop: it is a coroutine.
#include "automation/ScriptEngine.h"

#include "automation/ScriptPaths.h"
#include "files/SendFile.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TransmitSettings.h"

namespace {

bool scriptCapture(ScriptEngine& engine, qint64 id, const QString& path, bool append)
{
    return engine.onWindow(id, false, [&](TerminalControl& w) {
        const std::optional<QString> file = scriptFilePath(path);
        return file && w.startCapture(*file, append);
    });
}

} // namespace

QCoro::Task<bool> ScriptEngine::SendTextFile(qint64 id, QString path)
{
    const TerminalPointer w = window(id);
    if (!w)
        co_return false;
    ScriptNotifier guard(w);
    // Sent through the window's queue as the menu's file is, and answered once the queue has
    // handed it on. Only a file the window sends is a success: a file handed in while the
    // connection cannot send (closed, or a server waiting for its client), a folder, a
    // device, a file without read permission or one over the size limit is a failure, not a
    // send of nothing, and so is a file let go while it was read (a file without a true size
    // is read in pieces between events): Cancel, a closed connection or a closed window.
    const std::optional<QString> file = scriptFilePath(path);
    if (!file)
        co_return false;
    QCoro::Task<bool> sending = w->sendTextFile(*file);
    const bool sent = co_await std::move(sending);
    if (!w || !sent)
        co_return false;
    w->setSentFiles(QStringList{*file});
    w->settings<TransmitSettings>().FileXferMode = 0;
    co_return true;
}

bool ScriptEngine::CaptureStart(qint64 id, const QString& path)
{
    return scriptCapture(*this, id, path, false);
}

bool ScriptEngine::CaptureAppend(qint64 id, const QString& path)
{
    return scriptCapture(*this, id, path, true);
}

void ScriptEngine::CaptureStop(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.stopCapture(); });
}

void ScriptEngine::CapturePause(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.pauseCapture(); });
}

void ScriptEngine::CaptureResume(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.resumeCapture(); });
}

QCoro::Task<> ScriptEngine::DisplayAppend(qint64 id, QByteArray text)
{
    // Texts handed in together are drawn together, a slice a pass of the event loop, in order.
    const TerminalPointer w = window(id);
    if (!w)
        co_return;
    ScriptNotifier guard(w);
    // Made apart from the co_await: gcc 12 gives a temporary of an awaited call no linkage.
    QCoro::Task<> shown = w->showTextInTurn(std::move(text));
    co_await std::move(shown);
}

void ScriptEngine::DisplayClear(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.clearViews(); });
}

void ScriptEngine::DisplayOn(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.setDisplayOn(true); });
}

void ScriptEngine::DisplayOff(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.setDisplayOn(false); });
}

// ---- File transfers ----
// These mark the window as scripted and leave it so: the transfer's end, reported by the
// window's status handling, clears the mark, so its outcome is not a message box. They hold
// no guard and do not wait for the transfer.

bool ScriptEngine::SendFiles(qint64 id, const QStringList& paths, qint64 mode)
{
    TerminalControl* w = window(id);
    if (!w || w->transferRunning())
        return false;  // one transfer at a time on a connection
    w->setScripted(true);
    // Only a file the transfer can send is taken: a folder, a device, a file it cannot read
    // (its first bytes) is left out, and the answer is false. Each file is read when its
    // turn comes (a file without a true size to its end then, between events), so one that
    // cannot be sent then fails the transfer.
    QStringList taken;
    for (const QString& path : paths) {
        const std::optional<QString> file = scriptFilePath(path);
        if (file && checkSendFile(*file, kSendFileNoLimit).result == SendFileRead::Ok)
            taken << *file;
    }
    w->setSentFiles(taken);
    w->settings<TransmitSettings>().FileXferMode = int(mode);
    w->sendFiles(taken, int(mode));
    return taken.size() == paths.size();
}

bool ScriptEngine::ReceiveFiles(qint64 id, const QString& target, qint64 mode)
{
    TerminalControl* w = window(id);
    if (!w || w->transferRunning())
        return false;
    const std::optional<QString> file = scriptFilePath(target);
    if (!file)
        return false;  // a relative target would land wherever the program runs
    w->setScripted(true);
    w->setReceiveTarget(*file);
    w->settings<TransmitSettings>().FileXferMode = int(mode);
    w->receiveFiles(*file, int(mode));
    return true;
}

qint64 ScriptEngine::FileTransferStatus(qint64 id)
{
    const TerminalControl* w = window(id);
    return w ? w->transferStatus() : 0;
}
