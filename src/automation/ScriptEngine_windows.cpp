// Window and application commands: open, save, count, name, find, show, print and close
// terminal windows, the version text and quitting.
#include "automation/ScriptEngine.h"

#include "automation/ScriptPaths.h"
#include "automation/TerminalStore.h"
#include "prefs/AppContext.h"
#include "system/AboutModule.h"
#include "terminal/window/winTerm.h"
#include "ui/WindowOrder.h"

#include <QPointer>
#include <QTimer>

ScriptEngine::ScriptEngine(TerminalStore& store) : m_store(store) {}

winTerm* ScriptEngine::window(qint64 id) const
{
    return m_store.LookupWindow(id);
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
    return m_store.LookupID(app->ReadFolderItem(*file, true));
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
    return m_store.Count();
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
    return app ? m_store.LookupID(app->NewTerminal()) : -1;
}

qint64 ScriptEngine::WindowID(qint64 index)
{
    ScriptNotifier guard;
    return m_store.ID(index);
}

QString ScriptEngine::WindowName(qint64 index)
{
    ScriptNotifier guard;
    return m_store.WindowName(index);
}

qint64 ScriptEngine::IndexOfWindowID(qint64 id)
{
    return m_store.IndexOfID(id);
}

QString ScriptEngine::QuillmarVersion()
{
    return AboutModule::ShortVersionString();
}

qint64 ScriptEngine::WindowIDfromName(const QString& name)
{
    ScriptNotifier guard;
    return m_store.LookupID(m_store.LookupWindow(name));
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
    for (QWidget* candidate : WindowOrder::frontToBack()) {
        auto* w = qobject_cast<winTerm*>(candidate);
        if (w && w->isVisible())
            return m_store.LookupID(w);
    }
    return -1;
}

void ScriptEngine::PauseDisplay(qint64 id, bool pause)
{
    onWindow(id, [pause](winTerm& w) { w.DoPauseDisplay(pause); });
}

void ScriptEngine::SetFrontmostWindow(qint64 id, bool foreground)
{
    onWindow(id, [foreground](winTerm& w) {
        w.show();
        if (!foreground)
            return;
        // The window is the timer's context: once it is closed, nothing happens.
        QTimer::singleShot(200, &w, [target = QPointer<winTerm>(&w)] {
            if (target && !target->isClosing)
                WindowOrder::bringToFront(target);
        });
    });
}
