// Placeholder bodies of the terminal window's settings operations that the window's
// construction and commands call, doing the least their callers rely on. The settings
// subsystem's own winTerm_settings.cpp replaces this file.
// They are weak, so a definition of the owning subsystem takes their place.
#include "terminal/window/winTerm.h"

#define QM_PENDING __attribute__((weak))

QM_PENDING void winTerm::ApplySettings(const QString&)
{
    SwitchViewerMode(ViewerMode);
}

QM_PENDING void winTerm::ApplyPreferences() {}
QM_PENDING void winTerm::GetBaudRates() {}
QM_PENDING void winTerm::DoSave() {}
QM_PENDING bool winTerm::SaveSettings(const QString&, bool, bool) { return false; }
QM_PENDING void winTerm::StoreSession() {}

QM_PENDING QString winTerm::WindowTitle()
{
    return QString(windowTitle()).remove(QLatin1Char('*')).trimmed();
}
