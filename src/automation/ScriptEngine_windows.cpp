// Window and application commands: open, save, count, name, find, show, print and close
// terminal windows, the version text and quitting.
#include "automation/ScriptEngine.h"

#include "automation/ScriptPaths.h"
#include "prefs/AppServices.h"
#include "system/AboutModule.h"
#include "terminal/control/TerminalControl.h"
#include "ui/WindowRegistry.h"

#include <QPointer>
#include <QTimer>

namespace {

// A window's name: its title without the unsaved mark (every "*" removed), trimmed.
QString windowName(const QWidget* w)
{
    // windowTitle() returns a copy, so the removal leaves the window's own title as it is. A null
    // window gives an empty name.
    return w ? w->windowTitle().remove(u'*').trimmed() : QString();
}

} // namespace

ScriptEngine::ScriptEngine(WindowRegistry& windows) : m_windows(windows) {}

TerminalControl* ScriptEngine::window(qint64 id) const
{
    return TerminalControl::of(m_windows.windowWithId(id));
}

// The whole text must be the word, in any letter case: "TRUE" is true, while "1", "yes" and "
// True" with a leading space are false.
bool ScriptEngine::ValBool(QStringView text)
{
    return text.compare(u"True", Qt::CaseInsensitive) == 0;
}

// Returns the ID of the terminal the file opened in. An unusable path, missing application
// services and a file that opens no terminal all give -1, so the caller cannot tell them apart.
qint64 ScriptEngine::LoadSetting(const QString& path)
{
    // There is no window to mark yet, so the guard marks the application alone. It must stay a
    // named local to live until the file has been read.
    ScriptNotifier guard;
    const std::optional<QString> file = scriptFilePath(path);
    AppServices* app = AppServices::current();
    if (!file || !app)
        return -1;
    TerminalControl* opened = app->ReadFolderItem(*file, true);
    return opened ? m_windows.idOf(opened->widget()) : -1;
}

bool ScriptEngine::SaveSetting(qint64 id, const QString& path)
{
    return onWindow(id, false, [&](TerminalControl& w) {
        // The path is checked before the save starts, so an empty or relative one returns false
        // with nothing written.
        const std::optional<QString> file = scriptFilePath(path);
        if (!file)
            return false;
        return w.saveSettingsTo(*file);
    });
}

qint64 ScriptEngine::WindowCount()
{
    ScriptNotifier guard;
    return m_windows.idCount();
}

QString ScriptEngine::Quit()
{
    ScriptNotifier guard;
    AppServices* app = AppServices::current();
    if (!app)
        return {};
    app->DoQuit();
    // Read after DoQuit(), so the list holds what still keeps the quit waiting. Entries A and B
    // are reported as "A; B"; an empty answer means nothing waits, or there were no application
    // services.
    const QStringList waits = app->quitWaitsFor();
    if (waits.isEmpty())
        return {};
    return QStringLiteral("The quit waits for the user to close: ") + waits.join(QStringLiteral("; "));
}

void ScriptEngine::CloseWindow(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.closeWindow(false); });
}

qint64 ScriptEngine::NewWindow()
{
    ScriptNotifier guard;
    AppServices* app = AppServices::current();
    TerminalControl* opened = app ? app->NewTerminal() : nullptr;
    return opened ? m_windows.idOf(opened->widget()) : -1;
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

// The given name is compared as it stands, while window names have lost every "*" and their outer
// spaces; a name passed with its unsaved mark therefore matches nothing.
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
    return onWindow(id, false, [](TerminalControl& w) { return w.printData(); });
}

void ScriptEngine::ShowWindow(qint64 id)
{
    onWindow(id, [](TerminalControl& w) { w.widget()->show(); });
}

qint64 ScriptEngine::GetFrontmostWindow()
{
    // Walks from the front and takes the first visible terminal; hidden windows and those without
    // a terminal control are passed over.
    for (QWidget* candidate : m_windows.frontToBack()) {
        if (TerminalControl::of(candidate) && candidate->isVisible())
            return m_windows.idOf(candidate);
    }
    return -1;
}

void ScriptEngine::PauseDisplay(qint64 id, bool pause)
{
    onWindow(id, [pause](TerminalControl& w) { w.pauseDisplay(pause); });
}

// The window is shown in either case. Raising it happens 200 ms later from the event loop, so the
// command returns before the window is in front.
void ScriptEngine::SetFrontmostWindow(qint64 id, bool foreground)
{
    onWindow(id, [foreground, windows = QPointer<WindowRegistry>(&m_windows)](TerminalControl& w) {
        QWidget* window = w.widget();
        window->show();
        if (!foreground)
            return;
        // The window is the timer's context: once it is closed, nothing happens.
        QTimer::singleShot(200, window, [windows, target = QPointer<QWidget>(window), control = &w] {
            // The order of the tests matters: control is a plain pointer and may be read only
            // after target has shown that the window still exists.
            if (windows && target && !control->closing())
                windows->bringToFront(target);
        });
    });
}
