// Placeholder bodies of window operations of subsystems that are not built yet and that the
// settings code calls (capture). Each does the least the settings code relies on.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

QM_PENDING void winTerm::Capture(const QByteArray&, const QString&, bool) {}
QM_PENDING void winTerm::StartAutoCapture(bool) {}
