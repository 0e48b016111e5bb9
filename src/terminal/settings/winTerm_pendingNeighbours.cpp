// Stand-ins for window operations of subsystems that are not built yet and that the settings
// code calls (capture, macros). Each does the least the settings code
// relies on. They are weak, so the owning subsystem's definition takes their place; delete
// each one here when its subsystem lands.
#include "terminal/window/winTerm.h"

#define QM_PENDING __attribute__((weak))

QM_PENDING void winTerm::Capture(const QByteArray&, const QString&, bool) {}
QM_PENDING void winTerm::StartAutoCapture(bool) {}
QM_PENDING void winTerm::DoTxMacroFromStr(const QString&) {}
