// The application core's links to the preferences and persistent stores.
#include "app/App.h"

bool App::restoreLastSessionAtStart() const
{
    return false;
}

bool App::loadLastSession()
{
    return false;
}

void App::addRecentFile(const QString& file)
{
    Q_UNUSED(file);
}

bool App::notificationsAllowed() const
{
    return false;
}

bool App::helpUsesBrowser() const
{
    return true;
}
