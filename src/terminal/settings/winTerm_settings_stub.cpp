// Placeholder bodies of window operations of subsystems that are not built yet and that the
// settings code calls (macros). Each does the least the settings code relies on.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

QM_PENDING void winTerm::DoTxMacroFromStr(const QString&) {}
