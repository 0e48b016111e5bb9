// Sessions: saving the open terminals as a session file, opening one, and showing where
// the current one lies.
#include "app/App.h"

bool App::DoSaveSession(bool saveAs)
{
    Q_UNUSED(saveAs);
    return false;
}

void App::DoLoadSession() {}

void App::LoadSession(const QString& file)
{
    Q_UNUSED(file);
}
