// Serial-port commands: the application's list of serial ports, and a window's port chosen
// by its position in that list. A position holds until the list is rebuilt.
#include "automation/ScriptEngine.h"

#include "prefs/AppPorts.h"
#include "system/PortObject.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

void ScriptEngine::RescanSerialPorts()
{
    // Guarded, so an empty or failed scan is not a message that waits for a person.
    ScriptNotifier guard;
    if (AppPorts* app = AppPorts::current())
        app->GetSerialPorts(true, false);
}

qint64 ScriptEngine::SerialPortCount()
{
    AppPorts* app = AppPorts::current();
    return app ? app->Ports().size() : 0;
}

QString ScriptEngine::SerialPortName(qint64 index)
{
    AppPorts* app = AppPorts::current();
    if (!app || index < 0 || index >= app->Ports().size())
        return QString();
    return app->Ports().at(index).Name;
}

qint64 ScriptEngine::GetCurrentSerialPort(qint64 id)
{
    return onWindow(id, qint64(-1), [](TerminalControl& w) {
        AppPorts* app = AppPorts::current();
        return app ? app->GetPortNumber(w.settings<ConnectionSettings>().PortName) : qint64(-1);
    });
}

bool ScriptEngine::SetCurrentSerialPort(qint64 id, qint64 index)
{
    return onWindow(id, false, [index](TerminalControl& w) {
        AppPorts* app = AppPorts::current();
        if (!app || index < 0 || index >= app->Ports().size() || w.portOpen())
            return false;
        w.settings<ConnectionSettings>().PortName = app->GetPortName(index);
        return true;
    });
}
