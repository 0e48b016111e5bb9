// Window and application commands: open, save, count, name, find, show, print and close
// terminal windows, the version text and quitting.
#include "automation/ScriptEngine.h"

#include "automation/ScriptPaths.h"
#include "prefs/AppContext.h"
#include "system/AboutModule.h"
#include "terminal/window/winTerm.h"
#include "ui/WindowRegistry.h"

#include <QPointer>
#include <QTimer>

namespace {

// A window's name: its title without the unsaved mark (every "*" removed), trimmed.
QString windowName(const QWidget* w)
{
    return w ? w->windowTitle().remove(u'*').trimmed() : QString();
}

} // namespace

ScriptEngine::ScriptEngine(WindowRegistry& windows) : m_windows(windows) {}

winTerm* ScriptEngine::window(qint64 id) const
{
    return qobject_cast<winTerm*>(m_windows.windowWithId(id));
}

bool ScriptEngine::ValBool(QStringView text)
{
    return text.compare(u"True", Qt::CaseInsensitive) == 0;
}

qint64 ScriptEngine::LoadSetting(const QString& path)
{
    ScriptNotifier guard;
    const std::optional<QString> file = scriptFilePath(path);
    AppContext* app = AppContext::current();
    if (!file || !app)
        return -1;
    return m_windows.idOf(app->ReadFolderItem(*file, true));
}

bool ScriptEngine::SaveSetting(qint64 id, const QString& path)
{
    return onWindow(id, false, [&](winTerm& w) {
        const std::optional<QString> file = scriptFilePath(path);
        if (!file)
            return false;
        w.Document = *file;
        return w.SaveSettings(QString(), false, false);
    });
}

qint64 ScriptEngine::WindowCount()
{
    ScriptNotifier guard;
    return m_windows.idCount();
}

void ScriptEngine::Quit()
{
    ScriptNotifier guard;
    if (AppContext* app = AppContext::current())
        app->DoQuit();
}

void ScriptEngine::CloseWindow(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.closeTerminal(false); });
}

qint64 ScriptEngine::NewWindow()
{
    ScriptNotifier guard;
    AppContext* app = AppContext::current();
    return app ? m_windows.idOf(app->NewTerminal()) : -1;
}

qint64 ScriptEngine::WindowID(qint64 index)
{
    ScriptNotifier guard;
    return m_windows.idAt(index);
}

QString ScriptEngine::WindowName(qint64 index)
{
    ScriptNotifier guard;
    return windowName(m_windows.terminalAt(index));
}

qint64 ScriptEngine::IndexOfWindowID(qint64 id)
{
    return m_windows.indexOfId(id);
}

QString ScriptEngine::QuillmarVersion()
{
    return AboutModule::ShortVersionString();
}

qint64 ScriptEngine::WindowIDfromName(const QString& name)
{
    ScriptNotifier guard;
    // The first terminal with the name, in the order they opened; letter case ignored.
    for (qint64 i = 0; i < m_windows.idCount(); ++i)
        if (windowName(m_windows.terminalAt(i)).compare(name, Qt::CaseInsensitive) == 0)
            return m_windows.idAt(i);
    return -1;
}

bool ScriptEngine::Print(qint64 id)
{
    return onWindow(id, false, [](winTerm& w) { return w.DoPrint(false); });
}

void ScriptEngine::ShowWindow(qint64 id)
{
    onWindow(id, [](winTerm& w) { w.show(); });
}

qint64 ScriptEngine::GetFrontmostWindow()
{
    for (QWidget* candidate : m_windows.frontToBack()) {
        auto* w = qobject_cast<winTerm*>(candidate);
        if (w && w->isVisible())
            return m_windows.idOf(w);
    }
    return -1;
}

void ScriptEngine::PauseDisplay(qint64 id, bool pause)
{
    onWindow(id, [pause](winTerm& w) { w.DoPauseDisplay(pause); });
}

void ScriptEngine::SetFrontmostWindow(qint64 id, bool foreground)
{
    onWindow(id, [foreground, windows = QPointer<WindowRegistry>(&m_windows)](winTerm& w) {
        w.show();
        if (!foreground)
            return;
        // The window is the timer's context: once it is closed, nothing happens.
        QTimer::singleShot(200, &w, [windows, target = QPointer<winTerm>(&w)] {
            if (windows && target && !target->isClosing)
                windows->bringToFront(target);
        });
    });
}
