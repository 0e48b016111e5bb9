// Capture, text-file, display and file-transfer commands: each hands its work to the window
// operation its menus and toolbar use; what the commands add is turning path texts into files.
#include "automation/ScriptEngine.h"

#include "automation/ScriptPaths.h"
#include "filetransfer/multiModem.h"
#include "terminal/window/winTerm.h"

#include <QFileInfo>

namespace {

bool scriptCapture(ScriptEngine& engine, qint64 id, const QString& path, bool append)
{
    return engine.onWindow(id, false, [&](winTerm& w) {
        const std::optional<QString> file = scriptFilePath(path);
        return file && w.StartCapture(*file, append);
    });
}

} // namespace

bool ScriptEngine::SendTextFile(qint64 id, const QString& path)
{
    return onWindow(id, false, [&](winTerm& w) {
        // Only a regular file that can be read is sent: a folder, a device or a file
        // without read permission is a failure, not a send of nothing.
        const std::optional<QString> file = scriptFilePath(path);
        if (!file)
            return false;
        const QFileInfo info(*file);
        if (!info.exists() || !info.isFile() || !info.isReadable())
            return false;
        w.files = QStringList{*file};
        w.settings().FileXferMode = 0;
        w.SendTextFile(*file);
        return true;
    });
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
    onWindow(id, [](winTerm& w) { w.StopCapture(); });
}

void ScriptEngine::CapturePause(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.PauseCapture(); });
}

void ScriptEngine::CaptureResume(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.ResumeCapture(); });
}

void ScriptEngine::DisplayAppend(qint64 id, const QByteArray& text)
{
    onWindow(id, [&](winTerm& w) {
        if (w.settings().ViewerMode != 0)
            return;  // only the plain view takes text
        w.AppendTextData(text);
        if (w.settings().UseKeywordFormatting)
            w.AppendTextData(QByteArray());
    });
}

void ScriptEngine::DisplayClear(qint64 id)
{
    onWindow(id, [](winTerm& w) {
        w.DisplayPlain(QByteArray());
        w.DisplayHex(QByteArray());
        w.DisplayChart(QByteArray(), false);
        w.DisplayRaster(QByteArray());
    });
}

void ScriptEngine::DisplayOn(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.DisplayON = true; });
}

void ScriptEngine::DisplayOff(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.DisplayON = false; });
}

// ---- File transfers ----
// These mark the window as scripted and leave it so: the transfer's end, reported by the
// window's status handling, clears the mark, so its outcome is not a message box. They hold
// no guard and do not wait for the transfer.

bool ScriptEngine::SendFiles(qint64 id, const QStringList& paths, qint64 mode)
{
    winTerm* w = window(id);
    if (!w || w->FileXferRunning())
        return false;  // one transfer at a time on a connection
    w->ScriptIsRunning = true;
    QStringList taken;
    for (const QString& path : paths) {
        const std::optional<QString> file = scriptFilePath(path);
        if (file && QFileInfo(*file).isFile())
            taken << *file;
    }
    w->files = taken;
    w->settings().FileXferMode = int(mode);
    w->SendFiles(taken, int(mode));
    return taken.size() == paths.size();
}

bool ScriptEngine::ReceiveFiles(qint64 id, const QString& target, qint64 mode)
{
    winTerm* w = window(id);
    if (!w || w->FileXferRunning())
        return false;
    const std::optional<QString> file = scriptFilePath(target);
    if (!file)
        return false;  // a relative target would land wherever the program runs
    w->ScriptIsRunning = true;
    w->ReceiveFolderitem = *file;
    w->settings().FileXferMode = int(mode);
    w->ReceiveFiles(*file, int(mode));
    return true;
}

qint64 ScriptEngine::FileTransferStatus(qint64 id)
{
    const winTerm* w = window(id);
    return w && w->xm ? w->xm->Status : 0;
}
