/*
 * Sets the scripted marks on construction and clears them on destruction, testing application and
 * window for null again at the end.
 */
#include "automation/ScriptNotifier.h"

#include "prefs/AppPrefs.h"

ScriptNotifier::ScriptNotifier(TerminalControl* w) : mTerminal(w)
{
    if (AppPrefs* app = AppPrefs::current())
        app->ScriptIsRunning = true;
    if (w)
        w->setScripted(true);
}

ScriptNotifier::~ScriptNotifier()
{
    if (AppPrefs* app = AppPrefs::current())
        app->ScriptIsRunning = false;
    if (mTerminal)
        mTerminal->setScripted(false);
}
