#include "automation/ScriptNotifier.h"

#include "prefs/AppContext.h"

ScriptNotifier::ScriptNotifier(TerminalControl* w) : mTerminal(w)
{
    if (AppContext* app = AppContext::current())
        app->ScriptIsRunning = true;
    if (w)
        w->setScripted(true);
}

ScriptNotifier::~ScriptNotifier()
{
    if (AppContext* app = AppContext::current())
        app->ScriptIsRunning = false;
    if (mTerminal)
        mTerminal->setScripted(false);
}
