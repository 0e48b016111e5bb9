#include "automation/ScriptNotifier.h"

#include "prefs/AppContext.h"
#include "terminal/window/winTerm.h"

ScriptNotifier::ScriptNotifier(winTerm* w) : mWinTerm(w)
{
    if (AppContext* app = AppContext::current())
        app->ScriptIsRunning = true;
    if (w)
        w->ScriptIsRunning = true;
}

ScriptNotifier::~ScriptNotifier()
{
    if (AppContext* app = AppContext::current())
        app->ScriptIsRunning = false;
    if (mWinTerm)
        mWinTerm->ScriptIsRunning = false;
}
