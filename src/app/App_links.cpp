// The application core's links to the preferences and persistent stores.
#include "app/App.h"

#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"

// Answers start-up, notification and help questions from preference fields, and reaches the
// session and recent-files stores through pointers that may be null.
bool App::restoreLastSessionAtStart() const
{
    return Pref_RestoreLastSession;
}

// Without a store this is false, and start-up opens a new terminal instead.
bool App::loadLastSession()
{
    return mSessionStore && mSessionStore->LoadLastSession();
}

void App::addRecentFile(const QString& file)
{
    if (mRecentFiles)
        mRecentFiles->Add(file);
}

bool App::notificationsAllowed() const
{
    return Pref_AllowNotifications;
}

bool App::helpUsesBrowser() const
{
    return Pref_HelpUseBrowser;
}
