// Placeholder bodies of the terminal window's settings operations that the window's
// construction and commands call, doing the least their callers rely on. The settings
// subsystem's own winTerm_settings.cpp replaces this file.
#include "terminal/window/winTerm.h"

void winTerm::ApplySettings(const QString&)
{
    SwitchViewerMode(ViewerMode);
}

void winTerm::ApplyPreferences() {}
void winTerm::GetBaudRates() {}
void winTerm::DoSave() {}
bool winTerm::SaveSettings(const QString&, bool, bool) { return false; }
void winTerm::StoreSession() {}

QString winTerm::WindowTitle()
{
    return QString(windowTitle()).remove(QLatin1Char('*')).trimmed();
}
