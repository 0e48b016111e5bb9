// ScriptEventDispatcher: the desktop scripting channel. An event of class "ZbMS" (letter
// case ignored) whose four-letter ID names an automation command runs that command with the
// leading items of its direct-object list ("----") and sets the reply to the result. Nothing
// runs, and the event is not handled, when the channel is off (Pref_AppleScriptEnable), the
// class or ID is unknown, the list is missing or short, the window of a command that checks
// it does not exist, or a transfer mode is not 1 to 4.
//
//   ScriptEventDispatcher d(engine);
//   const bool handled = co_await d.Event_HandleAppleEvent(&event, event.EventClass, event.EventID);
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class AppleEvent;
class ScriptEngine;

class ScriptEventDispatcher {
public:
    explicit ScriptEventDispatcher(ScriptEngine& engine) : m_engine(engine) {}

    QCoro::Task<bool> Event_HandleAppleEvent(AppleEvent* event, QString eventClass, QString eventID);
    QCoro::Task<bool> HandleZbMS(AppleEvent& event, QString eventID);

    // Every typed reading of one parameter, a line each (the list's items on lines of their own).
    static QString GetParameters(const AppleEvent& event, const QString& keyword);

    // Build-time trace: each event's ID and direct object go to the debug window.
    static constexpr bool Trace = false;

private:
    ScriptEngine& m_engine;
};
